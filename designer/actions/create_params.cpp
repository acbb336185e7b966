// designer/actions/create_params.cpp — Create parameter seeds, commits and steppers.
#include "designer/actions/create_params.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>

#include "designer/actions/conventions.h"
#include "designer/actions/field_apply.h"
#include "designer/actions/nudge.h"
#include "designer/actions/typed_numbers.h"
#include "designer/chrome/create_rows.h"
#include "designer/model/geometry.h"
#include "designer/model/list_presets.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/resize_gizmo.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using model::EditorSettings;
using sprites::as_angle;
using sprites::as_pos;
using sprites::fmt_angle;
using sprites::fmt_num;

// A stored zero counts as not set. The test is exact, so a tiny value is kept.
double or_zero(double value, double fallback) { return value != 0.0 ? value : fallback; }

std::string lower(std::string text) {
  // std::tolower is undefined for negative values, which a plain char can hold for bytes above
  // 127, hence the cast to unsigned char first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Shows one number when the values agree within 1e-6 of the first, else the mixed label: 30, 45
// and 5 are mixed, four times 5 is one number. A value that is not finite also counts as mixed.
// The list must not be empty.
std::string all_label(std::initializer_list<double> values) {
  const double first = *values.begin();
  for (double v : values) {
    if (!std::isfinite(v) || std::fabs(v - first) > 1e-6) return std::string(MIXED_VALUES);
  }
  return fmt_num(first);
}

// These four keys share default_corner_radius, so a commit or step on one changes the rounding of
// all four tools.
bool is_round_key(std::string_view k) {
  return k == "text_round" || k == "line_round" || k == "tri_round" || k == "rect_round";
}

// A template so that seed_param gets a pointer to const from its const settings and commit_param a
// writable one. Null means the key is no layer count. Field gives the null return the same type as
// the others, which the deduced return type requires.
template <class Settings>
auto* layers_field(Settings& s, std::string_view k) {
  using Field = decltype(&s.default_text_layers);
  if (k == "text_layers") return Field{&s.default_text_layers};
  if (k == "tri_layers") return &s.default_tri_layers;
  if (k == "rect_layers") return &s.default_rect_layers;
  if (k == "poly_layers") return &s.default_poly_layers;
  if (k == "under_layers") return &s.default_underline_layers;
  return Field{nullptr};
}

// Works like layers_field, for the four directions. "move_all" gives null and so falls through to
// its own branch in both seed_param and commit_param.
template <class Settings>
auto* move_field(Settings& s, std::string_view k) {
  using Field = decltype(&s.default_move_up);
  if (k == "move_up") return Field{&s.default_move_up};
  if (k == "move_down") return &s.default_move_down;
  if (k == "move_left") return &s.default_move_left;
  if (k == "move_right") return &s.default_move_right;
  return Field{nullptr};
}

// The session-only centres and angles of the text, polygon and grid tools.
struct SessionValue {
  // A pointer to member, so one table serves both reading from const settings in seed_param and
  // writing in commit_param.
  std::optional<double> EditorSettings::*field;
  // Shown while the setting is empty, and also stored when the typed text is not a number.
  double fallback;
  // Chooses the conversion and the format: as_angle and fmt_angle when true, as_pos and fmt_num
  // when false.
  bool angle;
};
std::optional<SessionValue> session_value(std::string_view k) {
  if (k == "text_cx") return SessionValue{&EditorSettings::default_textbox_x, 750, false};
  if (k == "text_cy") return SessionValue{&EditorSettings::default_textbox_y, 750, false};
  if (k == "text_angle") return SessionValue{&EditorSettings::default_textbox_angle, 0, true};
  if (k == "poly_cx") return SessionValue{&EditorSettings::default_poly_x, 750, false};
  if (k == "poly_cy") return SessionValue{&EditorSettings::default_poly_y, 750, false};
  if (k == "poly_angle") return SessionValue{&EditorSettings::default_poly_angle, 0, true};
  if (k == "grid_cx") return SessionValue{&EditorSettings::default_grid_x, 750, false};
  if (k == "grid_cy") return SessionValue{&EditorSettings::default_grid_y, 750, false};
  if (k == "grid_angle") return SessionValue{&EditorSettings::default_grid_angle, 0, true};
  return std::nullopt;
}

// The keys of one shape's centre: the settings' coordinates along one axis.
std::vector<double*> centre_coords(EditorSettings& s, std::string_view k) {
  // The pointers lead into s and hold only as long as it does. The order matters for lines:
  // commit_param takes the second minus the first as the direction.
  if (k == "line_cx") return {&s.default_line_x0, &s.default_line_x1};
  if (k == "line_cy") return {&s.default_line_y0, &s.default_line_y1};
  if (k == "tri_cx") return {&s.default_tri_x0, &s.default_tri_x1, &s.default_tri_x2};
  if (k == "tri_cy") return {&s.default_tri_y0, &s.default_tri_y1, &s.default_tri_y2};
  if (k == "rect_cx") return {&s.default_rect_x0, &s.default_rect_x1};
  if (k == "rect_cy") return {&s.default_rect_y0, &s.default_rect_y1};
  return {};
}

// v must not be empty, as the sum is divided by its size. Callers pass keys that centre_coords
// knows.
double mean_of(const std::vector<double*>& v) {
  double sum = 0;
  for (const double* p : v) sum += *p;
  return sum / static_cast<double>(v.size());
}

// Writes to the selected object when there is one. Without one, resize_all sets the session's
// ratio and snap step, and the other keys just cause a redraw.
void commit_resize(EditorModel& model, Session& session, std::string_view key, const std::string& num) {
  // A failed lookup is logged and then handled like an empty selection.
  EditorObject* o = guarded("param", "resize lookup failed", static_cast<EditorObject*>(nullptr), [&] {
    return model.selected_object ? resolve_obj(model, *model.selected_object) : nullptr;
  });
  if (o == nullptr) {
    if (key == "resize_all") {
      const double v = std::max(1.0, whole(read_number(num, 1)));
      // The limit of 1 << 30 keeps both parts within an int. Equal parts make the ratio 1.
      session.resize_ui_ratio_a = session.resize_ui_ratio_b = clamp_int(v, 1, 1 << 30);
      session.resize_ui_ratio = 1.0;
      session.resize_ui_snap_step = v;
    }
    sprites::mark(session, sprites::CREATE, sprites::SELECTED);
    return;
  }
  const scene::ObjectSize size = scene::object_size(*o);
  // Keeps the width measured before the edit and derives the height from the ratio: width 200 at
  // ratio 2 gives height 100. Call it after the new ratio is stored, since it reads
  // o->resize_ratio. The floor of 0.01 prevents a division by zero.
  auto resize_width_led = [&] {
    const double ratio = std::max(0.01, o->resize_ratio);
    scene::set_object_size(*o, size.w, size.w / ratio);
  };
  if (key == "resize_ratio_a" || key == "resize_ratio_b") {
    auto [a, b] = scene::ratio_int_parts(*o);
    // A reference to the edited part, so the other one goes back unchanged: typing 10 for the
    // second part of 16:9 stores 16:10. Text that is no number keeps the present part.
    long long& part = key == "resize_ratio_a" ? a : b;
    part = clamp_whole(std::max(1.0, whole(read_number(num, static_cast<double>(part)))), 1, MAX_EXACT_WHOLE);
    scene::set_ratio_parts(*o, a, b);
    resize_width_led();
  } else if (key == "resize_ratio") {
    // Text that is no number falls back to the ratio taken from the object's size. Typing a ratio
    // also locks it.
    o->resize_ratio = std::max(0.01, read_number(num, scene::ensure_ratio_from_size(*o)));
    o->resize_ratio_lock = true;
    resize_width_led();
  } else if (key == "resize_snap_step") {
    // A step of 0 switches snapping off and a larger one switches it on, so there is no separate
    // switch to keep in line.
    o->resize_snap_step = std::max(0.0, whole(read_number(num, 5)));
    o->resize_snap_on = o->resize_snap_step > 0;
  } else if (key == "resize_all") {
    // One number serves as both ratio parts and as the snap step: typing 4 stores 4:4 and a step
    // of 4, with snapping on.
    const long long v = clamp_whole(std::max(1.0, whole(read_number(num, 1))), 1, MAX_EXACT_WHOLE);
    scene::set_ratio_parts(*o, v, v);
    resize_width_led();
    o->resize_snap_step = static_cast<double>(v);
    o->resize_snap_on = true;
  }
  sprites::mark(session, sprites::CREATE, sprites::SELECTED, sprites::SCENE, sprites::obj(model::object_key(*o)));
}

}  // namespace

