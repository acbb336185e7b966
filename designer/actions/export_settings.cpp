// designer/actions/export_settings.cpp — openers and OK actions of the Export, Settings and texture
// browser dialogs, and the texture listing.
#include "designer/actions/export_settings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <optional>
#include <system_error>
#include <unordered_set>

#include "common/color_spec.h"
#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/stored_backgrounds.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "designer/model/games_library.h"
#include "designer/model/text_rules.h"
#include "designer/sprites/dirty.h"
#include "designer/scene/textures.h"
#include "platform/platform.h"

namespace morlo::actions {
namespace fs = std::filesystem;

namespace {

// Carries out the open and OK actions of the export, scene background and texture browser dialogs,
// and finds the image files the browser offers. An opener puts the dialog's name, title and data
// into the Session; the matching action writes the result to EditorSettings or to disk, closes the
// dialog and marks what must be redrawn. The settings drafts must be seeded before they are
// applied, because applying writes whatever they hold. The purpose stored when the browser opens
// decides which setting a pick changes. Failed exports and folder searches end in the log and are
// not thrown on.
constexpr std::array<std::string_view, 6> IMAGE_EXTENSIONS = {".bmp", ".gif", ".jpg", ".png", ".jpeg", ".webp"};

// The lookup can throw or give an empty name, and both end as "Game", so the dialog title and the
// export call get a name that is not empty.
std::string game_name() {
  try {
    std::string name = model::active_game_name();
    return name.empty() ? "Game" : name;
  } catch (const std::exception&) {
    return "Game";
  }
}

// The sizes are compared first because std::equal is given no end for b and would read past a
// shorter one. The cast is needed because tolower is undefined for negative char values. ".PNG"
// equals ".png".
bool ascii_iequal(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Read off the path's own text: the listing asks this of every file below ten folders.
bool listed_image(const fs::path& file) {
#ifdef _WIN32
  // A Windows path holds wide text, so the name is converted into a string of its own, which must
  // live as long as the view into it.
  const std::string whole = file.filename().string();
  const std::string_view name = whole;
#else
  // Here the path's own text is already a std::string, so the view points into `file` and nothing
  // is copied.
  const std::string_view text = file.native();
  const std::size_t slash = text.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? text : text.substr(slash + 1);
#endif
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;  // ".png" alone is a hidden name, no extension
  // Only the part from the last dot counts: "a.b.png" gives ".png" and is listed, "a.png.bak"
  // gives ".bak" and is not.
  const std::string_view ext = name.substr(dot);
  if (std::none_of(IMAGE_EXTENSIONS.begin(), IMAGE_EXTENSIONS.end(), [&](std::string_view e) { return ascii_iequal(e, ext); })) {
    return false;
  }
  // Names that begin with "_" or with "ui_" in either case stay out of the listing, so
  // "UI_panel.png" is not offered.
  return !name.starts_with('_') && !ascii_iequal(name.substr(0, 3), "ui_");
}

// The images of one folder and all below it, sorted. The folder is resolved once, so a path built
// under it is already resolved unless a link lies on the way; only links are resolved one by one.
std::vector<fs::path> scan_images(const fs::path& folder) {
  std::vector<fs::path> found;
  std::error_code ec;
  // A folder that does not exist sets the error code instead of throwing, so it simply yields no
  // images. The scan list may hold such folders.
  const fs::path root = fs::canonical(folder, ec);
  if (ec || !fs::is_directory(root, ec)) return found;
  // Without the option to follow directory links, the search does not enter linked folders, so a
  // link back to a parent cannot make it run in circles.
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return found;
  for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
    if (ec) return found;  // a search that fails part-way gives what it found so far
    const fs::directory_entry& entry = *it;
    // The name test comes first because it needs no file system call; the type test below may need
    // one for each entry.
    if (!listed_image(entry.path())) continue;
    // Each entry has its own error code. With the shared `ec`, one unreadable file would look like
    // a failed search and end the loop.
    std::error_code type_ec;
    if (!entry.is_regular_file(type_ec)) continue;
    // The regular-file test follows links, so a link to an image gets this far. Storing the
    // target's path lets list_project_textures see that the same file was reached twice.
    if (entry.is_symlink(type_ec)) {
      fs::path target = fs::canonical(entry.path(), type_ec);
      if (!type_ec) found.push_back(std::move(target));
    } else {
      found.push_back(entry.path());
    }
  }
  // The order in which a directory is walked is unspecified; sorting keeps the listing the same
  // from one opening to the next.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

// ---- Export -------------------------------------------------------------------------------------

void open_export_confirm(Session& session) {
  // Only the question is set up here; nothing is written to disk until run_export_game is called.
  const std::string name = game_name();
  session.modal = "export";
  session.modal_kind = "export";
  session.modal_title = "Export '" + name + "'?";
  sprites::mark(session, sprites::MODAL, sprites::HEADER);
  log_line("export", "confirm export of '" + name + "'");
}

// The dialog closes on success and on failure alike, so the log line is the only place where the
// reason for a failed export appears.
void run_export_game(EditorModel& model, const EditorSettings& settings, Session& session) {
  try {
    // The game carries the image files the designer draws for the project's texture names; the
    // model library cannot look them up itself.
    if (model::ExportRuntime runtime = model::export_runtime(); !runtime.texture_file) {
      // The lookup is installed only when the runtime has none, so one set elsewhere is kept. It
      // captures nothing and may therefore outlive this call.
      runtime.texture_file = [](std::string_view name) -> std::optional<fs::path> {
        const std::optional<scene::LoadedTexture> texture = scene::load_texture_rgba(name);
        if (!texture) return std::nullopt;
        // The loaded texture's key is used as the path of its image file.
        return fs::path(texture->key);
      };
      // `runtime` is a local copy, so the added lookup takes effect only once it is handed back,
      // which must happen before export_game runs.
      model::set_export_runtime(std::move(runtime));
    }
    const fs::path folder = model::export_game({.model = &model, .settings = &settings, .game_name = game_name()});
    log_line("export", "Game folder ready: " + folder.string());
    sprites::close_modal(session);
    sprites::mark(session, sprites::MODAL, sprites::HEADER);
  } catch (const std::exception& e) {
    log_line("export", std::string("failed: ") + e.what());
    sprites::close_modal(session);
    sprites::mark(session, sprites::MODAL);
  }
}

// ---- Settings -----------------------------------------------------------------------------------

void open_settings(Session&, const EditorSettings&) { log_line("settings", "disabled"); }

// Stored colour parts run from 0 to 1, the drafts from 0 to 255 in whole steps: 0.5 gives 127.5,
// which rounds to the even 128, and 1.2 is clamped to 255. A part that is not finite becomes 140,
// the same value apply_settings uses.
void seed_settings_drafts(Session& session, const EditorSettings& settings) {
  for (int i = 0; i < 3; ++i) {
    const double c = settings.scene_background_color[static_cast<std::size_t>(i)];
    session.settings_draft_scene_bg_255[static_cast<std::size_t>(i)] =
        std::isfinite(c) ? round_half_even(std::clamp(c, 0.0, 1.0) * 255.0) : 140.0;
  }
  // Only a fade is carried into the draft. apply_settings prefers the spec whenever one is set, so
  // a flat one left here would override the three typed numbers.
  const auto& spec = settings.scene_background_color_spec;
  session.settings_draft_scene_bg_color_spec =
      spec && spec->is_fade() ? spec : std::optional<ColorSpec>(std::nullopt);
  session.settings_draft_scene_bg_mode = settings.scene_background_mode == "texture" ? "texture" : "color";
  session.settings_draft_scene_bg_texture = settings.scene_background_texture;
  session.settings_field = -1;
}

// A drafted spec wins over the three numbers. The plain colour is written in both cases, so it
// stays in step with the spec.
void apply_settings(Session& session, EditorSettings& settings) {
  if (session.settings_draft_scene_bg_color_spec) {
    // Through the stored form and back, so the stops come out clamped as any stored colour does.
    const ColorSpec spec = normalize_color_spec(pack_color_spec(*session.settings_draft_scene_bg_color_spec));
    // The normalized spec may no longer be a fade; then the field is cleared and only its primary
    // colour remains.
    settings.scene_background_color_spec = spec.is_fade() ? std::optional<ColorSpec>(spec) : std::nullopt;
    settings.scene_background_color = color_primary(spec);
  } else {
    for (std::size_t i = 0; i < 3; ++i) {
      double c = session.settings_draft_scene_bg_255[i];
      // This test must come before the clamp, because clamping NaN gives NaN again. 140 is stored
      // as about 0.549, and 300 ends as 1.0.
      if (!std::isfinite(c)) c = 140.0;
      settings.scene_background_color[i] = std::clamp(c / 255.0, 0.0, 1.0);
    }
    // An earlier fade has to go, or it would stay stored beside the new flat colour.
    settings.scene_background_color_spec = std::nullopt;
  }
  const std::string& mode = session.settings_draft_scene_bg_mode;
  settings.scene_background_mode = (mode == "color" || mode == "texture") ? mode : "color";
  settings.scene_background_texture = std::string(model::trim(session.settings_draft_scene_bg_texture));
  session.settings_field = -1;
  sprites::close_modal(session);
  sprites::mark(session, sprites::MODAL, sprites::SCENE);
  log_line("settings", "applied bg_mode=" + settings.scene_background_mode);
}

// ---- Texture listing and browser ----------------------------------------------------------------

namespace detail {

// The order decides the listing, since a path found twice keeps its first place. Each broad folder
// follows the narrower ones inside it: "assets" comes after "assets/textures" and adds only what
// those did not already give.
std::vector<fs::path> texture_scan_folders() {
  const fs::path program = model::designer_dir();
  std::vector<fs::path> folders = {program / "assets" / "textures", program / "shared_engine" / "assets" / "images",
                                   program / "assets" / "images", program / "assets" / "stored_backgrounds",
                                   program / "assets"};
  // If the active game cannot be found out, the designer's own folders are still returned.
  try {
    if (auto game = model::game_dir(model::active_game_id())) {
      folders.push_back(*game / "assets" / "textures");
      folders.push_back(*game / "assets" / "images");
      folders.push_back(*game / "assets");
      folders.push_back(*game);
    }
  } catch (const std::exception& e) {
    log_line("tex", std::string("game folder unknown: ") + e.what());
  }
  return folders;
}

}  // namespace detail

// The vector keeps the order of discovery while the set remembers which paths were taken. Stored
// backgrounds are read first, so they lead the list even where a scanned folder holds them too.
std::vector<std::string> list_project_textures() {
  std::vector<std::string> out;
  std::unordered_set<std::string> taken;
  auto take = [&](const fs::path& path) {
    std::string text = path.string();
    // The set stores its own copy, so `text` is still whole when it is moved into the list.
    if (!text.empty() && taken.insert(text).second) out.push_back(std::move(text));
  };
  try {
    for (const fs::path& stored : list_stored_paths()) take(stored);
  } catch (const std::exception& e) {
    log_line("tex", std::string("stored backgrounds unreadable: ") + e.what());
  }
  for (const fs::path& folder : detail::texture_scan_folders()) {
    // The try block sits inside the loop, so a failing folder costs only its own images.
    try {
      for (const fs::path& image : scan_images(folder)) take(image);
    } catch (const std::exception& e) {
      log_line("tex", "search of " + folder.string() + " failed: " + e.what());
    }
  }
  return out;
}

// The images are searched for anew at each opening. The settings pointer is not used.
void open_texture_browser(Session& session, const EditorSettings*, std::string_view purpose) {
  session.texture_browser_paths = list_project_textures();
  session.texture_browser_scroll = 0;
  const std::string wanted = model::ascii_lower(model::trim(purpose));
  // The purpose is trimmed and lowercased, so " Create_Texture " matches; any other text, the
  // empty one included, means the scene background.
  session.texture_browser_purpose = wanted == "create_texture" ? "create_texture" : "background";
  session.modal = "texture_browser";
  session.modal_kind = "texture_browser";
  session.modal_title = session.texture_browser_purpose == "create_texture" ? "Pick texture" : "Textures";
  sprites::mark(session, sprites::MODAL);
  log_line("tex", "browser purpose=" + session.texture_browser_purpose + " \u2014 " +
                      std::to_string(session.texture_browser_paths.size()) + " images");
}

// The pick goes straight into the settings, with no draft and no OK step between.
void apply_texture_browser_pick(Session& session, EditorSettings& settings, std::string_view path) {
  const std::string chosen(model::trim(path));
  const bool none = chosen.empty() || chosen == "(none)" || chosen == "none";
  if (session.texture_browser_purpose == "create_texture") {
    settings.default_texture_path = none ? std::string() : chosen;
    log_line("tex", none ? std::string("create default cleared") : "create default=" + chosen);
    sprites::close_modal(session);
    sprites::mark(session, sprites::MODAL, sprites::CREATE);
    // Returning here keeps a pick for the Create default away from the scene background.
    return;
  }
  if (none) {
    // Path and mode change together in both branches, so a cleared texture does not leave the mode
    // at "texture".
    settings.scene_background_texture.clear();
    settings.scene_background_mode = "color";
    log_line("bg", "texture cleared \u2192 color mode");
  } else {
    settings.scene_background_texture = chosen;
    settings.scene_background_mode = "texture";
    log_line("bg", "texture=" + chosen);
  }
  sprites::close_modal(session);
  sprites::mark(session, sprites::MODAL, sprites::CREATE, sprites::SCENE);
}

namespace detail {

// Only the drafts change, so the scene keeps its background until apply_settings runs. Cancelling
// or a failed dialog leaves the drafts as they were.
void browse_scene_bg_texture(Session& session) {
  const platform::OpenFileResult result = platform::open_file_dialog(
      {.title = "Scene background texture",
       .filters = {{"Images", {"*.png", "*.jpg", "*.jpeg", "*.bmp", "*.gif", "*.webp", "*.tga"}},
                   {"All files", {"*.*"}}}});
  switch (result.outcome) {
    case platform::DialogOutcome::Chosen:
      session.settings_draft_scene_bg_texture = result.path.string();
      session.settings_draft_scene_bg_mode = "texture";
      sprites::mark(session, sprites::MODAL);
      log_line("settings", "texture = " + result.path.string());
      break;
    case platform::DialogOutcome::Cancelled:
      break;
    case platform::DialogOutcome::Failed:
      log_line("settings", "texture browse failed: " + result.error);
      break;
  }
}

// Unlike the native file dialog above, this route ends in apply_texture_browser_pick, which writes
// the settings directly.
void browse_scene_bg_texture_create(Session& session, const EditorSettings& settings) {
  open_texture_browser(session, &settings, "background");
}

}  // namespace detail

}  // namespace morlo::actions
