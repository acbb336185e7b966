// shared_engine/frame.cpp — frame preparation on the CPU.
#include "shared_engine/frame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

namespace morlo::engine {

namespace {

Color color_from_draw(const DrawColor& c) { return {c.c[0], c.c[1], c.c[2], c.size >= 4 ? c.c[3] : 1.0}; }

void append_quad(TextVertexArray& out, const ImageRect& r) {
  const auto v = [](double x, double y, double u, double w) {
    return TextVertex{static_cast<float>(x), static_cast<float>(y), 0.0F, static_cast<float>(u),
                      static_cast<float>(w), HalfColor{}};
  };
  TextVertex* q = out.claim(VERTICES_PER_QUAD);
  q[0] = v(r.x0, r.y1, r.u0, r.v1);
  q[1] = v(r.x1, r.y1, r.u1, r.v1);
  q[2] = v(r.x1, r.y0, r.u1, r.v0);
  q[3] = v(r.x0, r.y0, r.u0, r.v0);
}

}  // namespace

RectangleInstance rectangle_from_text(const TextRectangle& t) {
  RectangleInstance rect;
  rect.color = color_from_draw(t.color);
  rect.fill = t.fill;
  rect.width = t.width;
  rect.transparency = t.transparency;
  rect.center = Vec3{t.center[0], t.center[1], t.center[2]};
  rect.rotation_z = t.rotation_z;
  rect.lengths = RectLengths{t.lengths[0], t.lengths[1]};
  if (t.border_color) rect.border_color = color_from_draw(*t.border_color);
  rect.corner_radius = t.corner_radius;
  return rect;
}

void FramePreparer::prepare_mesh_instances(std::span<const LegacyMeshInstance> instances) {
  transforms_.clear();
  alphas_.clear();
  mesh_groups_.clear();
  mesh_order_.clear();
  if (instances.size() > MAX_MODEL_INSTANCES) {
    throw BatchError("Too many mesh instances in one frame (at most 4096)");
  }
  // Groups by (mesh, texture) in order of first use, call order kept inside a group.
  for (std::size_t i = 0; i < instances.size(); ++i) {
    const auto& inst = instances[i];
    auto it = std::find_if(mesh_groups_.begin(), mesh_groups_.end(), [&](const MeshGroup& g) {
      return g.mesh_id == inst.mesh_id && g.texture_name == inst.texture_name;
    });
    if (it == mesh_groups_.end()) {
      mesh_groups_.push_back({.mesh_id = inst.mesh_id, .texture_name = inst.texture_name});
      it = mesh_groups_.end() - 1;
    }
    ++it->instance_count;
  }
  std::uint32_t first = 0;
  for (auto& g : mesh_groups_) {
    g.first_instance = first;
    first += g.instance_count;
  }
  for (const auto& g : mesh_groups_) {
    for (const auto& inst : instances) {
      if (inst.mesh_id != g.mesh_id || inst.texture_name != g.texture_name) continue;
      transforms_.push_back(glm::translate(glm::mat4(1.0F), glm::vec3(static_cast<float>(inst.position.x),
                                                                      static_cast<float>(inst.position.y),
                                                                      static_cast<float>(inst.position.z))));
      alphas_.push_back(static_cast<float>(inst.alpha));
    }
  }
}

void FramePreparer::append_image_rects(std::span<const ImageRect> rects, std::vector<DrawGroup>& groups,
                                       TextureProvider& textures) {
  image_order_.clear();
  image_runs_.clear();
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // Records that cannot be drawn are skipped, a short pixel buffer included; a record without
    // pixels names a resident texture by its key, which the texture provider may not have.
    const ImageRect& r = rects[i];
    if (!r.rgba ? r.tex_w > 0 && r.tex_h > 0 && !r.key.empty() : RgbaTextureCache::pixels_fit(r.rgba, r.tex_w, r.tex_h))
      image_order_.push_back(i);
  }
  if (image_order_.empty()) return;
  // Same keys together, list order inside a key; then keys in the order of their first rectangle.
  std::sort(image_order_.begin(), image_order_.end(), [&](std::size_t a, std::size_t b) {
    const int c = rects[a].key.compare(rects[b].key);
    return c != 0 ? c < 0 : a < b;
  });
  std::size_t begin = 0;
  for (std::size_t i = 1; i <= image_order_.size(); ++i) {
    if (i == image_order_.size() || rects[image_order_[i]].key != rects[image_order_[begin]].key) {
      image_runs_.push_back({begin, i});
      begin = i;
    }
  }
  std::sort(image_runs_.begin(), image_runs_.end(),
            [&](const ImageRun& a, const ImageRun& b) { return image_order_[a.begin] < image_order_[b.begin]; });

