// shared_engine/camera.cpp — camera projections and pixel conversions.
#include "shared_engine/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/vec4.hpp>

namespace morlo::engine {

namespace {

struct PixelRect {
  double w, h, ox, oy;
};

// A width or height that is not above 0 falls back to the window's, itself raised to at least 1,
// so the divisions by `w` and `h` in `camera_matrices` never meet zero.
PixelRect pixel_rect(const CameraSettings& c, int width, int height) {
  return {c.pixel_width > 0 ? c.pixel_width : std::max(1, width), c.pixel_height > 0 ? c.pixel_height : std::max(1, height),
          c.pixel_origin_x, c.pixel_origin_y};
}

// Truncates before clamping, so the far edge lands in the last pixel: with an extent of 800, NDC 1
// gives 800 and becomes 799. An extent of 0 yields pixel 0.
int clamp_pixel(double v, int extent) {
  const int i = static_cast<int>(std::trunc(v));
  return std::clamp(i, 0, std::max(0, extent - 1));
}

}  // namespace

UBO camera_matrices(const CameraSettings& camera, int width, int height) {
  UBO ubo;
  glm::mat4 p(0.0F);
  if (camera.use_pixel_camera) {
    const PixelRect r = pixel_rect(camera, width, height);
    // Columns hold what a row-vector convention writes in rows: x_ndc = 2(x - ox)/w - 1, and every
    // point lands at depth 0.5 whatever its z.
    p[0][0] = static_cast<float>(2.0 / r.w);
    p[1][1] = static_cast<float>(2.0 / r.h);
    p[3][0] = static_cast<float>(-1.0 - 2.0 * r.ox / r.w);
    p[3][1] = static_cast<float>(-1.0 - 2.0 * r.oy / r.h);
    p[3][2] = 0.5F;
    p[3][3] = 1.0F;
  } else {
    p[0][0] = 1.0F;
    p[1][1] = -1.0F;
    // Maps z 100 to depth 0 and z -100 to depth 1: -0.005 * 100 + 0.5 = 0, and -0.005 * -100 + 0.5
    // = 1.
    p[2][2] = -0.005F;
    p[3][2] = 0.5F;
    p[3][3] = 1.0F;
  }
  ubo.view = glm::mat4(1.0F);
  ubo.projection = p;
  // With an identity view the product equals the projection, so no multiplication is needed.
  ubo.view_projection = p;
  return ubo;
}

PixelPoint ndc_to_pixel(double x, double y, int extent_width, int extent_height) {
  return {clamp_pixel((x + 1.0) / 2.0 * extent_width, extent_width),
          clamp_pixel((y + 1.0) / 2.0 * extent_height, extent_height)};
}

std::array<double, 2> pixel_to_ndc(double px, double py, int extent_width, int extent_height) {
  return {px / std::max(1, extent_width) * 2.0 - 1.0, py / std::max(1, extent_height) * 2.0 - 1.0};
}

PixelPoint world_to_pixel(const glm::mat4& view_projection, const Vec3& point, int extent_width, int extent_height) {
  const glm::vec4 clip = view_projection * glm::vec4(static_cast<float>(point.x), static_cast<float>(point.y),
                                                     static_cast<float>(point.z), 1.0F);
  // A zero w would make the perspective division infinite or NaN; 1 leaves x and y as they are.
  const double w = clip.w != 0.0F ? clip.w : 1.0;
  return ndc_to_pixel(clip.x / w, clip.y / w, extent_width, extent_height);
}

Vec3 pixel_to_world(const CameraSettings& camera, double px, double py, double z, int extent_width,
                    int extent_height) {
  const auto ndc = pixel_to_ndc(px, py, extent_width, extent_height);
  if (camera.use_pixel_camera) {
    const PixelRect r = pixel_rect(camera, extent_width, extent_height);
    // Undoes the projection of `camera_matrices`, using the same rectangle: NDC -1 returns the
    // origin and NDC 1 the origin plus the size.
    return {r.ox + (ndc[0] + 1.0) / 2.0 * r.w, r.oy + (ndc[1] + 1.0) / 2.0 * r.h, z};
  }
  // The world projection negates y, so the way back negates it again.
  return {ndc[0], -ndc[1], z};
}

}  // namespace morlo::engine
