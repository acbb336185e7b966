// designer/chrome/create_grid.cpp — the Create panel's grid, row builder, shared cells and formats.
#include "designer/chrome/create_grid.h"

#include <algorithm>
#include <cmath>

#include "common/numbers.h"
#include "designer/chrome/chrome_text.h"

namespace morlo::chrome::detail {

using namespace model;

namespace {

// The bold measure at the row font, from which most column widths are built. It goes through the
// cache of text_width, so building the grid again for each row costs mostly lookups.
double bold13(std::string_view s) { return text_width(s, CREATE_FONT, true); }

// The row font, the smaller label size and the arrow's ink, whichever is tallest.
double content_height() { return std::max({CREATE_FONT, 12.0, static_cast<double>(CREATE_ARROW_INK)}); }

// Cuts each of the four values by itself, so the right edge may fall short of the exact sum: x
// 10.6 with width 20.6 gives 10 and 20, ending at 30 and not 31.
Rect whole_rect(double x, double y, double w, double h) {
  return Rect{static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y)), static_cast<int>(std::trunc(w)),
              static_cast<int>(std::trunc(h))};
}

// Value text of a cell, with the edit's live text while it is edited.
struct FieldShow {
  std::string text;
  bool editing = false;
};

}  // namespace

// Computes the shared columns from sample texts rather than from a row's own values, so rows with
// different numbers still line up. Nothing is kept between calls: atlas and panel width are read
// afresh, and the headers and the rows agree because both come through here.
CreateGrid get_create_grid() {
  CreateGrid g;
  g.pad = CREATE_BOX_PAD;
  g.gap = CREATE_TOOL_GAP;
  g.arrow_ink = CREATE_ARROW_INK;
  g.content_h = content_height();
  g.box_h = static_cast<int>(g.content_h + 2 * g.pad);
  const double pad2 = 2 * g.pad;
  // From here on the widths include the padding on both sides, so they go to column_box, which
  // adds none, and not to box_at, which would add it again.
  g.type_w = bold13("Triangle") + pad2;
  g.fill_w = bold13("fill") + pad2;
  g.rgb_w = std::max(text_width("RGB", 11.0, true), 28.0) + pad2;
  const double arrow_box = g.arrow_ink + pad2;
  const double value_box = std::max(bold13("000"), 28.0) + pad2;
  // Must match what draw_create_stepper lays out: arrow, gap, value, gap, arrow. With a gap of 4
  // and boxes of 20, 40 and 20 the column takes 88.
  g.stepper_w = arrow_box + g.gap + value_box + g.gap + arrow_box;
  g.layers_w = std::max(bold13("Layers: 12"), bold13("12") + 8.0) + pad2;
  g.center_w = std::max(bold13("1500"), 40.0) + pad2;
  g.points_w = bold13("Points") + pad2;
  g.angle_w = std::max(bold13("359.9\u00B0"), bold13("000.0")) + pad2;
  // Each column starts where the one before it ends plus a gap, so widening one column or
  // inserting another shifts all that follow.
  g.x_type = RIGHT_X + CREATE_TOOL_PAD_X;
  g.x_fill = g.x_type + g.type_w + g.gap;
  g.x_rgb = g.x_fill + g.fill_w + g.gap;
  g.x_width = g.x_rgb + g.rgb_w + g.gap;
  g.x_round = g.x_width + g.stepper_w + g.gap;
  g.x_layers = g.x_round + g.stepper_w + g.gap;
  g.x_cx = g.x_layers + g.layers_w + g.gap;
  g.x_cy = g.x_cx + g.center_w + g.gap;
  g.x_points = g.x_cy + g.center_w + g.gap;
  g.x_angle = g.x_points + g.points_w + g.gap;
  // The first free x after the shared columns, where cells that only some kinds of row have begin.
  g.x_unique = g.x_angle + g.angle_w + g.gap;
  g.max_x = RIGHT_X + right_w() - CREATE_TOOL_PAD_X;
  g.label_y = create_grid_label_y();
  return g;
}

