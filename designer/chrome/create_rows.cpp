// designer/chrome/create_rows.cpp — the Create panel's rows and the panel body.
#include "designer/chrome/create_rows.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/create_grid.h"
#include "designer/chrome/selected_rows.h"
#include "designer/model/layer_colors.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/text_effects.h"

namespace morlo::chrome::detail {

using namespace model;

namespace {

// Filled by the first font_choices() call and emptied by reset_font_choices(). The optional keeps
// "not asked yet" apart from a finished list, so the installed fonts are not looked up on every
// draw of the Text row.
std::optional<std::vector<std::string>> g_font_choices;

// Box widths are measured with the same size and weight the label is later drawn with; a bold text
// measured as regular could come out wider than its box.
double bold13(std::string_view s) { return text_width(s, CREATE_FONT, true); }
double regular13(std::string_view s) { return text_width(s, CREATE_FONT, false); }

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char holds for bytes above 127 where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// One tail box of the Text row: drawn in a second pass so boxes, chevrons and texts keep their order.
struct TailBox {
  Rect box{};
  bool hot = false;
  // The sign alone picks the direction when the chevron is drawn, and 0 skips the box in that
  // pass.
  int chevron = 0;  // -1 left, 1 right, 0 none
  std::string text{};
  double text_size = CREATE_FONT;
  bool text_bold = true;
  LayoutColor text_color = COL_TEXT;
  std::string kind{};  // empty: no target
};

// The shown value of a box dimension: "auto" below half a pixel.
std::string box_dim_text(double v) {
  // With 0.0 as the first argument, std::max turns NaN as well as negative values into 0, so both
  // read "auto". 0.4 also reads "auto", while 0.5 is shown as a number.
  const double d = std::max(0.0, v);
  return d < 0.5 ? "auto" : fmt_short(d);
}

// An effect name that normalize_effect rejects by throwing is shown as "none", so one bad setting
// cannot stop the row halfway through its boxes.
std::string effect_or_none(std::string_view effect) {
  try {
    return engine::normalize_effect(effect);
  } catch (...) {
    return "none";
  }
}

// color_primary is reached only when the first entry has at least one stop; an empty list or an
// entry without stops gives the fallback. Later entries are not looked at.
Rgb first_stop_or(const ColorList& list, const Rgb& fallback) {
  if (list.empty() || list.front().stops.empty()) return fallback;
  return color_primary(list.front());
}

}  // namespace

// A stored 0 counts as unset, just like an empty optional, NaN or infinity. With the fallback
// SCENE_W / 2, a stored 0 gives the middle of the scene and 0.5 is kept. For angles the callers
// pass 0 as the fallback, so there the rule changes nothing.
double optional_or(const std::optional<double>& v, double fallback) {
  return v && *v != 0.0 && std::isfinite(*v) ? *v : fallback;
}

// The list is never empty: when the lookup throws or finds nothing, the built-in
// CREATE_FONT_CHOICES stand in, and that result is cached too. The returned reference points into
// the cache and must not be kept across reset_font_choices().
const std::vector<std::string>& font_choices() {
  if (!g_font_choices) {
    std::vector<std::string> ids;
    try {
      ids = engine::installed_font_ids();
    } catch (...) {
      ids.clear();
    }
    if (ids.empty()) ids.assign(CREATE_FONT_CHOICES.begin(), CREATE_FONT_CHOICES.end());
    g_font_choices = std::move(ids);
  }
  return *g_font_choices;
}

// The next font_choices() call looks the fonts up again, which is how a font installed later, or a
// lookup that failed the first time, gets into the list.
void reset_font_choices() { g_font_choices.reset(); }

// ---- Text row --------------------------------------------------------------------------------------

void draw_textbox_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const TextRowSpec& s) {
  // Only the exact scope "selected" gives the selected-object form; any other text acts as the
  // create row. The choice runs through the whole row: the same chevron sends "tb_font_prev" for
  // the create row and "sel_tb_font_prev" for a selected object.
  const bool selected = s.scope == "selected";
  const std::string prefix = selected ? "sel_" : "";
  const std::string_view name = s.object_name;
  // An unnamed selected object goes by "selected" on its RGB and layers cells but by "textbox" on
  // centre, points and angle. The stepper and tail targets carry the raw name, even when it is
  // empty.
  const std::string_view named_or_selected = name.empty() ? std::string_view("selected") : name;
  const std::string_view centre_name = selected && !name.empty() ? name : std::string_view("textbox");
  // When this is true the tail texts and the placing of the edit session are left out further
  // down, while the boxes, chevrons, targets and the "Text" label are still made.
  const bool empty = shell_empty();

  RowBuilder b(s.row_index);
  // 1. The Type cell's place; it is drawn with the tail.
  const Rect type_box = b.type_rect();
  b.put("type", type_box);

  // 2.-5. The shared columns.
  const std::string focus_key = selected ? "object:" + std::string(name) : "tool:textbox";
  // The focus text is passed on only if it names this very row, such as "tool:textbox" or
  // "object:title"; otherwise the RGB cell gets an empty view and does not light up for another
  // row's colour.
  const std::string_view focus = s.color_focus == focus_key ? s.color_focus : std::string_view();
  draw_create_rgb_cell(lists, b, s.color, selected ? named_or_selected : std::string_view("textbox"), focus,
                       selected ? "sel_tb_open_rgb" : "tb_open_rgb", b.grid->x_rgb);
  draw_round_stepper(lists, b, s.corner_radius, prefix, name, b.grid->x_round);
  draw_layers_cell(lists, b, std::max(1, s.text_layers), selected ? "sel_tb_open_layers" : "tb_open_layers",
                   selected ? named_or_selected : std::string_view("create"));
  const Point centre = s.center.value_or(Point{SCENE_W / 2.0, SCENE_H / 2.0});
  draw_center_xy_columns(lists, b, edit, centre[0], centre[1], s.scope, centre_name);
  draw_points_cell(lists, b, selected ? "sel_tb_open_geom" : "tb_open_geom", centre_name);
  draw_angle_column(lists, b, edit, s.angle_deg, s.scope, centre_name);

  // 6. The tail.
  b.begin_unique();
  // Two names for one field: the first is the kind of the click target, the second the kind of the
  // edit session that the click opens. The session check below compares the second, so it has to
  // match what add_edit_hit is given at the end.
  const std::string content_kind = selected ? "sel_tb_edit_content" : "tb_edit_content";
  const std::string content_edit_kind = selected ? "sel_tb_text" : "create_tb_text";
  scene::TextEditSession* session = nullptr;
  // A selected row also compares the item name, so an open edit of one text object does not show
  // up in the row of another. The create row has a single field of this kind and needs no such
  // check.
  if (edit && edit->session && edit->session->kind == content_edit_kind &&
      (!selected || edit->session->item_name == name)) {
    session = &*edit->session;
  }
  // stored is what the click target hands to a new edit, and shown is what the box displays. They
  // differ while an edit is open, when shown follows the typed text. Either one reads "text" when
  // empty, so the box is never blank.
  const std::string stored = s.text.empty() ? std::string("text") : std::string(s.text);
  std::string shown = stored;
  if (session) shown = session->text.empty() ? std::string("text") : session->text;

  std::vector<TailBox> tail;
  // At most 25 boxes are added: 10 up to the border toggle, 12 more while the border is on and 3
  // for the effect.
  tail.reserve(28);
  // Each call takes the next free place in the row, so the order of the add calls below is the
  // order on screen from left to right. The box is returned by value and stays valid when the
  // vector grows.
  auto add = [&](double content_w, TailBox box) {
    box.box = b.next_box(content_w);
    tail.push_back(std::move(box));
    return tail.back().box;
  };
  auto kind = [&](std::string_view k) { return prefix + std::string(k); };
  const double arrow = b.arrow_ink;

  // The width follows the live text with 24 px to spare: a 60 px text gives 120, 150 gives 174 and
  // 300 stops at 280. While typing between those limits, the boxes to the right move along.
  const double content_w = std::clamp(regular13(shown) + 24.0, 120.0, 280.0);
  const Rect content_box = add(content_w, {.hot = session != nullptr, .text = shown, .text_bold = false});
  // Sized for the widest choice rather than the current font, so stepping through the fonts does
  // not move the chevron out from under the pointer.
  double font_w = 0;
  for (const std::string& id : font_choices()) font_w = std::max(font_w, regular13(id));
  std::string font = s.font_type.empty() ? std::string("arial") : lower(s.font_type);
  add(arrow, {.chevron = -1, .kind = kind("tb_font_prev")});
  add(font_w, {.text = font, .text_bold = false});
  add(arrow, {.chevron = 1, .kind = kind("tb_font_next")});
  // Measured from sample sizes and not from the current value, so the size box keeps its width as
  // the number gains a digit.
  const double size_w = std::max({bold13("8"), bold13("40"), bold13("100"), bold13("200")});
  // The fraction is cut, not rounded: 13.7 shows 13. NaN and infinity show 0.
  const double size_v = std::isfinite(s.font_size) ? std::trunc(s.font_size) : 0.0;
  add(arrow, {.chevron = -1, .kind = kind("tb_size_dec")});
  add(size_w, {.text = whole_text(size_v)});
  add(arrow, {.chevron = 1, .kind = kind("tb_size_inc")});
  add(bold13("B"), {.hot = s.bold, .text = "B", .text_color = s.bold ? COL_TEXT : COL_DIM, .kind = kind("tb_toggle_bold")});
  add(bold13("U"), {.hot = s.underlined, .text = "U", .text_color = s.underlined ? COL_TEXT : COL_DIM,
                    .kind = kind("tb_toggle_underline")});
  add(text_width("box", 12.0, true), {.hot = s.border, .text = "box", .text_size = 12.0,
                                      .text_color = s.border ? COL_TEXT : COL_DIM, .kind = kind("tb_toggle_border")});
  // These twelve boxes exist only while the border is on, so toggling it moves the effect boxes
  // after them and the right end of the bracket.
  if (s.border) {
    // A width of 0 means unset and shows as 1, and anything smaller than half a pixel shows as
    // 0.5. The box lights up only above 1.01, so the default of 1 stays plain.
    const double bw = std::max(0.5, s.border_width == 0.0 ? 1.0 : s.border_width);
    const std::string th = fmt_short(bw);
    add(bold13("th"), {.text = "th", .text_color = COL_DIM});
    add(arrow, {.chevron = -1, .kind = kind("box_th_dec")});
    add(std::max(bold13(th), 28.0), {.hot = bw > 1.01, .text = th});
    add(arrow, {.chevron = 1, .kind = kind("box_th_inc")});
    // One flag serves both dimensions: with a width of 200 and a height of 0, both boxes are hot
    // although the height reads "auto".
    const bool sized = s.box_width > 0.5 || s.box_height > 0.5;
    const char* dims[2][4] = {{"bw", "box_w_dec", "box_w_inc", ""}, {"bh", "box_h_dec", "box_h_inc", ""}};
    const double values[2] = {s.box_width, s.box_height};
    for (int i = 0; i < 2; ++i) {
      const std::string v = box_dim_text(values[i]);
      add(bold13(dims[i][0]), {.text = dims[i][0], .text_color = COL_DIM});
      add(arrow, {.chevron = -1, .kind = kind(dims[i][1])});
      add(std::max(bold13(v), 36.0), {.hot = sized, .text = v});
      add(arrow, {.chevron = 1, .kind = kind(dims[i][2])});
    }
  }
  const std::string effect = effect_or_none(s.font_effect);
  // The width is taken over all choices at 13 px and capped at 140, while the name is drawn at 11
  // px. The box therefore keeps its size when the effect changes, and the smaller text has room.
  double effect_w = regular13("shadow-multiple");
  for (std::string_view e : engine::FONT_EFFECT_CHOICES) effect_w = std::max(effect_w, regular13(e));
  effect_w = std::min(140.0, effect_w);
  const bool fx = effect != "none";
  add(arrow, {.chevron = -1, .kind = kind("tb_fx_prev")});
  add(effect_w, {.hot = fx, .text = effect, .text_size = 11.0, .text_color = fx ? COL_ACCENT : COL_DIM});
  // The last box placed closes the bracket on the right, so a box added after this one would have
  // to take over as last.
  const Rect last = add(arrow, {.chevron = 1, .kind = kind("tb_fx_next")});

  // 7. Type box, tail boxes, chevrons, texts.
  b.draw_box(lists, type_box, COL_BUTTON, s.type_hot);
  for (const TailBox& t : tail) b.draw_box(lists, t.box, COL_BUTTON, t.hot);
  for (const TailBox& t : tail) {
    if (t.chevron) append_chevron(lists, t.box, t.chevron < 0);
  }
  label_in_box(lists, "Text", type_box, CREATE_FONT, s.type_hot ? COL_ACCENT : COL_TEXT, true);
  if (!empty) {
    for (TailBox& t : tail) {
      // The text is moved out here, which is fine only because the later pass over the tail reads
      // just the box and the kind. Chevron boxes have no text and are skipped.
      if (!t.text.empty()) label_in_box(lists, std::move(t.text), t.box, t.text_size, t.text_color, t.text_bold);
    }
    // This is repeated on every draw because the box grows from its left edge as text is typed,
    // and its centre moves by half the growth. Size and weight are set to those of the content
    // label, so the typed text lies exactly where the label would.
    if (session) {
      const double cx = content_box.x + content_box.w / 2.0, cy = content_box.y + content_box.h / 2.0;
      session->x = cx;
      session->y = cy;
      session->anchor_center_x = cx;
      session->anchor_center_y = cy;
      session->anchor = "center";
      session->font_size = CREATE_FONT;
      session->bold = false;
    }
  }

  // 8. Bracket.
  frame_create_row(lists, type_box, last, b.max_x);

  // 9. Targets.
  if (!selected) {
    add_hit(lists, type_box, "select_tool_textbox", name);
  } else if (!name.empty()) {
    // An unnamed selected object gets no target on its Type cell, as there would be no name to
    // focus.
    add_hit(lists, type_box, "sel_focus_object", name);
  }
  add_edit_hit(lists, content_box, content_kind, name, content_edit_kind, stored, false);
  for (const TailBox& t : tail) {
    // Labels and values without a kind are not clickable. The content box is among them here,
    // since its edit target was added just above.
    if (!t.kind.empty()) add_hit(lists, t.box, t.kind, name);
  }
}