std::vector<std::string> font_list() {
  std::vector<std::string> fonts = guarded("param", "font list failed", std::vector<std::string>{},
                                           [] { return chrome::detail::font_choices(); });
  // The list is never returned empty: cycle_font and step_object take an index modulo its size.
  if (fonts.empty()) fonts = {"arial", "cinzel"};
  return fonts;
}

// Gives the text a parameter field starts with and changes nothing. Most values come from the
// settings, the resize ones from the session. An unknown key gives an empty text.
std::string seed_param(const EditorSettings& s, const Session& session, std::string_view k) {
  if (k == "text_content") return s.default_textbox_text;
  if (k == "text_font") return lower(s.default_textbox_font_type.empty() ? "arial" : s.default_textbox_font_type);
  if (k == "text_size") return fmt_num(s.default_textbox_font_size);
  if (k == "line_thick") return fmt_num(s.default_line_thickness);
  if (k == "line_select") return fmt_num(or_zero(s.line_select_thickness, 20));
  if (k == "bg_texture") return s.scene_background_texture;
  if (k == "tri_width") return fmt_num(s.default_tri_width);
  if (k == "rect_width") return fmt_num(or_zero(s.default_rect_width, 2));
  if (k == "under_width") return fmt_num(or_zero(s.default_underline_width, 2));
  if (is_round_key(k)) return fmt_num(s.default_corner_radius);
  if (k == "under_round") return fmt_num(s.default_underline_corner_radius);
  // The pointer is declared in the condition, so the branch is taken for layer keys alone. A count
  // of 0 is shown as 1, the lowest that commit_param stores.
  if (const int* n = layers_field(s, k)) return fmt_num(or_zero(*n, 1));
  if (k == "line_cx") return fmt_num((s.default_line_x0 + s.default_line_x1) / 2);
  if (k == "line_cy") return fmt_num((s.default_line_y0 + s.default_line_y1) / 2);
  if (k == "line_angle") return fmt_angle(s.default_line_angle);
  if (k == "tri_cx") return fmt_num((s.default_tri_x0 + s.default_tri_x1 + s.default_tri_x2) / 3);
  if (k == "tri_cy") return fmt_num((s.default_tri_y0 + s.default_tri_y1 + s.default_tri_y2) / 3);
  if (k == "tri_angle") return fmt_angle(s.default_tri_angle.value_or(0));
  if (k == "rect_cx") return fmt_num((s.default_rect_x0 + s.default_rect_x1) / 2);
  if (k == "rect_cy") return fmt_num((s.default_rect_y0 + s.default_rect_y1) / 2);
  if (k == "rect_angle") return fmt_angle(s.default_rect_angle.value_or(0));
  if (const auto sv = session_value(k)) {
    const double v = (s.*(sv->field)).value_or(sv->fallback);
    return sv->angle ? fmt_angle(v) : fmt_num(v);
  }
  if (k == "under_cx" || k == "under_cy") return "750";
  if (k == "under_angle") return fmt_angle(0.0);
  // Both rotate fields show the same delta; the key decides the direction when it is committed.
  if (k == "rotate_add" || k == "rotate_sub") return fmt_angle(or_zero(s.default_rotate_delta, 30));
  if (k == "rotate_snap_inc") return fmt_angle(s.default_rotate_snap_inc);
  if (k == "rotate_snap_range") return fmt_angle(s.default_rotate_snap_range);
  if (k == "rotate_all") return all_label({s.default_rotate_delta, s.default_rotate_snap_inc, s.default_rotate_snap_range});
  if (const double* m = move_field(s, k)) return fmt_num(or_zero(*m, 5));
  if (k == "move_all") return all_label({s.default_move_up, s.default_move_down, s.default_move_left, s.default_move_right});
  if (k == "resize_ratio") return fmt_num(session.resize_ui_ratio);
  if (k == "resize_ratio_a") return std::to_string(session.resize_ui_ratio_a);
  if (k == "resize_ratio_b") return std::to_string(session.resize_ui_ratio_b);
  if (k == "resize_snap_step") return fmt_num(session.resize_ui_snap_step);
  if (k == "resize_all") {
    return all_label({static_cast<double>(session.resize_ui_ratio_a), static_cast<double>(session.resize_ui_ratio_b),
                      session.resize_ui_snap_step});
  }
  return {};
}

