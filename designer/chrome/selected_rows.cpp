// designer/chrome/selected_rows.cpp — the selection's rows of the Create Object panel.
#include "designer/chrome/selected_rows.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "common/numbers.h"
#include "common/utf8.h"
#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_rows.h"
#include "designer/model/bind_groups.h"
#include "designer/model/geometry.h"
#include "designer/model/layer_colors.h"
#include "designer/model/object_ops.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/text_batch.h"

namespace morlo::chrome::detail {

using namespace model;

namespace {

// Builds the rows that the Create Object panel shows for the current selection. The selection is
// first resolved to a list of objects with the primary one in front, and that list drives both the
// bind row and the loop that draws the object rows. Each object row picks its drawing routine by
// kind and ends with the chips of its variable gate. Drawing appends pictures and hit targets to
// the shared draw lists, and row positions come from a running slot count, so a helper that draws
// nothing has to report zero slots. Some of the calls here take the object as mutable, so building
// a row can also update the object's derived fields.
double bold13(std::string_view s) { return text_width(s, CREATE_FONT, true); }
double regular13(std::string_view s) { return text_width(s, CREATE_FONT, false); }

// Stands in for both the variable name and the value when an object has no gate.
constexpr std::string_view DASH = "\u2014";

// Gives the one colour a row's swatch can show for a layered object. The fallback covers an empty
// list and a first layer without stops, so color_primary is only asked about a layer that has at
// least one stop.
Rgb first_layer_color(const ColorList& list, const Rgb& fallback) {
  if (list.empty() || list.front().stops.empty()) return fallback;
  return color_primary(list.front());
}

}  // namespace

// The pointers in the result belong to the model and are only good while its objects stay in
// place. With "B" as the primary and {"A", "B"} as the multi-selection, the result is B, then A.
std::vector<SelectedEntry> selected_names_ordered(EditorModel& model, const ChromeState& state) {
  std::vector<SelectedEntry> out;
  EditorObject* primary = nullptr;
  if (model.selected_object && !model.selected_object->empty()) {
    primary = get_object(model, *model.selected_object);
    if (primary) out.push_back({*model.selected_object, primary, true});
  }
  // std::set keeps the names in ascending order already.
  for (const std::string& name : state.multi_objects) {
    EditorObject* o = get_object(model, name);
    if (!o) continue;
    // Compares the resolved objects rather than the names, so the primary is not listed a second
    // time when the multi-selection holds it too.
    const bool seen = std::any_of(out.begin(), out.end(), [&](const SelectedEntry& e) { return e.object == o; });
    if (!seen) out.push_back({name, o, false});
  }
  return out;
}

// Returns the number of slots taken, which the caller adds to its row index. One unbound object
// alone gives 0 and draws nothing, while two unbound objects, or a single bound one, give 1.
int draw_bind_row(ChromeDrawLists& lists, EditorModel& model, const ChromeState& state, int row_index) {
  const std::vector<SelectedEntry> sel = selected_names_ordered(model, state);
  if (sel.empty()) return 0;
  bool bound = false;
  for (const SelectedEntry& e : sel) {
    // One bound member is enough to enable "unlink", even if the rest of the selection belongs to
    // no group.
    if (!bind_group_of(model, e.object->name).empty()) bound = true;
  }
  const bool bindable = sel.size() >= 2;
  if (!bound && !bindable) return 0;

  RowBuilder b(row_index);
  b.begin_unique();
  const Rect bind_box = b.next_box(bold13("Bind"));
  b.draw_box(lists, bind_box, COL_BUTTON);
  label_in_box(lists, "Bind", bind_box, CREATE_FONT, COL_DIM, true);
  const std::string count = std::to_string(sel.size()) + " sel";
  const Rect count_box = b.next_box(regular13(count));
  b.draw_box(lists, count_box, COL_BUTTON);
  label_in_box(lists, count, count_box, CREATE_FONT, COL_TEXT, false);
  const Rect link = b.next_box(bold13("link"));
  b.draw_box(lists, link, COL_BUTTON, bindable);
  label_in_box(lists, "link", link, CREATE_FONT, bindable ? COL_TEXT : COL_DIM, true);
  // The disabled state is made of two parts that must agree: the dim text above and the absence of
  // a hit target here. "unlink" below follows the same pattern with its own condition.
  if (bindable) add_hit(lists, link, "bind_objects");
  Rect last = b.next_box(bold13("unlink"));
  b.draw_box(lists, last, COL_BUTTON, bound);
  label_in_box(lists, "unlink", last, CREATE_FONT, bound ? COL_TEXT : COL_DIM, true);
  if (bound) add_hit(lists, last, "unbind_objects");
  if (bound) {
    // Only the first entry's group is named. When that entry is unbound and a later one is bound,
    // the box shows "?".
    std::string group = bind_group_of(model, sel.front().object->name);
    if (group.empty()) group = "?";
    // Lengths are counted in characters, so a multi-byte name is not cut inside a character. A
    // name of 15 characters keeps its first 11 plus the ellipsis, which makes 12, the longest text
    // the box shows.
    if (utf8_length(group) > 12) group = utf8_substr(group, 0, 11) + "\u2026";
    last = b.next_box(regular13(group));
    b.draw_box(lists, last, COL_BUTTON);
    label_in_box(lists, group, last, CREATE_FONT, COL_DIM, false);
  }
  frame_create_row(lists, bind_box, last, b.max_x);
  return 1;
}

// Scene y grows downwards, so dy is negated before atan2 to get an angle with y up. For corners
// (0,0), (4,0) and (2,1) the longest side is the first, its midpoint is (2,0), the opposite corner
// lies at offset (0,1), and the result is 270.
std::optional<double> triangle_axis_angle(const EditorObject& o) {
  const double px[3] = {o.tx0, o.tx1, o.tx2}, py[3] = {o.ty0, o.ty1, o.ty2};
  int best = 0;
  double best_len = -1;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    const double len = std::hypot(px[j] - px[i], py[j] - py[i]);
    // The strict comparison keeps the earliest side on a tie, so an equilateral triangle with
    // exactly equal lengths uses side 0. A length that is NaN never wins.
    if (len > best_len) {
      best_len = len;
      best = i;
    }
  }
  // Side i runs from corner i to corner i+1, so the corner opposite the best side is two steps on,
  // modulo 3.
  const int j = (best + 1) % 3, k = (best + 2) % 3;
  const double mx = (px[best] + px[j]) / 2.0, my = (py[best] + py[j]) / 2.0;
  const double dx = px[k] - mx, dy = py[k] - my;
  // There is no direction when the opposite corner coincides with the midpoint, as when all three
  // corners are the same point. Non-finite coordinates end here too, before they reach the angle
  // arithmetic.
  if (!std::isfinite(dx) || !std::isfinite(dy) || (dx == 0.0 && dy == 0.0)) return std::nullopt;
  double a = std::atan2(-dy, dx) * 180.0 / std::numbers::pi;
  a = std::fmod(a, 360.0);
  if (a < 0) a += 360.0;
  // A tiny negative angle plus 360 can round to exactly 360, which would break the half-open
  // range, so it is folded to 0.
  if (a >= 360.0) a = 0.0;
  return a;
}

