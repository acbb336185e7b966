// designer/chrome/rgb_picker_layout.h — what both drawings of the RGB Values dialog and the press router
// share so that pictures, hit boxes and click maths agree to the pixel: the HSV conversions, the
// header, fade band and body geometry, the two gradient textures with their process-wide caches, the
// marker positions and the plane and strip click mappings.
//
// Every function is pure apart from the two texture caches. Callers recompute the geometry from the
// current picker rectangle and stop count on every draw and every press instead of storing it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "shared_engine/draw_api.h"

namespace morlo::chrome {

inline constexpr int RGB_PICKER_HEADER_H = 80;
inline constexpr int RGB_PICKER_PREVIEW = 56;
// Both paths build the plane and the value strip at these sizes and stretch them over the dialog.
inline constexpr int HSV_PLANE_TEX = 256;
inline constexpr int HSV_STRIP_TEX_W = 8;
inline constexpr int HSV_STRIP_TEX_H = 256;

// Hue in degrees [0, 360), saturation and value in [0, 1].
struct Hsv {
  double h = 0.0;
  double s = 0.0;
  double v = 0.0;
};

struct RgbHeaderLayout {
  int header_h = RGB_PICKER_HEADER_H;
  int field_w = 70;
  int field_h = 28;
  int fy = 0;   // top of the channel fields
  int fx0 = 0;  // where the R letter stands; its field starts 18 px to the right
  int sw = RGB_PICKER_PREVIEW;
  Rect close{};
  Rect preview{};
  int strip_w = 28;
  int gap = 10;
};

// The R, G and B fields of a header, left to right.
std::array<Rect, 3> rgb_channel_fields(const RgbHeaderLayout& header);
// The x of the channel letter in front of a field.
inline int rgb_channel_letter_x(const Rect& field) { return field.x - 18; }

struct RgbFadeLayout {
  int bar_h = 62;
  Rect solid{};
  Rect fade{};
  std::array<Rect, 6> dirs{};  // in the order of FADE_DIRECTIONS
  std::vector<Rect> stops{};   // at least one
  Rect stop_add{};
  Rect stop_del{};
  Rect preview{};  // the gradient preview
};

struct RgbPickerBody {
  Rect picker{};
  Rect grid{};    // hue across, saturation down
  Rect vstrip{};  // value, 1 at the top
  RgbFadeLayout fade{};
  RgbHeaderLayout header{};
};

RgbHeaderLayout rgb_picker_header_layout(const Rect& pr);
// The whole geometry of the picker rectangle (absent: the centred picker of the current window) for
// that many fade stops (fewer than one count as one).
RgbPickerBody rgb_picker_body_rects(std::optional<Rect> pr = std::nullopt, int n_stops = 1);

// Where the draft shows on the plane (crosshair centre) and on the value strip (a line across it).
struct HsvMarkers {
  double cx = 0.0, cy = 0.0;
  double value_y = 0.0;
};
HsvMarkers hsv_markers(const Rect& grid, const Rect& vstrip, const Hsv& hsv);

// The colour under a press on the plane at the given value, or nothing outside it (right and bottom
// edges are outside). Channels are rounded half to even.
std::optional<Rgb255> rgb_from_hs_plane_click(double mx, double my, const Rect& grid, double value);
// The colour under a press on the value strip at the given hue and saturation, or nothing outside it.
std::optional<Rgb255> rgb_from_v_strip_click(double mx, double my, const Rect& strip, double hue, double saturation);

// Texture keys of the two gradients: "hsv_plane_256x256", and "hsv_strip_120_64" for pure green (whole
// hue degrees, saturation in 64ths), so the strip's key changes exactly when its cached bytes do.
std::string hsv_plane_key(int w, int h);
std::string hsv_strip_key(double hue, double saturation);

namespace detail {

// The hexcone model: any real hue wraps into [0, 360); saturation and value are clamped to [0, 1].
Rgb hsv_to_rgb01(double hue, double saturation, double value);
// Greys have hue 0; when red and green tie for the maximum the red formula wins.
Hsv rgb255_to_hsv(int r, int g, int b);

RgbFadeLayout rgb_fade_layout(const Rect& pr, int header_h, int n_stops);

// The plane at w x h, built once per size for the life of the process; every call for that size
// returns the same buffer.
engine::PixelBuffer build_hsv_plane_rgba(int w, int h);
// The value strip of the (w, h, whole hue degree, saturation 64th) bucket. A cached bucket returns the
// bytes of its first request; a full cache (more than 64 buckets) is emptied before a new one goes in.
engine::PixelBuffer build_hsv_value_strip_rgba(int w, int h, double hue, double saturation);
std::size_t hsv_strip_cache_size();
void clear_hsv_strip_cache();

}  // namespace detail

}  // namespace morlo::chrome