// Fills in the free layout first, then lets the grid replace the measures when use_grid is set.
// The row's x0 and y always come from its origin; the grid supplies only sizes and x positions.
// The builder holds its own copy of the grid, so the columns stay fixed for the life of the row.
RowBuilder::RowBuilder(int row_index, bool use_grid) {
  const CreateRowOrigin o = create_tool_row_origin(row_index);
  x0 = o.x0;
  y_band = o.y;
  max_x = o.max_x;
  pad = CREATE_BOX_PAD;
  gap = CREATE_TOOL_GAP;
  arrow_ink = CREATE_ARROW_INK;
  content_h = content_height();
  box_h = static_cast<int>(content_h + 2 * pad);
  y = y_band;
  x_cursor = x0;
  cells.reserve(24);
  if (use_grid) {
    grid = get_create_grid();
    pad = grid->pad;
    gap = grid->gap;
    fs = grid->fs;
    arrow_ink = grid->arrow_ink;
    content_h = grid->content_h;
    box_h = grid->box_h;
    max_x = grid->max_x;
    // Shared cells are placed by their column, so the cursor serves only the cells after them.
    x_cursor = grid->x_unique;
  }
}

// Takes the width of the content and adds the padding itself; the cursor stays where it is.
Rect RowBuilder::box_at(double x, double content_w) const { return whole_rect(x, y, content_w + 2 * pad, box_h); }

// The cursor moves on from the whole-pixel right edge, not from the exact width, so fractions do
// not pile up along a row. From 100 with content 20.7 and padding 4, the box is 28 wide and the
// next one starts at 128 plus the gap.
Rect RowBuilder::next_box(double content_w) {
  const Rect r = box_at(x_cursor, content_w);
  x_cursor = r.x1() + gap;
  return r;
}

// Takes the full outer width, padding included, as the grid stores it.
Rect RowBuilder::column_box(double x, double width) const { return whole_rect(x, y, width, box_h); }

// In the grid the cursor stays put; in the free layout the type box uses up its place and pushes
// the following cells to the right.
Rect RowBuilder::type_rect() {
  if (grid) return column_box(grid->x_type, grid->type_w);
  return next_box(bold13("Triangle"));
}

// Moves the cursor back to the first free column; without a grid it does nothing, and the cells
// simply follow one another.
void RowBuilder::begin_unique() {
  if (grid) x_cursor = grid->x_unique;
}

// A hot box loses its own fill colour to the hot one. The focus outline is pushed after the panel
// so that it is handed over later and stays visible.
void RowBuilder::draw_box(ChromeDrawLists& lists, const Rect& box, const LayoutColor& fill, bool hot,
                          bool focus) const {
  panel(lists, box, hot ? COL_BUTTON_HOT : fill, true);
  if (focus) draw_focus_outline(lists, box);
}

// Names are not checked for duplicates; cell() returns the first match, so a second box put under
// the same name cannot be looked up.
void RowBuilder::put(std::string_view name, const Rect& box) { cells.emplace_back(std::string(name), box); }

std::optional<Rect> RowBuilder::cell(std::string_view name) const {
  for (const auto& [n, r] : cells) {
    if (n == name) return r;
  }
  return std::nullopt;
}

// The same padding and cutting rule as box_at, for boxes that stand outside a row and have their
// own content height.
Rect box_for_content(double x, double y, double content_w, double content_h, double pad) {
  return whole_rect(x, y, content_w + 2 * pad, content_h + 2 * pad);
}

void draw_create_grid_headers(ChromeDrawLists& lists) {
  const CreateGrid g = get_create_grid();
  // The column heads sit on the lower of two text lines; the line above, at label_y + 2, holds the
  // shared word over X and Y.
  const double y = g.label_y + 16;
  auto head = [&](std::string_view text, double left, double width) {
    const double w = text_width(text, 11.0, true);
    // label anchors at the top left, so centring is done by hand: a text 20 wide in a column of 60
    // starts 20 in. A text wider than its column sticks out equally on both sides.
    label(lists, std::string(text), left + (width - w) / 2, y, 11.0, COL_DIM, true);
  };
  head("Fill", g.x_fill, g.fill_w);
  head("RGB", g.x_rgb, g.rgb_w);
  head("Width", g.x_width, g.stepper_w);
  head("Round", g.x_round, g.stepper_w);
  head("Layers", g.x_layers, g.layers_w);
  head("X", g.x_cx, g.center_w);
  head("Y", g.x_cy, g.center_w);
  head("Points", g.x_points, g.points_w);
  head("Angle", g.x_angle, g.angle_w);
  // Runs from the left edge of the X column to the right edge of the Y column, the gap between
  // them included.
  const double span = g.x_cy + g.center_w - g.x_cx;
  const double cw = text_width("Center", 11.0, true);
  label(lists, "Center", g.x_cx + (span - cw) / 2, g.label_y + 2, 11.0, COL_DIM, true);
}