// A line from (0,0) to (10,4) gives (5,2), and a triangle (0,0), (6,0), (0,3) gives its centroid
// (2,1). A textbox is measured, because unequal pads or the box size can move its centre away from
// the anchor. Other kinds use their own x and y.
std::array<double, 2> selected_row_center(const EditorObject& o) {
  if (o.kind == KIND_LINE) return {(o.x0 + o.x1) / 2.0, (o.y0 + o.y1) / 2.0};
  if (o.kind == KIND_TRIANGLE) return {(o.tx0 + o.tx1 + o.tx2) / 3.0, (o.ty0 + o.ty1 + o.ty2) / 3.0};
  if (o.kind == KIND_TEXTBOX) {
    // The object's own pads, repaired as drawing repairs a bordered textbox's, so the row shows the
    // centre the scene draws.
    auto pad = [&](double p) { return o.border && (!std::isfinite(p) || p < 0) ? scene::REPAIRED_BORDER_PAD : p; };
    try {
      // An empty font name and a zero size are replaced by "arial" and 28 for the measurement
      // only; the object itself is left unchanged.
      const engine::BorderBox box = engine::measure_textbox_border_box(
          o.text, {.font_type = o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type),
                   .font_size = o.font_size == 0.0 ? 28.0 : o.font_size,
                   .bold = o.bold,
                   .position = {o.x, o.y, 0},
                   .pad_top = pad(o.pad_top),
                   .pad_bottom = pad(o.pad_bottom),
                   .pad_left = pad(o.pad_left),
                   .pad_right = pad(o.pad_right),
                   .box_width = o.box_width,
                   .box_height = o.box_height,
                   .y_down = true,
                   .anchor = "center"});
      // A measured centre that is not finite is dropped, and control falls through to the anchor
      // at the end, just as it does after an exception.
      if (std::isfinite(box.center_x) && std::isfinite(box.center_y)) return {box.center_x, box.center_y};
    } catch (...) {
      // The anchor stands in for a box that cannot be measured.
    }
  }
  return {o.x, o.y};
}

