// designer/scene/shape_draw.h — the bodies of rectangles, triangles, lines and placed textures, and the
// scene wallpaper, queued on any renderer (the Vulkan renderer, the client's overlay redirect, a
// test's recording fake).
//
// Conventions every body keeps: an object's `rotation` is in degrees, positive counter-clockwise on
// the y-down screen, while the renderer's rotation_z is in radians turning +x toward +y, so the
// angle goes over negated and in radians. `transparency` is the object's opacity: passed on as the
// vertex alpha, and at 0 (or below) nothing is queued at all. Nested colour layers follow one rule
// for rectangles, triangles and the list title button (see draw_layered_rectangle).
#pragma once

#include <array>
#include <optional>
#include <span>

#include "common/color_spec.h"
#include "designer/model/editor_settings.h"
#include "designer/model/layer_colors.h"
#include "designer/model/records.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorObject;

inline constexpr Rgb TEXTURE_PLACEHOLDER_RGB = {0.35, 0.35, 0.4};
inline constexpr Rgb LINE_FALLBACK_RGB = {0.3, 0.5, 0.85};

// The renderer's rotation for an object's angle in degrees: radians, negated.
double gpu_rotation_z(double angle_deg);

// An object's opacity as drawn: 0..1, a value that is no number reading as opaque.
double object_opacity(const EditorObject& o);

// One colour entry split for drawing: its primary colour, and the fade when it has two or more stops.
struct LayerDrawColor {
  Rgb primary{};
  std::optional<ColorSpec> fade{};
};
LayerDrawColor layer_draw_color(const ColorSpec& entry);

// A layered rectangle by the shared rule. Filled: one call with the base entry and one layer per
// shell. Outline: one call per shell (base first), each in its entry's primary, radius scaled by the
// shell's smaller factor; fades are not drawn in outline.
struct LayeredRectangle {
  double cx = 0, cy = 0, w = 1, h = 1;
  double rotation_z = 0;  // radians, as the renderer takes it
  bool fill = true;
  double stroke = 2;
  double corner_radius = 0;
  double transparency = 1;
  std::span<const ColorSpec> colors;              // entry 0 the base; at least one
  std::span<const model::ShellScale> shells;      // one per inner layer
};
void draw_layered_rectangle(engine::DrawApi& renderer, const LayeredRectangle& shape);

// The same rule for a triangle by its absolute corners; outline shells are scaled about the centroid.
struct LayeredTriangle {
  std::array<engine::Vec3, 3> points{};
  bool fill = true;
  double stroke = 2;
  double corner_radius = 0;
  double transparency = 1;
  std::span<const ColorSpec> colors;
  std::span<const double> shells;
};
void draw_layered_triangle(engine::DrawApi& renderer, const LayeredTriangle& shape);

// The bodies. Each normalises the object's layer lists first; an object without a required
// coordinate (one that is no number) makes its body throw.
void draw_rectangle(engine::DrawApi& renderer, EditorObject& o);
void draw_triangle(engine::DrawApi& renderer, EditorObject& o);
void draw_line(engine::DrawApi& renderer, EditorObject& o);
// The image of `texture_path`, or a grey placeholder when it does not load.
void draw_texture(engine::DrawApi& renderer, EditorObject& o);

// The wallpaper over the whole scene; nothing without settings. Falls back to a plain rectangle of
// the wallpaper colour, and prints the failure when even that cannot be drawn.
void draw_scene_background(engine::DrawApi& renderer, const model::EditorSettings* settings);

}  // namespace morlo::scene