void draw_create_textbox_row(ChromeDrawLists& lists, const EditorSettings& st, scene::TextEditController* edit,
                             bool tool_selected, int row_index, std::string_view color_focus) {
  // Unset defaults are replaced before the shared routine sees them: an empty font becomes
  // "arial", a border width of 0 becomes 1, fewer than one layer becomes 1, and a missing or zero
  // position becomes the middle of the scene.
  draw_textbox_style_row(
      lists, edit,
      {.row_index = row_index,
       .type_hot = tool_selected,
       .text = st.default_textbox_text,
       .font_type = st.default_textbox_font_type.empty() ? std::string_view("arial") : st.default_textbox_font_type,
       .font_size = st.default_textbox_font_size,
       .bold = st.default_textbox_bold,
       .underlined = st.default_textbox_underlined,
       .border = st.default_textbox_border,
       .color = clamp_rgb(st.default_textbox_color),
       .scope = "create",
       .corner_radius = st.default_corner_radius,
       .font_effect = st.default_textbox_font_effect,
       .text_layers = std::max(1, st.default_text_layers),
       .center = Point{optional_or(st.default_textbox_x, SCENE_W / 2.0), optional_or(st.default_textbox_y, SCENE_H / 2.0)},
       .box_width = st.default_box_width,
       .box_height = st.default_box_height,
       .border_width = st.default_textbox_border_width == 0.0 ? 1.0 : st.default_textbox_border_width,
       .color_focus = color_focus,
       .angle_deg = optional_or(st.default_textbox_angle, 0.0)});
}