// Draws the bottom, right and left sides and leaves the top open. The height comes from the first
// box alone; the last box only helps to set the right side.
void frame_create_row(ChromeDrawLists& lists, const Rect& first, const Rect& last, double max_x) {
  const double left = RIGHT_X + 4.0;
  // The nearest of three limits wins, so a long row ends its frame at the panel edge or at max_x
  // instead of following its last box.
  const double right = std::min({last.x1() + 12.0, static_cast<double>(RIGHT_X + right_w() - 4), max_x});
  const double bottom = first.y1() + 6.0;
  const double top = first.y - 2.0;
  const engine::Color c = to_color(COL_SECTION_LINE);
  lists.lines.push_back({.color = c, .p0 = engine::Vec3{left, bottom, 0}, .p1 = engine::Vec3{right, bottom, 0}});
  lists.lines.push_back({.color = c, .p0 = engine::Vec3{right, top, 0}, .p1 = engine::Vec3{right, bottom, 0}});
  lists.lines.push_back({.color = c, .p0 = engine::Vec3{left, top, 0}, .p1 = engine::Vec3{left, bottom, 0}});
}

// The tip comes first in both directions, and the right arrow is the left one turned by half a
// circle, so both have the same winding.
std::array<engine::Vec3, 3> chevron_points(const Rect& box, bool left) {
  const double cx = box.x + box.w / 2.0, cy = box.y + box.h / 2.0;
  // Scaling by the shorter side keeps the arrow's proportions in a long box: for 40 by 20, m is
  // 20, the tip lies 4.4 from the centre and the base is 12.8 high.
  const double m = std::min(box.w, box.h);
  const double hx = 0.22 * m, hy = 0.32 * m;
  if (left) return {engine::Vec3{cx - hx, cy, 0}, engine::Vec3{cx + hx, cy + hy, 0}, engine::Vec3{cx + hx, cy - hy, 0}};
  return {engine::Vec3{cx + hx, cy, 0}, engine::Vec3{cx - hx, cy - hy, 0}, engine::Vec3{cx - hx, cy + hy, 0}};
}

void append_chevron(ChromeDrawLists& lists, const Rect& box, bool left) {
  const auto pts = chevron_points(box, left);
  const engine::Color c = to_color(COL_TEXT);
  lists.triangles.push_back({.color = c, .fill = true, .points = pts});
  // The modulo closes the outline, joining the last point to the first.
  for (int i = 0; i < 3; ++i) lists.lines.push_back({.color = c, .p0 = pts[i], .p1 = pts[(i + 1) % 3]});
}

// Sits above the box, so the caller must leave CREATE_FIELD_LABEL_H free over it. The width is
// measured in bold because the label is drawn in bold.
void draw_param_field_label(ChromeDrawLists& lists, const Rect& box, std::string_view text, double size) {
  const double w = text_width(text, size, true);
  label(lists, std::string(text), box.x + (box.w - w) / 2, box.y - CREATE_FIELD_LABEL_H + 1, size, COL_DIM, true);
}

// Finds the running edit if it belongs to this field. The kind must match; then the item name must
// match too, unless any_item is set or the session names no item. The result points at the
// controller's own session, so callers can change it and must not keep it beyond that session.
scene::TextEditSession* field_edit(scene::TextEditController* edit, std::string_view edit_kind, std::string_view name,
                                   bool any_item) {
  if (!edit || !edit->session || edit_kind.empty()) return nullptr;
  scene::TextEditSession& s = *edit->session;
  if (s.kind != edit_kind) return nullptr;
  if (!any_item && !s.item_name.empty() && s.item_name != name) return nullptr;
  return &s;
}

