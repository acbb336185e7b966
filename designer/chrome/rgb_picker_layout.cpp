// designer/chrome/rgb_picker_layout.cpp — HSV maths, RGB Values geometry, the gradient caches and the
// click mappings.
#include "designer/chrome/rgb_picker_layout.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>

#include "common/numbers.h"

namespace morlo::chrome {

namespace {

// Replaces NaN and infinities before fmod or a cast to int, since fmod of an infinity is NaN and
// converting NaN to int is undefined.
double finite_or(double v, double fallback) { return std::isfinite(v) ? v : fallback; }

std::uint8_t byte_of(double v01) {
  // Texture bytes truncate; the click mappings round.
  return static_cast<std::uint8_t>(std::clamp(v01 * 255.0, 0.0, 255.0));
}

// For click results: 0.5 becomes 127.5 and rounds to 128, where byte_of would give 127.
int channel_of(double v01) { return static_cast<int>(std::clamp(round_half_even(v01 * 255.0), 0.0, 255.0)); }

Rgb255 rounded(const Rgb& c) { return {channel_of(c[0]), channel_of(c[1]), channel_of(c[2])}; }

int whole_degrees(double hue) { return static_cast<int>(std::trunc(finite_or(hue, 0.0))); }
int saturation_64ths(double s) { return static_cast<int>(std::trunc(finite_or(s, 0.0) * 64.0)); }

std::map<std::pair<int, int>, engine::PixelBuffer>& plane_cache() {
  static std::map<std::pair<int, int>, engine::PixelBuffer> cache;
  return cache;
}

using StripKey = std::tuple<int, int, int, int>;
std::map<StripKey, engine::PixelBuffer>& strip_cache() {
  static std::map<StripKey, engine::PixelBuffer> cache;
  return cache;
}

// Tested with > before an insertion, so the cache may reach 65 entries; the next miss then empties
// it.
constexpr std::size_t STRIP_CACHE_LIMIT = 64;

}  // namespace

// Each field starts 18 px after its letter, and the next letter follows 16 px after the field.
// With 70 px fields the step is 104, so an fx0 of 200 puts them at 218, 322 and 426.
std::array<Rect, 3> rgb_channel_fields(const RgbHeaderLayout& header) {
  std::array<Rect, 3> out{};
  int fx = header.fx0;
  for (Rect& f : out) {
    f = Rect{fx + 18, header.fy, header.field_w, header.field_h};
    fx = f.x1() + 16;
  }
  return out;
}

RgbHeaderLayout rgb_picker_header_layout(const Rect& pr) {
  RgbHeaderLayout h;
  h.fy = pr.y + (RGB_PICKER_HEADER_H - h.field_h) / 2;
  h.fx0 = pr.x + 200;
  h.close = Rect{pr.x1() - 36, pr.y + 12, 28, 28};
  // Counted from the right edge: the preview covers x1 - 112 to x1 - 56, leaving 20 px before the
  // close box. It is centred in the header's height, 12 px from the top.
  h.preview = Rect{pr.x1() - 16 - 28 - 12 - RGB_PICKER_PREVIEW, pr.y + (RGB_PICKER_HEADER_H - RGB_PICKER_PREVIEW) / 2,
                   RGB_PICKER_PREVIEW, RGB_PICKER_PREVIEW};
  return h;
}

RgbPickerBody rgb_picker_body_rects(std::optional<Rect> pr_in, int n_stops) {
  RgbPickerBody b;
  b.picker = pr_in ? *pr_in : model::rgb_picker_rect();
  const Rect& pr = b.picker;
  b.header = rgb_picker_header_layout(pr);
  b.fade = detail::rgb_fade_layout(pr, b.header.header_h, std::max(1, n_stops));
  // The plane starts 80 + 8 + 62 = 150 px below the picker's top and ends 48 px above its bottom,
  // where OK and Cancel need room. A 600 x 500 picker thus gets a plane of 538 x 302.
  const int body_top = pr.y + b.header.header_h + 8 + b.fade.bar_h;
  const Rect body{pr.x + 12, body_top, pr.w - 24, pr.y1() - 48 - body_top};
  b.grid = Rect{body.x, body.y, std::max(1, body.w - b.header.strip_w - b.header.gap), std::max(1, body.h)};
  b.vstrip = Rect{b.grid.x1() + b.header.gap, body.y, b.header.strip_w, body.h};
  return b;
}

// The inverse of the two click mappings, so all three must change together. On a plane 300 px
// wide, hue 120 lies 100 px from the left; value 0.75 lies a quarter of the way down the strip.
HsvMarkers hsv_markers(const Rect& grid, const Rect& vstrip, const Hsv& hsv) {
  return {grid.x + hsv.h / 360.0 * grid.w, grid.y + hsv.s * grid.h, vstrip.y + (1.0 - hsv.v) * vstrip.h};
}

std::optional<Rgb255> rgb_from_hs_plane_click(double mx, double my, const Rect& grid, double value) {
  // The size test comes before the divisions below. As the right edge is outside, the hue stays
  // under 360 and does not wrap back to red there.
  if (grid.w <= 0 || grid.h <= 0 || !grid.contains(mx, my)) return std::nullopt;
  const double u = std::clamp((mx - grid.x) / grid.w, 0.0, 1.0);
  const double t = std::clamp((my - grid.y) / grid.h, 0.0, 1.0);
  // A press a third of the way across and halfway down at value 1 means hue 120 and saturation
  // 0.5, which gives (0.5, 1, 0.5) and so (128, 255, 128).
  return rounded(detail::hsv_to_rgb01(360.0 * u, t, value));
}

// The caller supplies hue and saturation because a press on the strip tells only the value. The
// top gives 1, and the value falls towards 0 at the bottom.
std::optional<Rgb255> rgb_from_v_strip_click(double mx, double my, const Rect& strip, double hue, double saturation) {
  if (strip.h <= 0 || !strip.contains(mx, my)) return std::nullopt;
  const double t = std::clamp((my - strip.y) / strip.h, 0.0, 1.0);
  return rounded(detail::hsv_to_rgb01(hue, saturation, 1.0 - t));
}

std::string hsv_plane_key(int w, int h) { return "hsv_plane_" + std::to_string(w) + "x" + std::to_string(h); }

// The key leaves out the texture's size, so strips of two sizes would share one key; it relies on
// the fixed HSV_STRIP_TEX_W and HSV_STRIP_TEX_H.
std::string hsv_strip_key(double hue, double saturation) {
  return "hsv_strip_" + std::to_string(whole_degrees(hue)) + "_" + std::to_string(saturation_64ths(saturation));
}

namespace detail {

Rgb hsv_to_rgb01(double hue, double saturation, double value) {
  double h = std::fmod(finite_or(hue, 0.0), 360.0);
  if (h < 0) h += 360.0;
  if (h >= 360.0) h = 0.0;  // a tiny negative hue can wrap to exactly 360
  const double s = std::clamp(finite_or(saturation, 0.0), 0.0, 1.0);
  const double v = std::clamp(finite_or(value, 0.0), 0.0, 1.0);
  // c is the spread between the largest and smallest channel, x the middle channel's height above
  // the smallest, and m the smallest channel, added to all three at the end. Hue 90 at full
  // saturation and value gives c = 1, x = 0.5, m = 0, hence (0.5, 1, 0).
  const double c = v * s;
  const double x = c * (1.0 - std::abs(std::fmod(h / 60.0, 2.0) - 1.0));
  const double m = v - c;
  Rgb out{};
  if (h < 60) {
    out = {c, x, 0};
  } else if (h < 120) {
    out = {x, c, 0};
  } else if (h < 180) {
    out = {0, c, x};
  } else if (h < 240) {
    out = {0, x, c};
  } else if (h < 300) {
    out = {x, 0, c};
  } else {
    out = {c, 0, x};
  }
  return {out[0] + m, out[1] + m, out[2] + m};
}

Hsv rgb255_to_hsv(int r255, int g255, int b255) {
  const double r = r255 / 255.0, g = g255 / 255.0, b = b255 / 255.0;
  const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
  const double d = mx - mn;
  Hsv out;
  // Unequal whole channels differ by at least 1/255, so only greys fall below this limit. They
  // skip the divisions by d and keep hue 0.
  if (d >= 1e-9) {
    if (mx == r) {
      // Adding 360 keeps the hue from going negative when blue exceeds green: (255, 0, 128) gives
      // about -30.1, hence 329.9. The fmod brings a sum of 360 or more back into range.
      out.h = std::fmod(60.0 * (g - b) / d + 360.0, 360.0);
    } else if (mx == g) {
      out.h = std::fmod(60.0 * (b - r) / d + 120.0, 360.0);
    } else {
      out.h = std::fmod(60.0 * (r - g) / d + 240.0, 360.0);
    }
  }
  // Black has no maximum to divide by, so its saturation is set to 0.
  out.s = mx < 1e-9 ? 0.0 : d / mx;
  out.v = mx;
  return out;
}

RgbFadeLayout rgb_fade_layout(const Rect& pr, int header_h, int n_stops) {
  RgbFadeLayout f;
  const int bar_y = pr.y + header_h + 6;
  const int x = pr.x + 12;
  f.solid = Rect{x, bar_y + 4, 64, 26};
  f.fade = Rect{f.solid.x1() + 6, bar_y + 4, 64, 26};
  for (int i = 0; i < static_cast<int>(f.dirs.size()); ++i) f.dirs[i] = Rect{f.fade.x1() + 14 + 34 * i, bar_y + 4, 30, 26};
  const int n = std::max(1, n_stops);
  f.stops.reserve(static_cast<std::size_t>(n));
  // The stops' row starts 6 px under the buttons' row, so the selected stop's ring (2 px above and
  // below it) keeps clear of Solid and Fade and of the plane under the band.
  const int stops_y = bar_y + 36;
  for (int i = 0; i < n; ++i) f.stops.push_back(Rect{x + 32 * i, stops_y, 28, 22});
  // The two buttons follow the last stop and move right by 32 px for each one added. With three
  // stops they stand at x + 100 and x + 132, so callers must pass the current count.
  f.stop_add = Rect{x + 32 * n + 4, stops_y, 28, 22};
  f.stop_del = Rect{f.stop_add.x1() + 4, stops_y, 28, 22};
  f.preview = Rect{pr.x1() - 12 - 160, bar_y + 4, 160, 44};
  return f;
}

engine::PixelBuffer build_hsv_plane_rgba(int w, int h) {
  auto& cache = plane_cache();
  if (auto it = cache.find({w, h}); it != cache.end()) return it->second;
  const int cw = std::max(0, w), ch = std::max(0, h);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4);
  std::size_t o = 0;
  for (int y = 0; y < ch; ++y) {
    // Rows and columns are sampled at texel centres, matching how a click maps a position across
    // the plane. With 256 columns the hues run from about 0.7 to 359.3, so neither edge repeats
    // the other's red.
    const double s = (y + 0.5) / ch;
    for (int x = 0; x < cw; ++x) {
      const Rgb c = hsv_to_rgb01((x + 0.5) / cw * 360.0, s, 1.0);
      px[o++] = byte_of(c[0]);
      px[o++] = byte_of(c[1]);
      px[o++] = byte_of(c[2]);
      px[o++] = 255;
    }
  }
  return cache.emplace(std::pair{w, h}, engine::make_pixel_buffer(std::move(px))).first->second;
}

engine::PixelBuffer build_hsv_value_strip_rgba(int w, int h, double hue, double saturation) {
  auto& cache = strip_cache();
  const StripKey key{w, h, whole_degrees(hue), saturation_64ths(saturation)};
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  const int cw = std::max(0, w), ch = std::max(0, h);
  std::vector<std::uint8_t> px(static_cast<std::size_t>(cw) * static_cast<std::size_t>(ch) * 4);
  std::size_t o = 0;
  for (int y = 0; y < ch; ++y) {
    // The exact hue and saturation are used, not the bucket's rounded ones. A row has a single
    // colour, computed once and repeated across the width.
    const Rgb c = hsv_to_rgb01(hue, saturation, 1.0 - (y + 0.5) / ch);
    const std::uint8_t r = byte_of(c[0]), g = byte_of(c[1]), b = byte_of(c[2]);
    for (int x = 0; x < cw; ++x) {
      px[o++] = r;
      px[o++] = g;
      px[o++] = b;
      px[o++] = 255;
    }
  }
  // Clearing has to come before the insertion, or it would discard the new entry and leave the
  // returned reference dangling.
  if (cache.size() > STRIP_CACHE_LIMIT) cache.clear();
  return cache.emplace(key, engine::make_pixel_buffer(std::move(px))).first->second;
}

std::size_t hsv_strip_cache_size() { return strip_cache().size(); }

void clear_hsv_strip_cache() { strip_cache().clear(); }

}  // namespace detail

}  // namespace morlo::chrome
