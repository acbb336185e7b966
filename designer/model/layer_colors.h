// designer/model/layer_colors.h — the nested colour layers of texts, underlines, triangles and
// rectangles: bringing a shape's layer count, colour list and gap list into one consistent form
// before anything reads them, and turning gaps into the scale factors or insets of the inner layers.
//
// After a colour routine has run, for a count n: n is at least 1, the colour list holds exactly n
// entries in compact form (clamped channels; a single stop is a plain colour), the gap list holds
// exactly n - 1 gaps of at least 0, and for texts, triangles and rectangles the plain colour equals
// the first stop of layer 1. Underline colours are seeded from the text colour once and are
// independent of it afterwards.
//
// The routines change the record in place and return the stored list itself, so a caller may edit an
// entry and keep the list. They allocate only when a list has to grow, so drawing code can call them
// on every frame.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "designer/model/editor_settings.h"
#include "designer/model/geometry.h"
#include "designer/model/records.h"

namespace morlo::model {

// ---- objects -----------------------------------------------------------------------------------

ColorList& ensure_text_layer_colors(EditorObject& o);
ColorList& ensure_underline_layer_colors(EditorObject& o);
ColorList& ensure_tri_layer_colors(EditorObject& o);
ColorList& ensure_rect_layer_colors(EditorObject& o);

RealList& ensure_text_layer_gaps(EditorObject& o);
RealList& ensure_underline_layer_gaps(EditorObject& o);
RealList& ensure_tri_layer_gaps(EditorObject& o);
RealList& ensure_rect_layer_gaps(EditorObject& o);

// ---- create defaults in the settings -----------------------------------------------------------
// A given count replaces the stored one; the colour routines also store it.

LayerColorList& ensure_settings_text_layer_colors(EditorSettings& settings, std::optional<int> n = std::nullopt);
LayerColorList& ensure_settings_underline_layer_colors(EditorSettings& settings, std::optional<int> n = std::nullopt);
LayerColorList& ensure_settings_tri_layer_colors(EditorSettings& settings, std::optional<int> n = std::nullopt);
LayerColorList& ensure_settings_rect_layer_colors(EditorSettings& settings, std::optional<int> n = std::nullopt);

GapList& ensure_settings_text_layer_gaps(EditorSettings& settings, std::optional<int> n = std::nullopt);
GapList& ensure_settings_underline_layer_gaps(EditorSettings& settings, std::optional<int> n = std::nullopt);
GapList& ensure_settings_tri_layer_gaps(EditorSettings& settings, std::optional<int> n = std::nullopt);
GapList& ensure_settings_rect_layer_gaps(EditorSettings& settings, std::optional<int> n = std::nullopt);

// ---- shells ------------------------------------------------------------------------------------
// Each has a form that fills a caller's vector (cleared first), so a drawing loop can keep one buffer.

struct ShellScale {
  double sx = 1.0;
  double sy = 1.0;
  bool operator==(const ShellScale&) const = default;
};

// One scale factor per gap, for layers 2..N of a triangle or any polygon, drawn about the mean of its
// points: a gap of g pulls a layer in by about g along the mean radius, never below 2 % of the shape.
// Fewer than three points give none.
std::vector<double> tri_shell_scales_from_gaps(std::span<const Point2> pts, std::span<const double> gaps);
void tri_shell_scales_from_gaps(std::span<const Point2> pts, std::span<const double> gaps, std::vector<double>& out);

// One (sx, sy) pair per gap, for layers 2..N of a rectangle: the same inset on all four sides, so a
// rectangle that is not square gets different factors along x and y.
std::vector<ShellScale> rect_shell_scales_from_gaps(const EditorObject& o, std::span<const double> gaps);
void rect_shell_scales_from_gaps(const EditorObject& o, std::span<const double> gaps, std::vector<ShellScale>& out);

// gaps.size() + 1 insets, for layers 1..N of a text: how far each layer's letter ink is eroded inward
// while the glyph layout stays as it is.
std::vector<double> text_layer_insets_from_gaps(std::span<const double> gaps);
void text_layer_insets_from_gaps(std::span<const double> gaps, std::vector<double>& out);

// An older way of drawing text layers, by shrinking the font; kept for callers that still ask.
std::vector<double> text_shell_scales_from_gaps(double font_size, std::span<const double> gaps);

}  // namespace morlo::model
