// designer/actions/points_edits.cpp — the Points dialog's drafts, rules, OK, Cancel and pastes.
#include "designer/actions/points_edits.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>

#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/conventions.h"
#include "designer/actions/field_apply.h"
#include "designer/actions/modal_snapshot.h"
#include "designer/actions/palette_sources.h"
#include "designer/actions/rgb_edits.h"
#include "designer/actions/typed_numbers.h"
#include "designer/scene/object_bake.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {

namespace {

using model::EditorSettings;
using sprites::as_angle;
using sprites::as_pos;

// Runs the Points dialog on one draft, a map from field names to numbers held in the session.
// Opening fills it from the create defaults or from an object, whose values are first set aside
// for Cancel. Typing, pasting and All change the draft, and a textbox's pads also reach the object
// at once. OK writes the draft to the object or the defaults, while Cancel puts the object back.
// The modal kind selects the target: the "obj" prefixes carry an object reference, other kinds
// name a create tool. Setters for the RGB and layer-gap drafts serve number pastes too.
constexpr std::string_view ARROW = " \xE2\x86\x92 ";
constexpr double LAYER_GAP_DEFAULT = 20.0;
// Gap i lies between layers i and i + 1, so twelve layers have gaps 0 to 10.
constexpr int MAX_GAP_INDEX = model::MAX_LAYER_COUNT - 2;

std::optional<double> get(const PointsDraft& d, const std::string& key) {
  const auto it = d.find(key);
  if (it == d.end()) return std::nullopt;
  return it->second;
}

std::string lower(std::string_view text) {
  std::string out(text);
  // tolower is undefined for negative values, so a byte above 127 has to pass through unsigned
  // char.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

enum class FieldClass { Size, Position, Padding, Other };

FieldClass field_class(std::string_view raw) {
  const std::string k = lower(raw);
  // Sizes are tested first, because "size_x" also ends in "_x" and would otherwise be rounded as a
  // position.
  if (k == "size_x" || k == "size_y") return FieldClass::Size;
  if (k == "x" || k == "y" || k == "cx" || k == "cy" || k.starts_with("x") || k.starts_with("y") || k.ends_with("_x") ||
      k.ends_with("_y")) {
    return FieldClass::Position;
  }
  // The comparison is on lowered text, so the draft's "Up" and "Down" count as padding.
  if (k == "up" || k == "down" || k == "left" || k == "right" || k.starts_with("pad_")) return FieldClass::Padding;
  // Keys such as "w", "box_w" and "offset" end here and keep their value unchanged in by_class.
  return FieldClass::Other;
}

bool is_angle_key(std::string_view raw) {
  const std::string k = lower(raw);
  return k == "angle" || k == "rot" || k == "rotation" || k.ends_with("angle");
}

// Applies the rule of the key's class: -5 becomes 0 for "size_x" or "Up", 2.6 becomes 3 for "x0",
// and an "offset" of -4 stays -4.
double by_class(std::string_view key, double v) {
  switch (field_class(key)) {
    case FieldClass::Size:
    case FieldClass::Padding:
      return std::max(0.0, v);
    case FieldClass::Position:
      return as_pos(v);
    case FieldClass::Other:
      return v;
  }
  return v;
}

// draft_xy_size writes "n", so its presence tells a draft of points from one of pads or an
// underline offset.
bool is_point_draft(const PointsDraft& d) { return d.count("n") != 0; }

// Treats 0 as unset, which suits sizes and pads whose fields hold 0 until something fills them.
double or_when_zero(double v, double fallback) { return v != 0.0 ? v : fallback; }

// Uses the capitalised keys that has_named_pad looks for. A stored pad of 0 is shown as 20.
void padding_draft(PointsDraft& d, double top, double bottom, double left, double right) {
  d["Up"] = or_when_zero(top, 20);
  d["Down"] = or_when_zero(bottom, 20);
  d["Left"] = or_when_zero(left, 20);
  d["Right"] = or_when_zero(right, 20);
}

std::string point_text(double x, double y) { return "(" + format_float(x) + "," + format_float(y) + ")"; }

void log_triangle(const std::string& head, const PointsDraft& d, bool with_size) {
  const auto v = [&](const char* k) { return get(d, k).value_or(0); };
  std::string line = head + " n=" + std::to_string(static_cast<long long>(v("n"))) + " p1=" + point_text(v("x0"), v("y0")) +
                     " p2=" + point_text(v("x1"), v("y1")) + " p3=" + point_text(v("x2"), v("y2"));
  if (with_size) line += " size=" + point_text(v("size_x"), v("size_y"));
  log_line("points", line);
}

// The reference after an object target's prefix, with the prefix named.
struct ObjectTarget {
  std::string_view prefix;
  // A view into the kind string given to object_target, so it has to be used before that string
  // changes or goes away.
  std::string_view reference;
};
std::optional<ObjectTarget> object_target(std::string_view kind) {
  // The colon is part of the prefix, so "obj_border:7" does not match "obj:" and the order does
  // not matter.
  for (std::string_view prefix : {std::string_view("obj_border:"), std::string_view("obj_ul:"), std::string_view("obj:")}) {
    if (kind.starts_with(prefix)) return ObjectTarget{prefix, kind.substr(prefix.size())};
  }
  return std::nullopt;
}

void mark_object(Session& session, const EditorObject& o) {
  sprites::mark(session, sprites::obj(model::object_key(o)), sprites::SELECTED, sprites::SCENE);
}

// The pads from Up/Down/Left/Right, then from the pad_ keys, each at least 0.
void pads_from_draft(EditorObject& o, const PointsDraft& d) {
  const std::array<std::pair<const char*, double*>, 4> named = {
      {{"Up", &o.pad_top}, {"Down", &o.pad_bottom}, {"Left", &o.pad_left}, {"Right", &o.pad_right}}};
  const std::array<std::pair<const char*, double*>, 4> keyed = {
      {{"pad_top", &o.pad_top}, {"pad_bottom", &o.pad_bottom}, {"pad_left", &o.pad_left}, {"pad_right", &o.pad_right}}};
  for (const auto& [k, f] : named) {
    if (auto v = get(d, k)) *f = std::max(0.0, *v);
  }
  // This pass runs second, so a "pad_top" in the draft wins over "Up". The textbox branch of
  // apply_object prefers the named key instead.
  for (const auto& [k, f] : keyed) {
    if (auto v = get(d, k)) *f = std::max(0.0, *v);
  }
}

bool has_named_pad(const PointsDraft& d) { return d.count("Up") || d.count("Down") || d.count("Left") || d.count("Right"); }

// Writes a draft into an object by its kind. A full set of points is preferred; with fewer, single
// keys replace the fields they name and the rest keep their present values. The geometry refresh
// at the end runs for all kinds.
void apply_object(EditorObject& o, const PointsDraft& d) {
  const std::vector<Point2> pts = pts_list_from_draft(d);
  const std::string_view kind = o.kind;
  if (kind == model::KIND_LINE) {
    if (pts.size() >= 2) {
      o.x0 = as_pos(pts[0].x), o.y0 = as_pos(pts[0].y), o.x1 = as_pos(pts[1].x), o.y1 = as_pos(pts[1].y);
    } else {
      o.x0 = get(d, "x0").value_or(o.x0), o.y0 = get(d, "y0").value_or(o.y0);
      o.x1 = get(d, "x1").value_or(o.x1), o.y1 = get(d, "y1").value_or(o.y1);
    }
    // The endpoints are final here, so the fields derived from them can be brought into line.
    sync_line_whole(o);
  } else if (kind == model::KIND_TRIANGLE) {
    if (pts.size() >= 3) {
      o.tx0 = pts[0].x, o.ty0 = pts[0].y, o.tx1 = pts[1].x, o.ty1 = pts[1].y, o.tx2 = pts[2].x, o.ty2 = pts[2].y;
    } else {
      o.tx0 = get(d, "x0").value_or(o.tx0), o.ty0 = get(d, "y0").value_or(o.ty0);
      o.tx1 = get(d, "x1").value_or(o.tx1), o.ty1 = get(d, "y1").value_or(o.ty1);
      o.tx2 = get(d, "x2").value_or(o.tx2), o.ty2 = get(d, "y2").value_or(o.ty2);
    }
    sync_triangle_whole(o);
  } else if (kind == model::KIND_RECTANGLE) {
    // "size_x" is preferred, and "w" counts when it is absent.
    const auto sx = get(d, "size_x") ? get(d, "size_x") : get(d, "w");
    const auto sy = get(d, "size_y") ? get(d, "size_y") : get(d, "h");
    try {
      if (pts.size() == 2) {
        model::rectangle_set_from_corners(o, pts[0].x, pts[0].y, pts[1].x, pts[1].y);
      } else if (get(d, "x0") && get(d, "y0") && get(d, "x1") && get(d, "y1")) {
        model::rectangle_set_from_corners(o, *get(d, "x0"), *get(d, "y0"), *get(d, "x1"), *get(d, "y1"));
      }
      // The sizes come after the corners, so a typed size overrides the corner distance: corners
      // 100 apart with "size_x" 120 give a width of 120.
      if (sx) o.rect_w = std::max(1.0, *sx);
      if (sy) o.rect_h = std::max(1.0, *sy);
      // Has to follow the size changes, because the corners are worked out from the centre and the
      // size.
      model::rectangle_sync_from_center(o);
      o.x = as_pos(o.x), o.y = as_pos(o.y);
      o.rotation = as_angle(o.rotation);
    } catch (const std::exception&) {
      // If the corner geometry throws, the size is still taken from the draft, or kept from the
      // object, with 100 in place of 0 and at least 1.
      o.rect_w = std::max(1.0, sx.value_or(or_when_zero(o.rect_w, 100)));
      o.rect_h = std::max(1.0, sy.value_or(or_when_zero(o.rect_h, 100)));
    }
  } else if (kind == model::KIND_LIST || kind == model::KIND_TEXTURE) {
    double w = or_when_zero(get(d, "size_x").value_or(or_when_zero(o.rect_w, 100)), 100);
    double h = or_when_zero(get(d, "size_y").value_or(or_when_zero(o.rect_h, 100)), 100);
    if (pts.size() >= 2) {
      // Two points are opposite corners and outrank the size keys: (100,100) and (300,200) give
      // centre (200,150) and size 200 by 100.
      o.x = as_pos((pts[0].x + pts[1].x) / 2), o.y = as_pos((pts[0].y + pts[1].y) / 2);
      // The absolute difference lets the corners come in either order.
      w = std::max(1.0, std::fabs(pts[1].x - pts[0].x));
      h = std::max(1.0, std::fabs(pts[1].y - pts[0].y));
    } else if (pts.size() == 1) {
      // A single point moves the centre, and the size then comes from the keys or the object.
      o.x = pts[0].x, o.y = pts[0].y;
    }
    o.rect_w = std::max(1.0, w), o.rect_h = std::max(1.0, h);
    // A list holds its size twice, and both pairs have to agree.
    if (kind == model::KIND_LIST) o.list_w = o.rect_w, o.list_h = o.rect_h;
  } else if (kind == model::KIND_TEXTBOX) {
    const std::array<std::tuple<const char*, const char*, double*>, 4> pads = {{{"Up", "pad_top", &o.pad_top},
                                                                                 {"Down", "pad_bottom", &o.pad_bottom},
                                                                                 {"Left", "pad_left", &o.pad_left},
                                                                                 {"Right", "pad_right", &o.pad_right}}};
    for (const auto& [named, keyed, f] : pads) {
      // The named key wins and the "pad_" key is read when it is absent; a pad with neither stays
      // as it is.
      if (auto v = get(d, named) ? get(d, named) : get(d, keyed)) *f = std::max(0.0, *v);
    }
    if (auto v = get(d, "box_w")) o.box_width = *v;
    if (auto v = get(d, "box_h")) o.box_height = *v;
    // Comes after "box_w", so "w" decides the box width when the draft has both.
    if (auto v = get(d, "w")) o.rect_w = std::max(1.0, *v), o.box_width = *v;
    if (auto v = get(d, "h")) o.rect_h = std::max(1.0, *v), o.box_height = *v;
    if (o.border) {
      try {
        // Without a size in the draft the border is refitted to the text and pads. With one, the
        // refit is left out because it would replace the typed size, and the corners just follow
        // the centre.
        if (!d.count("w") && !d.count("h") && !d.count("box_w") && !d.count("box_h")) {
          scene::apply_textbox_border_padding(o);
        } else {
          model::rectangle_sync_from_center(o);
        }
      } catch (const std::exception&) {
      }
    }
  }
  scene::refresh_object_geometry(&o);
}

void apply_create(EditorSettings& s, std::string_view kind, const PointsDraft& d) {
  const std::vector<Point2> pts = pts_list_from_draft(d);
  // Looks for a coordinate in three places: the parsed points, then a single key such as "y1" for
  // the second point's y, then the present default.
  auto coord = [&](size_t i, bool x, double present) {
    if (i < pts.size()) return x ? pts[i].x : pts[i].y;
    return get(d, (x ? "x" : "y") + std::to_string(i)).value_or(present);
  };
  if (kind == "line") {
    s.default_line_x0 = as_pos(coord(0, true, s.default_line_x0));
    s.default_line_y0 = as_pos(coord(0, false, s.default_line_y0));
    s.default_line_x1 = as_pos(coord(1, true, s.default_line_x1));
    s.default_line_y1 = as_pos(coord(1, false, s.default_line_y1));
    const double dx = s.default_line_x1 - s.default_line_x0, dy = s.default_line_y1 - s.default_line_y0;
    s.default_line_length = std::hypot(dx, dy);
    // Screen y grows downward, so dy is negated to make angles run counter-clockwise: (0,0) to
    // (100,-100) gives a length of about 141.4 and an angle of 45.
    s.default_line_angle = as_angle(std::atan2(-dy, dx) * 180.0 / std::numbers::pi);
  } else if (kind == "triangle") {
    s.default_tri_x0 = coord(0, true, s.default_tri_x0), s.default_tri_y0 = coord(0, false, s.default_tri_y0);
    s.default_tri_x1 = coord(1, true, s.default_tri_x1), s.default_tri_y1 = coord(1, false, s.default_tri_y1);
    s.default_tri_x2 = coord(2, true, s.default_tri_x2), s.default_tri_y2 = coord(2, false, s.default_tri_y2);
  } else if (kind == "rectangle") {
    s.default_rect_x0 = coord(0, true, s.default_rect_x0), s.default_rect_y0 = coord(0, false, s.default_rect_y0);
    s.default_rect_x1 = coord(1, true, s.default_rect_x1), s.default_rect_y1 = coord(1, false, s.default_rect_y1);
    if (auto v = get(d, "size_x")) {
      s.default_rect_w = std::max(1.0, *v);
    } else if (auto w = get(d, "w")) {
      s.default_rect_w = *w;
    }
    if (auto v = get(d, "size_y")) {
      s.default_rect_h = std::max(1.0, *v);
    } else if (auto h = get(d, "h")) {
      s.default_rect_h = *h;
    }
  } else if (kind == "polygon") {
    if (!pts.empty()) {
      // The number of points is the number of sides, and their mean is the centre: (0,0), (100,0),
      // (100,100) and (0,100) give 4 sides around (50,50).
      s.default_poly_sides = std::max(3, static_cast<int>(pts.size()));
      double sx = 0, sy = 0;
      for (const Point2& p : pts) sx += p.x, sy += p.y;
      s.default_poly_x = as_pos(sx / static_cast<double>(pts.size()));
      s.default_poly_y = as_pos(sy / static_cast<double>(pts.size()));
    } else {
      // Without points the side count is read from its key, 5 when absent, and held between 3 and
      // 65536.
      s.default_poly_sides = std::max(3, clamp_int(get(d, "sides").value_or(5), 3, 1 << 16));
      s.default_poly_x = get(d, "x").value_or(750);
      s.default_poly_y = get(d, "y").value_or(750);
    }
    // When both sizes are 0 they count as unset, and open_points then draws the polygon with a
    // radius of 80.
    s.default_poly_size_x = get(d, "size_x").value_or(0);
    s.default_poly_size_y = get(d, "size_y").value_or(0);
  } else if (kind == "grid") {
    // A grid is placed by one point, so the first is enough. Its size comes from the keys, where 0
    // or a missing value gives 100.
    s.default_grid_x = as_pos(pts.empty() ? get(d, "x").value_or(750) : pts[0].x);
    s.default_grid_y = as_pos(pts.empty() ? get(d, "y").value_or(750) : pts[0].y);
    const auto sx = get(d, "size_x") ? get(d, "size_x") : get(d, "sx");
    const auto sy = get(d, "size_y") ? get(d, "size_y") : get(d, "sy");
    s.default_grid_sx = or_when_zero(sx.value_or(100), 100);
    s.default_grid_sy = or_when_zero(sy.value_or(100), 100);
  } else if (kind == "textbox" || kind == "underline" || kind == "textbox_border") {
    const std::array<std::tuple<const char*, const char*, double*>, 4> pads = {
        {{"Up", "pad_top", &s.default_textbox_pad_top},
         {"Down", "pad_bottom", &s.default_textbox_pad_bottom},
         {"Left", "pad_left", &s.default_textbox_pad_left},
         {"Right", "pad_right", &s.default_textbox_pad_right}}};
    for (const auto& [named, keyed, f] : pads) {
      // A named pad may be 0, while a "pad_" key that is 0 or missing gives 20.
      if (auto v = get(d, named)) {
        *f = std::max(0.0, *v);
      } else {
        *f = or_when_zero(get(d, keyed).value_or(20), 20);
      }
    }
    if (auto v = get(d, "box_w")) s.default_box_width = *v;
    if (auto v = get(d, "box_h")) s.default_box_height = *v;
    // The offset belongs to the underline dialog; the other two kinds share the pads and box
    // sizes.
    if (kind == "underline") {
      if (auto v = get(d, "offset")) s.default_underline_offset = *v;
    }
  }
}

}  // namespace

std::vector<Point2> pts_list_from_draft(const PointsDraft& d) {
  long long n = 0;
  // The upper bound keeps a huge count from driving the loop below, and a count that is not finite
  // is treated as absent.
  if (auto v = get(d, "n"); v && std::isfinite(*v)) n = clamp_whole(std::trunc(*v), 0, 4096);
  // Without a usable count, complete pairs are counted from index 0 up to the first gap: x0, y0,
  // x2 and y2 make one point.
  if (n <= 0) {
    while (d.count("x" + std::to_string(n)) && d.count("y" + std::to_string(n))) ++n;
  }
  std::vector<Point2> pts;
  for (long long i = 0; i < n; ++i) {
    const double x = get(d, "x" + std::to_string(i)).value_or(0);
    const double y = get(d, "y" + std::to_string(i)).value_or(0);
    // A point with a coordinate that is not finite is replaced by a default one and not dropped,
    // so the indices still match the draft's keys.
    pts.push_back(std::isfinite(x) && std::isfinite(y) ? Point2{x, y} : Point2{});
  }
  return pts;
}

// Width and height of the upright box around the points, or 0 by 0 for none.
std::pair<double, double> bbox_size(const std::vector<Point2>& pts) {
  if (pts.empty()) return {0, 0};
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Point2& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  return {x1 - x0, y1 - y0};
}

// Fills the draft with rounded points and measures the size from those, so it matches the
// coordinates shown: x values 0.4 and 10.6 become 0 and 11 with width 11. Keys beyond the new
// count are not removed, so callers clear the draft first.
void draft_xy_size(PointsDraft& d, const std::vector<Point2>& pts) {
  d["n"] = static_cast<double>(pts.size());
  std::vector<Point2> whole_pts;
  for (size_t i = 0; i < pts.size(); ++i) {
    d["x" + std::to_string(i)] = as_pos(pts[i].x);
    d["y" + std::to_string(i)] = as_pos(pts[i].y);
    whole_pts.push_back({as_pos(pts[i].x), as_pos(pts[i].y)});
  }
  const auto [w, h] = bbox_size(whole_pts);
  d["size_x"] = w;
  d["size_y"] = h;
}

void sync_size_from_pts(PointsDraft& d) {
  const std::vector<Point2> pts = pts_list_from_draft(d);
  // One point has no extent: its draft's size is the shape's own (a grid's cells), kept as it is.
  if (pts.size() < 2) return;
  const auto [w, h] = bbox_size(pts);
  d["size_x"] = w;
  d["size_y"] = h;
}

// Stretches the points about the centre of their box, each axis on its own. Points at x 100 and
// 200 with a new width of 50 move to 125 and 175.
void scale_pts_to_size(PointsDraft& d, double new_w, double new_h) {
  new_w = std::max(0.0, new_w);
  new_h = std::max(0.0, new_h);
  std::vector<Point2> pts = pts_list_from_draft(d);
  // With no points to move, the sizes are simply stored.
  if (pts.empty()) {
    d["size_x"] = new_w;
    d["size_y"] = new_h;
    return;
  }
  double x0 = pts[0].x, x1 = x0, y0 = pts[0].y, y1 = y0;
  for (const Point2& p : pts) x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
  const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2, w = x1 - x0, h = y1 - y0;
  for (size_t i = 0; i < pts.size(); ++i) {
    double x = pts[i].x, y = pts[i].y;
    // An axis without extent cannot be scaled, since the ratio would divide by zero, so a vertical
    // line keeps its x values.
    if (w > 1e-6) x = cx + (x - cx) * (new_w / w);
    if (h > 1e-6) y = cy + (y - cy) * (new_h / h);
    d["x" + std::to_string(i)] = as_pos(x);
    d["y" + std::to_string(i)] = as_pos(y);
  }
  // The size is stored as asked and not measured again, so rounding the points does not alter it:
  // width 5 about 150 puts them at 148 and 152.
  d["size_x"] = new_w;
  d["size_y"] = new_h;
  d["n"] = static_cast<double>(pts.size());
}

// Starts at the top and goes clockwise on screen, with at least 3 sides and a radius of at least
// 4. Four sides about (0,0) with radius 80 give (0,-80), (80,0), (0,80) and (-80,0).
std::vector<Point2> regular_poly_pts(double cx, double cy, int sides, double radius) {
  const int n = std::max(3, sides);
  const double r = std::max(4.0, radius);
  std::vector<Point2> pts;
  for (int i = 0; i < n; ++i) {
    const double a = (-90.0 + i * 360.0 / n) * std::numbers::pi / 180.0;
    pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return pts;
}

std::vector<std::string> points_numeric_keys(const PointsDraft& d) {
  std::vector<std::string> keys;
  for (const auto& entry : d) {
    const std::string& k = entry.first;
    // Counts and private keys are left out; if All wrote to "n", it would change how many points
    // the draft holds.
    if (k == "n" || k == "ui" || k == "sides" || k.starts_with("_")) continue;
    keys.push_back(k);
  }
  return keys;
}

double points_all_value(const PointsDraft& d) {
  const auto keys = points_numeric_keys(d);
  // The All box shows the first value in the draft's own order, or 0 for a draft without values.
  return keys.empty() ? 0.0 : d.at(keys.front());
}

bool points_values_match(const PointsDraft& d) {
  const auto keys = points_numeric_keys(d);
  // Fewer than two values cannot disagree.
  if (keys.size() < 2) return true;
  const double first = d.at(keys.front());
  for (const std::string& k : keys) {
    const double v = d.at(k);
    // Infinite and NaN values count as a mismatch, because the comparison with NaN alone would let
    // them pass.
    if (!std::isfinite(v) || std::fabs(v - first) > 1e-6) return false;
  }
  return true;
}

// Keeps points and size in step after one of them changes: a new size moves the points, and a new
// coordinate measures the size again. Drafts of pads have no "n" and are left alone.
void points_draft_after_edit(Session& session, std::string_view key) {
  PointsDraft& d = session.points_draft;
  if (!is_point_draft(d)) return;
  if (key == "size_x" || key == "size_y") {
    scale_pts_to_size(d, get(d, "size_x").value_or(0), get(d, "size_y").value_or(0));
  } else if (key.starts_with("x") || key.starts_with("y")) {
    sync_size_from_pts(d);
  }
}

void open_points(Session& session, EditorSettings& s, std::string_view kind) {
  session.modal = "points";
  session.modal_kind = std::string(kind);
  session.modal_title = "Points \xE2\x80\x94 " + std::string(kind);
  PointsDraft& d = session.points_draft;
  // Keys of the previous dialog have to go first, since a leftover "n", "w" or "Up" changes how
  // the draft is read later.
  d.clear();
  if (kind == "line") {
    draft_xy_size(d, {{s.default_line_x0, s.default_line_y0}, {s.default_line_x1, s.default_line_y1}});
  } else if (kind == "triangle") {
    draft_xy_size(d, {{s.default_tri_x0, s.default_tri_y0}, {s.default_tri_x1, s.default_tri_y1},
                      {s.default_tri_x2, s.default_tri_y2}});
    log_triangle("triangle create draft", d, true);
  } else if (kind == "rectangle") {
    draft_xy_size(d, {{s.default_rect_x0, s.default_rect_y0}, {s.default_rect_x1, s.default_rect_y1}});
    // A stored size other than 0 replaces the one measured from the corners.
    if (s.default_rect_w != 0) d["size_x"] = s.default_rect_w;
    if (s.default_rect_h != 0) d["size_y"] = s.default_rect_h;
  } else if (kind == "polygon") {
    const int sides = std::max(3, s.default_poly_sides != 0 ? s.default_poly_sides : 5);
    const double cx = or_when_zero(s.default_poly_x.value_or(750), 750);
    const double cy = or_when_zero(s.default_poly_y.value_or(750), 750);
    const double sx = s.default_poly_size_x.value_or(0), sy = s.default_poly_size_y.value_or(0);
    // The larger size gives the diameter, at least 8: 200 by 120 gives a radius of 100.
    const double radius = sx > 0 || sy > 0 ? std::max({sx, sy, 8.0}) / 2.0 : 80.0;
    draft_xy_size(d, regular_poly_pts(cx, cy, sides, radius));
    d["sides"] = sides;
  } else if (kind == "grid") {
    draft_xy_size(d, {{or_when_zero(s.default_grid_x.value_or(750), 750), or_when_zero(s.default_grid_y.value_or(750), 750)}});
    // A single point measures 0 by 0, so the grid's own size is written over that.
    d["size_x"] = or_when_zero(s.default_grid_sx, 100);
    d["size_y"] = or_when_zero(s.default_grid_sy, 100);
  } else if (kind == "textbox" || kind == "textbox_border") {
    padding_draft(d, s.default_textbox_pad_top, s.default_textbox_pad_bottom, s.default_textbox_pad_left,
                  s.default_textbox_pad_right);
  } else if (kind == "underline") {
    // This dialog uses the "pad_" keys, which apply_create reads when the named ones are absent.
    d["pad_top"] = or_when_zero(s.default_textbox_pad_top, 20);
    d["pad_bottom"] = or_when_zero(s.default_textbox_pad_bottom, 20);
    d["pad_left"] = or_when_zero(s.default_textbox_pad_left, 20);
    d["pad_right"] = or_when_zero(s.default_textbox_pad_right, 20);
    d["box_w"] = s.default_box_width;
    d["box_h"] = s.default_box_height;
    d["offset"] = s.default_underline_offset;
  }
  sprites::mark(session, sprites::MODAL);
}

void open_points_object(Session& session, EditorObject& o, std::string_view force_kind) {
  const std::string key = model::object_key(o);
  session.modal = "points";
  PointsDraft& d = session.points_draft;
  d.clear();
  // Has to come before any edit, because pads typed in the open dialog are written to the object
  // straight away.
  take_cancel_snapshot(o);
  sprites::mark(session, sprites::MODAL);
  if (force_kind == "border_rect") {
    session.modal_kind = "obj_border:" + key;
    session.modal_title = "Border padding \xE2\x80\x94 " + o.name;
    padding_draft(d, o.pad_top, o.pad_bottom, o.pad_left, o.pad_right);
    return;
  }
  if (force_kind == "underline") {
    session.modal_kind = "obj_ul:" + key;
    session.modal_title = "Underline \xE2\x80\x94 " + o.name;
    // The offset is the whole draft here, and live_apply_points_draft skips this kind, so it
    // reaches the object on OK.
    d["offset"] = o.underline_offset;
    return;
  }
  session.modal_kind = "obj:" + key;
  session.modal_title = "Points \xE2\x80\x94 " + o.name;
  const std::string_view kind = o.kind;
  if (kind == model::KIND_LINE) {
    draft_xy_size(d, {{o.x0, o.y0}, {o.x1, o.y1}});
  } else if (kind == model::KIND_TRIANGLE) {
    draft_xy_size(d, {{o.tx0, o.ty0}, {o.tx1, o.ty1}, {o.tx2, o.ty2}});
    log_triangle("triangle object '" + o.name + "'", d, false);
  } else if (kind == model::KIND_RECTANGLE) {
    draft_xy_size(d, {{o.rect_x0, o.rect_y0}, {o.rect_x1, o.rect_y1}});
    if (o.rect_w != 0) d["size_x"] = o.rect_w;
    if (o.rect_h != 0) d["size_y"] = o.rect_h;
  } else if (kind == model::KIND_TEXTBOX) {
    padding_draft(d, o.pad_top, o.pad_bottom, o.pad_left, o.pad_right);
    // A bordered textbox also offers its size. The "w" and "h" keys then tell apply_object to keep
    // that size and not refit the border to the pads.
    if (o.border) {
      d["w"] = or_when_zero(o.rect_w, o.box_width);
      d["h"] = or_when_zero(o.rect_h, o.box_height);
    }
  } else {
    const double w = or_when_zero(o.rect_w, o.list_w), h = or_when_zero(o.rect_h, o.list_h);
    const double cx = as_pos(o.x), cy = as_pos(o.y);
    // Builds two corners from the centre and size: (200,150) with 200 by 100 gives (100,100) and
    // (300,200). The exact size is then written over the rounded one.
    if (w > 0 && h > 0) {
      draft_xy_size(d, {{cx - w / 2, cy - h / 2}, {cx + w / 2, cy + h / 2}});
      d["size_x"] = w;
      d["size_y"] = h;
    } else {
      // Without a size the centre is the one point offered.
      draft_xy_size(d, {{cx, cy}});
    }
  }
}

void apply_points(Session& session, EditorSettings& settings, EditorModel* model) {
  // A copy, so that the target's reference points into a string held here and not into the
  // session.
  const std::string kind = session.modal_kind;
  const PointsDraft d = session.points_draft;
  if (const auto target = object_target(kind)) {
    EditorObject* o = model != nullptr ? resolve_obj(*model, target->reference) : nullptr;
    const bool needs_textbox = target->prefix != "obj:";
    // Border and underline targets need a textbox. If the object is gone or of another kind,
    // nothing is written and the dialog just closes.
    if (o != nullptr && (!needs_textbox || o->kind == model::KIND_TEXTBOX)) {
      // OK makes the changes final, so the values kept for Cancel are let go.
      drop_cancel_snapshot(*o);
      scene::mark_bake_dirty(*o);
      if (target->prefix == "obj_border:") {
        o->border = true;
        pads_from_draft(*o, d);
        try {
          scene::apply_textbox_border_padding(*o);
        } catch (const std::exception& e) {
          // The pads are already written at this point, so a failed refit is logged and the dialog
          // closes as usual.
          log_line("points", std::string("border padding apply failed: ") + e.what());
        }
      } else if (target->prefix == "obj_ul:") {
        o->underlined = true;
        if (auto v = get(d, "offset")) o->underline_offset = *v;
      } else {
        apply_object(*o, d);
      }
      sprites::close_modal(session);
      mark_object(session, *o);
      return;
    }
  } else {
    apply_create(settings, kind, d);
  }
  sprites::close_modal(session);
  sprites::mark(session, sprites::CREATE);
}

void cancel_points(Session& session, EditorModel* model) {
  if (const auto target = object_target(session.modal_kind); target && model != nullptr) {
    // Without a snapshot the object is neither refreshed nor marked. Create dialogs have no object
    // target and need no undo, because their defaults are written on OK.
    if (EditorObject* o = resolve_obj(*model, target->reference); o != nullptr && restore_cancel_snapshot(*o)) {
      scene::refresh_object_geometry(o);
      mark_object(session, *o);
    }
  }
  // Comes last, since the target is a view into the session's modal kind.
  sprites::close_modal(session);
}

void commit_points_field(Session& session, EditorModel* model, std::string_view key, std::string_view text) {
  PointsDraft& d = session.points_draft;
  double v = read_number(strip_degrees(text), 0.0);
  const FieldClass cls = field_class(key);
  // Angles are tested first, as their class would pass them through unchanged: 370 has to become
  // 10.
  v = is_angle_key(key) ? as_angle(v) : by_class(key, v);
  d[std::string(key)] = v;
  // Sizes and positions update the rest of the draft and wait for OK. Pads and other keys go on to
  // the live update, which ignores targets that are not textboxes.
  if (cls == FieldClass::Size || cls == FieldClass::Position) {
    points_draft_after_edit(session, key);
  } else {
    live_apply_points_draft(model, session);
  }
}

void points_set_all(Session& session, double value, EditorModel* model) {
  PointsDraft& d = session.points_draft;
  // One value can land differently by key: -5 becomes 0 in a size or pad but stays -5 in a
  // coordinate. The key list is a copy, so writing to the draft does not disturb the loop.
  for (const std::string& k : points_numeric_keys(d)) d[k] = by_class(k, value);
  live_apply_points_draft(model, session);
  sprites::mark(session, sprites::MODAL);
}

void live_apply_points_draft(EditorModel* model, Session& session) {
  if (model == nullptr || session.points_draft.empty()) return;
  // With no modal kind set, the RGB dialog's target says which object is meant.
  const std::string kind = session.modal_kind.empty() ? session.rgb_target : session.modal_kind;
  const auto target = object_target(kind);
  if (!target || target->prefix == "obj_ul:") return;
  try {
    EditorObject* o = resolve_obj(*model, target->reference);
    if (o == nullptr || o->kind != model::KIND_TEXTBOX) return;
    const PointsDraft& d = session.points_draft;
    // A plain object draft is applied live when it holds named pads; other keys wait for OK.
    if (target->prefix == "obj:" && !has_named_pad(d)) return;
    // The pads take effect through the border's refit, so the border is switched on. The snapshot
    // holds this switch, so Cancel can turn it off again.
    o->border = true;
    pads_from_draft(*o, d);
    scene::apply_textbox_border_padding(*o);
    scene::mark_bake_dirty(*o);
    mark_object(session, *o);
  } catch (const std::exception& e) {
    // A failure is logged and goes no further, so an edit in the dialog can continue.
    log_line("points", std::string("live apply failed: ") + e.what());
  }
}

bool set_rgb_channel(Session& session, int channel, double value) {
  if (channel < 0 || channel > 2) return false;
  // Channels hold 0 to 255, so 300 becomes 255 and -5 becomes 0.
  session.rgb_draft[static_cast<size_t>(channel)] = clamp_int(whole(value), 0, 255);
  // The draft colour also belongs to a fade stop, which has to be updated with it.
  sync_fade_stop_from_draft(session);
  return true;
}

void set_rgb_all(Session& session, double value) {
  const int v = clamp_int(whole(value), 0, 255);
  session.rgb_draft = {v, v, v};
  sync_fade_stop_from_draft(session);
}

bool set_layers_gap(Session& session, int index, double value) {
  // A stack has at most twelve layers, so eleven gaps.
  if (index < 0 || index > MAX_GAP_INDEX) return false;
  // Missing gaps before the index are filled with the default: setting index 2 in an empty list
  // gives 20, 20 and the value.
  auto& gaps = session.layers_gaps_draft;
  while (static_cast<int>(gaps.size()) <= index) gaps.push_back(LAYER_GAP_DEFAULT);
  gaps[static_cast<size_t>(index)] = std::max(0.0, value);
  return true;
}

void set_layers_gap_all(Session& session, double value) {
  auto& gaps = session.layers_gaps_draft;
  // An empty list gets one entry, so that the value has somewhere to go.
  if (gaps.empty()) gaps.push_back(0.0);
  for (double& g : gaps) g = std::max(0.0, value);
}

bool paste_number_into_focus(EditorModel* model, const EditorSettings& settings, Session& session,
                             std::string_view focus) {
  const std::optional<long long> source = num_source_value(session, settings);
  if (!source) return false;
  const double n = static_cast<double>(*source);
  const std::string shown = std::to_string(*source);
  // Logs the paste, marks the dialog and returns true, so a branch that has written can end with
  // it.
  auto logged = [&](std::string_view what) {
    log_line("num", "paste " + shown + std::string(ARROW) + std::string(what));
    sprites::mark(session, sprites::MODAL);
    return true;
  };
  if (focus == "All") {
    points_set_all(session, n, model);
    return logged("All");
  }
  // Tested before the "rgb_" prefix, which would try to read "all" as a channel number. The
  // all-gaps case below precedes its prefix for the same reason.
  if (focus == "rgb_all") {
    set_rgb_all(session, n);
    return logged(focus);
  }
  if (focus.starts_with("rgb_")) {
    const auto c = parse_index(focus.substr(4));
    if (!c || !set_rgb_channel(session, *c, n)) return false;
    return logged(focus);
  }
  if (focus == "layers_gap_all") {
    set_layers_gap_all(session, n);
    return logged("all gaps");
  }
  if (focus.starts_with("layers_gap_")) {
    const auto i = parse_index(focus.substr(11));
    if (!i || !set_layers_gap(session, *i, n)) return false;
    return logged(focus);
  }
  // The focus has to name a key already in the draft, so a paste cannot add fields to the dialog.
  if (session.modal == "points" && session.points_draft.count(std::string(focus))) {
    session.points_draft[std::string(focus)] = by_class(focus, n);
    // Both updates can be called for any key: the first ignores drafts without points, the second
    // ignores objects that are not textboxes.
    points_draft_after_edit(session, focus);
    live_apply_points_draft(model, session);
    return logged(focus);
  }
  return false;
}

}  // namespace morlo::actions
