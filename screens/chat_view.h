// screens/chat_view.h — the chat's message view: a partner's messages wrapped and laid out as speech
// bubbles in the message area, newest at the bottom, with the message scrollbar at the area's right.
// The wrapped lines are kept per message and width, so a steady frame measures no text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shared_engine/draw_api.h"
#include "shell/services/chat.h"

namespace morlo::screens {

inline constexpr double MSG_FONT = 16;
inline constexpr double MSG_LINE_H = 20;
inline constexpr double MSG_PAD = 14;
inline constexpr double MSG_GUTTER = 18;
inline constexpr double BUBBLE_PAD_X = 12;
inline constexpr double BUBBLE_PAD_Y = 10;
inline constexpr double BUBBLE_GAP = 14;
inline constexpr double BUBBLE_MAX_FRAC = 0.72;
inline constexpr double BUBBLE_RADIUS = 14;
inline constexpr double BUBBLE_TAIL = 11;
inline constexpr double BUBBLE_MIN_W = 36;
inline constexpr double BUBBLE_MIN_H = 28;
inline constexpr Rgb BUBBLE_SELF = {0.78, 0.78, 0.8};
inline constexpr Rgb BUBBLE_OTHER = {0.7, 0.7, 0.72};
inline constexpr Rgb MSG_TEXT_COL = {0.08, 0.08, 0.1};
inline constexpr Rgb MSG_TRACK_COL = {0.25, 0.25, 0.28};
inline constexpr Rgb MSG_THUMB_COL = {0.05, 0.05, 0.08};

using TextWidthFn = std::function<double(std::string_view text)>;

// The message area's box: left, top, width, height.
struct MsgArea {
  double x0 = 0, y0 = 0, w = 0, h = 0;
};

// The widths a message area allows.
struct MsgWidths {
  double inner_left = 0, inner_right = 0, inner_w = 0, bubble_max = 0, line_max = 0;
};
MsgWidths msg_widths(const MsgArea& area);

// A message's lines at most `max_w` wide; words wider than that are cut. Never empty.
std::vector<std::string> wrap_message(std::string_view text, double max_w, const TextWidthFn& width);

// The message scrollbar as last drawn.
struct MsgScrollGeom {
  double track_x = 0, track_y0 = 0, track_y1 = 0, track_h = 0;
  double thumb_cy = 0, thumb_h = 0;
  int max_scroll = 0;
  MsgArea panel = {};
};

// `msg_scroll` from a press at y on the track (outside the thumb); unchanged without steps.
int msg_jump(const MsgScrollGeom& g, double y, int msg_scroll);
// `msg_scroll` while the thumb is dragged with the grab offset.
int msg_drag(const MsgScrollGeom& g, double y, double grab);

class MessageView {
 public:
  // Widths by the text batch's own measure ("arial" 16) unless a width function is given.
  explicit MessageView(TextWidthFn width = {});

  // Draws the bubbles and the scrollbar; clamps `msg_scroll` to the steps of this drawing.
  // `revision` names the messages' state: while it stays (and is not 0) the layout of the last frame
  // is kept and only the bubbles in view are visited; 0 checks every message's text.
  MsgScrollGeom draw(engine::DrawApi& r, const MsgArea& area, const std::vector<services::ChatMessage>& messages,
                     int& msg_scroll, std::uint64_t revision = 0);
  // The kept lines of one message for a width (wrapped when the text or width changed).
  const std::vector<std::string>& lines_of(std::size_t index, std::string_view text, double max_w, double* widest);
  // How many texts were measured so far (tests and the benchmark).
  std::size_t measures() const { return measures_; }

 private:
  double width(std::string_view text);
  struct Wrapped {
    std::string text;
    double max_w = -1;
    std::vector<std::string> lines;
    double widest = 0;
  };
  TextWidthFn width_;
  std::size_t measures_ = 0;
  std::vector<Wrapped> kept_;
  // The layout of the last frame: each message's bubble height and how far its bottom (tail
  // included) stands above the newest one's.
  struct Layout {
    std::uint64_t revision = 0;
    std::size_t n = 0;
    double line_max = -1;
    double total = 0;
    std::vector<double> heights;
    std::vector<double> rise;
  } layout_;
  engine::TextboxOptions line_options_;
};

}  // namespace morlo::screens