// Turns the typed text into a setting within the limits of its key and marks what has to be
// redrawn. Rotate and single move keys also act on the scene at once, and resize keys go to
// commit_resize. An unknown key is marked and stores nothing.
void commit_param(EditorModel& model, EditorSettings& s, Session& session, std::string_view k, std::string_view text) {
  const std::string num = strip_degrees(text);
  // What the text gives when it is no number is up to the branch. Many pass the present value, so
  // a typing slip leaves the setting as it was; text_size goes to 40 and layer counts to 1.
  auto number = [&](double fallback) { return read_number(num, fallback); };
  auto mark_key = [&] { sprites::mark(session, sprites::param(k)); };

  if (k == "text_content") {
    // Takes the text as typed, with outer spaces and degree signs, which num has lost.
    s.default_textbox_text = std::string(text);
  } else if (k == "text_font") {
    const std::string t = lower(trim_text(text));
    s.default_textbox_font_type = t.empty() ? "arial" : t;
  } else if (k == "text_size") {
    s.default_textbox_font_size = std::clamp(number(40), 8.0, 200.0);
  } else if (k == "line_thick" || k == "line_width") {
    s.default_line_thickness = std::max(1.0, number(s.default_line_thickness));
    mark_key();
  } else if (k == "line_select") {
    s.line_select_thickness = std::clamp(number(or_zero(s.line_select_thickness, 20)), 1.0, 200.0);
    sprites::mark(session, sprites::CREATE, sprites::SCENE);
  } else if (k == "bg_texture") {
    s.scene_background_texture = trim_text(text);
    // Naming a texture also switches the background to texture mode. Clearing the name leaves the
    // mode as it is.
    if (!s.scene_background_texture.empty()) s.scene_background_mode = "texture";
    sprites::mark(session, sprites::CREATE, sprites::SCENE);
  } else if (k == "tri_width" || k == "triangle_width") {
    s.default_tri_width = std::max(1.0, number(s.default_tri_width));
    mark_key();
  } else if (k == "rect_width") {
    s.default_rect_width = std::max(1.0, number(or_zero(s.default_rect_width, 2)));
    mark_key();
  } else if (k == "under_width" || k == "underline_width") {
    s.default_underline_width = std::max(0.5, number(or_zero(s.default_underline_width, 2)));
    mark_key();
  } else if (is_round_key(k)) {
    s.default_corner_radius = std::max(0.0, number(s.default_corner_radius));
    mark_key();
  } else if (k == "under_round") {
    s.default_underline_corner_radius = std::max(0.0, number(s.default_underline_corner_radius));
    // Layer counts are whole and lie between 1 and MAX_LAYER_COUNT.
    mark_key();
  } else if (int* n = layers_field(s, k)) {
    *n = clamp_int(whole(number(1)), 1, model::MAX_LAYER_COUNT);
    mark_key();
  } else if (k == "line_cx" || k == "line_cy") {
    const auto v = centre_coords(s, k);
    // half keeps its sign, so the line keeps its length and direction. From 300 to 100 the middle
    // is 200 and half is -100; a centre of 500 then gives 600 and 400, before as_pos.
    const double mid = mean_of(v), half = (*v[1] - *v[0]) / 2.0;
    const double centre = as_pos(number(mid));
    *v[0] = as_pos(centre - half);
    *v[1] = as_pos(centre + half);
    mark_key();
  } else if (k == "tri_cx" || k == "tri_cy" || k == "rect_cx" || k == "rect_cy") {
    const auto v = centre_coords(s, k);
    const double mean = mean_of(v);
    // Moves the corners by one common distance, which keeps the shape. With 0, 30 and 60 the mean
    // is 30; typing 50 gives an offset of 20 and the corners 20, 50 and 80, before as_pos.
    const double offset = as_pos(number(as_pos(mean))) - mean;
    for (double* p : v) *p = as_pos(*p + offset);
    mark_key();
  } else if (k == "line_angle") {
    s.default_line_angle = as_angle(number(s.default_line_angle));
    mark_key();
  } else if (k == "tri_angle" || k == "rect_angle") {
    std::optional<double>& f = k == "tri_angle" ? s.default_tri_angle : s.default_rect_angle;
    f = as_angle(number(f.value_or(0)));
    mark_key();
  } else if (const auto sv = session_value(k)) {
    // Text that is no number resets the value to the fallback of its entry, 750 or 0, and does not
    // keep the present one.
    s.*(sv->field) = sv->angle ? as_angle(number(sv->fallback)) : as_pos(number(sv->fallback));
    mark_key();
  } else if (k == "rotate_add" || k == "rotate_sub") {
    // The delta has to be stored before apply_rotate, which is handed the settings and a direction
    // but no amount. Both fields are marked below because they show this one delta.
    s.default_rotate_delta = std::max(0.0, whole(number(or_zero(s.default_rotate_delta, 30))));
    apply_rotate(model, s, session, k == "rotate_add" ? 1 : -1);
    sprites::mark(session, sprites::param("rotate_add"), sprites::param("rotate_sub"));
  } else if (k == "rotate_snap_inc" || k == "rotate_snap") {
    s.default_rotate_snap_inc = std::clamp(whole(number(or_zero(s.default_rotate_snap_inc, 45))), 0.0, 180.0);
    sprites::mark(session, sprites::CREATE);
  } else if (k == "rotate_snap_range" || k == "rotate_snap_tol") {
    s.default_rotate_snap_range = std::clamp(whole(number(or_zero(s.default_rotate_snap_range, 5))), 0.0, 180.0);
    sprites::mark(session, sprites::CREATE);
  } else if (k == "rotate_all") {
    // One value for the delta, the snap increment and the snap range, so the delta is limited to
    // 180 here, while the single rotate fields set no upper limit.
    const double v = std::clamp(whole(number(or_zero(s.default_rotate_delta, 30))), 0.0, 180.0);
    s.default_rotate_delta = s.default_rotate_snap_inc = s.default_rotate_snap_range = v;
    // Nothing is rotated here, unlike a commit of rotate_add or rotate_sub.
    sprites::mark(session, sprites::CREATE);
  } else if (double* m = move_field(s, k)) {
    *m = std::max(0.0, whole(number(or_zero(*m, 5))));
    // Dropping the five characters of "move_" leaves the direction, "up" for "move_up". The
    // distance was stored just before, so the move is made with the new one.
    apply_move(model, s, session, k.substr(5));
    mark_key();
  } else if (k == "move_all") {
    // Sets the four directions and the two offsets dx and dy to one distance and moves nothing.
    // Text that is no number falls back to the upward distance.
    const double v = std::max(0.0, whole(number(or_zero(s.default_move_up, 5))));
    for (double* f : {&s.default_move_up, &s.default_move_down, &s.default_move_left, &s.default_move_right,
                      &s.default_move_dx, &s.default_move_dy}) {
      *f = v;
    }
    sprites::mark(session, sprites::CREATE);
  } else if (k == "resize_ratio" || k == "resize_ratio_a" || k == "resize_ratio_b" || k == "resize_snap_step" ||
             k == "resize_all") {
    // Passes on the text without degree signs, since commit_resize reads numbers only.
    commit_resize(model, session, k, num);
  } else {
    mark_key();
  }
}