  auto& vertices = text_vertices_;
  for (const auto& run : image_runs_) {
    // All rectangles of a key draw with the texture of its last rectangle.
    const ImageRect& last = rects[image_order_[run.end - 1]];
    const CachedTexture* texture = textures.rgba_texture(last.key, last.tex_w, last.tex_h, last.rgba);
    if (!texture && !last.rgba) continue;  // a resident key the renderer does not hold
    const auto first = static_cast<std::uint32_t>(vertices.size());
    for (std::size_t k = run.begin; k < run.end; ++k) append_quad(vertices, rects[image_order_[k]]);
    groups.push_back({.kind = TexKind::Rgba, .texture = texture, .first_vertex = first,
                      .vertex_count = static_cast<std::uint32_t>(vertices.size() - first)});
  }
}

void FramePreparer::append_glyph_groups(const TextQueue& queued, const TextQueue& extra,
                                        std::vector<DrawGroup>& groups,
                                        RectangleBatch& rects, TextureProvider& textures) {
  if (queued.empty() && extra.empty()) return;
  append_glyph_groups(text_batch.group_by_atlas(queued, extra), groups, rects, textures);
}

void FramePreparer::append_glyph_groups(const std::vector<TextGroup>& grouped, std::vector<DrawGroup>& groups,
                                        RectangleBatch& rects, TextureProvider& textures) {
  for (const auto& group : grouped) {
    const CachedTexture* texture = textures.font_texture(group.key, *group.atlas);
    const auto first = static_cast<std::uint32_t>(text_vertices_.size());
    text_rectangles_.clear();
    text_batch.build_for_atlas(group.key, group.draws, text_vertices_, text_rectangles_);
    for (const auto& r : text_rectangles_) rects.add(rectangle_from_text(r));
    const auto count = static_cast<std::uint32_t>(text_vertices_.size() - first);
    if (count > 0) {
      groups.push_back({.kind = TexKind::Font, .texture = texture, .first_vertex = first, .vertex_count = count});
    }
  }
}

void FramePreparer::add_overlay_draw(OverlayDraw::Kind kind, std::span<const SolidVertex> built,
                                     std::vector<SolidVertex>& stream) {
  if (built.empty()) return;
  const auto first = static_cast<std::uint32_t>(stream.size());
  stream.insert(stream.end(), built.begin(), built.end());
  add_overlay_draw(kind, first, static_cast<std::uint32_t>(built.size()));
}

void FramePreparer::add_overlay_draw(OverlayDraw::Kind kind, std::uint32_t first, std::uint32_t count) {
  if (count == 0) return;
  // Two draws of one stream back to back, the second going on where the first ends, are one draw.
  if (!overlay_draws_.empty() && overlay_draws_.back().kind == kind &&
      overlay_draws_.back().first + overlay_draws_.back().count == first) {
    overlay_draws_.back().count += count;
  } else {
    overlay_draws_.push_back({.kind = kind, .first = first, .count = count});
  }
}

void FramePreparer::prepare_overlay_run(const DrawLists& lists, const OverlayRun& from, const OverlayRun& to,
                                        TextureProvider& textures) {
  const auto part = [](const auto& list, std::uint32_t begin, std::uint32_t end) {
    return std::span(list).subspan(begin, end - begin);
  };
  // Lines of the run: its own, then the thin borders of its triangles, rectangles and text boxes.
  overlay_line_batch.clear();
  overlay_line_batch.add_all(part(lists.overlay_line_draws, from.lines, to.lines));

  overlay_rectangle_batch.clear();
  for (const auto& r : part(lists.overlay_rectangle_draws, from.rectangles, to.rectangles)) overlay_rectangle_batch.add(r);
  add_overlay_draw(OverlayDraw::Kind::Rectangles, overlay_rectangle_batch.build_vertex_array(), overlay_rectangles_);
  overlay_triangle_batch.clear();
  for (const auto& t : part(lists.overlay_triangle_draws, from.triangles, to.triangles)) overlay_triangle_batch.add(t);
  add_overlay_draw(OverlayDraw::Kind::Triangles, overlay_triangle_batch.build_vertex_array(), overlay_triangles_);
  border_scratch_.clear();
  overlay_triangle_batch.collect_border_lines(border_scratch_);
  for (const auto& l : border_scratch_) overlay_line_batch.add_outline(l);
  overlay_rectangle_batch.collect_border_lines(overlay_line_batch);

  // Text boxes: their backgrounds, borders and underlines under their glyphs; the run's images over both.
  const auto first_group = static_cast<std::uint32_t>(overlay_groups_.size());
  if (from.texts < to.texts) {
    overlay_rectangle_batch.clear();
    append_glyph_groups(text_batch.group_by_atlas(lists.overlay_textbox_draws, from.texts, to.texts), overlay_groups_,
                        overlay_rectangle_batch, textures);
    add_overlay_draw(OverlayDraw::Kind::Rectangles, overlay_rectangle_batch.build_vertex_array(), overlay_rectangles_);
    overlay_rectangle_batch.collect_border_lines(overlay_line_batch);
  }
  append_image_rects(part(lists.overlay_image_rect_draws, from.images, to.images), overlay_groups_, textures);
  add_overlay_draw(OverlayDraw::Kind::Groups, first_group,
                   static_cast<std::uint32_t>(overlay_groups_.size()) - first_group);

  overlay_outlines_ += overlay_line_batch.outline_count();
  add_overlay_draw(OverlayDraw::Kind::Lines, overlay_line_batch.build_vertex_array(), overlay_lines_);
}