// ---- Under row -------------------------------------------------------------------------------------

void draw_underline_style_row(ChromeDrawLists& lists, const UnderRowSpec& s) {
  // The row fills the same columns as its neighbours, but centre and angle are fixed: they get the
  // scene's middle and 0, no edit controller and bind_edit false. They keep the columns lined up
  // and give the bracket its right end at Angle.
  const bool selected = s.scope == "selected";
  const std::string prefix = selected ? "sel_" : "";
  const std::string_view name = s.object_name;
  // Without a name the RGB and layers targets carry the scope itself, "create" or "selected".
  // Centre, points and angle use "underline" for the create row and the raw object name for a
  // selected one.
  const std::string_view target = name.empty() ? s.scope : name;
  const std::string_view field_name = selected ? name : std::string_view("underline");

  RowBuilder b(s.row_index);
  const Rect type_box = b.type_rect();
  b.put("type", type_box);
  b.draw_box(lists, type_box, COL_BUTTON, s.enabled);
  label_in_box(lists, "Under", type_box, CREATE_FONT, s.enabled ? COL_ACCENT : COL_DIM, true);

  // This dark tone is used when no colour is given or the colour has no stops, so color_primary
  // always has a stop to read.
  Rgb color{0.1, 0.1, 0.12};
  if (s.color && !s.color->stops.empty()) color = color_primary(*s.color);
  // A selected object named "title" gives "underline:title". An unnamed one shares
  // "underline:create" with the create row.
  const std::string focus_key =
      selected && !name.empty() ? "underline:" + std::string(name) : std::string("underline:create");
  const std::string_view focus = s.color_focus == focus_key ? s.color_focus : std::string_view();
  draw_create_rgb_cell(lists, b, color, target, focus, prefix + "ul_open_rgb", b.grid->x_rgb);

  // A width of 0 counts as unset and shows 2; other values are held at 0.5 or more, so 0.2 shows
  // 0.5.
  const std::string th = fmt_short(std::max(0.5, s.width == 0.0 ? 2.0 : s.width));
  // StepperSpec holds only views, so the strings for the value and the two kinds must stay alive
  // until the stepper call returns.
  const std::string th_dec = prefix + "ul_th_dec", th_inc = prefix + "ul_th_inc";
  draw_create_stepper(lists, b,
                      {.key = "ul_th", .value = th, .dec_kind = th_dec, .inc_kind = th_inc, .hit_name = name,
                       .column_x = b.grid->x_width});
  const std::string r = fmt_short(std::max(0.0, s.corner_radius));
  const std::string r_dec = prefix + "ul_r_dec", r_inc = prefix + "ul_r_inc";
  draw_create_stepper(lists, b,
                      {.key = "round", .value = r, .dec_kind = r_dec, .inc_kind = r_inc,
                       .value_width = std::max(bold13("88"), 28.0), .hit_name = name, .column_x = b.grid->x_round});
  draw_layers_cell(lists, b, std::max(1, s.layers), prefix + "ul_open_layers", target);
  draw_center_xy_columns(lists, b, nullptr, SCENE_W / 2.0, SCENE_H / 2.0, s.scope, field_name, false);
  draw_points_cell(lists, b, prefix + "ul_open_geom", field_name);
  const Rect angle = draw_angle_column(lists, b, nullptr, 0.0, s.scope, field_name, false);
  frame_create_row(lists, type_box, angle, b.max_x);
}