// Uses the same centre, font size and weight as the label drawn by draw_value_field. Change both
// together, or the edit's position will part from the visible text.
void place_session_in_box(scene::TextEditSession& session, const Rect& box, double font_size, bool bold) {
  session.x = box.x + box.w / 2.0;
  session.y = box.y + box.h / 2.0;
  session.anchor = "center";
  session.font_size = font_size;
  session.bold = bold;
}

// Besides drawing, this moves a matching session into the box, so the edit follows its cell when
// the layout changes. With bind_edit false the stored value is shown even while an edit of that
// kind is running.
void draw_value_field(ChromeDrawLists& lists, RowBuilder& b, const Rect& box, scene::TextEditController* edit,
                      std::string_view edit_kind, std::string_view name, const std::string& value, bool bind_edit,
                      bool any_item) {
  scene::TextEditSession* s = bind_edit ? field_edit(edit, edit_kind, name, any_item) : nullptr;
  const bool empty = shell_empty();
  b.draw_box(lists, box, COL_BUTTON, s != nullptr);
  // While the capture flag is on, the session keeps its last position and no text is drawn, but
  // the box and its focus outline remain.
  if (s && !empty) place_session_in_box(*s, box, CREATE_FONT, true);
  if (!empty) label_in_box(lists, s ? s->text : value, box, CREATE_FONT, COL_TEXT, true);
}

// Adds to the plain target what an edit needs: its kind, text, centre and font. edit_text may
// differ from the text on show, as with angles, which are displayed with a degree sign and edited
// without one.
HitTarget& add_edit_hit(ChromeDrawLists& lists, const Rect& box, std::string_view kind, std::string_view name,
                        std::string_view edit_kind, std::string edit_text, bool bold) {
  HitTarget& h = add_hit(lists, box, kind, name);
  h.edit_kind.assign(edit_kind);
  h.edit_text = std::move(edit_text);
  h.text_x = box.x + box.w / 2.0;
  h.text_y = box.y + box.h / 2.0;
  h.font_size = CREATE_FONT;
  h.bold = bold;
  return h;
}

// Lies 2 pixels outside the box on each side, so a box from 10 to 50 is outlined from 8 to 52; the
// press target keeps the size of the box.
void draw_focus_outline(ChromeDrawLists& lists, const Rect& box) {
  const engine::Color a = to_color(COL_ACCENT);
  lists.rectangles.push_back({.color = a,
                              .fill = false,
                              .width = 2.0,
                              .corner_0 = engine::Vec3{box.x - 2.0, box.y - 2.0, 0},
                              .corner_3 = engine::Vec3{box.x1() + 2.0, box.y1() + 2.0, 0},
                              .border_color = a});
}

void draw_create_stepper(ChromeDrawLists& lists, RowBuilder& b, const StepperSpec& spec) {
  // Without a given width the value box grows with its text but never falls below three digits or
  // 28 pixels, so short values do not make it shrink.
  const double vw = spec.value_width ? *spec.value_width
                                     : std::max({bold13(spec.value.empty() ? std::string_view("000") : spec.value),
                                                 bold13("000"), 28.0});
  Rect dec, val, inc;
  // With a column the three boxes are chained from that x and the cursor is left alone; otherwise
  // they take the next three places in the row.
  if (spec.column_x) {
    dec = b.box_at(*spec.column_x, b.arrow_ink);
    val = whole_rect(dec.x1() + b.gap, b.y, vw + 2 * b.pad, b.box_h);
    inc = b.box_at(val.x1() + b.gap, b.arrow_ink);
  } else {
    dec = b.next_box(b.arrow_ink);
    val = b.next_box(vw);
    inc = b.next_box(b.arrow_ink);
  }
  std::string key(spec.key);
  // The boxes are recorded under the key with a suffix, so a caller can fetch the value box
  // through cell() and add its own target; only the two arrows get targets here.
  b.put(key + "_dec", dec);
  b.put(key + "_val", val);
  b.put(key + "_inc", inc);
  for (const Rect& r : {dec, val, inc}) b.draw_box(lists, r, COL_BUTTON);
  append_chevron(lists, dec, true);
  append_chevron(lists, inc, false);
  // Only the text is left out in the empty cases; boxes, arrows and targets stay the same.
  if (!spec.value.empty() && !spec.empty_value && !shell_empty()) {
    label_in_box(lists, std::string(spec.value), val, CREATE_FONT, COL_TEXT, true);
  }
  add_hit(lists, dec, spec.dec_kind, spec.hit_name);
  add_hit(lists, inc, spec.inc_kind, spec.hit_name);
}