void FramePreparer::prepare_overlay(const DrawLists& lists, TextureProvider& textures) {
  overlay_rectangles_.clear();
  overlay_triangles_.clear();
  overlay_lines_.clear();
  overlay_draws_.clear();
  overlay_outlines_ = 0;
  // The pass's own lines share one limit, however many runs they fall in.
  if (lists.overlay_line_draws.size() > LineBatch::MAX_LINE_SEGMENTS) {
    throw BatchError("Too many lines (" + std::to_string(lists.overlay_line_draws.size()) + "); max is " +
                     std::to_string(LineBatch::MAX_LINE_SEGMENTS));
  }
  const auto at = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
  const OverlayRun ends{.rectangles = at(lists.overlay_rectangle_draws.size()),
                        .triangles = at(lists.overlay_triangle_draws.size()),
                        .lines = at(lists.overlay_line_draws.size()),
                        .texts = at(lists.overlay_textbox_draws.size()),
                        .images = at(lists.overlay_image_rect_draws.size())};
  // A run begins where the one before ended, and never past the end of a list (runs of lists
  // filled by hand are only trusted that far).
  const auto clamp_run = [&](const OverlayRun& run, const OverlayRun& floor) {
    const auto fit = [](std::uint32_t v, std::uint32_t lo, std::uint32_t hi) { return std::clamp(v, lo, hi); };
    return OverlayRun{.rectangles = fit(run.rectangles, floor.rectangles, ends.rectangles),
                      .triangles = fit(run.triangles, floor.triangles, ends.triangles),
                      .lines = fit(run.lines, floor.lines, ends.lines),
                      .texts = fit(run.texts, floor.texts, ends.texts),
                      .images = fit(run.images, floor.images, ends.images)};
  };
  // Each run ends where the next begins; records queued before the first run are one run of layer 0.
  run_spans_.clear();
  OverlayRun from{};
  for (const OverlayRun& run : lists.overlay_runs) {
    OverlayRun to = clamp_run(run, from);
    to.layer = from.layer;
    if (to != from) run_spans_.push_back({from, to});
    from = to;
    from.layer = run.layer;
  }
  OverlayRun to = ends;
  to.layer = from.layer;
  if (to != from) run_spans_.push_back({from, to});
  // Layer by layer, lowest first, queue order inside a layer.
  int low = 0, high = 0;
  for (const RunSpan& span : run_spans_) {
    low = std::min<int>(low, span.from.layer);
    high = std::max<int>(high, span.from.layer);
  }
  for (int layer = low; layer <= high; ++layer) {
    for (const RunSpan& span : run_spans_) {
      if (span.from.layer == layer) prepare_overlay_run(lists, span.from, span.to, textures);
    }
  }

  // Each run was held to its batch's limits; the pass as a whole is held to them too.
  if (overlay_rectangles_.size() > RectangleBatch::MAX_QUADS * VERTICES_PER_QUAD) {
    throw BatchError("Rectangle vertex data exceeds buffer capacity");
  }
  if (overlay_triangles_.size() > TriangleBatch::MAX_VERTICES) {
    throw BatchError("Too many filled triangles (" + std::to_string(overlay_triangles_.size() / 3) + "); max is " +
                     std::to_string(TriangleBatch::MAX_TRIANGLES));
  }
  if (overlay_outlines_ > LineBatch::MAX_OUTLINE_SEGMENTS) {
    throw BatchError("Too many outline segments (" + std::to_string(overlay_outlines_) + "); max is " +
                     std::to_string(LineBatch::MAX_OUTLINE_SEGMENTS));
  }
}

