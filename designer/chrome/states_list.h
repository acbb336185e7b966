// designer/chrome/states_list.h — the first two sections of the chrome's bottom strip: the States
// breadcrumb (wrapped over as many lines as it needs, its segments click targets), the list of
// states one level down or, while an object with a hitbox is selected, of every state so that a
// navigate action can be linked to it; and the Conditions list with its selection boxes.
#pragma once

#include <string>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

inline constexpr double BREADCRUMB_FONT = 13.0;
inline constexpr double BREADCRUMB_LINE_STEP = 1.2 * BREADCRUMB_FONT;

// One drawn piece of the breadcrumb: a piece of path segment `depth` (0 = top level) or its ">".
struct BreadcrumbToken {
  int depth = 0;
  std::string text{};
  std::string true_name{};  // the segment's stored state name; empty for a separator
  bool is_sep = false;
  bool is_last = false;  // the final piece of the current state's name
};

struct BreadcrumbLayout {
  std::vector<std::vector<BreadcrumbToken>> lines{};
  double extra = 0;  // how far a segment's ">" passes the width; at most 1 + the width of ">"
};

// The names along the current path as stored and as shown: an open rename of the current state
// shows its live text in the last one.
struct BranchNames {
  std::vector<std::string> display{};
  std::vector<std::string> truth{};
};
BranchNames branch_display_names(model::EditorModel& model, const scene::TextEditController* edit);

BreadcrumbLayout layout_breadcrumb_lines(const std::vector<std::string>& display,
                                         const std::vector<std::string>& truth, double max_width,
                                         double font_size = BREADCRUMB_FONT);

// Widens the States column for this frame just enough that a segment keeps its ">" on its line,
// measured at the width the breadcrumb is drawn in before any widening.
void prepare_states_column_width(model::EditorModel& model, const scene::TextEditController* edit);

// Draws the breadcrumb at the States origin and returns where the list below it starts.
int draw_breadcrumb(ChromeDrawLists& lists, const BranchNames& names, bool at_forest_root, const std::vector<int>& path,
                    scene::TextEditController* edit);

void draw_states(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit, ChromeState& state);
void draw_conditions(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                     ChromeState& state);

}  // namespace morlo::chrome::detail
