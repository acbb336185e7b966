// designer/chrome/variables_list.h — the Variables section of the chrome's bottom strip: each variable
// as "Name = " and one chip per allowed value plus a "+" chip, the chips wrapping onto further lines
// of the row; and the small popup in which a value bound to hitboxes is set to react to hover or
// to click.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/model/editor_model.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

inline constexpr double VAR_NAME_FONT = 13.0;
inline constexpr double VAR_CHIP_FONT = 12.0;
inline constexpr double VAR_CHIP_H = 18.0;
inline constexpr double VAR_CHIP_LINE = 22.0;
inline constexpr double VAR_CHIP_GAP = 3.0;

// One chip of a variable row, placed relative to the row's top-left corner.
struct VariableChip {
  std::string label{};
  std::optional<long long> value{};  // absent for "+"
  double width = 0;
  double x = 0;
  double y = 0;
};

struct VariableRowMetrics {
  double height = 0;
  double name_width = 0;  // the name with " = "
  int lines = 1;
  std::vector<VariableChip> chips{};
};

// The row's height and its chips' places, by the one rule the drawing follows: the chips start after
// "Name = " unless that start lies 16 pixels or less before the content's right edge, a chip that
// would pass that edge starts a new line unless it is the first chip of its line, and chip lines lie
// 22 apart. Tidies the variable's values and value controls in place.
VariableRowMetrics variable_row_metrics(model::EditorVariable& variable, std::string_view name_text, double row_width,
                                        double name_size = VAR_NAME_FONT, double chip_size = VAR_CHIP_FONT,
                                        bool bold = false);

void draw_variables(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                    ChromeState& state);

// The hover/click choice, shown while a variable value other than 0 is chosen for binding.
void draw_var_bind_mode_menu(ChromeDrawLists& lists, const ChromeState& state);

}  // namespace morlo::chrome::detail