// ---- Line, Triangle and Rect rows -----------------------------------------------------------------

namespace {

enum class Shape { Line, Triangle, Rect };

// One routine draws all three rows so that their columns and target names stay in step. A Line has
// no fill toggle and no layers cell, which leaves those columns blank, and its width column shows
// a whole-number thickness where the other two allow fractions.
void draw_shape_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& s, Shape shape) {
  const bool selected = s.scope == "selected";
  const std::string prefix = selected ? "sel_" : "";
  const std::string_view name = s.object_name;
  const char* type_text = shape == Shape::Line ? "Line" : shape == Shape::Triangle ? "Triangle" : "Rect";
  // The rectangle is "rectangle" as a tool but "rect" in focus keys and target names. The two are
  // not interchangeable: tool_armed is asked for "rectangle", while the focus key is "tool:rect".
  const char* tool_id = shape == Shape::Line ? "line" : shape == Shape::Triangle ? "triangle" : "rectangle";
  // The create-scope names; an unnamed selected object keeps them on RGB, centre and angle.
  const std::string_view create_name = shape == Shape::Line ? "line" : shape == Shape::Triangle ? "triangle" : "rect";
  // For an unnamed selected rectangle, keep_name is "rect", sel_name is "selected" and step_name
  // is empty; with the name "a1" all three are "a1". A Line uses sel_name for its RGB target, so
  // there an unnamed object gives "selected".
  const std::string_view keep_name = selected && !name.empty() ? name : create_name;
  const std::string_view sel_name = selected ? (name.empty() ? std::string_view("selected") : name) : create_name;
  const std::string_view rgb_target = shape == Shape::Line ? sel_name : keep_name;
  const std::string_view step_name = selected ? name : std::string_view();

  RowBuilder b(s.row_index);
  Rect type_box;
  // With selectable_tool the Type cell is built as a tool button; otherwise it is a plain label
  // that focuses the object when it has a name.
  if (s.selectable_tool) {
    type_box = draw_create_tool_type(lists, b, type_text, tool_id, s.type_hot);
  } else {
    type_box = b.type_rect();
    b.put("type", type_box);
    b.draw_box(lists, type_box, COL_BUTTON, s.type_hot);
    label_in_box(lists, type_text, type_box, CREATE_FONT, s.type_hot ? COL_ACCENT : COL_TEXT, true);
    if (!name.empty()) add_hit(lists, type_box, "sel_focus_object", name);
  }
  if (shape != Shape::Line) {
    draw_fill_toggle(lists, b, s.fill, prefix + (shape == Shape::Triangle ? "tri_toggle_fill" : "rect_toggle_fill"),
                     sel_name);
  }
  // An unnamed selected object is left without a key, so its RGB cell is handed an empty focus.
  std::string focus_key;
  if (!selected) {
    focus_key = "tool:" + std::string(create_name);
  } else if (!name.empty()) {
    focus_key = "object:" + std::string(name);
  }
  const std::string_view focus =
      !focus_key.empty() && s.color_focus == focus_key ? s.color_focus : std::string_view();
  draw_create_rgb_cell(lists, b, s.color, rgb_target, focus, selected ? "sel_tb_open_rgb" : "tb_open_rgb",
                       b.grid->x_rgb);
  if (shape == Shape::Line) {
    const std::string v = whole_text(s.thickness);
    const std::string dec = prefix + "line_thick_dec", inc = prefix + "line_thick_inc";
    draw_create_stepper(lists, b,
                        {.key = "thick", .value = v, .dec_kind = dec, .inc_kind = inc, .hit_name = step_name,
                         .column_x = b.grid->x_width});
  } else {
    const std::string v = fmt_short(s.width);
    // The two shapes use different words for the same stepper: a selected triangle sends
    // "sel_tri_width_dec" and a selected rectangle "sel_rect_stroke_dec".
    const std::string base = shape == Shape::Triangle ? "tri_width_" : "rect_stroke_";
    const std::string dec = prefix + base + "dec", inc = prefix + base + "inc";
    draw_create_stepper(lists, b,
                        {.key = "width", .value = v, .dec_kind = dec, .inc_kind = inc,
                         .value_width = std::max(bold13("88"), 28.0), .hit_name = step_name,
                         .column_x = b.grid->x_width});
  }
  draw_round_stepper(lists, b, s.corner_radius, prefix, step_name, b.grid->x_round);
  if (shape != Shape::Line) {
    draw_layers_cell(lists, b, s.layers,
                     prefix + (shape == Shape::Triangle ? "tri_open_layers" : "rect_open_layers"), sel_name);
  }
  // An explicit centre wins. Without one, a Line takes the midpoint of its ends, stored as x0, y0,
  // x1, y1, so {100, 50, 300, 150} gives (200, 100). The other shapes then show (0, 0).
  Point centre{0, 0};
  if (s.center) {
    centre = *s.center;
  } else if (shape == Shape::Line) {
    centre = {(s.ends[0] + s.ends[2]) / 2.0, (s.ends[1] + s.ends[3]) / 2.0};
  }
  draw_center_xy_columns(lists, b, edit, centre[0], centre[1], s.scope, keep_name);
  const std::string geom = shape == Shape::Line ? "line_open_geom" : shape == Shape::Triangle ? "tri_open_geom"
                                                                                               : "rect_open_geom";
  draw_points_cell(lists, b, prefix + geom, sel_name);
  const Rect angle = draw_angle_column(lists, b, edit, s.angle_deg, s.scope, keep_name);
  frame_create_row(lists, type_box, angle, b.max_x);
}

}  // namespace

