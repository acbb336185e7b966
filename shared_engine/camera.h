// shared_engine/camera.h — the two cameras of the engine and the conversions between window pixels,
// normalised device coordinates and world space. The pixel camera maps a rectangle of design space
// onto the whole window (origin top-left, y down); the world camera is an orthographic box from -1
// to 1 with +y up and z from -100 (far) to 100 (near).
#pragma once

#include <array>

#include <glm/mat4x4.hpp>

#include "shared_engine/batch_common.h"
#include "shared_engine/vk_swapchain.h"

namespace morlo::engine {

struct CameraSettings {
  bool use_pixel_camera = false;
  double pixel_width = 0;   // 0: the window width
  double pixel_height = 0;  // 0: the window height
  double pixel_origin_x = 0;
  double pixel_origin_y = 0;
};

// The camera record of one frame for a window of width x height pixels. The view is the identity.
UBO camera_matrices(const CameraSettings& camera, int width, int height);

struct PixelPoint {
  int x = 0;
  int y = 0;
  bool operator==(const PixelPoint&) const = default;
};

// NDC -1 is the left and the top edge; results are truncated and clamped into the extent.
PixelPoint ndc_to_pixel(double x, double y, int extent_width, int extent_height);
std::array<double, 2> pixel_to_ndc(double px, double py, int extent_width, int extent_height);
// A world point through the view-projection, then to pixels.
PixelPoint world_to_pixel(const glm::mat4& view_projection, const Vec3& point, int extent_width, int extent_height);
// The world point under a window pixel at depth z. Both cameras are orthographic, so z does not move
// the point: under the pixel camera this is the design point of the pixel, under the world camera
// the point of the -1..1 box.
Vec3 pixel_to_world(const CameraSettings& camera, double px, double py, double z, int extent_width, int extent_height);

}  // namespace morlo::engine