const PreparedFrame& FramePreparer::prepare(const FrameInput& in, TextureProvider& textures) {
  const DrawLists& lists = in.lists;
  frame_ = PreparedFrame{};
  frame_.camera = camera_matrices(in.camera, in.width, in.height);
  // Both cameras scale x and y alone, so the diagonal says how large a world unit is on screen.
  const double pixels_per_unit =
      std::max(std::abs(static_cast<double>(frame_.camera.projection[0][0])) * in.width / 2.0,
               std::abs(static_cast<double>(frame_.camera.projection[1][1])) * in.height / 2.0);
  rectangle_batch.set_pixels_per_unit(pixels_per_unit);
  overlay_rectangle_batch.set_pixels_per_unit(pixels_per_unit);

  prepare_mesh_instances(lists.object_draws);

  triangle_batch.clear();
  for (const auto& t : lists.triangle_draws) triangle_batch.add(t);
  rectangle_batch.clear();
  for (const auto& r : lists.rectangle_draws) rectangle_batch.add(r);
  polygon_batch.clear();
  for (const auto& p : lists.polygon_draws) polygon_batch.add(p);

  // Base text: the frame's textboxes, read where they were queued, then a label for every light
  // that shows its gizmo, kept by the batch (and queued beside it for the build).
  text_batch.clear();
  light_labels_.clear();
  for (const auto& light : lists.light_draws) {
    if (!light_shows_gizmo(light)) continue;
    LightLabel label = light_label(light);
    TextboxInstance box;
    box.text = std::move(label.text);
    box.font_type = "arial";
    box.font_size = LIGHT_LABEL_FONT_SIZE;
    box.position = {label.position.x, label.position.y, label.position.z};
    box.color = DrawColor::rgb(light.color[0], light.color[1], light.color[2]);
    box.bold = true;
    light_labels_.push(box);
    text_batch.add(std::move(box));
  }

  // Text and image groups. The shared buffer holds base images, background images, base glyphs,
  // and then each front-pass run's glyphs and images, each group a run of it.
  text_vertices_.clear();
  background_groups_.clear();
  base_groups_.clear();
  overlay_groups_.clear();
  append_image_rects(lists.image_rect_draws, base_groups_, textures);
  append_image_rects(lists.background_image_rect_draws, background_groups_, textures);
  append_glyph_groups(lists.textbox_draws, light_labels_, base_groups_, rectangle_batch, textures);
  prepare_overlay(lists, textures);
  if (text_vertices_.size() > TextBatch::MAX_VERTICES) {
    throw BatchError("Text vertex data exceeds buffer capacity");
  }
  text_batch.vertex_count = text_vertices_.size();

  // Filled shapes. Text rectangles were added after the frame's own, so they lie over them.
  frame_.triangles = triangle_batch.build_vertex_array();
  frame_.rectangles = rectangle_batch.build_vertex_array();
  frame_.polygons = polygon_batch.build_vertex_array();

  frame_.overlay_rectangles = overlay_rectangles_;
  frame_.overlay_triangles = overlay_triangles_;
  frame_.overlay_lines = overlay_lines_;
  frame_.overlay_draws = overlay_draws_;

  scene_object_batch.clear();
  scene_object_batch.set_lights(lists.light_draws, in.ambient_light);
  for (const auto& object : lists.scene_object_draws) scene_object_batch.add(object);
  frame_.scene_faces = scene_object_batch.build_vertex_array();
  frame_.scene_edges = scene_object_batch.build_edge_vertex_array();

  // Lines lie over every filled shape and glyph of the base pass: the frame's lines, the thin
  // borders of triangles, rectangles (text boxes' included) and polygons, light gizmos.
  // The borders are outline segments, which do not count against the lines the frame may queue.
  line_batch.clear();
  line_batch.add_all(lists.line_draws);
  border_scratch_.clear();
  triangle_batch.collect_border_lines(border_scratch_);
  for (const auto& l : border_scratch_) line_batch.add_outline(l);
  rectangle_batch.collect_border_lines(line_batch);
  border_scratch_.clear();
  polygon_batch.collect_border_lines(border_scratch_);
  for (const auto& l : border_scratch_) line_batch.add_outline(l);
  if (!lists.light_draws.empty()) {
    focus_scratch_.clear();
    for (const auto& object : lists.scene_object_draws) focus_scratch_.push_back(object.center);
    if (focus_scratch_.empty()) focus_scratch_.push_back({0, 0, 0});
    gizmo_scratch_.clear();
    for (const auto& light : lists.light_draws) {
      if (light_shows_gizmo(light)) light_gizmo_segments(light, focus_scratch_, gizmo_scratch_);
    }
    for (const auto& s : gizmo_scratch_) line_batch.add_segment(s.start, s.end, s.color);
  }
  frame_.lines = line_batch.build_vertex_array();

  frame_.text = text_vertices_.view();
  frame_.background_groups = background_groups_;
  frame_.base_groups = base_groups_;
  frame_.overlay_groups = overlay_groups_;
  frame_.model_transforms = transforms_;
  frame_.model_alphas = alphas_;
  frame_.mesh_groups = mesh_groups_;
  return frame_;
}

}  // namespace morlo::engine