void draw_line_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec) {
  draw_shape_style_row(lists, edit, spec, Shape::Line);
}
void draw_triangle_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec) {
  draw_shape_style_row(lists, edit, spec, Shape::Triangle);
}
void draw_rectangle_style_row(ChromeDrawLists& lists, scene::TextEditController* edit, const ShapeRowSpec& spec) {
  draw_shape_style_row(lists, edit, spec, Shape::Rect);
}

namespace {
// With no tool selected the optional is empty and no row counts as armed.
bool tool_armed(const ChromeState& state, std::string_view tool) {
  return state.selected_tool && *state.selected_tool == tool;
}
}  // namespace

void draw_create_line_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                          scene::TextEditController* edit, int row_index) {
  std::array<double, 4> ends{st.default_line_x0, st.default_line_y0, st.default_line_x1, st.default_line_y1};
  // While a line is being placed, its first click replaces the default start, so the X and Y cells
  // show the midpoint between that click and the default end.
  if (state.line_place_start) {
    ends[0] = (*state.line_place_start)[0];
    ends[1] = (*state.line_place_start)[1];
  }
  // The fraction is cut and the result held at 1 or more below: 3.9 gives 3, 0.7 gives 1, and NaN
  // or infinity gives 1.
  const double thick = std::isfinite(st.default_line_thickness) ? std::trunc(st.default_line_thickness) : 1.0;
  draw_line_style_row(lists, edit,
                      {.row_index = row_index,
                       .type_hot = tool_armed(state, "line"),
                       .corner_radius = st.default_corner_radius,
                       .center = Point{(ends[0] + ends[2]) / 2.0, (ends[1] + ends[3]) / 2.0},
                       .angle_deg = st.default_line_angle,
                       .color_focus = state.color_focus,
                       .color = clamp_rgb(st.default_line_color),
                       .thickness = std::max(1.0, thick),
                       .ends = ends});
}