void draw_round_stepper(ChromeDrawLists& lists, RowBuilder& b, double radius, std::string_view prefix,
                        std::string_view hit_name, std::optional<double> column_x) {
  // A column passed by the caller wins over the grid's own.
  if (!column_x && b.grid) column_x = b.grid->x_round;
  const std::string value = fmt_short(radius);
  // A prefix of "sel_" gives "sel_round_dec" and "sel_round_inc". add_hit copies the kinds, so
  // these strings need only last through the call.
  const std::string dec = std::string(prefix) + "round_dec", inc = std::string(prefix) + "round_inc";
  draw_create_stepper(lists, b,
                      {.key = "round",
                       .value = value,
                       .dec_kind = dec,
                       .inc_kind = inc,
                       .value_width = std::max(bold13("88"), 28.0),
                       .hit_name = hit_name,
                       .column_x = column_x});
}

bool rgb_cell_focused(std::string_view focus, std::string_view target) {
  if (focus.empty()) return false;
  // A target with no name counts as the create target here.
  if (focus == "underline:create" && (target == "create" || target.empty())) return true;
  auto is = [&](std::string_view prefix) {
    // Compares prefix and target in place, without building a string. The length test comes first
    // so the two parts cannot overlap or leave a gap: "tool:line" has 9 characters, 5 for the
    // prefix and 4 for "line".
    return focus.size() == prefix.size() + target.size() && focus.starts_with(prefix) && focus.ends_with(target);
  };
  return is("tool:") || is("object:") || is("underline:") || focus == target;
}

Rect draw_create_rgb_cell(ChromeDrawLists& lists, RowBuilder& b, const Rgb& color, std::string_view target,
                          std::string_view color_focus, std::string_view hit_kind, std::optional<double> column_x,
                          bool empty_value) {
  // The same content width that the grid's RGB column is made from, so the cell is equally wide in
  // both layouts.
  const double free_w = std::max(text_width("RGB", 11.0, true), 28.0);
  Rect box;
  if (column_x) {
    box = b.grid ? b.column_box(*column_x, b.grid->rgb_w) : b.box_at(*column_x, free_w);
  } else {
    box = b.next_box(free_w);
  }
  b.put("rgb", box);
  // An empty cell hides the colour, the text and the focus outline, yet the target is still added
  // below.
  if (shell_empty() || empty_value) {
    b.draw_box(lists, box, COL_BUTTON);
  } else {
    panel(lists, box, color, true);
    const auto [text, ink] = rgb_cell_label(color);
    label_in_box(lists, text, box, 11.0, ink, true);
    if (rgb_cell_focused(color_focus, target)) draw_focus_outline(lists, box);
  }
  add_hit(lists, box, hit_kind, target);
  return box;
}

// The type name is drawn even while the capture flag is on, since it labels the row and is no
// parameter value. Selection shows twice, as an outline and as accent text.
Rect draw_create_tool_type(ChromeDrawLists& lists, RowBuilder& b, std::string_view text, std::string_view tool_id,
                           bool selected) {
  const Rect box = b.type_rect();
  b.put("type", box);
  b.draw_box(lists, box, COL_BUTTON, selected);
  label_in_box(lists, std::string(text), box, CREATE_FONT, selected ? COL_ACCENT : COL_TEXT, true);
  add_hit(lists, box, "select_tool", tool_id);
  return box;
}

// The word never changes; the outline and the brighter text are what tell on from off.
Rect draw_fill_toggle(ChromeDrawLists& lists, RowBuilder& b, bool filled, std::string_view hit_kind,
                      std::string_view hit_name) {
  const Rect box = b.grid ? b.column_box(b.grid->x_fill, b.grid->fill_w) : b.next_box(bold13("fill"));
  b.put("fill", box);
  b.draw_box(lists, box, COL_BUTTON, filled);
  label_in_box(lists, "fill", box, CREATE_FONT, filled ? COL_TEXT : COL_DIM, true);
  add_hit(lists, box, hit_kind, hit_name);
  return box;
}

