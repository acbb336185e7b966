// designer/actions/field_apply.cpp — the Selected-object field apply.
#include "designer/actions/field_apply.h"

#include <algorithm>
#include <cctype>
#include <exception>

#include "designer/actions/typed_numbers.h"
#include "designer/model/geometry.h"
#include "designer/model/layer_colors.h"
#include "designer/model/object_ops.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"

namespace morlo::actions {

namespace {

using sprites::as_angle;
using sprites::as_pos;

// Applies one typed text to one field of one object and then brings the object's dependent
// geometry back in step. apply_sel_field resolves the object and walks a chain of tests on field
// and kind, where the first match wins, so the order of the branches matters. A typical number
// branch reads the text with a fallback, clamps it, stores it and then runs a follow-up that works
// from the stored value. An unknown object changes nothing.
double or_when_zero(double value, double fallback) { return value != 0.0 ? value : fallback; }

// Follow-ups into geometry and layout keep what the apply wrote when they fail.
template <class Fn>
void follow_up(Fn&& fn) {
  // One throw ends the whole callable, so later steps in the same follow-up are skipped. Only
  // standard exceptions are held back.
  try {
    fn();
  } catch (const std::exception&) {
  }
}

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Without a border there is no padding to fit, so the box is left alone.
void refit_border(EditorObject& o) {
  if (o.border) follow_up([&] { scene::apply_textbox_border_padding(o); });
}

// List branches call this after their last write, so the metrics are worked out from the new
// values.
void metrics(EditorObject& o) {
  follow_up([&] { scene::list_metrics(o); });
}

// Any kind other than rectangle or triangle lands in the text branch, so the caller must let only
// textboxes through besides those two. The count is stored first because the ensure calls receive
// nothing but the object.
void set_layers(EditorObject& o, int n) {
  if (o.kind == model::KIND_RECTANGLE) {
    o.rect_layers = n;
    follow_up([&] { model::ensure_rect_layer_colors(o), model::ensure_rect_layer_gaps(o); });
  } else if (o.kind == model::KIND_TRIANGLE) {
    o.tri_layers = n;
    follow_up([&] { model::ensure_tri_layer_colors(o), model::ensure_tri_layer_gaps(o); });
  } else {
    o.text_layers = n;
    follow_up([&] { model::ensure_text_layer_colors(o), model::ensure_text_layer_gaps(o); });
  }
}

bool is_pad(std::string_view f) { return f == "pad_top" || f == "pad_bottom" || f == "pad_left" || f == "pad_right"; }

// A name that is none of the four would give pad_right, so callers check with is_pad first.
double& pad_field(EditorObject& o, std::string_view f) {
  if (f == "pad_top") return o.pad_top;
  if (f == "pad_bottom") return o.pad_bottom;
  if (f == "pad_left") return o.pad_left;
  return o.pad_right;
}

}  // namespace

// The count is held to 1..8. Two columns raised to four gain "Col 3" and "Col 4"; going down cuts
// names and cells for good, so raising the count again brings default names and empty cells.
void set_list_column_count(EditorObject& o, int n) {
  n = std::clamp(n, 1, MAX_LIST_COLUMNS);
  auto& cols = o.list_columns;
  while (static_cast<int>(cols.size()) < n) cols.push_back("Col " + std::to_string(cols.size() + 1));
  cols.resize(static_cast<size_t>(n));
  for (auto& row : o.list_items) row.resize(static_cast<size_t>(n));
}

// The derived values are worked out before the ends are rounded. If that step throws, the rounding
// is skipped as well and the ends stay as written.
void sync_line_whole(EditorObject& o) {
  follow_up([&] {
    model::line_sync_from_endpoints(o);
    o.x0 = as_pos(o.x0), o.y0 = as_pos(o.y0), o.x1 = as_pos(o.x1), o.y1 = as_pos(o.y1);
    o.line_angle = as_angle(o.line_angle);
  });
}

// Follows the same order as sync_line_whole: derive first, then round the six coordinates.
void sync_triangle_whole(EditorObject& o) {
  follow_up([&] {
    model::triangle_sync_from_points(o);
    for (double* v : {&o.tx0, &o.ty0, &o.tx1, &o.ty1, &o.tx2, &o.ty2}) *v = as_pos(*v);
  });
}

void apply_sel_field(EditorModel& model, std::string_view reference, std::string_view field, std::string_view raw) {
  EditorObject* found = resolve_obj(model, reference);
  if (found == nullptr) return;
  EditorObject& o = *found;
  // Only number fields read the stripped text. Text, title and column names use `raw`, so they
  // keep what was typed.
  const std::string num = strip_degrees(raw);
  auto number = [&](double fallback) { return read_number(num, fallback); };
  const std::string_view kind = o.kind;
  const bool textbox = kind == model::KIND_TEXTBOX, list = kind == model::KIND_LIST;
  const bool line = kind == model::KIND_LINE, tri = kind == model::KIND_TRIANGLE, rect = kind == model::KIND_RECTANGLE;

  if (field == "text" && textbox) {
    // A failure in here is swallowed, and the border is still refitted afterwards.
    follow_up([&] { model::set_textbox_text(model, model::object_key(o), raw, model::SyncName::Yes); });
    refit_border(o);
  } else if (field == "font_size" && (textbox || list)) {
    o.font_size = std::clamp(number(o.font_size), 8.0, 200.0);
    list ? metrics(o) : refit_border(o);
  } else if (field == "font_type" && (textbox || list)) {
    const std::string t = lower(trim_text(raw));
    // Blank text falls back to "arial"; " Verdana " is stored as "verdana".
    o.font_type = t.empty() ? "arial" : t;
    scene::refresh_object_geometry(&o, scene::BoxFit::FitContent);
  } else if (field == "list_rows" && list) {
    // A stored count of zero offers 12 as the fallback instead. The result is held to 1..100, so
    // 250 becomes 100.
    o.list_rows = clamp_int(whole(number(or_when_zero(o.list_rows, 12))), 1, 100);
    metrics(o);
  } else if (field == "list_title" && list) {
    o.list_title = std::string(raw);
    metrics(o);
  } else if (field == "list_cols" && list) {
    set_list_column_count(o, clamp_int(whole(number(1)), 1, MAX_LIST_COLUMNS));
    metrics(o);
  } else if (field.starts_with("list_col_") && list) {
    // A list shows at most eight columns, so an index past them names no column and allocates nothing.
    const auto i = parse_index(field.substr(field.rfind('_') + 1));
    // The index counts from zero: "list_col_2" names the third column.
    if (!i || *i < 0 || *i >= MAX_LIST_COLUMNS) return;
    auto& cols = o.list_columns;
    while (static_cast<int>(cols.size()) <= *i) cols.push_back("Col " + std::to_string(cols.size() + 1));
    // Missing columns before this one were filled in above: index 4 on a list of two first adds
    // "Col 3" to "Col 5". Empty text restores the default name, which counts from one.
    cols[static_cast<size_t>(*i)] = raw.empty() ? "Col " + std::to_string(*i + 1) : std::string(raw);
    metrics(o);
  } else if ((field == "list_w" || field == "list_h") && list) {
    // The size is held twice, in list_w or list_h and in rect_w or rect_h; both get the same value
    // before the metrics run.
    double& f = field == "list_w" ? o.list_w : o.list_h;
    f = std::max(40.0, number(f));
    (field == "list_w" ? o.rect_w : o.rect_h) = f;
    metrics(o);
  } else if (field == "list_border_width" && list) {
    o.list_border_width = std::clamp(number(o.list_border_width), 0.0, 32.0);
    metrics(o);
  } else if (field == "border_width" && textbox) {
    // A typed border width also switches the border on and is copied to rect_width, so the two
    // widths agree.
    o.border_width = std::clamp(number(or_when_zero(o.border_width, 1.0)), 0.5, 64.0);
    o.border = true;
    o.rect_width = o.border_width;
    scene::refresh_object_geometry(&o, scene::BoxFit::FitContent);
  } else if ((field == "box_width" || field == "box_height") && textbox) {
    const bool width = field == "box_width";
    double& f = width ? o.box_width : o.box_height;
    double v = std::max(0.0, number(f));
    // Anything under 8 counts as no explicit size: 5 is stored as 0 and the block below is
    // skipped.
    if (v < 8.0) v = 0.0;
    f = v;
    o.border = true;
    refit_border(o);
    // `v` is kept apart from the field because the refit above may change the object. The larger
    // of the typed and the current side wins: 100 typed while rect_w is 140 leaves both at 140.
    if (v >= 1.0) {
      double& side = width ? o.rect_w : o.rect_h;
      side = std::max(side, v);
      f = side;
      follow_up([&] { model::rectangle_sync_from_center(o); });
    }
  } else if (is_pad(field) && textbox) {
    double& f = pad_field(o, field);
    f = std::clamp(number(f), 0.0, 200.0);
    o.border = true;
    refit_border(o);
  } else if (field == "fill" && (rect || tri)) {
    bool& f = rect ? o.rect_fill : o.tri_fill;
    // Empty text flips the fill; any other text switches it on, whatever it says.
    f = trim_text(raw).empty() ? !f : true;
  } else if (field == "width" && (rect || tri || line)) {
    double& f = rect ? o.rect_width : tri ? o.tri_width : o.line_width;
    f = std::max(1.0, number(line ? f : or_when_zero(f, 2.0)));
  } else if (field == "round") {
    o.corner_radius = std::max(0.0, number(o.corner_radius));
  } else if (field == "layers" && (rect || tri || textbox)) {
    set_layers(o, clamp_int(whole(number(1)), 1, model::MAX_LAYER_COUNT));
  } else if ((field == "x" || field == "y") && !line && !tri) {
    // Lines and triangles are kept out because their place follows from their points; they have
    // branches of their own below.
    double& f = field == "x" ? o.x : o.y;
    f = as_pos(number(f));
    scene::refresh_object_geometry(&o, scene::BoxFit::KeepExplicitBox);
  } else if ((field == "w" || field == "h") && rect) {
    double& f = field == "w" ? o.rect_w : o.rect_h;
    f = std::max(1.0, number(f));
    follow_up([&] { model::rectangle_sync_from_center(o); });
  } else if (field == "rot" && rect) {
    o.rotation = as_angle(number(0));
    follow_up([&] { model::rectangle_sync_from_center(o); });
  } else if (line) {
    // From here a line takes every field not matched above, so even an unknown name runs the sync,
    // and "rot" at the end of the chain is not reached for lines.
    if (field == "x" || field == "y") {
      const bool x = field == "x";
      double& a = x ? o.x0 : o.y0;
      double& b = x ? o.x1 : o.y1;
      // Moves both ends by the same offset: ends 10 and 30 have their middle at 20, so typing 50
      // gives 40 and 60.
      const double mid = (a + b) / 2.0;
      const double offset = as_pos(number(mid)) - mid;
      a = as_pos(a + offset);
      b = as_pos(b + offset);
    } else if (field == "x0" || field == "y0" || field == "x1" || field == "y1") {
      double& f = field == "x0" ? o.x0 : field == "y0" ? o.y0 : field == "x1" ? o.x1 : o.y1;
      f = as_pos(number(f));
    } else if (field == "w") {
      o.line_width = std::max(1.0, number(o.line_width));
    }
    sync_line_whole(o);
  } else if ((field == "cx" || field == "cy") && tri) {
    const bool x = field == "cx";
    std::array<double*, 3> v = x ? std::array<double*, 3>{&o.tx0, &o.tx1, &o.tx2}
                                 : std::array<double*, 3>{&o.ty0, &o.ty1, &o.ty2};
    const double mean = (*v[0] + *v[1] + *v[2]) / 3.0;
    // The typed value is the mean of the three corners: 0, 30 and 60 average 30, so typing 50
    // shifts them to 20, 50 and 80.
    const double offset = as_pos(number(mean)) - mean;
    for (double* p : v) *p = as_pos(*p + offset);
    sync_triangle_whole(o);
  } else if (field == "rot" && !rect) {
    // Only the angle is stored for the remaining kinds; the rectangle branch above also syncs its
    // geometry.
    o.rotation = as_angle(number(0));
  }
}

}  // namespace morlo::actions