void draw_create_triangle_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                              scene::TextEditController* edit, int row_index) {
  // The centre is the mean of the three corners: (0, 0), (30, 0) and (0, 60) give (10, 20).
  const Point centre{(st.default_tri_x0 + st.default_tri_x1 + st.default_tri_x2) / 3.0,
                     (st.default_tri_y0 + st.default_tri_y1 + st.default_tri_y2) / 3.0};
  draw_triangle_style_row(lists, edit,
                          {.row_index = row_index,
                           .type_hot = tool_armed(state, "triangle"),
                           .corner_radius = st.default_corner_radius,
                           .center = centre,
                           .angle_deg = optional_or(st.default_tri_angle, 0.0),
                           .color_focus = state.color_focus,
                           .color = first_stop_or(st.default_tri_layer_colors, clamp_rgb(st.default_triangle_color)),
                           .fill = st.default_tri_fill,
                           .width = st.default_tri_width,
                           .layers = st.default_tri_layers});
}

void draw_create_rectangle_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                               scene::TextEditController* edit, int row_index) {
  // The midpoint does not depend on which corner comes first: (300, 100) with (100, 200) gives
  // (200, 150), the same as the other way round.
  const Point centre{(st.default_rect_x0 + st.default_rect_x1) / 2.0, (st.default_rect_y0 + st.default_rect_y1) / 2.0};
  draw_rectangle_style_row(lists, edit,
                           {.row_index = row_index,
                            .type_hot = tool_armed(state, "rectangle"),
                            .corner_radius = st.default_corner_radius,
                            .center = centre,
                            .angle_deg = optional_or(st.default_rect_angle, 0.0),
                            .color_focus = state.color_focus,
                            .color = first_stop_or(st.default_rect_layer_colors, clamp_rgb(st.default_rect_color)),
                            .fill = st.default_rect_fill,
                            .width = st.default_rect_width,
                            .layers = st.default_rect_layers});
}

// Settings outside the range are pulled to its ends: 0 becomes 1 and 9 becomes 6.
int create_poly_layers(const EditorSettings& st) { return std::clamp(st.default_poly_layers, 1, 6); }

