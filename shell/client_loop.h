// shell/client_loop.h — the client's main loop: one turn polls the window, follows its size, routes a
// fresh press through the screens in their fixed order, moves and resizes the borderless window,
// keeps the purchase overlays in step with the page, runs the per-frame services and draws. The key,
// character and wheel routing and the F5 reload live here too, so that every input path shares one
// state.
#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "shell/runtime/page_styles.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"
#include "shell/window_frame.h"

namespace morlo::shell {

// What the loop needs of the window beyond the display-mode switch. The GLFW window implements it;
// tests script one.
class LoopWindow : public runtime::ClientWindow {
 public:
  // Delivers the window's queued events; the key, character and wheel events reach the loop's
  // on_key, on_char and on_scroll from inside this call.
  virtual void poll_events() = 0;
  // Like poll_events, but first sleeps until an event arrives or the time is up.
  virtual void wait_events(double timeout_seconds) = 0;
  virtual std::pair<double, double> cursor() = 0;
  virtual bool left_button_down() = 0;
  virtual void set_position(int x, int y) = 0;
  virtual void set_size(int w, int h) = 0;
  virtual void request_close() = 0;
  virtual bool close_requested() = 0;
  virtual void iconify() = 0;
  virtual bool maximized() = 0;
  virtual void maximize() = 0;
  virtual void restore() = 0;
  // Cuts the window to a rounded rectangle of that size and corner radius; a radius of 0 drops the cut.
  virtual bool apply_shape(int w, int h, int radius) = 0;
};

// The renderer as the loop drives it.
class FrameTarget {
 public:
  virtual ~FrameTarget() = default;
  virtual engine::DrawApi& draw_api() = 0;
  virtual std::pair<int, int> size() = 0;
  // The renderer and its engine take the new size and rebuild the swapchain.
  virtual void resize(int w, int h) = 0;
  virtual void set_view_camera(const runtime::ViewCrop& view) = 0;
  // Draws the queued frame; false when nothing was presented (the frame equals the one on screen).
  virtual bool render() = 0;
  // The next frame is presented even if it equals the last one (the window lost its contents).
  virtual void request_present() {}
};

// How the loop paces itself. A turn whose frame equals the one on screen presents nothing, and the
// loop then sleeps until input arrives or `idle_wait` passes: an idle window costs a few frame
// builds a second instead of a busy core. Timed changes (a caret blink, a countdown, a result a
// worker left) show within `idle_wait`. While frames change, presents come at most once per
// refresh of the primary monitor.
struct LoopPacing {
  double idle_wait = 0.1;
  double fallback_refresh_hz = 60.0;
};

// The per-turn services; every entry may be empty.
struct LoopServices {
  std::function<void()> tick_launches = {};
  std::function<std::string()> current_notice = {};
  // Both block on the network: the loop runs each on a worker, one at a time.
  std::function<void()> heartbeat = {};
  std::function<void()> update_check = {};
  // The exit code an applied update asks for.
  std::function<std::optional<int>()> exit_requested = {};
  // F5: locates, refreshes and loads the played project; raises on a failure.
  std::function<std::unique_ptr<runtime::PlayProject>()> reload = {};
  // Wall-clock seconds for the friends-search caret's blink; empty: the system clock.
  std::function<double()> wall_clock = {};
  // Chrome metrics of the system (resize band, caption height).
  int border = 8;
  int caption = 32;
};

struct LoopState {
  bool prev_left = false;
  bool dragging = false;
  bool resizing = false;
  int resize_mask = 0;
  double last_screen_x = 0, last_screen_y = 0;
  // The size, cut radius (0 in full screen) and model generation the window's shape was last set for.
  std::optional<std::tuple<int, int, int, std::uint64_t>> last_shape_key = {};
};

class ClientLoop {
 public:
  ClientLoop(LoopWindow& window, FrameTarget& frame, runtime::ClientContext& context,
             std::unique_ptr<runtime::PlayProject> project, LoopServices services);
  ~ClientLoop();
  ClientLoop(const ClientLoop&) = delete;
  ClientLoop& operator=(const ClientLoop&) = delete;

  // One turn. A failure in an input callback of this turn's poll is raised here.
  void turn();
  // Runs turns until the window is asked to close or an update asks the process to end; answers
  // that exit code, if any.
  std::optional<int> run();
  // Whether the last turn presented a frame.
  bool last_turn_presented() const { return last_presented_; }
  // The window system lost the window's contents (it was uncovered, say): draw it again.
  void on_refresh() { frame_.request_present(); }
  void set_pacing(LoopPacing pacing) { pacing_ = pacing; }

  // Input callbacks; they must not raise into the window library, so window glue calls them
  // through deliver(), which keeps a failure for the end of the poll.
  void on_key(int key, int action, int mods);
  void on_char(unsigned codepoint);
  void on_scroll(double xoff, double yoff);
  void deliver(const std::function<void()>& callback);

  // Shared by the press routing and the keys.
  bool open_purchase_page(std::string_view button_name);
  void apply_payform();
  void close_purchase_page(bool go_library = false);
  void submit_auth(std::string_view name);
  // The window size a resolution row picked, if one waits.
  void apply_pending_resolution();
  bool auth_pending() const { return auth_.valid(); }

  runtime::PlayProject& project() { return *project_; }
  LoopState& state() { return state_; }
  // A counter that changes whenever the project is replaced (the shape key's identity).
  std::uint64_t project_generation() const { return generation_; }

 private:
  void press(double sx, double sy, double mx, double my, const WindowHit& hit);
  // Sleeps between turns as LoopPacing says.
  void pace();
  double refresh_interval();
  bool dispatch(runtime::EditorObject* hit, const std::string& name, double sx, double sy, const WindowHit& whit,
                double screen_x, double screen_y);
  void navigate(runtime::EditorObject* hit, const std::string& name);
  bool take_dropdown_press(double sx, double sy);
  void resize_step(double screen_x, double screen_y);
  void move_step(double screen_x, double screen_y);
  void drag_routing(bool down, double sx, double sy);
  void overlay_sync();
  void per_frame_services(double sx, double sy);
  void finish_auth();
  void apply_auth_message(const std::string& name, const std::string& msg);
  void reload_project();
  // Drops the text focus of a field no longer on show.
  void drop_hidden_focus();
  void set_page(std::string_view page);
  void print(const std::string& line);
  void stop_window_drag();
  bool hitbox_on_top(runtime::EditorObject* hit, double sx, double sy);
  double aspect() const;

  LoopWindow& window_;
  FrameTarget& frame_;
  runtime::ClientContext& context_;
  std::unique_ptr<runtime::PlayProject> project_;
  LoopServices services_;
  LoopState state_;
  std::uint64_t generation_ = 1;
  LoopPacing pacing_;
  bool last_presented_ = false;
  // The part of the scene the window shows this turn (the view, widened to the screen's shape in
  // full screen); the cursor maps through it. Absent before the first turn: the view.
  std::optional<runtime::ViewCrop> shown_view_;
  std::optional<std::chrono::steady_clock::time_point> last_present_time_;
  std::optional<double> refresh_interval_;
  runtime::ScreenSlots empty_slots_;
  std::vector<runtime::EditorObject*> under_point_;
  std::exception_ptr callback_failure_;
  std::future<void> heartbeat_job_;
  std::future<void> update_job_;
  double last_heartbeat_ = -1e9;
  double last_update_check_ = -1e9;
  // A sign-in or registration under way on a worker: the button and its answer.
  std::string auth_name_;
  std::future<OpResult> auth_;
};

}  // namespace morlo::shell
