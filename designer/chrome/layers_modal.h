// designer/chrome/layers_modal.h — the Layers dialog: its geometry, which the sprite path's Layers dialog
// takes as well so both place the count arrows, swatches and gap fields in the same rectangles, and the
// draw-list chrome's targets and picture of it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome {

inline constexpr int MAX_LAYERS = 12;
inline constexpr double DEFAULT_LAYER_GAP = 20.0;
// What an empty layer list shows and seeds.
inline constexpr Rgb DEFAULT_LAYER_COLOR = {0.35, 0.55, 0.95};

struct TriRgbRow {
  int i = 0;
  std::string lab{};  // "Layer 1", ...
  int label_x = 0;
  int ly = 0;  // top of the row
  Rect swatch{};
  int gap_lab_x = 0;
  std::optional<Rect> gap_fr{};  // none on Layer 1
};

struct TriRgbLayout {
  int n = 1;  // the count, clamped to 1..12
  Rect count_lab{};
  Rect count_dec{};
  Rect count_val{};
  Rect count_inc{};
  std::vector<TriRgbRow> rows{};
  Rect close{};
  Rect ok{};
  Rect cancel{};
};

namespace detail {

TriRgbLayout tri_rgb_layout(const Rect& pr, int n);
// The dialog rectangle for a list of that many layers: sized for the rows it shows (1..12), and never
// for fewer than two.
Rect tri_rgb_modal_rect(int n_layers);
// A whole gap as that integer, any other in six significant digits: "3", "2.5".
std::string tri_rgb_gap_text(double gap);
// Gap g (of Layer g + 2), 20 when the list is shorter.
double tri_rgb_gap(const std::vector<double>& gaps, int g);

// Appends the dialog's targets, later ones on top: backdrop, count arrows, each row's swatch and gap
// field, then OK, Cancel and close. Reads the state only.
void register_tri_rgb_hits(ChromeDrawLists& lists, const ChromeState& state);
// Appends the picture. A gap edit of `edit` (kind "tri_rgb_gap") shows its text in that field and is
// moved to the field's centre for the host's caret; `edit` may be null.
void draw_tri_rgb_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

}  // namespace detail

}  // namespace morlo::chrome