void draw_create_polygon_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                             scene::TextEditController* edit, int row_index) {
  // Fill, Width and Round have no cell here. The remaining cells are placed by fixed column
  // positions, not packed, so they still line up with the rows above.
  RowBuilder b(row_index);
  const Rect type_box = draw_create_tool_type(lists, b, "Polygon", "polygon", tool_armed(state, "polygon"));
  // The focus text is passed whole instead of being matched against a key first, so it is up to
  // the cell to compare it with the target "poly".
  draw_create_rgb_cell(lists, b, clamp_rgb(st.default_poly_color), "poly", state.color_focus, "tb_open_rgb",
                       b.grid->x_rgb);
  const int n = create_poly_layers(st);
  const Rect layers = b.column_box(b.grid->x_layers, b.grid->layers_w);
  b.put("layers", layers);
  b.draw_box(lists, layers, COL_BUTTON, n > 1);
  // The count stays visible in the base image: it opens the Points dialog, not a layer list.
  label_in_box(lists, std::to_string(n), layers, CREATE_FONT, n > 1 ? COL_ACCENT : COL_TEXT, true);
  add_hit(lists, layers, "poly_open_geom", "poly");
  draw_center_xy_columns(lists, b, edit, optional_or(st.default_poly_x, SCENE_W / 2.0),
                         optional_or(st.default_poly_y, SCENE_H / 2.0), "create", "poly");
  draw_points_cell(lists, b, "poly_open_geom", "poly");
  const Rect angle = draw_angle_column(lists, b, edit, optional_or(st.default_poly_angle, 0.0), "create", "poly");
  frame_create_row(lists, type_box, angle, b.max_x);
}

void draw_create_grid_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                          scene::TextEditController* edit, int row_index) {
  // Of the shared columns only RGB, centre, points and angle are filled, yet the bracket still
  // spans from Type to Angle like those of the other shape rows.
  RowBuilder b(row_index);
  const Rect type_box = draw_create_tool_type(lists, b, "Grid", "grid", tool_armed(state, "grid"));
  draw_create_rgb_cell(lists, b, clamp_rgb(st.default_grid_color), "grid", state.color_focus, "tb_open_rgb",
                       b.grid->x_rgb);
  draw_center_xy_columns(lists, b, edit, optional_or(st.default_grid_x, SCENE_W / 2.0),
                         optional_or(st.default_grid_y, SCENE_H / 2.0), "create", "grid");
  draw_points_cell(lists, b, "grid_open_geom", "grid");
  const Rect angle = draw_angle_column(lists, b, edit, optional_or(st.default_grid_angle, 0.0), "create", "grid");
  frame_create_row(lists, type_box, angle, b.max_x);
}

// The sign is dropped because Add and Subtract are separate fields showing the same amount: -45
// gives 45. Zero, values below 1e-9, NaN and infinity give 30.
double create_rotate_amount(const EditorSettings& st) {
  const double a = std::abs(st.default_rotate_delta);
  return std::isfinite(a) && a >= 1e-9 ? a : 30.0;
}

MoveSteps create_move_steps(const EditorSettings& st) {
  auto or_default = [](double v, double fallback) { return v != 0.0 && std::isfinite(v) ? v : fallback; };
  const double dx = std::max(1.0, or_default(st.default_move_dx, 5.0));
  const double dy = std::max(1.0, or_default(st.default_move_dy, 5.0));
  return {std::max(0.0, or_default(st.default_move_up, dy)), std::max(0.0, or_default(st.default_move_down, dy)),
          std::max(0.0, or_default(st.default_move_left, dx)), std::max(0.0, or_default(st.default_move_right, dx))};
}

namespace {

// A packed, labelled step field of the Rotate and Move rows.
Rect draw_step_field(ChromeDrawLists& lists, RowBuilder& b, scene::TextEditController* edit, double content_w,
                     std::string_view label_text, const std::string& value, std::string_view kind,
                     std::string_view name, std::string_view edit_kind, const std::string& edit_text) {
  const Rect box = b.next_box(content_w);
  b.put(name, box);
  draw_param_field_label(lists, box, label_text);
  // The last argument accepts an open edit whatever its item name, so the edit kind alone tells
  // the fields apart and must differ for each one, as "create_move_up" and "create_move_down" do.
  draw_value_field(lists, b, box, edit, edit_kind, name, value, true, true);
  add_edit_hit(lists, box, kind, name, edit_kind, edit_text);
  return box;
}

bool labelled_row(int row_index) {
  return std::find(CREATE_LABELED_PARAM_ROWS.begin(), CREATE_LABELED_PARAM_ROWS.end(), row_index) !=
         CREATE_LABELED_PARAM_ROWS.end();
}

}  // namespace

