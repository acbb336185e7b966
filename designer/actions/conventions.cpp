// designer/actions/conventions.cpp — the shared clock, modifier tests and log formatting.
#include "designer/actions/conventions.h"

#include <chrono>
#include <cmath>

namespace morlo::actions {

bool ctrl_mod(int mods) { return (mods & (MOD_CONTROL | MOD_SUPER)) != 0; }
bool shift_mod(int mods) { return (mods & MOD_SHIFT) != 0; }
bool alt_mod(int mods) { return (mods & MOD_ALT) != 0; }
bool multi_mod(int mods) { return ctrl_mod(mods) || shift_mod(mods); }

Ticks SteadyClock::now() const {
  using namespace std::chrono;
  // Milliseconds since an arbitrary start, not the time of day, so only the difference between two
  // readings has a meaning.
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
const SteadyClock steady;
// Not owned: whoever installs a clock must keep it alive until another one, or null, is installed.
const Clock* installed = nullptr;
}  // namespace

const Clock& clock() { return installed ? *installed : steady; }
void install_clock(const Clock* c) { installed = c; }
Ticks now_ticks() { return clock().now(); }

Ticks ticks_from_seconds(double seconds) {
  // std::llround has no defined result for infinity or NaN, so these count as no time. 0.45 gives
  // 450.
  if (!std::isfinite(seconds)) return 0;
  return static_cast<Ticks>(std::llround(seconds * static_cast<double>(TICKS_PER_SECOND)));
}

// A negative gap, possible when a manual clock is set back, is no double click, whereas
// guard_blocks treats it as too soon.
bool within_double_click(Ticks gap, Ticks window) { return gap >= 0 && gap <= window; }
bool guard_blocks(Ticks gap, Ticks guard) { return gap < guard; }
bool threshold_reached(double dx, double dy, double threshold) {
  return std::abs(dx) >= threshold || std::abs(dy) >= threshold;
}

namespace {

void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == '\x1f') {
      out += "\\x1f";
    } else {
      out += c;
    }
  }
}

}  // namespace

std::string escape_log_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text);
  return out;
}

void append_list_item(std::string& out, std::string_view text) {
  out += '\'';
  append_escaped(out, text);
  out += '\'';
}

std::string format_list(std::span<const std::string> items) { return format_list_of(items); }

std::string format_count(size_t n) {
  const std::string digits = std::to_string(n);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in where the digits left are a multiple of three. For 1234567 that is before
    // index 1 (six left) and index 4 (three left), giving 1,234,567.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace morlo::actions
