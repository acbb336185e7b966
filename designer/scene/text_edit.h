// designer/scene/text_edit.h — the one in-place text edit at a time: typing, deleting, caret moves,
// click placement, the caret line and blink, and the box drawn around the edited text.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace morlo::scene {

// One edit in progress. The host and the chrome may change its fields in place between frames
// (the chrome re-centres a session in the field it draws).
struct TextEditSession {
  std::string kind{};  // the host's tag; only "textbox_text" accepts line breaks
  int state_index = 0;
  std::string item_name{};
  std::string text{};
  long long cursor = 0;  // caret index in code points, 0..length
  std::string original{};
  double x = 0, y = 0;  // the text's anchor point in world pixels
  double font_size = 15;
  std::string font_type = "arial";
  bool bold = false;
  bool y_down = true;
  std::string anchor = "top_left";
  std::optional<double> anchor_center_x{}, anchor_center_y{};
};

struct BeginOptions {
  int state_index = 0;
  std::string item_name{};
  double x = 0, y = 0;
  double font_size = 15;
  std::optional<long long> cursor{};  // absent: the end of the text
  std::string font_type = "arial";
  bool bold = false;
  bool y_down = true;
  std::string anchor = "top_left";
  std::optional<double> anchor_center_x{}, anchor_center_y{};
};

class TextEditController {
 public:
  // Wall-clock seconds; tests give their own clock.
  using Clock = std::function<double()>;
  explicit TextEditController(Clock clock = {});

  std::optional<TextEditSession> session;

  bool active() const { return session.has_value(); }
  // Starts an edit, replacing a running one without committing it.
  void begin(std::string kind, std::string text, const BeginOptions& options = {});
  void cancel();
  // Ends the edit and hands it over; the caller applies its text.
  std::optional<TextEditSession> commit();

  // Shown for 1/1.9 s, hidden as long, and so on from the last restart.
  bool cursor_visible() const;
  // Places the caret at a click on or near the text; false when the click is elsewhere.
  bool click_place_cursor(double mx, double my);
  double cursor_pixel_x() const;
  // The caret line's top and bottom in world pixels.
  std::pair<double, double> cursor_pixel_y0_y1() const;
  // (x0, y0, x1, y1) of the box drawn around the edited text.
  std::optional<std::array<double, 4>> edit_bounds_world() const;

  // Types text at the caret: "\r" is a line break, line breaks only in "textbox_text", other
  // control characters dropped.
  void insert(std::string_view ch);
  void backspace();
  void delete_forward();
  void left();
  void right();

 private:
  void restart_blink();
  Clock clock_;
  double blink_start_ = 0;
};

// The system's key repeat as (initial delay, repeat interval) in seconds, for a host that repeats
// held keys.
std::pair<double, double> keyboard_repeat_timings();

}  // namespace morlo::scene