Rect draw_layers_cell(ChromeDrawLists& lists, RowBuilder& b, int count, std::string_view hit_kind,
                      std::string_view hit_name) {
  // A count of 0 or less is shown, and passed on in the target's index, as 1.
  const int n = std::max(1, count);
  const std::string text = std::to_string(n);
  // The free layout measures the text with "Layers: " in front although only the number is drawn,
  // so the box is wider than its text.
  const Rect box = b.grid ? b.column_box(b.grid->x_layers, b.grid->layers_w)
                          : b.next_box(std::max(bold13("Layers: 12"), bold13("Layers: " + text)));
  b.put("layers", box);
  const bool empty = shell_empty();
  // More than one layer is highlighted, but not under the capture flag, where the count must not
  // show through the styling.
  const bool hot = n > 1 && !empty;
  b.draw_box(lists, box, COL_BUTTON, hot);
  if (!empty) label_in_box(lists, text, box, CREATE_FONT, hot ? COL_ACCENT : COL_TEXT, true);
  add_hit(lists, box, hit_kind, hit_name, n);
  return box;
}

std::pair<Rect, Rect> draw_center_xy_columns(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit,
                                             double cx, double cy, std::string_view scope, std::string_view name,
                                             bool bind_edit) {
  // Any scope other than "selected" is treated as create.
  const std::string prefix = scope == "selected" ? "sel_" : "create_";
  const std::string kind = prefix + "center_edit";
  Rect boxes[2];
  const double values[2] = {cx, cy};
  const char* keys[2] = {"cx", "cy"};
  const char* edit_kinds[2] = {"center_x", "center_y"};
  for (int i = 0; i < 2; ++i) {
    const std::string value = fmt_num(values[i]);
    if (b.grid) {
      boxes[i] = b.column_box(i == 0 ? b.grid->x_cx : b.grid->x_cy, b.grid->center_w);
    } else {
      boxes[i] = b.next_box(std::max(bold13(value), 40.0));
    }
    b.put(keys[i], boxes[i]);
    // Both cells share one target kind, and the edit kind tells the axes apart: "sel_center_edit"
    // goes with "sel_center_x" or "sel_center_y".
    const std::string edit_kind = prefix + edit_kinds[i];
    draw_value_field(lists, b, boxes[i], edit, edit_kind, name, value, bind_edit);
    add_edit_hit(lists, boxes[i], kind, name, edit_kind, value);
  }
  return {boxes[0], boxes[1]};
}

// The cell shows a fixed word and no value, so the capture flag does not change it.
Rect draw_points_cell(ChromeDrawLists& lists, RowBuilder& b, std::string_view hit_kind, std::string_view hit_name) {
  const Rect box = b.grid ? b.column_box(b.grid->x_points, b.grid->points_w) : b.next_box(bold13("Points"));
  b.put("points", box);
  b.draw_box(lists, box, COL_BUTTON);
  label_in_box(lists, "Points", box, CREATE_FONT, COL_ACCENT, true);
  add_hit(lists, box, hit_kind, hit_name);
  return box;
}

Rect draw_angle_column(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit, double angle_deg,
                       std::string_view scope, std::string_view name, bool bind_edit) {
  const std::string prefix = scope == "selected" ? "sel_" : "create_";
  const std::string edit_kind = prefix + "angle";
  // The target carries the plain number, so the degree sign never enters the edited text: 45 is
  // shown with the sign and edited as "45".
  const std::string plain = fmt_short(angle_deg);
  const std::string shown = plain + "\u00B0";
  const Rect box = b.grid ? b.column_box(b.grid->x_angle, b.grid->angle_w)
                          : b.next_box(std::max(bold13(shown), 40.0));
  b.put("angle", box);
  draw_value_field(lists, b, box, edit, edit_kind, name, shown, bind_edit);
  add_edit_hit(lists, box, prefix + "angle_edit", name, edit_kind, plain);
  return box;
}

Rect draw_create_color_swatch(ChromeDrawLists& lists, RowBuilder& b, const Rgb& color, std::string_view hit_kind,
                              std::string_view target) {
  // The side is never under 14, while the height always follows the row; with content lower than
  // 14 the swatch is therefore wider than it is high.
  const double side = std::max(b.content_h, 14.0);
  const Rect box = b.next_box(side);
  b.put("swatch", box);
  panel(lists, box, color, true);
  add_hit(lists, box, hit_kind, target);
  return box;
}

