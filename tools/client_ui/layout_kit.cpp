// tools/client_ui/layout_kit.cpp — style tokens and the row-to-record step of the layout.
#include "tools/client_ui/layout_kit.h"

#include <cmath>

#include "common/utf8.h"
#include "designer/model/geometry.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "shared_engine/glyph_atlas.h"
#include "tools/client_ui/client_ui.h"

namespace morlo::client_ui::detail {

// ---- looks --------------------------------------------------------------------------------------

RectLook card(const ColorSpec& c) { return {.fill = true, .layers = {solid(K), c}, .gaps = {2}, .width = 1}; }
RectLook card(const Rgb& c) { return card(solid(c)); }

// Same two layers as card, with the gap raised from 2 to 3.
RectLook panel(const Rgb& c) {
  RectLook look = card(c);
  look.gaps = {3};
  return look;
}

// The width stays unset, so Layout::rect leaves the record's default in place.
RectLook plate(const ColorSpec& c) { return {.fill = true, .layers = {c}}; }
RectLook plate(const Rgb& c) { return plate(solid(c)); }
RectLook ring(const Rgb& c, double w) { return {.fill = false, .layers = {solid(c)}, .width = w}; }
RectLook in_box() { return plate(IN); }

TextLook lbl(Face face, double size, const Rgb& c) { return {.face = face, .size = size, .color = c}; }

// Pads run left, right, top, bottom, the order in which Layout::text reads them. Here the outer
// layer is K and `c` is the second one, while `t` colours the text.
TextLook btn(const Rgb& c, const Rgb& t) {
  return {.face = Face::L,
          .size = 18,
          .color = t,
          .border = true,
          .fill = true,
          .rect_layers = {solid(K), solid(c)},
          .rect_gaps = {2},
          .rect_width = 1,
          .pads = {16, 16, 8, 8},
          .pads_given = true};
}

// With fill off and a single layer, the box is an outline and `t` colours just the text.
TextLook ghost(const Rgb& t) {
  return {.face = Face::L,
          .size = 16,
          .color = t,
          .border = true,
          .fill = false,
          .rect_layers = {solid(S3)},
          .rect_width = 2,
          .pads = {16, 16, 8, 8},
          .pads_given = true};
}

// Keeps the layers and gap of btn, and replaces its padding, face and size with smaller, bold
// ones.
TextLook chip(const Rgb& c, const Rgb& t) {
  TextLook look = btn(c, t);
  look.pads = {8, 8, 4, 4};
  look.face = Face::Ab;
  look.size = 14;
  return look;
}

TextLook tab() {
  return {.face = Face::L,
          .size = 18,
          .color = TX,
          .border = true,
          .fill = true,
          .rect_layers = {solid(K), solid(S3)},
          .rect_gaps = {4},
          .rect_width = 1,
          .pads = {12, 12, 8, 8},
          .pads_given = true};
}

// Differs from tab in the text colour and the underline alone; box, font and padding are the same.
TextLook twin() {
  TextLook look = tab();
  look.color = ACC;
  look.underlined = true;
  look.underline_color = ACC;
  look.underline_width = 3;
  look.underline_offset = 4;
  return look;
}

TextLook fld() {
  return {.face = Face::L,
          .size = 22,
          .color = DK,
          .border = true,
          .fill = true,
          .rect_layers = {solid(IN)},
          .rect_width = 1,
          .pads = {14, 14, 8, 8},
          .pads_given = true};
}

// `f` is the font size; the tight padding stays the same whatever the size.
TextLook slot(double f) {
  return {.face = Face::A,
          .size = f,
          .color = TX,
          .border = true,
          .fill = true,
          .rect_layers = {solid(S2)},
          .rect_width = 1,
          .pads = {4, 4, 1, 1},
          .pads_given = true};
}

TextLook with_face(TextLook look, Face face, double size) {
  look.face = face;
  look.size = size;
  return look;
}

// Setting pads_given matters even for zero padding: it stops Layout::text from putting 6 on each
// side of clickable text.
TextLook with_pads(TextLook look, double l, double r, double t, double b) {
  look.pads = {l, r, t, b};
  look.pads_given = true;
  return look;
}

// Colour, width and offset are left as the look has them; where they are unset, Layout::text keeps
// the record's defaults.
TextLook underlined(TextLook look) {
  look.underlined = true;
  return look;
}

// ---- hit column ---------------------------------------------------------------------------------

namespace {

Json condition_action(std::string_view condition, std::string_view mode) {
  Json a = Json::object();
  a["type"] = "condition";
  a["condition_id"] = std::string(condition);
  a["mode"] = std::string(mode);
  a["event"] = "click";
  return a;
}

// Face::A and Face::Ab share one font id; the bold flag, set separately by the callers, tells them
// apart.
std::string_view font_of(Face face) { return face == Face::L ? FONT_L : FONT_A; }

}  // namespace

// A hitbox without actions of its own.
Hit H() { return {.on = true}; }

// Lists two actions for a click: first the current condition is disabled, then the condition named
// `page` is turned on.
Hit NAV(std::string_view page) {
  return {.on = true, .actions = {model::disable_current_condition_action(), condition_action(page, "on")}};
}

Hit GO(std::string_view page) { return NAV(page); }

// Nothing is flipped: a click sets `on` to on and `off` to off whatever their state was, so a
// second click on the same object asks for the same result. Going back takes another object with
// the names swapped.
Hit TGL(std::string_view on, std::string_view off) {
  return {.on = true, .actions = {condition_action(on, "on"), condition_action(off, "off")}};
}

// Looks at decoded code points rather than bytes, so an accented letter counts as one character.
// The first one without a place in the glyph atlas stops the build, with the row's name in the
// message.
void require_drawable_text(const Row& row) {
  for (const char32_t c : utf8_decode(row.text)) {
    if (engine::atlas_char_index(c) < 0) {
      throw GeneratorError("\"" + row.name + "\": its text holds a character the text renderer cannot draw");
    }
  }
}

// Rounds to the nearest half: 10.3 becomes 20.6, then 21, then 10.5. In the default rounding mode
// ties go to the even neighbour, so 10.25 gives 10 and 10.75 gives 11.
double round_half(double v) { return std::nearbyint(v * 2.0) / 2.0; }

// ---- rows ---------------------------------------------------------------------------------------

double Layout::text_width(std::string_view text, Face face, double size) {
  return scene::measure_text_width(text, font_of(face), size, face == Face::Ab);
}

// Fills in what the kinds have in common: name, tags, hitbox, position, rotation, transparency and
// text. Each builder below starts from it and adds the fields of its own kind.
EditorObject Layout::base(const Row& row, std::string_view kind) const {
  EditorObject o{.name = row.name, .kind = std::string(kind)};
  // Tags given on the row replace the layout's current tags instead of adding to them, so a row
  // with an empty set ends up with none.
  o.condition_tags = row.tags.value_or(tags_);
  o.hide_when_conditions = row.hide;
  o.has_hitbox = row.hit.on;
  o.hitbox_defaults_seeded = row.hit.on;
  o.hitbox_actions = row.hit.actions;
  o.x = row.x;
  o.y = row.y;
  o.rotation = row.rotation;
  o.transparency = row.transparency;
  o.text = row.text;
  return o;
}

// The builders all finish here, which makes the order of their calls the order of insertion. The
// record is moved in, so any change to it must come before this call or go through the returned
// reference.
EditorObject& Layout::append(EditorObject o) { return model::append_object(state_, std::move(o)); }

EditorObject& Layout::rect(const Row& row, const RectLook& look) {
  EditorObject o = base(row, model::KIND_RECTANGLE);
  // Replaces the text base() copied, so a row's text has no effect on a rectangle.
  o.text = "Text";
  o.rect_w = row.w;
  o.rect_h = row.h;
  o.corner_radius = row.r;
  o.rect_fill = look.fill;
  // Counted from the colour list, so the layer count and the colours cannot disagree.
  o.rect_layers = static_cast<int>(look.layers.size());
  o.rect_layer_colors = look.layers;
  o.rect_layer_gaps = look.gaps;
  if (look.width) o.rect_width = *look.width;
  model::ensure_rect_layer_colors(o);
  model::ensure_rect_layer_gaps(o);
  // Comes after the position and size are set, because it works from the centre given by the row.
  model::rectangle_sync_from_center(o);
  return append(std::move(o));
}

EditorObject& Layout::text(const Row& row, const TextLook& look) {
  require_drawable_text(row);
  EditorObject o = base(row, model::KIND_TEXTBOX);
  o.font_type = std::string(font_of(look.face));
  o.font_size = look.size;
  o.bold = look.face == Face::Ab;
  o.corner_radius = row.r;
  o.text_layers = 1;
  o.text_layer_colors = {solid(look.color)};
  // Both sides must be positive; a row that gives just one of them is sized from its text.
  const bool has_box = row.w > 0 && row.h > 0;
  std::array<double, 4> pads = look.pads;
  // Bare clickable text gets a margin so that its hit area is larger than the letters: ink of 40 x
  // 18 makes a rectangle of 52 x 30. A border, given pads or a fixed box turns this off.
  if (!look.border && !look.pads_given && row.hit.on && !has_box) pads = {6, 6, 6, 6};
  o.pad_left = pads[0];
  o.pad_right = pads[1];
  o.pad_top = pads[2];
  o.pad_bottom = pads[3];
  o.border = look.border;
  o.rect_fill = look.fill;
  // Without a border the look's layers, gaps and width are ignored and the record keeps its
  // defaults.
  if (look.border) {
    o.rect_layers = static_cast<int>(look.rect_layers.size());
    o.rect_layer_colors = look.rect_layers;
    o.rect_layer_gaps = look.rect_gaps;
    o.rect_width = look.rect_width;
    model::ensure_rect_layer_colors(o);
    model::ensure_rect_layer_gaps(o);
  }
  if (look.underlined) {
    o.underlined = true;
    if (look.underline_color) o.underline_layer_colors = {solid(*look.underline_color)};
    if (look.underline_width) o.underline_width = *look.underline_width;
    if (look.underline_offset) o.underline_offset = *look.underline_offset;
  }
  // Text layers last: a textbox's plain colour is its text's.
  model::ensure_text_layer_colors(o);
  model::ensure_text_layer_gaps(o);
  if (look.underlined) {
    model::ensure_underline_layer_colors(o);
    model::ensure_underline_layer_gaps(o);
  }
  // For a left-aligned row, row.x is where the letters start, while the record stores the centre:
  // x = 100 with a text 60 wide gives 130. Padding is not counted, so with 16 on each side the box
  // itself starts at 84.
  if (row.left) o.x = row.x + text_width(o.text, look.face, look.size) / 2.0;
  if (has_box) {
    const double ink = text_width(o.text, look.face, look.size);
    // Text without a border needs 5% of spare width: ink of 100 passes in a box of 105 and throws
    // in one of 104. Bordered boxes are not checked.
    if (!look.border && row.w < 1.05 * ink) {
      throw GeneratorError("\"" + row.name + "\": its box of width " + std::to_string(row.w) +
                           " is narrower than 1.05 x its measured text (" + std::to_string(ink) + ")");
    }
    o.box_width = row.w;
    o.box_height = row.h;
    o.rect_w = row.w;
    o.rect_h = row.h;
  } else {
    // Measures the record itself, so its text, font, size and weight must be set by now.
    const scene::Size2 ink = scene::textbox_ink_size(o);
    o.rect_w = ink.w + pads[0] + pads[1];
    o.rect_h = ink.h + pads[2] + pads[3];
  }
  // Must follow the sizing above, since the attached rectangle is matched to the size just stored.
  if (o.border) {
    scene::sync_textbox_attached_rect(o, scene::BoxFit::KeepExplicitBox);
    // The rectangle's upkeep takes the plain colour from the box; a textbox's is its text's.
    model::ensure_text_layer_colors(o);
  }
  return append(std::move(o));
}

// The two endpoints define the line; `w` is its thickness, and the row supplies the common fields.
EditorObject& Layout::line(const Row& row, double x0, double y0, double x1, double y1, const Rgb& c, double w) {
  EditorObject o = base(row, model::KIND_LINE);
  o.line_mode = std::string(model::LINE_MODE_ENDPOINTS);
  o.line_width = w;
  o.color = c;
  o.x0 = x0;
  o.y0 = y0;
  o.x1 = x1;
  o.y1 = y1;
  // Has to run after the endpoints are stored, since it derives the rest from them.
  model::line_sync_from_endpoints(o);
  return append(std::move(o));
}

// Makes a filled triangle of one layer. The corners are absolute, not offsets from row.x and
// row.y.
EditorObject& Layout::tri(const Row& row, std::array<Point2, 3> pts, const Rgb& c) {
  EditorObject o = base(row, model::KIND_TRIANGLE);
  o.tri_fill = true;
  o.tri_layers = 1;
  o.tri_layer_colors = {solid(c)};
  o.tx0 = pts[0].x, o.ty0 = pts[0].y;
  o.tx1 = pts[1].x, o.ty1 = pts[1].y;
  o.tx2 = pts[2].x, o.ty2 = pts[2].y;
  model::ensure_tri_layer_colors(o);
  model::ensure_tri_layer_gaps(o);
  model::triangle_sync_from_points(o);
  return append(std::move(o));
}

// Joins two sources: name, position, tags, hitbox and corner radius come from `row`, and the list
// fields and font from `list`. Other values set on `list`, such as a position, are dropped, so a
// new list field needs its own line here to reach the project.
EditorObject& Layout::list(const Row& row, EditorObject list) {
  EditorObject o = base(row, model::KIND_LIST);
  o.corner_radius = row.r;
  // Everything list-specific comes from the caller's record.
  o.list_type = list.list_type;
  o.list_title = list.list_title;
  o.list_columns = list.list_columns;
  o.list_items = list.list_items;
  o.list_selected_row = list.list_selected_row;
  o.list_rows = list.list_rows;
  o.list_show_header = list.list_show_header;
  o.list_w = list.list_w;
  o.list_h = list.list_h;
  o.font_type = list.font_type;
  o.font_size = list.font_size;
  o.list_bg_title = list.list_bg_title;
  o.list_fg_title = list.list_fg_title;
  o.list_bg_header = list.list_bg_header;
  o.list_fg_header = list.list_fg_header;
  o.list_bg_row_a = list.list_bg_row_a;
  o.list_bg_row_b = list.list_bg_row_b;
  o.list_fg_row = list.list_fg_row;
  o.list_border_color = list.list_border_color;
  o.list_border_width = list.list_border_width;
  o.list_divider_color = list.list_divider_color;
  return append(std::move(o));
}

// Adds an object with the default look of its kind, for rows that give no look. A kind without a
// branch here is appended with the common fields alone.
EditorObject& Layout::plain(const Row& row, std::string_view kind) {
  EditorObject o = base(row, kind);
  if (kind == model::KIND_RECTANGLE) {
    // A size of zero or less means "not given" and leaves the record's default; width and height
    // are decided separately.
    o.rect_w = row.w > 0 ? row.w : o.rect_w;
    o.rect_h = row.h > 0 ? row.h : o.rect_h;
    model::ensure_rect_layer_colors(o);
    model::ensure_rect_layer_gaps(o);
    model::rectangle_sync_from_center(o);
  } else if (kind == model::KIND_TRIANGLE) {
    // A fixed triangle 12 wide and 10 high around the row's position: at (100, 50) the corners are
    // (94, 55), (106, 55) and (100, 45).
    const std::array<Point2, 3> pts = {Point2{row.x - 6, row.y + 5}, Point2{row.x + 6, row.y + 5},
                                       Point2{row.x, row.y - 5}};
    o.tx0 = pts[0].x, o.ty0 = pts[0].y;
    o.tx1 = pts[1].x, o.ty1 = pts[1].y;
    o.tx2 = pts[2].x, o.ty2 = pts[2].y;
    model::ensure_tri_layer_colors(o);
    model::ensure_tri_layer_gaps(o);
    model::triangle_sync_from_points(o);
  } else if (kind == model::KIND_TEXTBOX) {
    // With no padding, the rectangle below can equal the measured ink exactly.
    o.pad_left = o.pad_right = o.pad_top = o.pad_bottom = 0;
    model::ensure_text_layer_colors(o);
    model::ensure_text_layer_gaps(o);
    const scene::Size2 ink = scene::textbox_ink_size(o);
    o.rect_w = ink.w;
    o.rect_h = ink.h;
  }
  return append(std::move(o));
}

}  // namespace morlo::client_ui::detail
