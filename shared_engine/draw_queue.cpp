// shared_engine/draw_queue.cpp — draw options into batch records, and the queueing renderer base.
#include "shared_engine/draw_queue.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "shared_engine/text_effects.h"

namespace morlo::engine {

namespace {

// A required option left out fails the call at once, like a malformed argument would.
const Color& required_color(const std::optional<Color>& color, const char* call) {
  if (!color) throw std::invalid_argument(std::string(call) + ": color is required");
  // The reference points into the caller's optional, so it is valid only while those options live.
  // Both users copy the colour into the record within the same call.
  return *color;
}

DrawColor draw_color(const Color& c) { return DrawColor::rgba(c.r, c.g, c.b, c.a); }

// An absent colour stays absent rather than turning into a default, so a record can still tell "no
// background" from a transparent one.
std::optional<DrawColor> draw_color(const std::optional<Color>& c) {
  if (!c) return std::nullopt;
  return draw_color(*c);
}

// Takes the last vector out of the pool, or a fresh one when the pool is empty. clear() drops the
// old elements but keeps the capacity, which is the whole gain: refilling up to that size needs no
// allocation. The elements are never meant to be read again.
template <class T>
T take_spare(std::vector<T>& pool) {
  if (pool.empty()) return T{};
  T spare = std::move(pool.back());
  pool.pop_back();
  spare.clear();
  return spare;
}

// Counterpart of take_spare: moves a record's vector into the pool and leaves the record with an
// empty one. Vectors that never allocated are skipped, since pooling them would save nothing and
// could hide useful storage beneath them.
template <class T>
void keep_spare(std::vector<T>& pool, T& storage) {
  if (storage.capacity() > 0) pool.push_back(std::move(storage));
}

// Fields both textbox forms fill the same way.
void fill_basic_textbox(TextboxInstance& box, std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  box.text.assign(text.data(), text.size());
  box.font_type = o.font_type;
  box.font_size = o.font_size;
  box.position = {o.position.x, o.position.y, o.position.z};
  box.rotation_z = o.rotation_z;
  box.color = draw_color(o.color);
  box.bold = o.bold;
  box.underlined = o.underlined;
  box.background_color = draw_color(o.background_color);
  box.border = o.border;
  // Without a border the colour is not copied, so a border_color set on its own leaves the record
  // at its default.
  if (o.border) box.border_color = draw_color(o.border_color);
  box.transparency = o.transparency;
  box.padding = o.padding;
  // Has to be settled before the anchor, which falls back on it. With both options absent under
  // the pixel camera, y_down becomes true and the anchor "top_left"; an explicit y_down of false
  // under the same camera gives "center".
  box.y_down = o.y_down.value_or(pixel_camera);
  if (o.anchor) {
    box.anchor = *o.anchor;
  } else {
    box.anchor = box.y_down ? "top_left" : "center";
  }
}

TextboxInstance basic_textbox(std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  TextboxInstance box;
  fill_basic_textbox(box, text, o, pixel_camera);
  return box;
}

// The queue head stores its anchor as the single TOP_LEFT flag, so only these two names, or an
// absent anchor that resolves to one of them, can be expressed there. Other anchors need a full
// record.
bool plain_anchor(const std::optional<std::string>& anchor) {
  return !anchor || *anchor == "top_left" || *anchor == "center";
}

// The basic options a plain queue draw can carry; the rest must be at the record defaults.
bool plain_basic_options(const TextboxOptions& o) {
  // The padding is compared exactly with the default of TextboxOptions. A computed value that
  // misses 0.02 by a rounding error merely takes the longer path through a full record.
  // border_color needs no test, because it is dropped when border is off.
  return !o.underlined && !o.background_color && !o.border && o.padding == 0.02 && plain_anchor(o.anchor);
}

// The main record also reads these (a width of 0 reads as its default).
bool plain_main_options(const TextboxOptions& o) {
  // Mirrors complete_textbox: each option copied there is tested here, and both widths accept 0
  // because that function turns 0 into the default. An option added there but not here would be
  // silently lost whenever the rest of the textbox is plain.
  return plain_basic_options(o) && (o.underline_width == 2.0 || o.underline_width == 0.0) &&
         o.underline_offset == 0 && o.underline_corner_radius == 0 && !o.underline_layer_colors &&
         !o.underline_layer_gaps && (o.border_width == 1.0 || o.border_width == 0.0) && o.corner_radius == 0 &&
         !o.pad_top && !o.pad_bottom && !o.pad_left && !o.pad_right && o.box_width == 0 && o.box_height == 0 &&
         o.glyph_inset_px == 0;
}

// The queue head of a plain draw, as fill_basic_textbox would make the record.
QueuedText plain_head(const TextboxOptions& o, bool pixel_camera) {
  // Resolves y_down and the anchor by the same rules as fill_basic_textbox; the two must change
  // together, or a label would move when an unrelated option pushes it onto the other path.
  const bool y_down = o.y_down.value_or(pixel_camera);
  // Relies on plain_anchor having accepted the options first. A name other than "top_left" leaves
  // the flag off and so reads as "center".
  const bool top_left = o.anchor ? *o.anchor == "top_left" : y_down;
  QueuedText h;
  h.position = {o.position.x, o.position.y, o.position.z};
  h.color = {o.color.r, o.color.g, o.color.b, o.color.a};
  h.color_size = 4;
  h.font_size = o.font_size;
  h.rotation_z = o.rotation_z;
  h.transparency = o.transparency;
  h.flags = static_cast<std::uint8_t>((o.bold ? QueuedText::BOLD : 0) | (y_down ? QueuedText::Y_DOWN : 0) |
                                      (top_left ? QueuedText::TOP_LEFT : 0));
  return h;
}

// What a draw call and its overlay twin copy alike. The overlay twins read fewer options (no
// centre form for lines, no rounded triangles or fades for shapes, solid layers) and default the
// colour to white, so each main call adds its own options to these.
constexpr Color OVERLAY_DEFAULT_COLOR{1, 1, 1, 1};

// Leaves the centre, length and direction fields unset. make_line fills them in afterwards, while
// make_overlay_line returns the record as it is.
LineInstance line_by_ends(const LineOptions& o, const Color& color) {
  LineInstance line;
  line.color = color;
  line.width = o.width;
  line.transparency = o.transparency;
  line.p0 = o.p0;
  line.p1 = o.p1;
  return line;
}

// The fields every shape's options and record share by name.
template <class Instance, class Options>
Instance shape_with(const Options& o, const Color& color) {
  // Works for any pair of types that have these member names; triangles, rectangles and polygons
  // all pass through here. Corners, layers, rounding and fades differ by shape or by pass, so the
  // callers add them.
  Instance shape;
  shape.color = color;
  shape.fill = o.fill;
  shape.width = o.width;
  shape.transparency = o.transparency;
  shape.center = o.center;
  shape.rotation_z = o.rotation_z;
  shape.border_color = o.border_color;
  return shape;
}

// This overload and the rectangle one below let main_shape and overlay_shape be written once: the
// options type picks the geometry to copy. Every form that was given is copied, with no choice
// made between them here.
TriangleInstance placed_shape(const TriangleOptions& o, const Color& color) {
  auto tri = shape_with<TriangleInstance>(o, color);
  tri.points = o.points;
  tri.rel_points = o.rel_points;
  tri.angles = o.angles;
  tri.lengths = o.lengths;
  return tri;
}

RectangleInstance placed_shape(const RectangleOptions& o, const Color& color) {
  auto rect = shape_with<RectangleInstance>(o, color);
  rect.corner_0 = o.corner_0;
  rect.corner_3 = o.corner_3;
  rect.lengths = o.lengths;
  return rect;
}

// A triangle or rectangle of a main draw call: a required colour, its layers copied into `layers`
// (storage handed in for reuse), rounded corners and a fade.
template <class Options, class Layer>
auto main_shape(const Options& o, std::vector<Layer>&& layers, const char* call) {
  // Checks the colour before the layer storage is touched, and names the draw call in the error.
  auto shape = placed_shape(o, required_color(o.color, call));
  // assign() reuses whatever capacity the vector came with, and the move then hands that same
  // storage to the record. Copying straight into shape.layers would allocate anew and defeat the
  // pool.
  layers.assign(o.layers.begin(), o.layers.end());
  shape.layers = std::move(layers);
  shape.corner_radius = o.corner_radius;
  shape.color_spec = o.color_spec;
  return shape;
}

// The overlay twin's: white unless coloured, sharp (the rectangle twin adds its corner radius), and its
// layers scale and colour only.
template <class Options>
auto overlay_shape(const Options& o) {
  auto shape = placed_shape(o, o.color.value_or(OVERLAY_DEFAULT_COLOR));
  shape.layers.reserve(o.layers.size());
  for (const auto& layer : o.layers) {
    // Built field by field so that a layer's fade is dropped; copying the whole layer would carry
    // its color_spec into the overlay.
    shape.layers.push_back({.scale = layer.scale, .color = layer.color, .color_spec = std::nullopt});
  }
  return shape;
}

}  // namespace

// The options only the main textbox record reads.
void complete_textbox(TextboxInstance& box, const TextboxOptions& o);

// The overlay runs hold start indices into the overlay lists, so they have to be emptied together
// with them. Resetting the layer makes the next frame start at layer 0 even if the last one ended
// on another.
void DrawLists::clear() {
  object_draws.clear();
  line_draws.clear();
  triangle_draws.clear();
  rectangle_draws.clear();
  polygon_draws.clear();
  textbox_draws.clear();
  scene_object_draws.clear();
  light_draws.clear();
  image_rect_draws.clear();
  background_image_rect_draws.clear();
  overlay_rectangle_draws.clear();
  overlay_triangle_draws.clear();
  overlay_line_draws.clear();
  overlay_textbox_draws.clear();
  overlay_image_rect_draws.clear();
  overlay_runs.clear();
  overlay_layer = 0;
}

// Called just before an overlay record is added. Calls stay in one run while their kinds do not go
// down and the layer is unchanged; otherwise a new run opens, so that call order is not lost
// between the separate per-kind lists. With a lower kind L and a higher kind H, the calls L, H, H,
// L make two runs, the second starting at index 1 of L's list and index 2 of H's.
void DrawLists::begin_overlay(OverlayKind kind) {
  // Only the last run is compared, so going back to an earlier layer after drawing on another
  // opens a new run instead of extending the old one.
  if (!overlay_runs.empty() && kind >= overlay_runs.back().top && overlay_layer == overlay_runs.back().layer) {
    overlay_runs.back().top = kind;
    return;
  }
  const auto at = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  // The current list sizes are the indices the next records will get, which is why this must
  // happen before the record is pushed. A run's end is not stored; it follows from the starts of
  // the next run or the final list sizes.
  overlay_runs.push_back({.rectangles = at(overlay_rectangle_draws.size()),
                          .triangles = at(overlay_triangle_draws.size()),
                          .lines = at(overlay_line_draws.size()),
                          .texts = at(overlay_textbox_draws.size()),
                          .images = at(overlay_image_rect_draws.size()),
                          .top = kind,
                          .layer = overlay_layer});
}

// Looks only at records. A changed layer with nothing drawn on it still counts as empty, and the
// runs need no test because each one is opened for a record that follows.
bool DrawLists::empty() const {
  return object_draws.empty() && line_draws.empty() && triangle_draws.empty() && rectangle_draws.empty() &&
         polygon_draws.empty() && textbox_draws.empty() && scene_object_draws.empty() && light_draws.empty() &&
         image_rect_draws.empty() && background_image_rect_draws.empty() && overlay_rectangle_draws.empty() &&
         overlay_triangle_draws.empty() && overlay_line_draws.empty() && overlay_textbox_draws.empty() &&
         overlay_image_rect_draws.empty();
}

// Copies both the end form and the centre form as given, without checking that either is complete.
// Only the colour is enforced at this point.
LineInstance make_line(const LineOptions& o) {
  LineInstance line = line_by_ends(o, required_color(o.color, "draw_line"));
  line.center = o.center;
  line.length = o.length;
  line.rotation_z = o.rotation_z;
  line.direction = o.direction;
  return line;
}

LineInstance make_overlay_line(const LineOptions& o) {
  // The overlay twin knows no centre form: a line must come with both ends.
  return line_by_ends(o, o.color.value_or(OVERLAY_DEFAULT_COLOR));
}

// For callers with no storage to recycle: the layers go into a new vector. DrawQueue uses the
// overload below with a vector from its pool.
TriangleInstance make_triangle(const TriangleOptions& o) { return make_triangle(o, {}); }

TriangleInstance make_triangle(const TriangleOptions& o, std::vector<TriangleLayer>&& layers) {
  return main_shape(o, std::move(layers), "draw_triangle");
}

TriangleInstance make_overlay_triangle(const TriangleOptions& o) { return overlay_shape(o); }

RectangleInstance make_rectangle(const RectangleOptions& o) { return make_rectangle(o, {}); }

RectangleInstance make_rectangle(const RectangleOptions& o, std::vector<RectLayer>&& layers) {
  return main_shape(o, std::move(layers), "draw_rectangle");
}

RectangleInstance make_overlay_rectangle(const RectangleOptions& o) {
  RectangleInstance rect = overlay_shape(o);
  rect.corner_radius = o.corner_radius;  // the rectangle twin keeps rounded corners, the triangle's stays sharp
  return rect;
}

PolygonInstance make_polygon(const PolygonOptions& o) { return make_polygon(o, {}, {}, {}); }

// The three vectors are taken over as storage only: assign() replaces their contents with the
// options' data, and they then move into the record. Whatever they held before the call does not
// matter.
PolygonInstance make_polygon(const PolygonOptions& o, std::vector<PolyLayer>&& layers, std::vector<Vec3>&& rel_points,
                             std::vector<Vec3>&& points) {
  auto poly = shape_with<PolygonInstance>(o, required_color(o.color, "draw_polygon"));
  layers.assign(o.layers.begin(), o.layers.end());
  poly.layers = std::move(layers);
  rel_points.assign(o.rel_points.begin(), o.rel_points.end());
  poly.rel_points = std::move(rel_points);
  points.assign(o.points.begin(), o.points.end());
  poly.points = std::move(points);
  return poly;
}

SceneObjectInstance make_scene_object(const SceneObjectOptions& o) {
  // The one check made here. Face and line indices are copied without being compared with the
  // number of vertices.
  if (o.vertices.empty()) throw std::invalid_argument("draw_scene_object: vertices are required");
  SceneObjectInstance object;
  object.vertices = o.vertices;
  object.face_indices = o.face_indices;
  object.face_groups = o.face_groups;
  object.line_indices = o.line_indices;
  object.center = o.center;
  object.rotation = o.rotation;
  object.scale = o.scale;
  object.color = o.color;
  object.transparency = o.transparency;
  object.texture_name = o.texture_name;
  object.fill = o.fill;
  object.layers = o.layers;
  object.line_width = o.line_width;
  object.line_color = o.line_color;
  return object;
}

ImageRect make_image_rect(const ImageRectOptions& o) {
  // Both corners are dereferenced below, so a missing one has to stop the call here. Their z is
  // ignored.
  if (!o.corner_0 || !o.corner_3) throw std::invalid_argument("draw_image_rect: corner_0 and corner_3 are required");
  ImageRect rect;
  rect.key = o.texture_key;
  rect.x0 = o.corner_0->x;
  rect.y0 = o.corner_0->y;
  rect.x1 = o.corner_3->x;
  rect.y1 = o.corner_3->y;
  // Copies the shared pointer, not the pixels, so the record keeps the buffer alive and the
  // buffer's identity is preserved for the texture cache.
  rect.rgba = o.rgba_bytes;
  rect.tex_w = o.tex_w;
  rect.tex_h = o.tex_h;
  rect.u0 = o.u0;
  rect.v0 = o.v0;
  rect.u1 = o.u1;
  rect.v1 = o.v1;
  return rect;
}

// Builds exactly one record and does not read font_effect; the extra passes of an effect are made
// only by queue_textbox.
TextboxInstance make_textbox(std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  TextboxInstance box = basic_textbox(text, o, pixel_camera);
  complete_textbox(box, o);
  return box;
}

void complete_textbox(TextboxInstance& box, const TextboxOptions& o) {
  // A width of 0 is replaced, not honoured: 0 gives 2.0 here, and for the border below 0 gives
  // 1.0. Hiding the underline or border is the job of their bool options.
  box.underline_width = o.underline_width != 0.0 ? o.underline_width : 2.0;
  box.underline_offset = o.underline_offset;
  box.underline_corner_radius = o.underline_corner_radius;
  // When the colours are absent the record's field is left alone, so an absent list and an empty
  // one stay distinct. Each colour becomes a list of four numbers in the order r, g, b, a.
  if (o.underline_layer_colors) {
    std::vector<std::vector<double>> colors;
    colors.reserve(o.underline_layer_colors->size());
    for (const auto& c : *o.underline_layer_colors) colors.push_back({c.r, c.g, c.b, c.a});
    box.underline_layer_colors = std::move(colors);
  }
  box.underline_layer_gaps = o.underline_layer_gaps;
  box.border_width = o.border_width != 0.0 ? o.border_width : 1.0;
  box.corner_radius = o.corner_radius;
  box.pad_top = o.pad_top;
  box.pad_bottom = o.pad_bottom;
  box.pad_left = o.pad_left;
  box.pad_right = o.pad_right;
  box.box_width = o.box_width;
  box.box_height = o.box_height;
  box.glyph_inset_px = o.glyph_inset_px;
}

TextboxInstance make_overlay_textbox(std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  return basic_textbox(text, o, pixel_camera);
}

// Queues one text as a plain head, as one full record, or as several effect passes followed by the
// text. The first path that can carry the options is taken, so one call may add more than one
// entry to the queue.
void queue_textbox(TextQueue& out, std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  // Compares the raw name, which spares ordinary text the normalisation. Another spelling that
  // normalises to "none" goes further down, adds no passes and ends with the same single record.
  const bool no_effect = o.font_effect.empty() || std::string_view(o.font_effect) == std::string_view("none");
  if (no_effect && plain_main_options(o)) {
    // The common call: a label that needs only the queue head.
    out.push_plain(text, o.font_type, plain_head(o, pixel_camera));
    return;
  }
  TextboxInstance main = basic_textbox(text, o, pixel_camera);
  complete_textbox(main, o);
  if (no_effect) {
    out.push(main);
    return;
  }
  // Reused from call to call: a frame full of styled text allocates no pass lists.
  thread_local std::vector<EffectPass> passes;
  // Marks where this call's entries begin, so that the handler below can remove its own passes
  // without touching earlier texts.
  const std::size_t before = out.size();
  try {
    const std::string effect = normalize_effect(o.font_effect);
    if (effect != "none") {
      const double color[4] = {o.color.r, o.color.g, o.color.b, o.color.a};
      // The pass list outlives the call, so this has to replace its old contents; passes left from
      // an earlier text would otherwise be drawn with this one.
      effect_draw_passes_into(passes, effect, color, o.font_size, o.effect_time);
      const double position[3] = {o.position.x, o.position.y, o.position.z};
      // Each pass repeats the glyphs with the same font, size, rotation and anchor, but without
      // box, border or underline. If those stayed on, every pass would paint the background again
      // over the passes before it.
      TextboxInstance shadow = main;
      shadow.background_color.reset();
      shadow.border = false;
      shadow.border_color.reset();
      shadow.underlined = false;
      for (const auto& pass : passes) {
        // Offsets start from the text's own position each time, so they do not add up from pass to
        // pass. The resolved y_down is handed over, not the option, which may be absent.
        shadow.position = apply_position_offset(position, pass.dx, pass.dy, main.y_down);
        shadow.color = DrawColor::rgb(pass.rgb[0], pass.rgb[1], pass.rgb[2]);
        // The pass fades along with the text: a transparency of 0.5 and a pass alpha of 0.4 give
        // 0.2.
        shadow.transparency = o.transparency * pass.alpha;
        out.push(shadow);
      }
    }
  } catch (const std::exception&) {
    // A failing effect only loses its passes; the text itself is still drawn.
    while (out.size() > before) out.pop_back();
  }
  // Pushed last so that the text follows its underlay passes in the queue. It lies outside the try
  // block and is reached whether or not the effect failed.
  out.push(main);
}

void queue_overlay_textbox(TextQueue& out, std::string_view text, const TextboxOptions& o, bool pixel_camera) {
  // The shorter test is enough because the overlay record never reads the other options. A
  // corner_radius of 5 or a font_effect does not prevent the plain path here, though either would
  // in queue_textbox.
  if (plain_basic_options(o)) {
    out.push_plain(text, o.font_type, plain_head(o, pixel_camera));
    return;
  }
  out.push(basic_textbox(text, o, pixel_camera));
}

// ---- DrawQueue ---------------------------------------------------------------------------------------

void DrawQueue::draw_line(const LineOptions& o) { lists_.line_draws.push_back(make_line(o)); }
void DrawQueue::draw_lines(std::span<const LineInstance> lines) {
  lists_.line_draws.insert(lists_.line_draws.end(), lines.begin(), lines.end());
}
// Ends a frame's records while saving their vectors for the next one. The saving has to come
// before lists_.clear(), which destroys the records and would free the storage with them. Relative
// and absolute polygon points share one pool, since both are vectors of Vec3.
void DrawQueue::clear_draw_list() {
  for (auto& r : lists_.rectangle_draws) keep_spare(spare_rect_layers_, r.layers);
  for (auto& t : lists_.triangle_draws) keep_spare(spare_triangle_layers_, t.layers);
  for (auto& p : lists_.polygon_draws) {
    keep_spare(spare_poly_layers_, p.layers);
    keep_spare(spare_points_, p.rel_points);
    keep_spare(spare_points_, p.points);
  }
  lists_.clear();
}

void DrawQueue::draw_triangle(const TriangleOptions& o) {
  lists_.triangle_draws.push_back(make_triangle(o, take_spare(spare_triangle_layers_)));
}
// Finished records are copied as they are, without the colour check that draw_triangle makes.
void DrawQueue::draw_triangles(std::span<const TriangleInstance> triangles) {
  lists_.triangle_draws.insert(lists_.triangle_draws.end(), triangles.begin(), triangles.end());
}
void DrawQueue::draw_rectangle(const RectangleOptions& o) {
  lists_.rectangle_draws.push_back(make_rectangle(o, take_spare(spare_rect_layers_)));
}
void DrawQueue::draw_rectangles(std::span<const RectangleInstance> rectangles) {
  lists_.rectangle_draws.insert(lists_.rectangle_draws.end(), rectangles.begin(), rectangles.end());
}
void DrawQueue::draw_polygon(const PolygonOptions& o) {
  // The two point vectors may be taken from the pool in either order, which makes no difference:
  // both arrive empty and differ only in capacity.
  lists_.polygon_draws.push_back(
      make_polygon(o, take_spare(spare_poly_layers_), take_spare(spare_points_), take_spare(spare_points_)));
}
void DrawQueue::draw_polygons(std::span<const PolygonInstance> polygons) {
  lists_.polygon_draws.insert(lists_.polygon_draws.end(), polygons.begin(), polygons.end());
}
void DrawQueue::draw_textbox(std::string_view text, const TextboxOptions& o) {
  // The camera state is read now, at the call. Switching the camera later in the frame does not
  // change the direction or anchor of texts already queued.
  queue_textbox(lists_.textbox_draws, text, o, pixel_camera_enabled());
}
void DrawQueue::draw_textboxes(std::span<const TextboxInstance> textboxes) {
  // These records already carry their y_down and anchor, so the camera is not consulted and no
  // effect passes are added.
  lists_.textbox_draws.append(textboxes);
}
void DrawQueue::draw_scene_object(const SceneObjectOptions& o) {
  lists_.scene_object_draws.push_back(make_scene_object(o));
}
void DrawQueue::draw_scene_objects(std::span<const SceneObjectInstance> objects) {
  lists_.scene_object_draws.insert(lists_.scene_object_draws.end(), objects.begin(), objects.end());
}
void DrawQueue::draw_light(const LightInstance& light) { lists_.light_draws.push_back(light); }
void DrawQueue::draw_lights(std::span<const LightInstance> lights) {
  lists_.light_draws.insert(lists_.light_draws.end(), lights.begin(), lights.end());
}
void DrawQueue::draw_object(const MeshDrawOptions& o) {
  lists_.object_draws.push_back({.position = o.position, .mesh_id = o.mesh_id, .texture_name = o.texture_name,
                                 .alpha = o.alpha});
}
void DrawQueue::draw_objects(std::span<const Vec3> positions, std::span<const int> mesh_ids,
                             std::span<const std::string> texture_names, std::span<const double> alphas) {
  size_t n = std::min({positions.size(), mesh_ids.size(), texture_names.size()});
  // An empty alphas span means "not given" and must stay out of the minimum, or nothing would be
  // drawn. With 5 positions, 4 mesh ids, 4 names and 3 alphas, 3 instances are queued; without the
  // alphas, 4.
  if (!alphas.empty()) n = std::min(n, alphas.size());
  for (size_t i = 0; i < n; ++i) {
    lists_.object_draws.push_back({.position = positions[i], .mesh_id = mesh_ids[i],
                                   .texture_name = texture_names[i], .alpha = alphas.empty() ? 1.0 : alphas[i]});
  }
}
void DrawQueue::draw_image_rect(const ImageRectOptions& o) {
  // Built before a list is chosen, so missing corners throw without leaving an overlay run that
  // has no record.
  ImageRect rect = make_image_rect(o);
  if (o.background) {
    lists_.background_image_rect_draws.push_back(std::move(rect));
  } else if (o.overlay) {
    // Only the overlay branch opens or extends a run; the base and background lists are not part
    // of the overlay order.
    lists_.begin_overlay(OverlayKind::Image);
    lists_.overlay_image_rect_draws.push_back(std::move(rect));
  } else {
    lists_.image_rect_draws.push_back(std::move(rect));
  }
}
void DrawQueue::draw_overlay_rectangle(const RectangleOptions& o) {
  RectangleInstance rect = make_overlay_rectangle(o);
  // Has to come directly before the push, since a new run takes the current list size as the index
  // of this rectangle. Pushing first would leave the rectangle out of its own run.
  lists_.begin_overlay(OverlayKind::Rectangle);
  lists_.overlay_rectangle_draws.push_back(std::move(rect));
}
void DrawQueue::draw_overlay_triangle(const TriangleOptions& o) {
  TriangleInstance tri = make_overlay_triangle(o);
  lists_.begin_overlay(OverlayKind::Triangle);
  lists_.overlay_triangle_draws.push_back(std::move(tri));
}
void DrawQueue::draw_overlay_line(const LineOptions& o) {
  LineInstance line = make_overlay_line(o);
  lists_.begin_overlay(OverlayKind::Line);
  lists_.overlay_line_draws.push_back(line);
}
void DrawQueue::draw_overlay_textbox(std::string_view text, const TextboxOptions& o) {
  // Comes first because queue_overlay_textbox pushes into the list itself, and the run must record
  // the size from before that.
  lists_.begin_overlay(OverlayKind::Text);
  queue_overlay_textbox(lists_.overlay_textbox_draws, text, o, pixel_camera_enabled());
}
void DrawQueue::set_front_layer(int layer) {
  // Clamped while still an int: narrowing first could wrap a large value into an unrelated layer.
  // Requests beyond the limits share the outermost layer. No run is opened here; the next overlay
  // draw compares the layer, so changing it and changing it back with nothing drawn between does
  // not split a run.
  lists_.overlay_layer = static_cast<std::int8_t>(std::clamp(layer, OverlayRun::MIN_LAYER, OverlayRun::MAX_LAYER));
}

}  // namespace morlo::engine
