// shell/runtime/play_project.h — one loaded played project (the model with its run-time state), the
// per-process client context, and the load pipeline that reads, patches and crops the project.
//
// A load builds a whole new PlayProject; the caller swaps it in only when the load succeeded, so a
// failed reload leaves the running project as it was.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "common/json.h"
#include "common/result.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "shared_engine/draw_api.h"
#include "shell/runtime/names.h"
#include "shell/services/accounts.h"

namespace morlo::runtime {

using model::EditorModel;
using model::EditorObject;

struct ScreenSlots;

// What the runtime asks of the platform services. Each entry may be left empty: an empty entry
// answers "no" (signed out, no update, tournaments on) and does nothing. Entries may raise; the
// callers guard them as their rules say.
struct ClientServices {
  std::function<bool()> is_logged_in = {};
  std::function<OpResult(std::string_view name, std::string_view password)> login = {};
  std::function<OpResult(const services::RegisterForm& form)> register_account = {};
  std::function<void()> logout = {};
  // Blocking refresh of the owned games; the runtime runs it off the main thread.
  std::function<void()> refresh_library = {};
  std::function<bool()> tournaments_enabled = {};
  std::function<bool()> update_available = {};
  std::function<bool()> is_busy = {};
  // The forced check on a background thread; the future answers whether an update is available.
  std::function<std::future<bool>()> check_async = {};
  std::function<bool()> check_on_launch = {};
  std::function<Json()> remote_info = {};
  std::function<void(std::function<void(const OpResult&)> done)> apply_update_async = {};
  std::function<OpResult(std::string_view product_id)> launch_by_id = {};
  std::function<Json()> get_settings = {};
  std::function<void(const std::string& key, const Json& value)> set_setting = {};
};

// The console of the runtime: every line goes here ("[client] ..."); stdout when unset.
using ConsoleSink = std::function<void(std::string_view line)>;

// One per process: services, the screens' seam, the console and the background jobs.
struct ClientContext {
  ClientServices services;
  ScreenSlots* slots = nullptr;
  ConsoleSink console = {};
  // Where the store covers and the fonts are found (the client program's folder).
  std::filesystem::path shell_dir = {};
  // The window placement remembered when full screen was entered.
  struct WindowGeom {
    int x = 0, y = 0, w = 0, h = 0;
  };
  std::optional<WindowGeom> windowed_geom = {};
  // A window size picked in a resolution dropdown, waiting for the main loop.
  std::optional<std::pair<int, int>> pending_resolution = {};
  // The forced update check a press started; valid while its outcome is not yet taken.
  std::shared_future<bool> update_check = {};

  ClientContext() = default;
  ClientContext(const ClientContext&) = delete;
  ClientContext& operator=(const ClientContext&) = delete;
  ~ClientContext();

  void print(std::string_view line);
  // Runs a job off the main thread; finished jobs are collected, running ones joined at the end.
  void run_in_background(std::function<void()> job);
  void wait_background();

 private:
  std::mutex console_mutex_;
  std::vector<std::future<void>> jobs_;
};

// A texture of the runtime: RGBA8 rows top-down; `radius` is the bake's corner radius.
struct TextureRecord {
  std::string key;
  int w = 0;
  int h = 0;
  engine::PixelBuffer rgba;
  double radius = 0;
  // The pixels went to the renderer, which keeps the texture under `key`; `rgba` is empty then.
  bool resident = false;
  // The image call of this texture, built once; a draw only sets its corners.
  engine::ImageRectOptions image = {};
  void prepare_image() { image = {.texture_key = key, .rgba_bytes = rgba, .tex_w = w, .tex_h = h}; }
  bool drawable() const { return rgba || resident; }
};

// The view crop: the "Client" object's box in design units.
struct ViewCrop {
  double x0 = 0, y0 = 0;
  double w = 1500, h = 1500;
};

// The view frame of a crop: corners and corner radius.
struct ViewFrame {
  double x0 = 0, y0 = 0, x1 = 1500, y1 = 1500;
  double radius = 10;
};

inline constexpr Rgb DEFAULT_CLIENT_BG = NAV_FILL_IDLE;

// The lists draw_scene hands to the front passes of the same frame. Reused frame to frame.
struct FrontHandOver {
  std::vector<EditorObject*> friends_chat;
  std::vector<EditorObject*> change_password;
  std::vector<EditorObject*> payment;
  std::vector<EditorObject*> purchase_confirm;
  std::vector<EditorObject*> events_sure;
  std::vector<EditorObject*> open_dropdowns;
  bool suppress_friends_overlay = false;
  void clear();
};

namespace detail {
struct PersistState;
}

// First and last object per name in the first root state.
struct NameEntry {
  EditorObject* first = nullptr;
  EditorObject* last = nullptr;
};

struct PlayProject {
  std::unique_ptr<EditorModel> model = std::make_unique<EditorModel>();
  model::EditorSettings settings = {};
  std::filesystem::path path = {};
  double scene_w = 1500, scene_h = 1500;
  ViewCrop view = {};
  Rgb client_bg = DEFAULT_CLIENT_BG;
  std::optional<TextureRecord> client_bg_tex = {};
  std::map<std::string, TextureRecord, std::less<>> store_cover_tex = {};
  std::map<std::string, NameEntry, std::less<>> names = {};
  std::shared_ptr<detail::PersistState> persist = {};
  FrontHandOver front = {};
  // Scratch lists of the per-frame passes, kept so a steady frame allocates nothing.
  struct Scratch {
    std::vector<EditorObject*> v, f, p, c, k, e, d, base, sorted, hits;
    std::vector<std::pair<int, std::size_t>> keys;
    model::ActiveNames active;
  } scratch = {};

