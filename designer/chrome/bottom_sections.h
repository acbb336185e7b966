// designer/chrome/bottom_sections.h — what the six lists of the chrome's bottom strip share: packing
// items top to bottom and then into further sub-columns, choosing a sub-column width from the names
// to be shown, the dividers between sub-columns, the scroll track and arrows, the scroll flags, and
// the RGBs section's palette swatches.
//
// A section's scroll value is the index of its first shown item; the flags say whether items lie
// before it or after the last one placed, and the frame registers the arrows from them.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_settings.h"

namespace morlo::chrome::detail {

// The side of one palette swatch in the RGBs section.
inline constexpr int RGB_PANEL_SWATCH = 54;

// One placed item: its index in the whole list (not counted from the scroll), where it is drawn and
// hit, and the sub-column it lies in, 0 at the left.
struct PackedCell {
  int index = 0;
  Rect rect{};
  int subcol = 0;
};

struct PackedCells {
  std::vector<PackedCell> cells{};
  bool can_up = false;
  bool can_down = false;
};

struct PackOptions {
  double scroll = 0;
  std::optional<int> list_top{};  // absent: the section's own list origin
  int gap_x = 8;
  int gap_y = 4;
  int min_item_w = 40;
};

PackedCells pack_section_cells(int section, int n, double item_w, double item_h, const PackOptions& options = {});

struct PlanOptions {
  double scroll = 0;
  std::optional<int> list_top{};
  double chrome_w = 0;  // room a row needs besides its name, such as a checkbox
  int gap_x = 8;
  int gap_y = 2;
  double pad = 10;
};

// The sub-column width for n names whose widest measures `widest` (absent: no widths given). Apart
// from the full usable width no width below 90 is chosen, so packed names never overlap.
int plan_named_list_width(int section, int n, std::optional<double> widest, double item_h,
                          const PlanOptions& options = {});

// The items one sub-column holds: what a scroll press moves by.
int section_rows_per_subcol(int section, double item_h, int gap_y, std::optional<int> list_top = std::nullopt);

void draw_subcol_dividers(ChromeDrawLists& lists, const std::vector<PackedCell>& cells, double top, double bottom);

// The track, thumb and arrows of a section that can scroll either way; nothing otherwise.
void draw_section_scroll_controls(ChromeDrawLists& lists, const ChromeState& state, int section);

// Stores both flags and lowers a scroll value past the list to its last item (0 for an empty list).
void set_section_scroll_flags(ChromeState& state, int section, bool can_up, bool can_down, int n);

struct RgbPanelCells {
  std::vector<PackedCell> cells{};
  int count = 0;
};
// Packs the palette as swatches from the section's scroll value and sets its scroll flags.
RgbPanelCells rgb_panel_cells(ChromeState& state, const model::EditorSettings& settings);
void draw_rgb_panel(ChromeDrawLists& lists, ChromeState& state, const model::EditorSettings& settings);
// The swatch, scroll and Edit targets once more, so that they lie above a dialog's backdrop.
void reregister_rgb_panel_hits(ChromeDrawLists& lists, ChromeState& state, const model::EditorSettings& settings);

// What a list row's target opens: an in-place edit of the text drawn at (x, y).
struct ListEdit {
  std::string_view kind{};  // empty: the press selects only
  std::string_view text{};
  double x = 0, y = 0;
  double font_size = 15;
  bool bold = false;
};
HitTarget& add_list_hit(ChromeDrawLists& lists, const Rect& r, std::string_view kind, std::string_view name, int index,
                        const ListEdit& edit);

// The scroll value of a section as an item index (0 for a missing entry).
int section_scroll_index(const ChromeState& state, int section);

}  // namespace morlo::chrome::detail
