// designer/chrome/object_lists.cpp — the Objects and Hitboxes lists.
#include "designer/chrome/object_lists.h"

#include <algorithm>

#include "common/utf8.h"
#include "designer/chrome/bottom_sections.h"
#include "designer/chrome/chrome_caret.h"
#include "designer/chrome/chrome_text.h"
#include "designer/model/object_ops.h"
#include "designer/model/text_rules.h"

namespace morlo::chrome::detail {

namespace {

// Draws the Objects and Hitboxes lists and registers their click targets in the same pass. Each
// list measures its names, plans a column width, packs the rows into cells for the current scroll,
// stores the scroll flags in the state and then paints the packed cells. A row's fill shows how it
// relates to the selected object, the multi-selections and the selected variable. Names under edit
// are measured and drawn from the live text, and the rename caret is synced to the spot where the
// name is drawn. The two constants are section numbers, used both to index the scroll list and to
// ask for the section's geometry.
constexpr int OBJECTS = 3;
constexpr int HITBOXES = 4;
constexpr double ITEM_H = 26.0;
constexpr double FONT = 13.0;

// A variable "door" with value 2 gives " @door=2". A name of blanks alone counts as no gate, but a
// real name is shown untrimmed.
std::string gate_tag(const model::EditorObject& o) {
  if (model::trim(o.show_when_var).empty()) return {};
  return " @" + o.show_when_var + "=" + std::to_string(o.show_when_equals);
}

// Live text wins even when it is empty, so clearing a name during a rename shows a blank and not
// the fallback. The result is a view into one of the arguments, which must outlive it.
std::string_view shown_name(const std::optional<std::string>& live, const std::string& name, std::string_view fallback) {
  if (live) return *live;
  return name.empty() ? fallback : std::string_view(name);
}

// The selected object's name, as the Hitboxes list compares it: the found object's, else the
// reference as stored.
std::optional<std::string_view> primary_name(model::EditorModel& model, const model::EditorObject* primary) {
  if (primary) return std::string_view(primary->name);
  // An empty reference counts as no selection; otherwise it would match a hitbox with an empty
  // name.
  if (model.selected_object && !model.selected_object->empty()) return std::string_view(*model.selected_object);
  return std::nullopt;
}

ListEdit rename_at(std::string_view name, double x, double y, bool bold) {
  return {.kind = "object_name", .text = name, .x = x, .y = y, .font_size = FONT, .bold = bold};
}

}  // namespace

// A kind without a case gives an empty prefix, for which draw_objects draws no label and adds no
// width.
std::string_view object_kind_prefix(std::string_view kind) {
  if (kind == model::KIND_TEXTBOX) return "T: ";
  if (kind == model::KIND_LINE) return "L: ";
  if (kind == model::KIND_TRIANGLE) return "Δ: ";
  if (kind == model::KIND_RECTANGLE) return "R: ";
  return {};
}

// Joins condition tags, gate and bind mark in that order, each with its own leading space. Tags
// "visible" and "hot", gate door = 2 and a bind group give " [visi,hot] @door=2 [b]"; an object
// with none of them gives an empty string.
std::string object_tag_text(const model::EditorObject& o) {
  std::string out;
  if (!o.condition_tags.empty()) {
    out += " [";
    for (size_t k = 0; k < o.condition_tags.size(); ++k) {
      if (k > 0) out += ',';
      out += utf8_substr(o.condition_tags[k], 0, 4);
    }
    out += ']';
  }
  out += gate_tag(o);
  if (!model::trim(o.bind_group).empty()) out += " [b]";
  return out;
}

void draw_objects(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                  ChromeState& state) {
  const std::vector<model::EditorObject*> objects = model.listable_objects();
  const int n = static_cast<int>(objects.size());
  // A scroll list too short to hold this section counts as unscrolled, which keeps the index in
  // range.
  const double scroll = state.section_scroll.size() > OBJECTS ? state.section_scroll[OBJECTS] : 0.0;
  std::optional<double> widest;
  for (const model::EditorObject* o : objects) {
    const std::optional<std::string> live = editing(edit, "object_name", o->name);
    // Prefix, name and gate tag set the width; condition tags and the bind mark are left out of
    // it. Measuring the live text lets the planned width follow a rename as it is typed.
    const double w = text_width(object_kind_prefix(o->kind), FONT) + text_width(shown_name(live, o->name, "Object"), FONT) +
                     (model::trim(o->show_when_var).empty() ? 0.0 : text_width(gate_tag(*o), FONT));
    widest = std::max(widest.value_or(0.0), w);
  }
  // The extra width reserves room for the hitbox checkbox at the right end of each row.
  const int width = plan_named_list_width(OBJECTS, n, widest, ITEM_H,
                                          {.scroll = scroll, .chrome_w = double(model::CHECKBOX_SIZE + 10)});
  const PackedCells packed = pack_section_cells(OBJECTS, n, width, ITEM_H, {.scroll = scroll, .gap_x = 8, .gap_y = 2});
  set_section_scroll_flags(state, OBJECTS, packed.can_up, packed.can_down, n);
  draw_subcol_dividers(lists, packed.cells, model::section_list_origin(OBJECTS).y, model::section_list_max_y(OBJECTS));

  const model::EditorObject* primary =
      model.selected_object && !model.selected_object->empty() ? model::get_object(model, *model.selected_object)
                                                               : nullptr;
  const model::EditorVariable* var =
      model.selected_variable ? model.get_variable(*model.selected_variable) : nullptr;
  for (const PackedCell& c : packed.cells) {
    const model::EditorObject& o = *objects[static_cast<size_t>(c.index)];
    const Rect& r = c.rect;
    // The primary object is matched by address and the multi-selection by name.
    const bool selected = &o == primary || state.multi_objects.contains(o.name);
    // Related means that the object's gate names the selected variable and asks for exactly its
    // current value.
    const bool related = var && o.show_when_var == var->name && o.show_when_equals == var->value;
    if (selected) {
      panel(lists, r, model::COL_ROW_PRIMARY, false);
    } else if (related) {
      panel(lists, r, model::COL_ROW_RELATED, false);
    }
    const Rect box{r.x1() - 22, r.y + (r.h - model::CHECKBOX_SIZE) / 2, model::CHECKBOX_SIZE, model::CHECKBOX_SIZE};
    panel(lists, box, o.has_hitbox ? model::COL_CHECK_ON : model::COL_CHECK_OFF);
    const std::optional<std::string> live = editing(edit, "object_name", o.name);
    // During a rename the weight comes from the session, so prefix, name and caret are all placed
    // with the same text metrics. Testing live first also means edit is only dereferenced when
    // there is live text.
    const bool bold = live && edit->session ? edit->session->bold : selected || related;
    const std::string_view prefix = object_kind_prefix(o.kind);
    const double tx = r.x + 4.0, ty = r.y + 4.0;
    if (!prefix.empty()) label(lists, std::string(prefix), tx, ty, FONT, model::COL_ROW_TEXT, bold);
    const double nx = tx + (prefix.empty() ? 0.0 : text_width(prefix, FONT, bold));
    std::string text(shown_name(live, o.name, "Object"));
    text += object_tag_text(o);
    // The text's right limit is 4 px before the checkbox, so name and tags stay clear of it.
    one_line_label(lists, text, nx, ty, FONT, box.x - 4.0, model::COL_ROW_TEXT, bold);
    sync_list_rename_caret(edit, "object_name", o.name, nx, ty, FONT, bold);
    // The row target ends 28 px before the right edge and the checkbox starts 22 px before it. In
    // a 200 px row they cover 0 to 172 and from 178 on; the minimum of 8 keeps a very narrow row
    // clickable.
    add_list_hit(lists, Rect{r.x, r.y, std::max(8, r.w - 28), r.h}, "object", o.name, c.index,
                 rename_at(o.name, nx, ty, selected));
    add_hit(lists, box, "check_hitbox", o.name, c.index);
    draw_list_drag_insert_line(lists, state, "object", c.index, r);
  }
}

// Follows the same measure, pack and draw steps as draw_objects, but without a checkbox, so no
// extra width is reserved and the row target covers the full cell.
void draw_hitboxes(ChromeDrawLists& lists, model::EditorModel& model, scene::TextEditController* edit,
                   ChromeState& state) {
  const std::vector<model::EditorObject*> hitboxes = model.listable_hitboxes();
  const int n = static_cast<int>(hitboxes.size());
  const double scroll = state.section_scroll.size() > HITBOXES ? state.section_scroll[HITBOXES] : 0.0;
  std::optional<double> widest;
  const double prefix_w = text_width("HB: ", FONT);
  for (const model::EditorObject* o : hitboxes) {
    const std::optional<std::string> live = editing(edit, "object_name", o->name);
    widest = std::max(widest.value_or(0.0), prefix_w + text_width(shown_name(live, o->name, "Hitbox"), FONT));
  }
  const int width = plan_named_list_width(HITBOXES, n, widest, ITEM_H, {.scroll = scroll});
  const PackedCells packed = pack_section_cells(HITBOXES, n, width, ITEM_H, {.scroll = scroll, .gap_x = 8, .gap_y = 2});
  set_section_scroll_flags(state, HITBOXES, packed.can_up, packed.can_down, n);
  draw_subcol_dividers(lists, packed.cells, model::section_list_origin(HITBOXES).y,
                       model::section_list_max_y(HITBOXES));
  // Leaves only after the scroll flags are stored, so a list that has become empty still updates
  // them.
  if (packed.cells.empty()) return;

  std::set<std::string> related;
  if (model.selected_variable) {
    if (const model::EditorVariable* var = model.get_variable(*model.selected_variable)) {
      related = model.hitboxes_for_variable_value(var->name, var->value);
    }
  }
  std::set<std::string> picked;
  // Ticks appear only while a binding is being picked for a named variable with a non-zero value;
  // otherwise the set stays empty.
  if (state.var_bind_picking && !state.var_bind_name.empty() && state.var_bind_value != 0) {
    picked = model.hitboxes_for_variable_value(state.var_bind_name, state.var_bind_value);
  }
  const model::EditorObject* primary_obj =
      model.selected_object && !model.selected_object->empty() ? model::get_object(model, *model.selected_object)
                                                               : nullptr;
  const std::optional<std::string_view> primary = primary_name(model, primary_obj);
  const model::EditorObject* sel_hb =
      model.selected_hitbox && !model.selected_hitbox->empty() ? model::get_object(model, *model.selected_hitbox)
                                                               : nullptr;
  // If the lookup finds no object, the stored name itself is still compared with the rows.
  const std::optional<std::string_view> selected_hitbox =
      sel_hb ? std::optional<std::string_view>(sel_hb->name)
             : (model.selected_hitbox ? std::optional<std::string_view>(*model.selected_hitbox) : std::nullopt);

  for (const PackedCell& c : packed.cells) {
    const model::EditorObject& o = *hitboxes[static_cast<size_t>(c.index)];
    const Rect& r = c.rect;
    const bool is_p = primary && o.name == *primary;
    const bool in_m = state.multi_objects.contains(o.name);
    // The single selected hitbox gives way when the same name is primary or in the object
    // multi-selection; membership in multi_hitboxes counts regardless.
    const bool is_selected = state.multi_hitboxes.contains(o.name) ||
                             (selected_hitbox && o.name == *selected_hitbox && !in_m && !is_p);
    const bool is_multi = in_m && !is_p;
    const bool is_picked = picked.contains(o.name);
    const bool is_related = related.contains(o.name) || is_picked;
    // The first match decides the fill: primary, then selected or multi, then related. A primary
    // row that is also related therefore shows only the primary colour.
    if (is_p) {
      panel(lists, r, model::COL_ROW_PRIMARY, false);
    } else if (is_selected || is_multi) {
      panel(lists, r, model::COL_ROW_SEL, false);
    } else if (is_related) {
      panel(lists, r, model::COL_ROW_RELATED, false);
    }
    const std::optional<std::string> live = editing(edit, "object_name", o.name);
    const bool any = is_p || is_selected || is_multi || is_related;
    const bool bold = live && edit->session ? edit->session->bold : any;
    const std::string_view prefix = is_picked ? "✓ HB: " : "HB: ";
    const double tx = r.x + 4.0, ty = r.y + 4.0;
    label(lists, std::string(prefix), tx, ty, FONT, model::COL_ROW_TEXT, bold);
    // Measured from the prefix actually drawn, since the ticked one is wider and pushes name,
    // caret and rename position to the right.
    const double nx = tx + text_width(prefix, FONT, bold);
    one_line_label(lists, shown_name(live, o.name, "Hitbox"), nx, ty, FONT, r.x1() - 4.0, model::COL_ROW_TEXT, bold);
    sync_list_rename_caret(edit, "object_name", o.name, nx, ty, FONT, bold);
    add_list_hit(lists, r, "hitbox", o.name, c.index, rename_at(o.name, nx, ty, bold));
    draw_list_drag_insert_line(lists, state, "hitbox", c.index, r);
  }
}

}  // namespace morlo::chrome::detail