void draw_create_rotate_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                            scene::TextEditController* edit, int row_index) {
  RowBuilder b(row_index, false);
  // The shift makes room for the small labels above the fields. It has to come before the first
  // box is placed, so that the Type box moves down together with the fields.
  if (labelled_row(row_index)) b.y += CREATE_FIELD_LABEL_H;
  const Rect type_box = draw_create_tool_type(lists, b, "Rotate", "rotate", tool_armed(state, "rotate"));
  const double amount = create_rotate_amount(st);
  // The box shows the amount formatted as an angle, but the edit starts from the plain number, so
  // the user does not type around a degree sign.
  const std::string shown = fmt_angle_deg(amount), plain = fmt_short(amount);
  // The width covers "360°" and at least 44 px, so ordinary amounts do not change the size of the
  // field.
  const double w = std::max({bold13(shown), bold13("360\u00B0"), 44.0});
  draw_step_field(lists, b, edit, w, "Add", shown, "rotate_edit_plus", "plus", "create_rotate_plus", plain);
  const Rect last =
      draw_step_field(lists, b, edit, w, "Subtract", shown, "rotate_edit_minus", "minus", "create_rotate_minus", plain);
  frame_create_row(lists, type_box, last, b.max_x);
}

void draw_create_move_row(ChromeDrawLists& lists, const ChromeState& state, const EditorSettings& st,
                          scene::TextEditController* edit, int row_index) {
  RowBuilder b(row_index, false);
  if (labelled_row(row_index)) b.y += CREATE_FIELD_LABEL_H;
  const Rect type_box = draw_create_tool_type(lists, b, "Move", "move", tool_armed(state, "move"));
  const MoveSteps m = create_move_steps(st);
  const double values[4] = {m.up, m.down, m.left, m.right};
  const char* keys[4] = {"up", "down", "left", "right"};
  const char* labels[4] = {"Up", "Down", "Left", "Right"};
  Rect last = type_box;
  for (int i = 0; i < 4; ++i) {
    const std::string v = fmt_short(values[i]);
    const double w = std::max({bold13(v.empty() ? std::string_view("0") : std::string_view(v)), bold13("100"), 36.0});
    const std::string key = keys[i];
    // Each key gives three matching names: for the first field the cell is "up", the target
    // "move_edit_up" and the edit kind "create_move_up".
    last = draw_step_field(lists, b, edit, w, labels[i], v, "move_edit_" + key, key, "create_move_" + key, v);
  }
  frame_create_row(lists, type_box, last, b.max_x);
}

// ---- the panel -------------------------------------------------------------------------------------

void draw_create_2d_tools(ChromeDrawLists& lists, const ChromeState& state, EditorSettings& st,
                          scene::TextEditController* edit, EditorModel* model) {
  // The panel with a full selection comes to about this many entries; growing the lists once
  // instead of by doubling keeps the rebuild on every frame light.
  lists.rectangles.reserve(lists.rectangles.size() + 640);
  lists.lines.reserve(lists.lines.size() + 320);
  lists.texts.reserve(lists.texts.size() + 320);
  lists.triangles.reserve(lists.triangles.size() + 64);
  lists.hits.reserve(lists.hits.size() + 224);
  draw_create_grid_headers(lists);
  const std::string_view focus = state.color_focus;
  draw_create_textbox_row(lists, st, edit, tool_armed(state, "textbox"), 0, focus);
  std::optional<ColorSpec> ul_color;
  // If the lookup throws or the list is empty, the colour stays unset and the underline takes the
  // text colour below, so a bad colour setting does not stop the rest of the panel.
  try {
    const LayerColorList& colors = ensure_settings_underline_layer_colors(st);
    if (!colors.empty()) ul_color = colors.front();
  } catch (...) {
    ul_color.reset();
  }
  if (!ul_color) ul_color = ColorSpec::solid(st.default_textbox_color);
  draw_underline_style_row(lists, {.row_index = 1,
                                   .scope = "create",
                                   .enabled = st.default_textbox_underlined,
                                   .width = st.default_underline_width == 0.0 ? 2.0 : st.default_underline_width,
                                   .offset = st.default_underline_offset,
                                   .corner_radius = st.default_underline_corner_radius,
                                   .layers = st.default_underline_layers == 0 ? 1 : st.default_underline_layers,
                                   .color = std::move(ul_color),
                                   .color_focus = focus});
  // The last argument is the row's place in the panel. labelled_row looks up the same number, so
  // moving Rotate or Move to another index also means updating CREATE_LABELED_PARAM_ROWS.
  draw_create_line_row(lists, state, st, edit, 2);
  draw_create_triangle_row(lists, state, st, edit, 3);
  draw_create_rectangle_row(lists, state, st, edit, 4);
  draw_create_polygon_row(lists, state, st, edit, 5);
  draw_create_grid_row(lists, state, st, edit, 6);
  draw_create_rotate_row(lists, state, st, edit, 7);
  draw_create_move_row(lists, state, st, edit, 8);
  // A new model has nothing selected, so without one the panel ends after the Move row.
  if (model) draw_selected_object_rows(lists, *model, st, state, edit, 9, 8);
}

}  // namespace morlo::chrome::detail