namespace {

// The gate's display texts, shared by the right-aligned chips and the packed fields so that both
// show the same thing. The number is kept beside its text because the hit target needs it even
// while the text is a dash.
struct GateTexts {
  bool gated = false;
  std::string var;
  std::string value;
  long long equals = 1;
};

GateTexts gate_texts(const EditorObject& o) {
  GateTexts g;
  const std::string_view v = o.show_when_var;
  const size_t a = v.find_first_not_of(" \t\r\n");
  // A name made only of blanks, tabs or line ends counts as no gate. The test does not trim the
  // name, so a real one is shown with whatever spaces surround it.
  g.gated = a != std::string_view::npos;
  g.equals = o.show_when_equals;
  g.var = g.gated ? std::string(v) : std::string(DASH);
  g.value = g.gated ? std::to_string(o.show_when_equals) : std::string(DASH);
  return g;
}

// Hit targets take an int index, so larger values saturate instead of wrapping: 3000000000 becomes
// 2147483647, where a plain cast would turn it negative.
int clamp_index(long long v) {
  return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

// Lays the four chips out against the right edge of a row whose style fields are already drawn.
// All the widths have to be known before the first chip can be placed, hence one loop to measure
// and a second to draw.
void draw_var_gate_trailing(ChromeDrawLists& lists, EditorModel*, const EditorObject& o, int row_index) {
  const GateTexts g = gate_texts(o);
  const CreateRowOrigin origin = create_tool_row_origin(row_index);
  const RowBuilder b(row_index);
  const std::string texts[4] = {"when", g.var, "=", g.value};
  double widths[4];
  double total = 0;
  for (int i = 0; i < 4; ++i) {
    // The texts are measured in bold because they are drawn in bold. The minimum widths keep
    // one-character chips such as "=" from becoming slivers, with a little more room for the
    // variable name.
    widths[i] = std::max(bold13(texts[i]) + 2 * b.pad, i == 1 ? 28.0 : 22.0);
    total += widths[i];
  }
  total += 3 * b.gap;
  // Right alignment gives way to a left limit 40 past the row's origin. With max_x 600 and x0 20,
  // a total of 150 starts at 450, whereas a total of 570 would start at 30 and is moved to 60.
  double x = std::max(origin.max_x - total, origin.x0 + 40.0);
  const LayoutColor colors[4] = {g.gated ? COL_ACCENT : COL_DIM, g.gated ? COL_TEXT : COL_DIM, COL_DIM,
                                 g.gated ? COL_ACCENT : COL_DIM};
  for (int i = 0; i < 4; ++i) {
    const Rect chip = b.column_box(x, widths[i]);
    panel(lists, chip, COL_BUTTON, true);
    label_in_box(lists, texts[i], chip, CREATE_FONT, colors[i], true);
    // The name and value chips get their targets whether or not a gate is set, so the dashes can
    // be clicked as well.
    if (i == 1) add_hit(lists, chip, "sel_var_gate_cycle", o.name);
    if (i == 3) add_hit(lists, chip, "sel_var_equals_cycle", o.name, clamp_index(g.equals));
    x = chip.x1() + b.gap;
  }
}

// The packed form of the gate for generic rows. It takes its boxes from the caller's RowBuilder,
// so it must be called after the fields that should stand to its left.
void draw_var_gate_fields(ChromeDrawLists& lists, RowBuilder& b, EditorModel*, const EditorObject& o) {
  const GateTexts g = gate_texts(o);
  const Rect when = b.next_box(bold13("when"));
  b.draw_box(lists, when, COL_BUTTON);
  label_in_box(lists, "when", when, CREATE_FONT, g.gated ? COL_ACCENT : COL_DIM, true);
  // The floor of "Var 99" or 48, whichever is wider, gives short variable names one common box
  // width, so the fields after it do not shift when the name changes.
  const Rect var = b.next_box(std::max({bold13(g.var), bold13("Var 99"), 48.0}));
  b.draw_box(lists, var, COL_BUTTON, g.gated);
  label_in_box(lists, g.var, var, CREATE_FONT, g.gated ? COL_TEXT : COL_DIM, true);
  add_hit(lists, var, "sel_var_gate_cycle", o.name);
  const Rect eq = b.next_box(bold13("="));
  b.draw_box(lists, eq, COL_BUTTON);
  label_in_box(lists, "=", eq, CREATE_FONT, COL_DIM, true);
  const Rect value = b.next_box(std::max(bold13(g.value), 28.0));
  b.draw_box(lists, value, COL_BUTTON, g.gated);
  label_in_box(lists, g.value, value, CREATE_FONT, g.gated ? COL_ACCENT : COL_DIM, true);
  add_hit(lists, value, "sel_var_equals_cycle", o.name, clamp_index(g.equals));
}

Rect draw_center_xy_fields(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit,
                           const EditorObject& o, double cx, double cy) {
  const Rect lab = b.next_box(bold13("Center"));
  b.draw_box(lists, lab, COL_BUTTON);
  label_in_box(lists, "Center", lab, CREATE_FONT, COL_DIM, true);
  const std::string value = fmt_xy(cx, cy);
  scene::TextEditSession* s = nullptr;
  // The edit belongs to this row only if both the kind and the object name match; without the name
  // test, every generic row would show the text being typed in one of them.
  if (edit && edit->session && edit->session->kind == "sel_center_xy" && edit->session->item_name == o.name) {
    s = &*edit->session;
  }
  const std::string& shown = s ? s->text : value;
  // The width follows the text on show, so the box grows with what is typed but never drops below
  // 72.
  const Rect box = b.next_box(std::max(bold13(shown), 72.0));
  b.put("cxy", box);
  b.draw_box(lists, box, COL_BUTTON, s != nullptr);
  if (s) place_session_in_box(*s, box, CREATE_FONT, true);
  label_in_box(lists, shown, box, CREATE_FONT, COL_TEXT, true);
  // The target carries the formatted centre, not the text of a running edit.
  add_edit_hit(lists, box, "sel_center_edit", o.name, "sel_center_xy", value);
  return box;
}

// A null object draws nothing. Three of the four branches return after their own style row and
// trailing gate chips; the last one packs everything by itself. The primary flag changes only that
// last, generic row.
void draw_one_selected_object_row(ChromeDrawLists& lists, EditorObject* object, const EditorSettings&,
                                  scene::TextEditController* edit, int row_index, bool primary, EditorModel* model,
                                  std::string_view color_focus) {
  if (!object) return;
  EditorObject& o = *object;
  const std::array<double, 2> centre = selected_row_center(o);
  const Point c{centre[0], centre[1]};
  if (o.kind == KIND_TEXTBOX) {
    Rgb color = clamp_rgb(o.color);
    // The layer list is consulted only when the object already has one. If that throws, the plain
    // colour computed above stays in use and the row is still drawn.
    if (!o.text_layer_colors.empty()) {
      try {
        color = first_layer_color(ensure_text_layer_colors(o), color);
      } catch (...) {
      }
    }
    draw_textbox_style_row(lists, edit,
                           {.row_index = row_index,
                            .type_hot = true,
                            .text = o.text,
                            .font_type = o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type),
                            .font_size = o.font_size,
                            .bold = o.bold,
                            .underlined = o.underlined,
                            .border = o.border,
                            .color = color,
                            .scope = "selected",
                            .object_name = o.name,
                            .corner_radius = o.corner_radius,
                            .font_effect = o.font_effect,
                            .text_layers = o.text_layers,
                            .center = c,
                            .box_width = o.box_width,
                            .box_height = o.box_height,
                            .border_width = o.border_width,
                            .color_focus = color_focus,
                            .angle_deg = o.rotation});
    draw_var_gate_trailing(lists, model, o, row_index);
    return;
  }
  if (o.kind == KIND_LINE) {
    // The thickness shown has a floor of 1, so a line width of 0.4 reads as 1 in the row while the
    // object keeps its 0.4.
    draw_line_style_row(lists, edit,
                        {.row_index = row_index,
                         .type_hot = true,
                         .selectable_tool = false,
                         .scope = "selected",
                         .corner_radius = o.corner_radius,
                         .object_name = o.name,
                         .center = c,
                         .angle_deg = o.line_angle,
                         .color_focus = color_focus,
                         .color = clamp_rgb(o.color),
                         .thickness = std::max(1.0, round_half_even(o.line_width)),
                         .ends = {o.x0, o.y0, o.x1, o.y1}});
    draw_var_gate_trailing(lists, model, o, row_index);
    return;
  }
  if (o.kind == KIND_TRIANGLE || o.kind == KIND_RECTANGLE) {
    const bool tri = o.kind == KIND_TRIANGLE;
    Rgb color = clamp_rgb(o.color);
    // The sync calls run before the row's spec is built, so the spec reads the size and angle
    // fields as they leave them. An exception only costs the layer colour, and the row falls back
    // to the object's own.
    try {
      if (tri) {
        triangle_sync_from_points(o);
        color = first_layer_color(ensure_tri_layer_colors(o), color);
      } else {
        rectangle_sync_from_center(o);
        color = first_layer_color(ensure_rect_layer_colors(o), color);
      }
    } catch (...) {
    }
    // A triangle's angle is derived from its corners, with the stored rotation used only when the
    // corners give no direction. A rectangle always uses the stored rotation and its own x and y.
    ShapeRowSpec spec{.row_index = row_index,
                      .type_hot = true,
                      .selectable_tool = false,
                      .scope = "selected",
                      .corner_radius = o.corner_radius,
                      .object_name = o.name,
                      .center = tri ? c : Point{o.x, o.y},
                      .angle_deg = tri ? triangle_axis_angle(o).value_or(o.rotation) : o.rotation,
                      .color_focus = color_focus,
                      .color = color,
                      .fill = tri ? o.tri_fill : o.rect_fill,
                      .width = tri ? o.tri_width : o.rect_width,
                      .layers = tri ? o.tri_layers : o.rect_layers};
    tri ? draw_triangle_style_row(lists, edit, spec) : draw_rectangle_style_row(lists, edit, spec);
    draw_var_gate_trailing(lists, model, o, row_index);
    return;
  }
  // Every other kind: a short packed row.
  RowBuilder b(row_index);
  b.begin_unique();
  std::string type = o.kind.empty() ? std::string("Object") : o.kind;
  if (!o.kind.empty()) {
    // The cast to unsigned char is required, because tolower and toupper are undefined for
    // negative char values. A kind spelled "SHAPE" is shown as "Shape".
    for (char& ch : type) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    type[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(type[0])));
  }
  const Rect type_box = b.next_box(bold13(type));
  b.put("type", type_box);
  b.draw_box(lists, type_box, COL_BUTTON, primary);
  label_in_box(lists, type, type_box, CREATE_FONT, primary ? COL_ACCENT : COL_TEXT, true);
  add_hit(lists, type_box, "sel_focus_object", o.name);
  draw_center_xy_fields(lists, b, edit, o, o.x, o.y);
  const Rgb color = clamp_rgb(o.color);
  const Rect rgb = b.next_box(std::max(text_width("RGB", 11.0, true), 28.0));
  b.put("rgb", rgb);
  panel(lists, rgb, color, true);
  const auto [rgb_text, ink] = rgb_cell_label(color);
  label_in_box(lists, rgb_text, rgb, 11.0, ink, true);
  add_hit(lists, rgb, "sel_tb_open_rgb", o.name);
  draw_var_gate_fields(lists, b, model, o);
  frame_create_row(lists, type_box, rgb, b.max_x);
}