// One press of a stepper on the defaults for new objects; step_object is the counterpart for an
// existing object. sign is the direction, and keys not listed change nothing.
void step_settings(EditorSettings& s, std::string_view k, int sign) {
  auto step = [&](double& f, double by, double lo, double hi) { f = std::clamp(f + sign * by, lo, hi); };
  if (k == "line_thick" || k == "line_width") {
    step(s.default_line_thickness, 1, 1, 64);
  } else if (k == "tri_width" || k == "triangle_width") {
    step(s.default_tri_width, 1, 1, 64);
  } else if (k == "rect_width") {
    step(s.default_rect_width, 1, 1, 64);
  } else if (k == "under_width" || k == "underline_width") {
    // The lower limit of 0.5 lets an underline be thinner than other lines: from 1 a press down
    // gives 0.5, and from there a press up gives 1.5.
    step(s.default_underline_width, 1, 0.5, 64);
  } else if (is_round_key(k) || k == "text_border_round") {
    step(s.default_corner_radius, 1, 0, 200);
  } else if (k == "under_round") {
    step(s.default_underline_corner_radius, 1, 0, 200);
  } else if (k == "text_size") {
    step(s.default_textbox_font_size, 2, 8, 200);
  } else if (k == "text_bth" || k == "text_border_width") {
    // Starts from the border width, then the rectangle width, then 2. The result is written to
    // both, so with both at 0 a press up stores 3 in each, and the border is switched on.
    double v = or_zero(s.default_textbox_border_width, or_zero(s.default_rect_width, 2));
    step(v, 1, 1, 64);
    s.default_textbox_border_width = s.default_rect_width = v;
    s.default_textbox_border = true;
  } else if (k == "text_bw" || k == "text_box_width" || k == "text_bh" || k == "text_box_height") {
    const bool w = k == "text_bw" || k == "text_box_width";
    double& f = w ? s.default_box_width : s.default_box_height;
    // A side below 0.5 counts as having no size: the first press up gives 120 wide or 48 high.
    // Otherwise it changes by 10 and stops at 1, so 5 stepped down becomes 1.
    f = sign > 0 && f < 0.5 ? (w ? 120.0 : 48.0) : std::max(1.0, f + sign * 10.0);
    (w ? s.default_rect_w : s.default_rect_h) = f;
    s.default_textbox_border = true;
  }
}

