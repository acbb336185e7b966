// designer/chrome/variables_list.cpp — the Variables rows with their value chips, and the binding popup.
#include "designer/chrome/variables_list.h"

#include <algorithm>
#include <cmath>

#include "designer/chrome/bottom_sections.h"
#include "designer/chrome/chrome_caret.h"
#include "designer/chrome/chrome_text.h"

namespace morlo::chrome::detail {

namespace {

constexpr int S = model::SECTION_VARIABLES;
// Left inset shared by the name and by chips that wrap, so further chip lines start under the
// name.
constexpr double NAME_X = 4.0;
constexpr double FIRST_CHIP_Y = 3.0;
constexpr double ROW_GAP = 4.0;
constexpr model::LayoutColor WHITE = {1.0, 1.0, 1.0};

// A control whose hitbox list is empty does not count, so its value gets no star.
bool binds_hitboxes(const model::EditorVariable& v, long long value) {
  return std::any_of(v.value_controls.begin(), v.value_controls.end(),
                     [&](const model::ValueControl& c) { return c.value == value && !c.hitboxes.empty(); });
}

}  // namespace

// Works as a pen moving over the row: x and y hold the place of the next chip, and place() moves
// them on or down a line. The name must be measured with the text, size and weight it will be
// drawn with, otherwise the chips miss the end of " = ".
VariableRowMetrics variable_row_metrics(model::EditorVariable& variable, std::string_view name_text, double row_width,
                                        double name_size, double chip_size, bool bold) {
  VariableRowMetrics out;
  const std::vector<long long>& values = model::EditorModel::ensure_variable_values(variable);
  model::EditorModel::normalize_value_controls(variable);
  out.name_width = text_width(name_text, name_size, bold) + text_width(" = ", name_size, bold);
  // Leaves 4 px free on both sides: a 200 px row ends its content at 196. The floor of 40 keeps
  // some room in a very narrow row.
  const double right = NAME_X + std::max(40.0, row_width - 8.0);
  double x = NAME_X + out.name_width, y = FIRST_CHIP_Y;
  bool line_used = true;  // the name stands on the first line
  // With the edge at 196 and a name part of 180, x is 184 and 12 px are left, so the chips begin
  // on line two. That line counts as unused, which stops the first chip from wrapping again.
  if (right - x <= 16.0) {
    x = NAME_X;
    y += VAR_CHIP_LINE;
    out.lines = 2;
    line_used = false;
  }
  out.chips.reserve(values.size() + 1);
  auto place = [&](std::string label, std::optional<long long> value, double w) {
    // A chip wider than the whole line stays where it is when it comes first, since wrapping it
    // would only leave an empty line.
    if (line_used && x + w > right) {
      x = NAME_X;
      y += VAR_CHIP_LINE;
      ++out.lines;
    }
    out.chips.push_back({std::move(label), value, w, x, y});
    x += w + VAR_CHIP_GAP;
    line_used = true;
  };
  for (long long v : values) {
    std::string label = std::to_string(v);
    // The star is added before measuring, so the chip is wide enough for it.
    if (binds_hitboxes(variable, v)) label += '*';
    const double w = std::max(text_width(label, chip_size, true) + 10.0, 20.0);
    place(std::move(label), v, w);
  }
  place("+", std::nullopt, std::max(text_width("+", chip_size, true) + 8.0, 18.0));
  // One line gives 26 and two give 48.
  out.height = out.lines * VAR_CHIP_LINE + 4.0;
  return out;
}

// Draws whole rows from the scroll index down until one no longer fits, then reports whether rows
// remain above or below. Measuring also tidies each variable, so drawing can change the model.
void draw_variables(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                    ChromeState& state) {
  const std::vector<model::EditorVariable*> vars = model.visible_variables();
  const int n = static_cast<int>(vars.size());
  // Leaving early also keeps the clamp below from getting an upper bound of -1.
  if (n == 0) {
    set_section_scroll_flags(state, S, false, false, 0);
    return;
  }
  const model::LayoutPoint origin = model::section_list_origin(S);
  const double bottom = model::section_list_max_y(S);
  const int width = model::section_list_inner_width(S);
  const int first = std::clamp(section_scroll_index(state, S), 0, n - 1);
  double y = origin.y;
  int i = first;
  // i outlives the loop because its final value tells whether any row was left out.
  for (; i < n; ++i) {
    model::EditorVariable& var = *vars[static_cast<size_t>(i)];
    const std::optional<std::string> live = editing(edit, "variable", var.name);
    // Text being typed wins over the stored name, and an unnamed variable shows "Var". Hits and
    // edit data still use the stored name.
    const std::string_view shown = live ? std::string_view(*live) : var.name.empty() ? "Var" : std::string_view(var.name);
    const bool selected = (model.selected_variable && *model.selected_variable == var.name) ||
                          state.multi_variables.contains(var.name);
    // During a rename the session's weight applies, so measuring, text and caret agree.
    const bool bold = live && edit->session ? edit->session->bold : selected;
    const VariableRowMetrics m = variable_row_metrics(var, shown, width, VAR_NAME_FONT, VAR_CHIP_FONT, bold);
    if (y + m.height > bottom + 0.5) break;
    const Rect row{origin.x, static_cast<int>(y), width, static_cast<int>(m.height)};
    if (selected) panel(lists, row, model::COL_ROW_SEL, false);
    const double tx = row.x + NAME_X, ty = row.y + 4.0;
    label(lists, std::string(shown), tx, ty, VAR_NAME_FONT, model::COL_ROW_TEXT, bold);
    label(lists, " = ", tx + text_width(shown, VAR_NAME_FONT, bold), ty, VAR_NAME_FONT, model::COL_ROW_TEXT, bold);
    sync_list_rename_caret(edit, "variable", var.name, tx, ty, VAR_NAME_FONT, bold);
    const double name_w = text_width(shown, VAR_NAME_FONT, bold);
    // The cap is applied last and so wins over the minimum of 24. A 50 px name gives 54 px, which
    // ends where " = " begins and leaves the chips their own clicks.
    const int hit_w = static_cast<int>(std::min(std::max(name_w + 4.0, 24.0), width - 8.0));
    add_list_hit(lists, Rect{row.x, row.y, hit_w, 24}, "variable", var.name, i,
                 {.kind = "variable", .text = var.name, .x = tx, .y = ty, .font_size = VAR_NAME_FONT, .bold = selected});
    draw_list_drag_insert_line(lists, state, "variable", i, row);
    for (const VariableChip& c : m.chips) {
      const Rect chip{static_cast<int>(row.x + c.x), static_cast<int>(row.y + c.y), static_cast<int>(c.width),
                      static_cast<int>(VAR_CHIP_H)};
      if (!c.value) {
        panel(lists, chip, model::COL_BUTTON);
        label_in_box(lists, c.label, chip, VAR_CHIP_FONT, model::COL_ACCENT, true);
        add_hit(lists, chip, "var_add_value", var.name);
        continue;
      }
      // The value chosen for binding takes precedence over the variable's current value when one
      // chip is both.
      const bool bound = state.var_bind_name == var.name && state.var_bind_value == *c.value;
      const bool current = var.value == *c.value;
      panel(lists, chip, bound ? model::COL_BUTTON_HOT : current ? model::COL_ACCENT : model::COL_BUTTON);
      label_in_box(lists, c.label, chip, VAR_CHIP_FONT, bound || current ? WHITE : model::COL_TEXT, true);
      // The hit carries an int, so the value is clamped before the cast: 3000000000 becomes
      // 2147483647.
      add_hit(lists, chip, "var_set_value", var.name,
              static_cast<int>(std::clamp<long long>(*c.value, INT32_MIN, INT32_MAX)));
    }
    y += m.height + ROW_GAP;
  }
  set_section_scroll_flags(state, S, first > 0, i < n, n);
}

// Draws without checking that a value is chosen, so the caller decides when it appears. Places are
// counted back from the section's right edge: with that edge at 800, the click button starts at
// 704 and the hover button at 608.
void draw_var_bind_mode_menu(ChromeDrawLists& lists, const ChromeState& state) {
  const Rect sec = model::bottom_section_rect(S);
  constexpr int BW = 88, BH = 36, GAP = 8;
  const int click_x = sec.x1() - 8 - BW;
  const int hover_x = click_x - GAP - BW;
  const Rect box{hover_x - 10, model::section_footer_line_y(S) - 8 - 72, 2 * BW + GAP + 20, 72};
  panel(lists, box, model::COL_PANEL_ALT);
  label(lists, state.var_bind_name + " = " + std::to_string(state.var_bind_value), box.x + 10.0, box.y + 6.0, 13,
        model::COL_ACCENT, true);
  const Rect hover{hover_x, box.y + 28, BW, BH}, click{click_x, box.y + 28, BW, BH};
  // Both buttons send the same hit kind, and the mode string serves as caption and as the hit's
  // name.
  for (const auto& [r, mode] : {std::pair{hover, "hover"}, std::pair{click, "click"}}) {
    panel(lists, r, model::COL_BUTTON_HOT);
    label_in_box(lists, mode, r, 14, model::COL_TEXT, true);
    add_hit(lists, r, "var_bind_mode", mode);
  }
}

}  // namespace morlo::chrome::detail
