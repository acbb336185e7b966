// designer/scene/text_edit.cpp — the in-place text edit controller and the key repeat timings.
#include "designer/scene/text_edit.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "common/utf8.h"
#include "designer/scene/caret_layout.h"
#include "platform/platform.h"

namespace morlo::scene {

namespace {

// Keeps at most one text edit in an optional session: begin fills it, the editing calls change its
// text and caret, and commit or cancel empties it. The caret counts code points while the text is
// UTF-8 bytes, so edits go through utf8_byte_offset before they touch the string. The geometry
// queries measure the session afresh on each call and add its x and y, so they follow fields the
// host changes between frames. Typing, deleting and moving the caret restart the blink.
constexpr double BLINK_RATE = 1.9;  // half-periods per second

double wall_seconds() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

// Ignores ASCII case. The length test rejects most other anchors before the copy is made.
bool is_top_left(std::string_view anchor) {
  if (anchor.size() != 8) return false;
  std::string lower(anchor);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower == "top_left";
}

CaretOptions options_of(const TextEditSession& s) {
  return {.font_type = s.font_type, .bold = s.bold, .y_down = s.y_down, .anchor = s.anchor};
}

// Signed, so that a caret of 0 minus 1 gives -1 and clamps back to 0 instead of wrapping round.
long long length_of(const std::string& text) { return static_cast<long long>(utf8_length(text)); }

// The edited text, or one space when it is empty, so an empty field still has a caret-sized box.
std::string_view shown_text(const TextEditSession& s) { return s.text.empty() ? std::string_view(" ") : s.text; }

}  // namespace

// An empty std::function would throw when called, so it is replaced by the wall clock here.
TextEditController::TextEditController(Clock clock) : clock_(clock ? std::move(clock) : Clock(wall_seconds)) {}

// Puts the phase at 0, which is even, so the caret shows at once.
void TextEditController::restart_blink() { blink_start_ = clock_(); }

void TextEditController::begin(std::string kind, std::string text, const BeginOptions& o) {
  TextEditSession s;
  s.kind = std::move(kind);
  s.state_index = o.state_index;
  s.item_name = o.item_name;
  s.text = std::move(text);
  const long long length = length_of(s.text);
  // A requested caret outside the text is pulled in: for "abc", 9 becomes 3 and -2 becomes 0.
  s.cursor = std::clamp(o.cursor.value_or(length), 0LL, length);
  s.original = s.text;
  s.x = o.x;
  s.y = o.y;
  s.font_size = o.font_size;
  s.font_type = o.font_type;
  s.bold = o.bold;
  s.y_down = o.y_down;
  s.anchor = o.anchor;
  s.anchor_center_x = o.anchor_center_x;
  s.anchor_center_y = o.anchor_center_y;
  // The centre's y counts only together with its x; a y given alone is stored but moves nothing.
  if (o.anchor_center_x) {
    // A text centred in a field is edited about that centre, whatever anchor was asked.
    s.x = *o.anchor_center_x;
    if (o.anchor_center_y) s.y = *o.anchor_center_y;
    s.anchor = "center";
  }
  session = std::move(s);
  restart_blink();
}

void TextEditController::cancel() { session.reset(); }

std::optional<TextEditSession> TextEditController::commit() {
  std::optional<TextEditSession> out = std::move(session);
  // Moving from an optional leaves it engaged, so without this reset active() would stay true on
  // an emptied session.
  session.reset();
  return out;
}

bool TextEditController::cursor_visible() const {
  if (!session) return false;
  // Even half-periods are visible: 0.3 s gives 0.57, phase 0, shown; 0.6 s gives 1.14, phase 1,
  // hidden. floor keeps the half-periods equal even if the clock steps back before the start.
  const auto phase = static_cast<long long>(std::floor((clock_() - blink_start_) * BLINK_RATE));
  return phase % 2 == 0;
}

bool TextEditController::click_place_cursor(double mx, double my) {
  if (!session) return false;
  TextEditSession& s = *session;
  const CaretOptions o = options_of(s);
  const std::string_view t = shown_text(s);
  const engine::InkBounds b = text_ink_bounds_local(t, s.font_size, o);
  const LineMetrics lines = text_line_metrics(t, s.font_size, o);
  const bool on_ink = mx >= s.x + b.min_x - 6 && mx <= s.x + b.max_x + 6 && my >= s.y + b.min_y - 6 &&
                      my <= s.y + b.max_y + 6;
  // The looser box reaches down over every line of a multi-line text.
  const double lower = s.y + 1.5 * s.font_size + (lines.lines - 1) * lines.pitch;
  // Reaches 20 left of the anchor and at least 40 right of it, so empty or very short text can
  // still be hit. At font size 20 with three lines of pitch 24, it ends 30 + 48 = 78 below the
  // anchor.
  const bool near = mx >= s.x - 20 && mx <= s.x + std::max(40.0, b.width() + 40) && my >= s.y - 4 && my <= lower;
  if (!on_ink && !near) return false;
  // The boxes above were measured on shown_text, but the index is looked up in the real text,
  // where the substitute space is no caret position.
  const std::size_t index = lines.lines > 1 ? cursor_index_from_local_point(s.text, mx - s.x, my - s.y, s.font_size, o)
                                            : cursor_index_from_local_x(s.text, mx - s.x, s.font_size, o);
  s.cursor = static_cast<long long>(index);
  restart_blink();
  return true;
}

double TextEditController::cursor_pixel_x() const {
  if (!session) return 0;
  return session->x + caret_local_x(session->text, session->cursor, session->font_size, options_of(*session));
}

std::pair<double, double> TextEditController::cursor_pixel_y0_y1() const {
  if (!session) return {0, 0};
  const TextEditSession& s = *session;
  const CaretOptions o = options_of(s);
  const std::string_view t = shown_text(s);
  const double fs = s.font_size;
  const LineMetrics lines = text_line_metrics(t, fs, o);
  if (lines.lines <= 1) {
    const engine::InkBounds b = text_ink_bounds_local(t, fs, o);
    // Low ink, such as a blank or a dash, would give a stub of a caret, so a nominal height is
    // used: at font size 20, ink under 7 high gives a line of 21 from the anchor.
    if (b.height() < 0.35 * fs) return {s.y, s.y + 1.05 * fs};
    return {s.y + b.min_y - 1, s.y + b.max_y + 1};
  }
  // On a multi-line text the caret spans the ink of its own line; a line of blanks borrows the
  // span of the first inked line, moved to its own baseline.
  const CaretPlace place = caret_local_place(s.text, s.cursor, fs, o);
  // Line numbers grow downwards, so the step to the next baseline is negative when y points up.
  const double step = s.y_down ? lines.pitch : -lines.pitch;
  auto span_from = [&](int line) -> std::optional<std::pair<double, double>> {
    const LineInk ink = line_ink_local(t, line, fs, o);
    if (!ink.has_ink || ink.max_y - ink.min_y < 0.35 * fs) return std::nullopt;
    const double shift = (place.line - line) * step;
    return std::make_pair(s.y + ink.min_y + shift - 1, s.y + ink.max_y + shift + 1);
  };
  if (auto own = span_from(place.line)) return *own;
  for (int line = 0; line < lines.lines; ++line) {
    if (auto borrowed = span_from(line)) return *borrowed;
  }
  // No line has enough ink, so the nominal height is used, moved to the caret's line.
  const double shift = place.line * step;
  return {s.y + shift, s.y + shift + 1.05 * fs};
}

std::optional<std::array<double, 4>> TextEditController::edit_bounds_world() const {
  if (!session) return std::nullopt;
  const TextEditSession& s = *session;
  const CaretOptions o = options_of(s);
  const std::string_view t = shown_text(s);
  const double fs = s.font_size;
  const bool top_left = is_top_left(s.anchor);
  // Small top-left text gets a box from font size and line count, so its height does not change
  // with the letters typed. One line at size 20 is 23 high, plus 3 on each side.
  if (top_left && fs <= 22) {
    const LineMetrics lines = text_line_metrics(t, fs, o);
    const double w = std::max(widest_caret_x(t, fs, o), 0.45 * fs);
    const double h = 1.15 * fs + (lines.lines - 1) * lines.pitch;
    return std::array<double, 4>{s.x - 3, s.y - 3, s.x + w + 3, s.y + h + 3};
  }
  engine::InkBounds b = text_ink_bounds_local(t, fs, o);
  if (b.max_x - b.min_x < 6) b.max_x = b.min_x + std::max(6.0, 0.45 * fs);
  // Low ink gets a nominal height: from the anchor down for top-left, else roughly centred on it,
  // at size 40 from -20 to 22.
  if (b.max_y - b.min_y < 0.35 * fs) {
    b.min_y = top_left ? 0.0 : -0.5 * fs;
    b.max_y = b.min_y + 1.05 * fs;
  }
  return std::array<double, 4>{s.x + b.min_x - 4, s.y + b.min_y - 3, s.x + b.max_x + 4, s.y + b.max_y + 3};
}

void TextEditController::insert(std::string_view ch) {
  if (!session || ch.empty()) return;
  TextEditSession& s = *session;
  std::string typed;
  long long count = 0;
  for (char32_t c : utf8_decode(ch)) {
    if (c == U'\r') c = U'\n';
    // Line breaks depend on the session's kind; other characters are dropped below code 32.
    if (c == U'\n' ? s.kind != "textbox_text" : c < 32) continue;
    utf8_append(typed, c);
    ++count;
  }
  if (count == 0) return;
  // The host may have changed the text since the last edit, so the caret is brought into range
  // before it becomes a byte offset.
  s.cursor = std::clamp(s.cursor, 0LL, length_of(s.text));
  s.text.insert(utf8_byte_offset(s.text, static_cast<std::size_t>(s.cursor)), typed);
  // Advances by code points, not bytes: a two-byte "é" moves the caret by one.
  s.cursor += count;
  restart_blink();
}

void TextEditController::backspace() {
  if (!session) return;
  TextEditSession& s = *session;
  s.cursor = std::clamp(s.cursor, 0LL, length_of(s.text));
  if (s.cursor == 0) return;
  // Both ends are converted, so a whole character goes: in "aé" with the caret at 2, bytes 1 to 3
  // are erased.
  const std::size_t from = utf8_byte_offset(s.text, static_cast<std::size_t>(s.cursor - 1));
  const std::size_t to = utf8_byte_offset(s.text, static_cast<std::size_t>(s.cursor));
  s.text.erase(from, to - from);
  s.cursor -= 1;
  restart_blink();
}

void TextEditController::delete_forward() {
  if (!session) return;
  TextEditSession& s = *session;
  const long long length = length_of(s.text);
  s.cursor = std::clamp(s.cursor, 0LL, length);
  if (s.cursor >= length) return;
  const std::size_t from = utf8_byte_offset(s.text, static_cast<std::size_t>(s.cursor));
  const std::size_t to = utf8_byte_offset(s.text, static_cast<std::size_t>(s.cursor + 1));
  s.text.erase(from, to - from);
  // The caret index stays, as the following text slides up to it.
  restart_blink();
}

void TextEditController::left() {
  if (!session) return;
  session->cursor = std::clamp(session->cursor - 1, 0LL, length_of(session->text));
  restart_blink();
}

void TextEditController::right() {
  if (!session) return;
  session->cursor = std::clamp(session->cursor + 1, 0LL, length_of(session->text));
  restart_blink();
}

std::pair<double, double> keyboard_repeat_timings() {
  const platform::KeyRepeat repeat = platform::keyboard_repeat();
  return {repeat.delay_ms / 1000.0, repeat.interval_ms / 1000.0};
}

}  // namespace morlo::scene