// Two counts run side by side: slots decides where the next row goes and includes the bind row,
// while used is held against row_limit. With a limit of 8 and ten plain unbound objects, it draws
// the bind row, eight object rows and "(+2 more selected)", and returns 10.
int draw_selected_object_rows(ChromeDrawLists& lists, EditorModel& model, const EditorSettings& settings,
                              const ChromeState& state, scene::TextEditController* edit, int start_row, int row_limit) {
  const std::vector<SelectedEntry> sel = selected_names_ordered(model, state);
  if (sel.empty()) return 0;
  int slots = draw_bind_row(lists, model, state, start_row);
  int used = 0;  // object and Under rows; the bind row does not count
  size_t shown = 0;
  for (const SelectedEntry& e : sel) {
    if (used >= row_limit) break;
    EditorObject* o = get_object(model, e.name);
    if (!o) continue;
    draw_one_selected_object_row(lists, o, settings, edit, start_row + slots, e.primary, &model, state.color_focus);
    ++slots;
    ++used;
    ++shown;
    if (o->kind == KIND_TEXTBOX && o->underlined) {
      // The object was counted as shown before this test, so a textbox whose Under row no longer
      // fits is not reported among the hidden ones.
      if (used >= row_limit) break;
      std::optional<ColorSpec> color;
      try {
        const ColorList& colors = ensure_underline_layer_colors(*o);
        if (!colors.empty()) color = colors.front();
      } catch (...) {
        color.reset();
      }
      // An empty colour list and a failed lookup both end here, so the Under row takes the
      // object's own colour and always has one to draw.
      if (!color) color = ColorSpec::solid(o->color);
      draw_underline_style_row(lists, {.row_index = start_row + slots,
                                       .scope = "selected",
                                       .object_name = o->name,
                                       .enabled = true,
                                       .width = o->underline_width == 0.0 ? 2.0 : o->underline_width,
                                       .offset = o->underline_offset,
                                       .corner_radius = o->underline_corner_radius,
                                       .layers = o->underline_layers == 0 ? 1 : o->underline_layers,
                                       .color = std::move(color),
                                       .color_focus = state.color_focus});
      ++slots;
      ++used;
    }
  }
  // This line comes after the limit check, so it can take one slot beyond row_limit and the bind
  // row.
  if (shown < sel.size()) {
    RowBuilder b(start_row + slots);
    b.begin_unique();
    const std::string text = "(+" + std::to_string(sel.size() - shown) + " more selected)";
    const Rect box = b.next_box(regular13(text));
    b.draw_box(lists, box, COL_BUTTON);
    label_in_box(lists, text, box, CREATE_FONT, COL_DIM, false);
    ++slots;
  }
  return slots;
}

}  // namespace morlo::chrome::detail