// Lays out two boxes through the cursor: a label that takes no press, recorded under the key plus
// "_lab", and the value under the key itself.
Rect line_label_value(ChromeDrawLists& lists, RowBuilder& b, const LabelValueSpec& spec) {
  const Rect lab = b.next_box(bold13(spec.label));
  b.put(std::string(spec.key) + "_lab", lab);
  b.draw_box(lists, lab, COL_BUTTON);
  label_in_box(lists, std::string(spec.label), lab, CREATE_FONT, COL_DIM, true);
  const Rect val = b.next_box(std::max(bold13(spec.value), spec.min_value_w));
  b.put(spec.key, val);
  b.draw_box(lists, val, COL_BUTTON, spec.hot);
  label_in_box(lists, std::string(spec.value), val, CREATE_FONT, COL_TEXT, true);
  std::string edit_text(spec.value);
  // Angle values arrive formatted for display, so the degree sign and outer blanks are removed
  // before the text is offered for editing; other kinds pass unchanged.
  if (spec.edit_kind.find("angle") != std::string_view::npos || spec.edit_kind.find("tri_a") != std::string_view::npos) {
    std::string out;
    for (size_t i = 0; i < edit_text.size(); ++i) {
      // The degree sign is two bytes in UTF-8. This step skips one and the loop's own increment
      // the other, so the four bytes of 45 with its sign become "45".
      if (edit_text.compare(i, 2, "\u00B0") == 0) {
        ++i;
        continue;
      }
      out += edit_text[i];
    }
    // A text with nothing but blanks gives npos here and becomes an empty string, which keeps
    // substr from throwing.
    const size_t a = out.find_first_not_of(" \t\n\r"), z = out.find_last_not_of(" \t\n\r");
    edit_text = a == std::string::npos ? std::string() : out.substr(a, z - a + 1);
  }
  // Without a hit name the key stands in, so the target always has the value's key to go by.
  add_edit_hit(lists, val, spec.hit_kind, spec.hit_name.empty() ? spec.key : spec.hit_name, spec.edit_kind,
               std::move(edit_text));
  return val;
}

// Absorbs small rounding errors: 2.0000004 counts as whole and 2.001 does not. NaN and infinities
// are refused, which keeps them out of whole_text in the formatters that ask here first.
bool near_whole(double v) { return std::isfinite(v) && std::abs(v - std::nearbyint(v)) <= 1e-6; }

// The value must be finite and fit a long long, or the cast is undefined. Going through an integer
// also drops the sign of a negative zero, so -0.0000003 prints as "0".
std::string whole_text(double v) {
  const long long n = static_cast<long long>(std::nearbyint(v));
  return std::to_string(n);
}

// One decimal at most: 12 prints as "12" and 12.34 as "12.3". The text is also what the centre
// cells hand to an edit, so finer digits are not offered there.
std::string fmt_num(double v) { return near_whole(v) ? whole_text(v) : format_fixed(v, 1); }

std::string fmt_xy(double x, double y) { return "[" + fmt_num(x) + ", " + fmt_num(y) + "]"; }

// Keeps more digits than fmt_num, for radii and angles, where one decimal would lose too much.
std::string fmt_short(double v) { return near_whole(v) ? whole_text(v) : format_general(v, 6); }

std::string fmt_angle_deg(double a) { return fmt_short(a) + "\u00B0"; }

// Halves go to the even neighbour, so a length of 12.5 shows as "len=12" and 13.5 as "len=14".
std::string fmt_line_short(const model::EditorObject& object) {
  return "len=" + whole_text(round_half_even(object.line_length));
}

// Picks the ink by weighted brightness, in which green counts most: pure green gives 0.587, above
// 0.55, and gets dark ink, while pure red gives 0.299 and gets light ink.
std::pair<std::string, LayoutColor> rgb_cell_label(const Rgb& c) {
  const double lum = 0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2];
  return {"RGB", lum > 0.55 ? LayoutColor{0.05, 0.05, 0.05} : LayoutColor{0.95, 0.95, 0.98}};
}

}  // namespace morlo::chrome::detail
