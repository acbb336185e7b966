// designer/actions/conventions.h — what every editing operation shares: the pointer's time and
// distance rules, the keyboard modifier bits, the monotonic clock they are measured on, the printing
// of lists in console lines and the guard that keeps a failure from reaching the host.
#pragma once

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/log.h"

namespace morlo::actions {

// Time is counted in whole milliseconds, so a window of 0.45 s is exactly 450 ticks and a gap equal
// to it is recognised without rounding doubt.
using Ticks = std::int64_t;
inline constexpr Ticks TICKS_PER_SECOND = 1000;

inline constexpr double DRAG_THRESHOLD_PX = 3.0;
inline constexpr double MARQUEE_THRESHOLD_PX = 4.0;
inline constexpr double LIST_DRAG_THRESHOLD = 6.0;
inline constexpr Ticks SCENE_DOUBLE_CLICK = 350;
inline constexpr Ticks LIST_DOUBLE_CLICK = 450;
inline constexpr Ticks RGB_DOUBLE_CLICK = 350;
inline constexpr Ticks CLIPBOARD_GUARD = 180;

// The modifier bits as the window library reports them (same values, without linking it).
enum Mod : int {
  MOD_NONE = 0,
  MOD_SHIFT = 1,
  MOD_CONTROL = 2,
  MOD_ALT = 4,
  MOD_SUPER = 8,
};

bool ctrl_mod(int mods);   // Control or Super
bool shift_mod(int mods);
bool alt_mod(int mods);
bool multi_mod(int mods);  // Control, Super or Shift

// The monotonic clock of the pointer rules. The host keeps the steady clock; tests and the scripted
// host install a manual one.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual Ticks now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  Ticks now() const override;
};

class ManualClock final : public Clock {
 public:
  Ticks now() const override { return t_; }
  void advance(Ticks ticks) { t_ += ticks; }
  void set(Ticks ticks) { t_ = ticks; }

 private:
  Ticks t_ = 0;
};

// The clock in force (the steady clock unless one was installed). Installing null restores it.
const Clock& clock();
void install_clock(const Clock* clock);
Ticks now_ticks();
// Whole ticks nearest to a number of seconds.
Ticks ticks_from_seconds(double seconds);

// A double-click window holds a gap equal to it.
bool within_double_click(Ticks gap, Ticks window);
// A repeat guard ignores a gap strictly shorter than it.
bool guard_blocks(Ticks gap, Ticks guard);
// A movement threshold is reached when either axis has moved at least that far.
bool threshold_reached(double dx, double dy, double threshold);

// A text as console lines show it inside a list: the key separator as \x1f.
std::string escape_log_text(std::string_view text);
// Appends 'text' to out, quoted and escaped as in a list.
void append_list_item(std::string& out, std::string_view text);
// A count as console lines write it, thousands grouped with commas: 9990 -> "9,990".
std::string format_count(size_t n);
// How many items a console list shows before it cuts the rest to a count: a press on ten thousand
// selected objects prints one short line, not every key.
inline constexpr size_t LIST_SHOWN_MAX = 10;
// ['a', 'b'], items in the given order; past LIST_SHOWN_MAX items the first ones and the rest as a
// count: ['k0', ..., 'k9', … and 9,990 more].
std::string format_list(std::span<const std::string> items);
template <class Range>
std::string format_list_of(const Range& items) {
  std::string out = "[";
  size_t shown = 0, total = 0;
  for (const auto& item : items) {
    ++total;
    if (shown == LIST_SHOWN_MAX) continue;
    if (shown++ > 0) out += ", ";
    append_list_item(out, item);
  }
  if (total > shown) out += ", \u2026 and " + format_count(total - shown) + " more";
  out += ']';
  return out;
}

// Runs fn; a failure prints "[tag] what: error" and the fallback is returned. Nothing escapes.
template <class Fn, class T>
T guarded(std::string_view tag, std::string_view what, T fallback, Fn&& fn) {
  try {
    return fn();
  } catch (const std::exception& e) {
    log_line(tag, std::string(what) + ": " + e.what());
  } catch (...) {
    log_line(tag, std::string(what) + ": unknown error");
  }
  return fallback;
}

}  // namespace morlo::actions
