// designer/interaction/placement.cpp — the placing tools, one branch per tool.
#include "designer/interaction/placement.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/conventions.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/export_settings.h"
#include "designer/actions/list_drag.h"
#include "designer/actions/rgb_edits.h"
#include "designer/actions/selection.h"
#include "designer/model/layer_colors.h"
#include "designer/model/object_ops.h"
#include "designer/model/text_rules.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/textures.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {

using model::EditorModel;
using model::EditorObject;
using model::EditorSettings;
using sprites::Session;

namespace {

// Sides of a placed rectangle are held between these two limits, so two clicks on the same spot
// still give a 4x4 rectangle.
constexpr double MAX_RECT_SIDE = 1500.0;
constexpr double MIN_RECT_SIDE = 4.0;
// Width and height used for a texture whose image can't be read.
constexpr double TEXTURE_PROBE_SIDE = 128.0;
constexpr double TEXTURE_LONGEST_SIDE = 512.0;
// Used when the settings hold no positive polygon size.
constexpr double POLYGON_RADIUS = 60.0;

std::string whole(double v) { return std::to_string(round_to_whole(v)); }

// A number default of 0 (or less) stands for its fallback.
double or_default(double value, double fallback) { return value > 0 ? value : fallback; }
int or_default(int value, int fallback) { return value > 0 ? value : fallback; }
// For text, being empty plays the part that zero or less plays for numbers.
std::string or_default(const std::string& value, const char* fallback) { return value.empty() ? fallback : value; }

// The first root state is opened when the model stands at the forest root, so a creation has a
// state to go into.
void open_a_state(EditorModel& model) {
  // Does nothing when a state is already open. ensure_has_state runs first, and the list is
  // checked again because index 0 is only valid if a state exists.
  if (!model.at_forest_root()) return;
  model.ensure_has_state();
  if (!model.states.empty()) {
    const int first = 0;
    // The path is one index long, and the span points at the local value, which lives until the
    // call returns.
    model.select_state_path(std::span<const int>(&first, 1));
  }
}

void clear_tool(Session& session) { session.selected_tool.reset(); }

// The new object alone selected, its bottom-list row brought into view (and renamed, for kinds
// other than textbox), then the tool's flags; nothing made marks the ghost and the tool.
template <class... Flags>
void finish(EditorModel& model, Session& session, EditorObject* made, const Flags&... flags) {
  // With a null object the selection stays as it was and the flags passed by the caller are
  // ignored.
  if (made == nullptr) {
    sprites::mark(session, sprites::SCENE_GHOST, sprites::CREATE_TOOL);
    return;
  }
  const std::string key = model::object_key(*made);
  model::select_object(model, key);
  session.multi_objects = {key};
  actions::reveal_new_object_in_bottom(model, session, *made);
  sprites::mark(session, flags...);
}

// Several objects made at once: the first is the primary and all of them the multi-selection.
void select_made(EditorModel& model, Session& session, const std::vector<EditorObject*>& made) {
  // The list must not be empty, since front() is read without a check; the callers test for that.
  // The set keeps each key once.
  std::set<std::string> keys;
  for (const EditorObject* o : made) keys.insert(model::object_key(*o));
  model::select_object(model, model::object_key(*made.front()));
  session.multi_objects = std::move(keys);
}

// The settings' colour of a list slot ("default_" + slot), when it holds a colour: a declared
// field, else a value carried in `extra`.
std::optional<Rgb> list_slot_default(const EditorSettings& settings, std::string_view slot) {
  // Slot names are matched as text, so a slot "x" looks for a setting called "default_x".
  const std::string name = "default_" + std::string(slot);
  std::optional<Rgb> found;
  auto take = [&](std::string_view field, const auto& member) {
    // The macro below calls this for each settings field, whatever its type. The constexpr test
    // drops the assignment for fields that aren't colours, which would otherwise not compile.
    if constexpr (std::is_same_v<std::decay_t<decltype(member)>, Rgb>) {
      if (field == name) found = member;
    }
  };
#define MORLO_TAKE_RGB_FIELD(type, field, default_value) take(#field, settings.field);
  // Expands to one call of take for each declared field, so a newly declared colour can be found
  // here without a change to this function.
  MORLO_EDITOR_SETTINGS_FIELDS(MORLO_TAKE_RGB_FIELD)
#undef MORLO_TAKE_RGB_FIELD
  if (found) return found;
  if (settings.extra.is_object() && settings.extra.contains(name)) {
    const Json& v = settings.extra[name];
    // At least three numbers are needed. Further entries are ignored, so [10, 20, 30, 40] gives
    // the colour 10, 20, 30.
    if (v.is_array() && v.size() >= 3 && v[0].is_number() && v[1].is_number() && v[2].is_number()) {
      return Rgb{v[0].get<double>(), v[1].get<double>(), v[2].get<double>()};
    }
  }
  return std::nullopt;
}

// Takes two presses. The first stores the start and leaves the tool selected, which is what brings
// the second press back here; the second makes the line.
bool place_line(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p) {
  if (!session.line_place_start) {
    session.line_place_start = p;
    settings.default_line_x0 = p.x;
    settings.default_line_y0 = p.y;
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  // A copy, so the stored start can be reset further down.
  const model::Point2 a = *session.line_place_start;
  EditorObject* o = model::add_line(model, {.x0 = a.x,
                                            .y0 = a.y,
                                            .x1 = p.x,
                                            .y1 = p.y,
                                            .color = color_primary(actions::create_kind_color(settings, "line")),
                                            .line_width = settings.default_line_thickness,
                                            .corner_radius = settings.default_corner_radius});
  // The start and the tool are cleared whether or not a line was made, so a null result doesn't
  // leave a gesture half done.
  session.line_place_start.reset();
  clear_tool(session);
  // The defaults take the line's own end points, so they show what the model stored and not merely
  // where the clicks fell.
  if (o != nullptr) {
    settings.default_line_x0 = o->x0;
    settings.default_line_y0 = o->y0;
    settings.default_line_x1 = o->x1;
    settings.default_line_y1 = o->y1;
  }
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::STATES);
  return true;
}

// Takes three presses: the first two are collected as points, and the third makes the triangle
// without being stored in the session.
bool place_triangle(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p) {
  if (session.triangle_place_pts.size() < 2) {
    session.triangle_place_pts.push_back(p);
    if (session.triangle_place_pts.size() == 1) {
      settings.default_tri_x0 = p.x;
      settings.default_tri_y0 = p.y;
    } else {
      settings.default_tri_x1 = p.x;
      settings.default_tri_y1 = p.y;
    }
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  const model::Point2 a = session.triangle_place_pts[0];
  const model::Point2 b = session.triangle_place_pts[1];
  // The layer routines make the default colour the first layer's, as the Create panel shows it.
  const model::LayerColorList colors = model::ensure_settings_tri_layer_colors(settings);
  // Both layer calls come before create_kind_color is read below, as they can change the default
  // colour it is asked for.
  const model::GapList gaps = model::ensure_settings_tri_layer_gaps(settings);
  EditorObject* o = model::add_triangle(model, {.x0 = a.x,
                                                .y0 = a.y,
                                                .x1 = b.x,
                                                .y1 = b.y,
                                                .x2 = p.x,
                                                .y2 = p.y,
                                                .color = color_primary(actions::create_kind_color(settings, "triangle")),
                                                .tri_fill = settings.default_tri_fill,
                                                .tri_width = settings.default_tri_width,
                                                .tri_layers = settings.default_tri_layers,
                                                .tri_layer_colors = colors,
                                                .tri_layer_gaps = gaps,
                                                .corner_radius = settings.default_corner_radius});
  session.triangle_place_pts.clear();
  clear_tool(session);
  // The Create panel's triangle centre is the mean of all three default points.
  settings.default_tri_x2 = p.x;
  settings.default_tri_y2 = p.y;
  // The third default point is stored even if no triangle was made; finish then handles the null
  // object.
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::STATES);
  return true;
}

// One press makes the list. Its position, type, font and rows come from the settings, while its
// width and height are left out of the options and can only be read from the object afterwards.
bool place_list(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p) {
  session.list_place_start.reset();
  model::ListOptions options{.x = p.x,
                             .y = p.y,
                             .list_type = or_default(settings.default_list_type, "friends"),
                             .font_type = or_default(settings.default_list_font_type, "arial"),
                             .font_size = or_default(settings.default_list_font_size, 18.0),
                             .list_rows = or_default(settings.default_list_rows, 12),
                             .list_wrap = settings.default_list_wrap,
                             .list_title_btn = settings.default_list_title_btn};
  for (std::string_view slot : scene::LIST_COLOR_FIELDS) {
    // Slots without a colour in the settings are not added, so add_list can tell them from slots
    // that were given one.
    if (auto rgb = list_slot_default(settings, slot)) options.colors.emplace(std::string(slot), *rgb);
  }
  EditorObject* o = nullptr;
  try {
    o = model::add_list(model, options);
  } catch (const std::exception& e) {
    // A failure keeps the tool selected, so the next press tries again. True is still returned,
    // since the press was used.
    log_line("place", std::string("list failed: ") + e.what());
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  clear_tool(session);
  if (o != nullptr) {
    log_line("place", "list " + o->name + " auto " + whole(o->list_w) + "x" + whole(o->list_h) +
                          " rows=" + std::to_string(o->list_rows) + " wrap=" + (o->list_wrap ? "True" : "False"));
  }
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::SELECTED, sprites::STATES);
  return true;
}

// Takes two presses, on opposite corners in either order. The object is built from a centre and a
// size, not from the corners.
bool place_rectangle(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p) {
  if (!session.rect_place_start) {
    session.rect_place_start = p;
    settings.default_rect_x0 = p.x;
    settings.default_rect_y0 = p.y;
    log_line("place", "rect corner1 (" + whole(p.x) + "," + whole(p.y) + ")");
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  const model::Point2 a = *session.rect_place_start;
  const double left = std::min(a.x, p.x), right = std::max(a.x, p.x);
  const double top = std::min(a.y, p.y), bottom = std::max(a.y, p.y);
  // The limits change the size but not the centre. Clicks at (10,10) and (12,60) give a width of
  // 2, raised to 4, around x = 11, so the rectangle reaches from 9 to 13; a width of 2000 shrinks
  // to 1500 evenly on both sides.
  const double w = std::min(MAX_RECT_SIDE, std::max(MIN_RECT_SIDE, right - left));
  const double h = std::min(MAX_RECT_SIDE, std::max(MIN_RECT_SIDE, bottom - top));
  const double cx = (a.x + p.x) / 2.0, cy = (a.y + p.y) / 2.0;
  EditorObject* o = nullptr;
  try {
    const model::LayerColorList colors = model::ensure_settings_rect_layer_colors(settings);
    const model::GapList gaps = model::ensure_settings_rect_layer_gaps(settings);
    o = model::add_rectangle(model, {.x = cx,
                                     .y = cy,
                                     .w = w,
                                     .h = h,
                                     .color = color_primary(actions::create_kind_color(settings, "rectangle")),
                                     .rect_fill = settings.default_rect_fill,
                                     .rect_width = or_default(settings.default_rect_width, 2.0),
                                     .rect_layers = or_default(settings.default_rect_layers, 1),
                                     .rect_layer_colors = colors,
                                     .rect_layer_gaps = gaps,
                                     .corner_radius = settings.default_corner_radius});
  } catch (const std::exception& e) {
    log_line("place", std::string("rect failed: ") + e.what());
    // The first corner is dropped but the tool stays, so after an exception the next press sets a
    // new first corner. A null result, below, ends the tool as well.
    session.rect_place_start.reset();
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  session.rect_place_start.reset();
  clear_tool(session);
  if (o == nullptr) {
    log_line("place", "rect returned None (need a state?)");
    sprites::mark(session, sprites::SCENE_GHOST, sprites::CREATE_TOOL);
    return true;
  }
  // Read back from the object, because after the size limits its corners can differ from the two
  // clicks.
  settings.default_rect_x0 = o->rect_x0;
  settings.default_rect_y0 = o->rect_y0;
  settings.default_rect_x1 = o->rect_x1;
  settings.default_rect_y1 = o->rect_y1;
  settings.default_rect_w = o->rect_w;
  settings.default_rect_h = o->rect_h;
  log_line("place", o->name + " " + whole(o->rect_w) + "x" + whole(o->rect_h) + " at (" + whole(o->x) + "," +
                        whole(o->y) + ")");
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::STATES);
  return true;
}

// One press makes the textbox and starts editing its text. Unlike the list tool, this one clears
// the tool before anything is created.
bool place_textbox(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p, double click_x) {
  clear_tool(session);
  // At least one layer, whatever the setting holds.
  const int layers = std::max(1, settings.default_text_layers);
  const model::LayerColorList colors = model::ensure_settings_text_layer_colors(settings);
  const model::GapList gaps = model::ensure_settings_text_layer_gaps(settings);
  EditorObject* o = model::add_textbox(model, {.text = settings.default_textbox_text,
                                               .font_type = settings.default_textbox_font_type,
                                               .font_size = settings.default_textbox_font_size,
                                               .color = color_primary(actions::create_kind_color(settings, "textbox")),
                                               .bold = settings.default_textbox_bold,
                                               .underlined = settings.default_textbox_underlined,
                                               .border = settings.default_textbox_border,
                                               .pad_top = or_default(settings.default_textbox_pad_top, 20.0),
                                               .pad_bottom = or_default(settings.default_textbox_pad_bottom, 20.0),
                                               .pad_left = or_default(settings.default_textbox_pad_left, 20.0),
                                               .pad_right = or_default(settings.default_textbox_pad_right, 20.0),
                                               .corner_radius = settings.default_corner_radius,
                                               .text_layers = layers,
                                               .text_layer_colors = colors,
                                               .text_layer_gaps = gaps});
  // A null object returns here, ahead of the code that writes its position and border.
  if (o == nullptr) {
    sprites::mark(session, sprites::SCENE_GHOST, sprites::CREATE_TOOL);
    return true;
  }
  // The options above carry no position, so the click is written onto the finished object.
  o->x = p.x;
  o->y = p.y;
  if (o->border) {
    o->rect_fill = settings.default_rect_fill;
    // The border's own width comes first, then the rectangle default, then 2. With 0 and 3 the
    // width is 3. Only an exact 0 moves on to the next choice.
    double width = settings.default_textbox_border_width;
    if (width == 0) width = settings.default_rect_width;
    if (width == 0) width = 2.0;
    o->rect_width = width;
    o->border_width = width;
    o->rect_layers = settings.default_rect_layers;
    o->rect_layer_colors = model::ensure_settings_rect_layer_colors(settings);
    o->rect_layer_gaps = model::ensure_settings_rect_layer_gaps(settings);
    // The layer lists were assigned directly from the settings, so these calls run afterwards to
    // work on the object's own layer count and lists.
    model::ensure_rect_layer_colors(*o);
    model::ensure_rect_layer_gaps(*o);
    // Runs last in this block, when the border width and the layers have their final values.
    scene::apply_textbox_border_padding(*o);
  }
  settings.default_textbox_x = p.x;
  settings.default_textbox_y = p.y;
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::SELECTED, sprites::SCENE_SEL,
         sprites::STATES);
  // Editing starts after finish, so the textbox is already selected and shown in the bottom list
  // when its editor opens.
  actions::begin_scene_textbox_edit(session, *o, &model, click_x);
  return true;
}

// A polygon isn't stored as one object. It is a fan of separate triangles that share the click as
// their centre, all selected together afterwards; fewer than 3 sides are raised to 3.
bool place_polygon(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 c) {
  const int sides = std::max(3, settings.default_poly_sides);
  const double sx = settings.default_poly_size_x.value_or(0.0);
  const double sy = settings.default_poly_size_y.value_or(0.0);
  // The larger size is the diameter and at least 8. Sizes 100 and 40 give a radius of 50, a size
  // of 3 gives 4, and no size gives 60. One radius serves both axes, so the shape is always
  // regular.
  const double r = (sx > 0 || sy > 0) ? std::max({sx, sy, 8.0}) / 2.0 : POLYGON_RADIUS;
  settings.default_poly_x = c.x;
  settings.default_poly_y = c.y;
  const Rgb colour = color_primary(actions::create_kind_color(settings, "polygon"));
  std::vector<model::Point2> vertices;
  for (int i = 0; i < sides; ++i) {
    // Starts at -90 degrees, which is straight up because y grows downward here. Four sides put
    // the vertices at -90, 0, 90 and 180 degrees.
    const double a = (-90.0 + i * 360.0 / sides) * std::numbers::pi / 180.0;
    vertices.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  std::vector<EditorObject*> made;
  for (int i = 0; i < sides; ++i) {
    const model::Point2 v = vertices[static_cast<std::size_t>(i)];
    // The remainder joins the last vertex to the first; without it the final triangle would read
    // past the end of the list.
    const model::Point2 w = vertices[static_cast<std::size_t>((i + 1) % sides)];
    EditorObject* t = model::add_triangle(model, {.x0 = c.x,
                                                  .y0 = c.y,
                                                  .x1 = v.x,
                                                  .y1 = v.y,
                                                  .x2 = w.x,
                                                  .y2 = w.y,
                                                  .color = colour,
                                                  .tri_fill = true,
                                                  .tri_width = 2.0,
                                                  .tri_layers = settings.default_poly_layers});
    // Triangles that weren't made are skipped, so the logged count can be lower than the number of
    // sides.
    if (t != nullptr) made.push_back(t);
  }
  // Guards select_made, which needs a first object. If nothing was made, the old selection stays.
  if (!made.empty()) {
    select_made(model, session, made);
    log_line("place", "polygon " + std::to_string(sides) + "-gon as " + std::to_string(made.size()) + " tris");
  }
  clear_tool(session);
  sprites::mark(session, sprites::SCENE, sprites::CREATE_TOOL);
  return true;
}

// A grid is six separate lines centred on the click: four edges and two through the middle. Sizes
// 100 and 60 at (200,200) span x from 150 to 250 and y from 170 to 230.
bool place_grid(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 m) {
  const double a = settings.default_grid_sx / 2.0, b = settings.default_grid_sy / 2.0;
  const double x0 = m.x - a, x1 = m.x + a, y0 = m.y - b, y1 = m.y + b;
  // The edges run round the outline from the top one, then come the upright and the level middle
  // line. The first line made becomes the primary.
  const std::array<std::array<double, 4>, 6> lines = {{{x0, y0, x1, y0},
                                                       {x1, y0, x1, y1},
                                                       {x1, y1, x0, y1},
                                                       {x0, y1, x0, y0},
                                                       {m.x, y0, m.x, y1},
                                                       {x0, m.y, x1, m.y}}};
  settings.default_grid_x = m.x;
  settings.default_grid_y = m.y;
  const Rgb colour = color_primary(actions::create_kind_color(settings, "grid"));
  std::vector<EditorObject*> made;
  for (const auto& l : lines) {
    EditorObject* o =
        model::add_line(model, {.x0 = l[0], .y0 = l[1], .x1 = l[2], .y1 = l[3], .color = colour, .line_width = 2.0});
    if (o != nullptr) made.push_back(o);
  }
  if (!made.empty()) {
    select_made(model, session, made);
    log_line("place", "grid as " + std::to_string(made.size()) + " lines");
  }
  clear_tool(session);
  sprites::mark(session, sprites::SCENE, sprites::CREATE_TOOL);
  return true;
}

// The texture's size comes from its image, so the file is read before the object is made.
bool place_texture(EditorModel& model, EditorSettings& settings, Session& session, model::Point2 p) {
  const std::string path(model::trim(settings.default_texture_path));
  // Without a path, or with one of nothing but spaces, the browser opens and the tool stays
  // selected, so a later press can place the asset once it is picked.
  if (path.empty()) {
    actions::open_texture_browser(session, &settings, "create_texture");
    log_line("place", "texture \u2014 pick an asset first");
    sprites::mark(session, sprites::CREATE);
    return true;
  }
  // These values remain when the loader returns nothing or throws, so an unreadable image doesn't
  // by itself stop the placement.
  double w = TEXTURE_PROBE_SIDE, h = TEXTURE_PROBE_SIDE;
  try {
    if (auto image = scene::load_texture_rgba(path)) {
      w = image->width;
      h = image->height;
    }
  } catch (const std::exception& e) {
    log_line("place", std::string("texture size probe failed: ") + e.what());
  }
  // Scales both sides by one factor to keep the proportions: 1024x256 becomes 512x128. Smaller
  // images aren't enlarged. The longer side is fixed before either is scaled, as the first change
  // would otherwise alter the second factor.
  const double longer = std::max(w, h);
  if (longer > TEXTURE_LONGEST_SIDE) {
    w *= TEXTURE_LONGEST_SIDE / longer;
    h *= TEXTURE_LONGEST_SIDE / longer;
  }
  EditorObject* o = nullptr;
  try {
    o = model::add_texture(model, {.x = p.x, .y = p.y, .path = path, .w = w, .h = h});
  } catch (const std::exception& e) {
    log_line("place", std::string("texture failed: ") + e.what());
    sprites::mark(session, sprites::SCENE_GHOST);
    return true;
  }
  // Reached only if add_texture didn't throw; the failure path above leaves the tool selected for
  // another try.
  clear_tool(session);
  if (o != nullptr) log_line("place", "texture " + o->name + " " + whole(o->rect_w) + "x" + whole(o->rect_h));
  finish(model, session, o, sprites::SCENE, sprites::CREATE_TOOL, sprites::SELECTED, sprites::STATES);
  return true;
}

}  // namespace

// Routes a press to the selected tool. True means the press was used, which includes a first
// corner and a failed creation; false is left for a press with no matching tool and nothing to
// deselect.
bool place_or_scene_click(EditorModel& model, EditorSettings& settings, Session& session, double mx, double my) {
  const model::Point2 p{sprites::as_pos(mx), sprites::as_pos(my)};
  const std::string tool = session.selected_tool.value_or("");
  return actions::guarded("place", tool.empty() ? "press" : tool, true, [&] {
    // Only a press with a tool may open or create a state. A plain click at the forest root leaves
    // the model where it is.
    if (!tool.empty()) open_a_state(model);
    if (tool == "line") return place_line(model, settings, session, p);
    if (tool == "triangle") return place_triangle(model, settings, session, p);
    if (tool == "list") return place_list(model, settings, session, p);
    if (tool == "rectangle") return place_rectangle(model, settings, session, p);
    if (tool == "textbox") return place_textbox(model, settings, session, p, p.x);
    if (tool == "polygon") return place_polygon(model, settings, session, p);
    if (tool == "grid") return place_grid(model, settings, session, p);
    if (tool == "texture") return place_texture(model, settings, session, p);
    // Reached without a tool, or with a name that matched none of the branches. The press then
    // clears the object selection, if there is one.
    if (model.selected_object || !session.multi_objects.empty()) {
      actions::clear_object_selection(model, session);
      return true;
    }
    return false;
  });
}

}  // namespace morlo::interaction
