// shell/runtime/page_styles.h — the per-frame restyling of the played project (the active page's tab,
// page titles, hide-when objects, the brand text, the tournament gate), and the switch between
// windowed and full-screen display through the window interface.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::runtime {

// What the display-mode switch needs of the window. The client program gives the GLFW form.
class ClientWindow {
 public:
  struct VideoMode {
    int width = 0, height = 0, refresh_rate = 0;
  };
  virtual ~ClientWindow() = default;
  virtual std::pair<int, int> position() = 0;
  virtual std::pair<int, int> size() = 0;
  // The primary monitor's current video mode; absent without a primary monitor.
  virtual std::optional<VideoMode> primary_video_mode() = 0;
  // Whether the window is attached to a monitor as a full-screen window.
  virtual bool attached_full_screen() = 0;
  virtual void enter_full_screen(const VideoMode& mode) = 0;  // on the primary monitor at (0, 0)
  virtual void leave_full_screen(int x, int y, int w, int h) = 0;
};

// Run-time marks kept on objects in `extras` (never saved).
inline constexpr std::string_view HB_BEFORE_HIDE_MARK = "_client_hb_before_hide";
inline constexpr std::string_view OPACITY_BEFORE_HIDE_MARK = "_client_opacity_before_hide";
inline constexpr std::string_view GATED_MARK = "_client_gated";

void sync_nav_dark_positions(PlayProject& project);
void apply_active_page_styles(PlayProject& project, ClientContext& context);
void apply_feature_gates(PlayProject& project, ClientContext& context);
void sync_settings_labels(PlayProject& project, ClientContext& context);
bool is_fullscreen(ClientContext& context, ClientWindow* window);
std::optional<std::string> set_display_mode_from_button(std::string_view obj_name, PlayProject& project,
                                                        ClientContext& context, ClientWindow* window);
void apply_display_mode_from_settings(PlayProject& project, ClientContext& context, ClientWindow* window);
// Kept for callers: a Vulkan window has no swap interval of its own to set, so this only reports.
void apply_vsync_from_settings(ClientContext& context, ClientWindow* window);

}  // namespace morlo::runtime