  PlayProject();
  PlayProject(const PlayProject&) = delete;
  PlayProject& operator=(const PlayProject&) = delete;
  ~PlayProject();

  // The object of that name in the first root state: the later one when names repeat.
  EditorObject* find(std::string_view name) const;
  EditorObject* find_first(std::string_view name) const;
  void rebuild_names();
};

// ---- condition persistence and the visible-object cache ----------------------------------------

// Wraps the model's four replaceable operations; a second call does nothing.
void install_friends_chat_page_persist(PlayProject& project, ClientContext& context);
bool persist_installed(const PlayProject& project);
// The visible objects of the current state, cached. The same list until the key changes.
const std::vector<EditorObject*>& visible(PlayProject& project);
// Every run-time write of an object's tags or hide-when lists (or of the object list) calls this.
void note_visibility_changed(PlayProject& project);
// The page a click on the object navigates to; empty when none.
std::string_view page_target_from_object(const EditorObject* object);

// Switches one condition through the model (the wrappers), falling back to the first condition of
// the current state with exactly that name.
void set_condition(EditorModel& model, std::string_view name, bool on);
// True when an active condition of the current state has one of the names.
bool cond_on(EditorModel& model, std::string_view name);

// ---- loading ------------------------------------------------------------------------------------

// Where the played project is found: the designer's live save (a source run only; empty in an
// installed build) and the client's local copy.
struct ProjectPaths {
  std::filesystem::path live = {};
  std::filesystem::path local = {};
};
// LIVE_PROJECT (the designer folder's games/new_game/project.json, source run) and LOCAL_PROJECT
// (ui_scenes/client_ui.json in the shell folder).
ProjectPaths project_paths(const std::filesystem::path& shell_dir, const std::filesystem::path& designer_dir,
                           bool installed);
// The live save when it is a file, else the local copy when it is; raises the missing-file failure
// naming both otherwise.
std::filesystem::path resolve_project_path(const ProjectPaths& paths);
// Replaces the local copy with `src` (default: the live save when it is a file, else the local copy)
// in one step, keeping its modification time, when `src` loads as a played project; returns the
// local copy, or `src` itself when it does not load (the caller's load then says why, and the copy
// stays).
std::filesystem::path sync_local_copy(const ProjectPaths& paths, std::optional<std::filesystem::path> src = {});

struct LoadOptions {
  // The previous project: scene size and CLIENT_BG start from it.
  const PlayProject* previous = nullptr;
  // Off only where the load is measured without them (the benchmark reports them apart).
  bool bake_background = true;
  bool load_covers = true;
};

// Reads, builds and patches the played project. Raises on a missing file, bad JSON or a failing
// model reader; the caller's project is never touched.
std::unique_ptr<PlayProject> load_client_model(const std::filesystem::path& path, ClientContext& context,
                                               const LoadOptions& options = {});
// The same from document text already read (the benchmark and the tests use it).
std::unique_ptr<PlayProject> load_client_model_from_text(std::string_view text, const std::filesystem::path& path,
                                                         ClientContext& context, const LoadOptions& options = {});

ViewFrame set_view_from_client(PlayProject& project, ClientContext& context, bool bake = true);
std::optional<TextureRecord> bake_client_background_texture(EditorObject& client, Rgb client_bg);
std::array<int, 4> rgb01_to_rgba255(const Rgb& c);

// The load's patch steps, each on its own for the tables of cases.
void ensure_default_screen(EditorModel& model, bool signed_in);
void ensure_friends_chat_global(EditorModel& model, ClientContext& context);
void ensure_chat_friends_hitboxes(EditorModel& model);
void ensure_window_chrome(EditorModel& model);
void ensure_purchase_hitboxes(EditorModel& model);
void ensure_settings_hitboxes(EditorModel& model);
int ensure_nav_hitboxes(EditorModel& model, ClientContext& context);
void ensure_add_payment_hitboxes(EditorModel& model);
void seed_friends_lists(EditorModel& model);

// The start-up signed-in answer: a failing check counts as signed out.
bool signed_in_for_start(ClientContext& context);

}  // namespace morlo::runtime
