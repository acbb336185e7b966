// designer/chrome/states_list.cpp — the States breadcrumb, the States list and the Conditions list.
#include "designer/chrome/states_list.h"

#include <algorithm>
#include <cmath>

#include "designer/chrome/bottom_sections.h"
#include "designer/chrome/chrome_caret.h"
#include "designer/chrome/chrome_text.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/object_ops.h"

namespace morlo::chrome::detail {

namespace {

// Measures, draws and registers hit targets for a wrapped path line and two packed lists. Both
// lists take the same route: find the widest name, plan one column width from it, pack the rows
// that fit from the stored scroll, store the scroll flags, then handle each cell's highlight,
// text, caret anchor, hit target and drag line. The path line is drawn before the states list
// because the y it returns is where that list starts. The column widening is shared layout state,
// so it has to be prepared before anything reads the column width to draw.
constexpr double ROW_ITEM_H = model::ROW_H - 2;
constexpr double STATE_FONT = 15.0;
constexpr double LINKING_FONT = 14.0;
constexpr double CONDITION_FONT = 15.0;

// The open edit when it renames row `index` of the States list (not the current state).
const std::string* row_rename_text(const scene::TextEditController* edit, int index) {
  if (!edit || !edit->session) return nullptr;
  const scene::TextEditSession& s = *edit->session;
  // The prefix is six characters, so "child:2" leaves "2" and matches row 2. A bare "child:"
  // leaves nothing, and the row then comes from the session's state_index.
  if (s.kind != "state" || !s.item_name.starts_with("child:")) return nullptr;
  const std::string_view rest = std::string_view(s.item_name).substr(6);
  if (rest == std::to_string(index) || (rest.empty() && s.state_index == index)) return &s.text;
  return nullptr;
}

bool session_bold(const scene::TextEditController* edit, bool fallback) {
  return edit && edit->session ? edit->session->bold : fallback;
}

// The object a navigate link would be made from: the selected hitbox, else the selected object, when
// it exists and has a hitbox.
model::EditorObject* linking_object(model::EditorModel& model) {
  // An empty hitbox name counts as no selection. Only one reference is looked up: if a non-empty
  // hitbox name finds no object, the result is null and the selected object is not tried.
  const std::optional<std::string>& ref =
      model.selected_hitbox && !model.selected_hitbox->empty() ? model.selected_hitbox : model.selected_object;
  if (!ref || ref->empty()) return nullptr;
  model::EditorObject* o = model::get_object(model, *ref);
  return o && o->has_hitbox ? o : nullptr;
}

// Matching is by name alone, so rows whose states share a name are highlighted together.
bool navigates_to(const model::EditorObject& o, std::string_view state_name) {
  for (const model::HitboxAction& a : o.hitbox_actions) {
    if (model::hitbox_action_is_navigate(a) && model::action_target_state(a) == state_name) return true;
  }
  return false;
}

// Joins the indices from the top level down to `depth`: for path {0, 2, 1}, depth 1 gives "0/2". A
// depth past the end gives the whole path, and an empty path gives an empty string.
std::string path_name(const std::vector<int>& path, int depth) {
  std::string out;
  for (int k = 0; k <= depth && k < static_cast<int>(path.size()); ++k) {
    if (k > 0) out += '/';
    out += std::to_string(path[static_cast<size_t>(k)]);
  }
  return out;
}

}  // namespace

BranchNames branch_display_names(model::EditorModel& model, const scene::TextEditController* edit) {
  BranchNames out;
  out.truth = model.branch_names();
  out.display = out.truth;
  // Both lists keep the same length, and only the last entry can differ. The empty check has to
  // come first because back() on an empty vector is undefined.
  if (!out.display.empty() && edit && edit->session && edit->session->kind == "state" &&
      edit->session->item_name == "current") {
    out.display.back() = edit->session->text;
  }
  return out;
}

// Fills lines greedily. A name that fits stays whole, a longer one is split by words, and a piece
// moves to a new line only when its text does not fit. When just the ">" does not fit, the piece
// stays and the overhang is recorded in `extra` for the column to absorb.
BreadcrumbLayout layout_breadcrumb_lines(const std::vector<std::string>& display,
                                         const std::vector<std::string>& truth, double max_width,
                                         double font_size) {
  BreadcrumbLayout out;
  if (display.empty()) return out;
  const double sep_w = text_width(">", font_size, false);
  std::vector<BreadcrumbToken>* line = nullptr;
  double x = 0;
  // Growing out.lines can move the earlier lines in memory, so `line` must be pointed at the new
  // element each time.
  auto new_line = [&] {
    line = &out.lines.emplace_back();
    x = 0;
  };
  new_line();
  const int n = static_cast<int>(display.size());
  for (int i = 0; i < n; ++i) {
    const std::string& shown = display[static_cast<size_t>(i)];
    const std::string& true_name = i < static_cast<int>(truth.size()) ? truth[static_cast<size_t>(i)] : shown;
    const bool last = i == n - 1;
    std::vector<std::string> pieces;
    // The current state's name is measured bold because it is normally drawn bold.
    if (text_width(shown, font_size, last) <= max_width) {
      pieces.push_back(shown);
    } else {
      pieces = wrap_by_words(shown, font_size, max_width, last);
    }
    for (size_t j = 0; j < pieces.size(); ++j) {
      const bool final_piece = j + 1 == pieces.size();
      const bool tip = last && final_piece;
      // For a name split over several pieces, only the final piece is followed by ">", and the
      // last name has none.
      const bool carries = !last && final_piece;
      const double w = text_width(pieces[j], font_size, tip);
      const double pair = w + (carries ? 1.0 + sep_w : 0.0);
      if (!line->empty()) {
        const double gap = 1.0;
        const double remaining = max_width - x - gap;
        // With a width of 100 and x at 60, 39 remain after the gap. A piece of 35 with a 9 wide
        // gap and separator needs 44, so it stays and `extra` becomes at least 5. A piece of 45
        // starts a new line.
        if (pair > remaining) {
          if (w <= remaining) {
            out.extra = std::max(out.extra, pair - remaining);
          } else {
            new_line();
          }
        }
      }
      // The same rule for a piece that opens a line: text of 95 with 9 more for its separator
      // passes a width of 100 by 4.
      if (line->empty() && w <= max_width && pair > max_width) out.extra = std::max(out.extra, pair - max_width);
      const double gap = line->empty() ? 0.0 : 1.0;
      line->push_back({.depth = i, .text = pieces[j], .true_name = true_name, .is_sep = false, .is_last = tip});
      if (carries) line->push_back({.depth = i, .text = ">", .true_name = {}, .is_sep = true, .is_last = false});
      x += gap + pair;
    }
  }
  // An overhang is counted only when the text itself fits, so it cannot exceed the gap plus the
  // separator; the cap states that bound.
  out.extra = std::min(out.extra, 1.0 + sep_w);
  return out;
}

void prepare_states_column_width(model::EditorModel& model, const scene::TextEditController* edit) {
  const BranchNames names = branch_display_names(model, edit);
  // Must come before the width is read below, or the previous widening would be part of the
  // measurement. It also leaves the column unwidened when there are no names.
  model::set_states_col_extra(0);
  if (names.display.empty()) return;
  // The width the breadcrumb is drawn in once the extra is 0; laying out in any other width would
  // let the widening miss the separator it is for.
  const BreadcrumbLayout lay =
      layout_breadcrumb_lines(names.display, names.truth, model::bottom_col_w() - 16, BREADCRUMB_FONT);
  // Rounds up to whole pixels, so 7.2 becomes 8 while 7 stays 7, then limits the result to the
  // largest widening allowed.
  model::set_states_col_extra(std::min<double>(model::STATES_COL_EXTRA_MAX, std::trunc(lay.extra + 0.999)));
}

int draw_breadcrumb(ChromeDrawLists& lists, const BranchNames& names, bool at_forest_root, const std::vector<int>& path,
                    scene::TextEditController* edit) {
  const model::BranchOrigin origin = model::state_branch_origin();
  const BreadcrumbLayout lay = layout_breadcrumb_lines(names.display, names.truth, origin.max_w, BREADCRUMB_FONT);
  const double x0 = origin.x + 2.0;
  double y = origin.y + 2.0;
  // The placeholder takes a line of its own, so the rule and the list move down by one step as
  // they would for a real name.
  if (lay.lines.empty() && at_forest_root) {
    label(lists, "(top level)", x0, y, BREADCRUMB_FONT, model::COL_DIM, false);
    y += BREADCRUMB_LINE_STEP;
  }
  const bool renaming_tip = edit && edit->session && edit->session->kind == "state" &&
                            edit->session->item_name == "current";
  for (const auto& line : lay.lines) {
    double x = x0;
    for (const BreadcrumbToken& t : line) {
      // While the current state is being renamed its weight follows the edit session, so the text
      // and the caret are measured alike.
      const bool bold = t.is_last ? (renaming_tip ? edit->session->bold : true) : false;
      const model::LayoutColor& colour = t.is_last ? model::COL_ACCENT : model::COL_DIM;
      label(lists, t.text, x, y, BREADCRUMB_FONT, colour, bold);
      const double w = text_width(t.text, BREADCRUMB_FONT, bold);
      if (!t.is_sep) {
        // The tip is registered as "current", the item name its rename session uses; the other
        // names carry their index path, such as "0/2". The hit's text is the stored name even
        // while an edit shows something else.
        const std::string name = t.is_last ? std::string("current") : path_name(path, t.depth);
        add_list_hit(lists, Rect{static_cast<int>(x - 1), static_cast<int>(y - 1), static_cast<int>(w + 4), 15},
                     "state_path", name, t.depth,
                     {.kind = t.is_last ? "state" : "", .text = t.true_name, .x = x, .y = y,
                      .font_size = BREADCRUMB_FONT, .bold = t.is_last});
        if (t.is_last) sync_list_rename_caret(edit, "state", "current", x, y, BREADCRUMB_FONT, bold);
      }
      x += w + 1.0;
    }
    y += BREADCRUMB_LINE_STEP;
  }
  const Rect sec = model::bottom_section_rect(model::SECTION_STATES);
  const double rule_y = y + 2.0;
  lists.lines.push_back({.color = to_color(model::COL_SECTION_LINE),
                         .width = 1.0,
                         .p0 = engine::Vec3{sec.x + 4.0, rule_y, 0},
                         .p1 = engine::Vec3{sec.x1() - 4.0, rule_y, 0}});
  return static_cast<int>(rule_y + 6.0);
}

void draw_states(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                 ChromeState& state) {
  const BranchNames names = branch_display_names(model, edit);
  const int top = draw_breadcrumb(lists, names, model.at_forest_root(), model.state_path, edit);
  constexpr int S = model::SECTION_STATES;
  const int bottom = model::section_list_max_y(S);
  // Chooses the mode for the whole function: non-null lists every state for linking, null lists
  // one level with renaming.
  const model::EditorObject* linked = linking_object(model);
  const double scroll = state.section_scroll.size() > S ? state.section_scroll[S] : 0.0;

  std::vector<model::FlatState> flat;
  std::vector<std::unique_ptr<model::EditorState>>* level = nullptr;
  int n = 0;
  double font = STATE_FONT;
  std::optional<double> widest;
  // `font` is captured by reference, so the linking font must be set before the labels are
  // measured. With no rows `widest` stays empty and the planner falls back to its own value.
  auto widen = [&](std::string_view text) { widest = std::max(widest.value_or(0.0), text_width(text, font)); };
  if (linked) {
    flat = model.all_states_flat();
    n = static_cast<int>(flat.size());
    font = LINKING_FONT;
    for (const model::FlatState& f : flat) widen(f.label);
  } else {
    level = &model.listable_states();
    n = static_cast<int>(level->size());
    for (const auto& s : *level) widen(s->name);
  }
  // Planning and packing need the same scroll and top; otherwise the width would be chosen for a
  // different number of rows than is packed.
  const int width = plan_named_list_width(S, n, widest, ROW_ITEM_H, {.scroll = scroll, .list_top = top});
  const PackedCells packed =
      pack_section_cells(S, n, width, ROW_ITEM_H, {.scroll = scroll, .list_top = top, .gap_x = 8, .gap_y = 2});
  set_section_scroll_flags(state, S, packed.can_up, packed.can_down, n);
  draw_subcol_dividers(lists, packed.cells, top, bottom);

  for (const PackedCell& c : packed.cells) {
    const int i = c.index;
    const Rect& r = c.rect;
    // The stored name is used for link matching and the hit target, while linking rows display the
    // flat label instead.
    const std::string& name = linked ? flat[static_cast<size_t>(i)].state->name : (*level)[static_cast<size_t>(i)]->name;
    const bool highlight = linked ? navigates_to(*linked, name) : state.multi_states.contains(i);
    if (highlight) panel(lists, r, model::COL_ROW_SEL, false);
    const std::string* live = linked ? nullptr : row_rename_text(edit, i);
    const std::string& shown = linked ? flat[static_cast<size_t>(i)].label : (live ? *live : name);
    const bool bold = live ? session_bold(edit, highlight) : highlight;
    const double tx = r.x + 4.0, ty = r.y + 4.0;
    one_line_label(lists, shown, tx, ty, font, r.x1() - 4.0, model::COL_ROW_TEXT, bold);
    if (!linked) sync_list_rename_caret(edit, "state", "child:" + std::to_string(i), tx, ty, font, bold, i);
    // The index counts within the list being shown: the flat list while linking, the level
    // otherwise. The kind is left empty while linking, matching the missing rename caret there.
    add_list_hit(lists, r, "state", name, i,
                 {.kind = linked ? "" : "state", .text = name, .x = tx, .y = ty, .font_size = font, .bold = false});
    draw_list_drag_insert_line(lists, state, "state", i, r);
  }
}

void draw_conditions(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                     ChromeState& state) {
  constexpr int S = 1;
  const std::vector<model::EditorCondition>& conditions = model.current().conditions;
  const int n = static_cast<int>(conditions.size());
  const double scroll = state.section_scroll.size() > S ? state.section_scroll[S] : 0.0;
  std::optional<double> widest;
  for (const model::EditorCondition& c : conditions) {
    widest = std::max(widest.value_or(0.0), text_width(c.name, CONDITION_FONT, c.active));
  }
  // The planner is told how much of each row the checkbox, its gap and the padding take, since
  // `widest` covers the name alone.
  const int width = plan_named_list_width(
      S, n, widest, ROW_ITEM_H, {.scroll = scroll, .chrome_w = double(model::CHECKBOX_SIZE + model::CHECKBOX_GAP + 6)});
  const PackedCells packed = pack_section_cells(S, n, width, ROW_ITEM_H, {.scroll = scroll, .gap_x = 8, .gap_y = 2});
  set_section_scroll_flags(state, S, packed.can_up, packed.can_down, n);
  draw_subcol_dividers(lists, packed.cells, model::section_list_origin(S).y, model::section_list_max_y(S));

  for (const PackedCell& c : packed.cells) {
    const model::EditorCondition& cond = conditions[static_cast<size_t>(c.index)];
    const Rect& r = c.rect;
    const bool selected = state.multi_conditions.contains(cond.name);
    if (selected) panel(lists, r, model::COL_ROW_SEL, false);
    // Centred vertically in the row; the name then starts 6 px right of the box.
    const Rect box{r.x + 2, r.y + (r.h - model::CHECKBOX_SIZE) / 2, model::CHECKBOX_SIZE, model::CHECKBOX_SIZE};
    panel(lists, box, selected ? model::COL_CHECK_ON : model::COL_CHECK_OFF);
    // Conditions are matched by name, unlike state rows, which are matched by index.
    const std::optional<std::string> live = editing(edit, "condition", cond.name);
    const bool bold = live ? session_bold(edit, selected) : selected;
    const double tx = box.x1() + 6.0, ty = r.y + 4.0;
    one_line_label(lists, live ? *live : cond.name, tx, ty, CONDITION_FONT, r.x1() - 4.0, model::COL_ROW_TEXT, bold);
    sync_list_rename_caret(edit, "condition", cond.name, tx, ty, CONDITION_FONT, bold);
    add_list_hit(lists, r, "condition", cond.name, c.index,
                 {.kind = "condition", .text = cond.name, .x = tx, .y = ty, .font_size = CONDITION_FONT, .bold = selected});
    draw_list_drag_insert_line(lists, state, "condition", c.index, r);
  }
}

}  // namespace morlo::chrome::detail