void cycle_font(EditorSettings& s, int step) {
  const std::vector<std::string> fonts = font_list();
  const auto it = std::find(fonts.begin(), fonts.end(), lower(s.default_textbox_font_type));
  // A font missing from the list counts as the first one, so a step of 1 then leads to the second.
  const long long at = it == fonts.end() ? 0 : it - fonts.begin();
  const long long n = static_cast<long long>(fonts.size());
  // The double modulo wraps both ways, since % can be negative in C++. With five fonts, a step of
  // -1 from index 0 gives -1, then 4, the last font.
  s.default_textbox_font_type = fonts[static_cast<size_t>(((at + step) % n + n) % n)];
}

// Steps one field of an existing object. Most fields are tied to certain kinds, and a pair that
// does not fit changes nothing. rect_w and rect_h occur twice, and the kind picks the branch.
void step_object(EditorObject& o, std::string_view field, int sign) {
  const std::string_view kind = o.kind;
  const bool textbox = kind == model::KIND_TEXTBOX, list = kind == model::KIND_LIST;
  auto step = [&](double& f, double by, double lo, double hi) { f = std::clamp(f + sign * by, lo, hi); };
  // Called after the edit, so a failure in the layout is logged and the stepped value stays. The
  // comma with true gives the lambda the bool that guarded returns.
  auto metrics = [&] { guarded("layout", "list metrics failed", false, [&] { return scene::list_metrics(o), true; }); };
  auto refit = [&] { scene::refresh_object_geometry(&o, scene::BoxFit::FitContent); };
  if (field == "width" && (kind == model::KIND_RECTANGLE || textbox || kind == model::KIND_TRIANGLE ||
                           kind == model::KIND_LINE)) {
    // Triangles and lines have a width field of their own; rectangles and textboxes share
    // rect_width.
    double& f = kind == model::KIND_TRIANGLE ? o.tri_width : kind == model::KIND_LINE ? o.line_width : o.rect_width;
    f = or_zero(f, 2);
    step(f, 1, 1, 64);
    // Both assignments hang on the if through the comma. The border width has to follow
    // rect_width, and a border that was off becomes visible.
    if (textbox) o.border_width = f, o.border = true;
  } else if ((field == "ul_width" || field == "underline_width") && textbox) {
    o.underline_width = or_zero(o.underline_width, 2);
    step(o.underline_width, 1, 0.5, 64);
    // Stepping the width or the rounding of an underline also turns the underline on, so the press
    // has a visible effect.
    o.underlined = true;
  } else if ((field == "ul_round" || field == "underline_round") && textbox) {
    step(o.underline_corner_radius, 1, 0, 200);
    o.underlined = true;
  } else if (field == "round") {
    step(o.corner_radius, 1, 0, 200);
  } else if ((field == "list_btn_width" || field == "list_btn_tri_width") && list) {
    double& f = field == "list_btn_width" ? o.list_btn_width : o.list_btn_tri_width;
    f = or_zero(f, 1);
    step(f, 1, 0.5, 64);
  } else if ((field == "list_btn_round" || field == "list_btn_tri_round") && list) {
    step(field == "list_btn_round" ? o.list_btn_round : o.list_btn_tri_round, 1, 0, 200);
  } else if (field == "font_size" && (textbox || list)) {
    step(o.font_size, 2, 8, 200);
    // The font size and the font type decide how much room the text takes, so the box is fitted to
    // the content after either changes.
    refit();
  } else if (field == "font_type" && (textbox || list)) {
    const std::vector<std::string> fonts = font_list();
    const std::string present = lower(o.font_type.empty() ? "arial" : o.font_type);
    const auto it = std::find(fonts.begin(), fonts.end(), present);
    const long long at = it == fonts.end() ? 0 : it - fonts.begin();
    const long long n = static_cast<long long>(fonts.size());
    o.font_type = fonts[static_cast<size_t>(((at + sign) % n + n) % n)];
    refit();
  } else if (field == "list_scroll" && list) {
    // The highest scroll position is the last item: three items allow 0 to 2. The max keeps it at
    // 0 for an empty list, where std::clamp would otherwise get a range upside down.
    const int last = std::max(0, static_cast<int>(o.list_items.size()) - 1);
    o.list_scroll = std::clamp(o.list_scroll + sign, 0, last);
  } else if (field == "list_rows" && list) {
    // A row count of 0 counts as 12, so the first press up gives 13.
    o.list_rows = std::clamp(or_zero(o.list_rows, 12) + sign, 1.0, 100.0);
    metrics();
  } else if (field == "list_cols" && list) {
    // Goes through set_list_column_count with the new total, kept between 1 and MAX_LIST_COLUMNS,
    // and does not resize list_columns itself. The metrics follow because the layout depends on
    // the columns.
    set_list_column_count(o, std::clamp(static_cast<int>(o.list_columns.size()) + sign, 1, MAX_LIST_COLUMNS));
    metrics();
  } else if (field == "list_type" && list) {
    const auto& types = model::LIST_TYPE_CHOICES;
    const std::string present = lower(o.list_type);
    const auto it = std::find(types.begin(), types.end(), present);
    // A type that is not among the choices counts as the first. The index then wraps at both ends
    // as in cycle_font.
    const long long at = it == types.end() ? 0 : it - types.begin();
    const long long n = static_cast<long long>(types.size());
    const std::string_view next = types[static_cast<size_t>(((at + sign) % n + n) % n)];
    o.list_type = std::string(next);
    // The type is already stored, so it stays changed if the preset fails. The metrics come last,
    // because they have to see what the preset did.
    guarded("layout", "list preset failed", false, [&] { return model::apply_list_type_preset(o, next), true; });
    metrics();
  } else if (field == "list_border_width" && list) {
    step(o.list_border_width, 0.5, 0, 32);
  } else if ((field == "list_w" || field == "rect_w" || field == "list_h" || field == "rect_h") && list) {
    const bool w = field == "list_w" || field == "rect_w";
    double& f = w ? o.list_w : o.list_h;
    // A list side of 0 starts from the rectangle's side. With list_w 0 and rect_w 200, a press up
    // stores 220 in both; 40 is the smallest. The two are kept equal.
    f = std::max(40.0, or_zero(f, w ? o.rect_w : o.rect_h) + sign * 20.0);
    (w ? o.rect_w : o.rect_h) = f;
    metrics();
  } else if ((field == "box_width" || field == "rect_w" || field == "box_height" || field == "rect_h") && textbox) {
    const bool w = field == "box_width" || field == "rect_w";
    double& side = w ? o.rect_w : o.rect_h;
    // Starts from the rectangle's side, or the box's side if that is 0. Below 1 a press up jumps
    // to 120 wide or 48 high; otherwise the side changes by 10 and stops at 1.
    const double present = or_zero(side, w ? o.box_width : o.box_height);
    side = sign > 0 && present < 1 ? (w ? 120.0 : 48.0) : std::max(1.0, present + sign * 10.0);
    (w ? o.box_width : o.box_height) = side;
    o.border = true;
    // Must follow the new side length, as the rectangle is brought in line with the centre and
    // size stored in the object.
    guarded("geometry", "rectangle sync failed", false, [&] { return model::rectangle_sync_from_center(o), true; });
  }
}

}  // namespace morlo::actions
