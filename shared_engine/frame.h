// shared_engine/frame.h — the CPU half of a frame: the draw lists turned into the vertices of every
// batch, the legacy mesh instances regrouped, and the text and image draw groups, in the order that
// fixes the painter order. Everything that can fail (a batch over its capacity, a malformed record,
// a texture that cannot be made) fails here, before the engine waits on a fence or acquires an image,
// so a bad frame never leaves the GPU state half-changed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/mat4x4.hpp>

#include "shared_engine/camera.h"
#include "shared_engine/draw_queue.h"
#include "shared_engine/line_batch.h"
#include "shared_engine/polygon_batch.h"
#include "shared_engine/rect_batch.h"
#include "shared_engine/scene_objects.h"
#include "shared_engine/text_batch.h"
#include "shared_engine/texture_cache.h"
#include "shared_engine/triangle_batch.h"

namespace morlo::engine {

inline constexpr double LIGHT_LABEL_FONT_SIZE = 0.055;

enum class TexKind { Font, Rgba };

// One texture and one run of vertices of the shared text buffer.
struct DrawGroup {
  TexKind kind = TexKind::Rgba;
  const CachedTexture* texture = nullptr;  // null: nothing to bind, the group is skipped
  std::uint32_t first_vertex = 0;
  std::uint32_t vertex_count = 0;
};

// Legacy mesh instances of one (mesh, texture) pair, laid one group after the other.
struct MeshGroup {
  int mesh_id = 0;
  std::string texture_name;
  std::uint32_t first_instance = 0;
  std::uint32_t instance_count = 0;
};

// Where the frame preparation gets its textures (the engine's caches; fakes in tests).
class TextureProvider {
 public:
  virtual ~TextureProvider() = default;
  virtual const CachedTexture* font_texture(const AtlasKey& key, const FontAtlasData& atlas) = 0;
  // Null for a record that cannot be drawn.
  virtual const CachedTexture* rgba_texture(std::string_view key, int width, int height, const PixelBuffer& pixels) = 0;
};

// One draw of the front pass: a range of one of its three streams, or of its groups. The front
// pass is these draws in order, each run of the queue its rectangles, triangles, text backgrounds,
// glyphs and images, and lines, so a later run lies over an earlier one.
struct OverlayDraw {
  enum class Kind : std::uint8_t { Rectangles, Triangles, Groups, Lines };
  Kind kind = Kind::Rectangles;
  std::uint32_t first = 0;  // a vertex of the stream, or an index into overlay_groups
  std::uint32_t count = 0;  // vertices, or groups
  bool operator==(const OverlayDraw&) const = default;
};

// Everything the GPU is handed for one frame, as views into the preparer's arrays, valid until the
// next prepare. frame_digest (frame_digest.h) reads every field: a field added here goes there
// too, or a frame that looks unchanged could hide a change.
struct PreparedFrame {
  UBO camera{};
  std::span<const glm::mat4> model_transforms;
  std::span<const float> model_alphas;
  std::span<const MeshGroup> mesh_groups;
  std::span<const SolidVertex> rectangles, triangles, polygons, lines;
  std::span<const SolidVertex> scene_faces, scene_edges;
  std::span<const SolidVertex> overlay_rectangles, overlay_triangles, overlay_lines;
  std::span<const TextVertex> text;  // every glyph and image quad of the three passes
  std::span<const DrawGroup> background_groups;  // background image rectangles
  std::span<const DrawGroup> base_groups;        // base image rectangles, then base glyphs
  std::span<const DrawGroup> overlay_groups;     // run by run: its glyphs, then its image rectangles
  std::span<const OverlayDraw> overlay_draws;    // the front pass in painter order
};

struct FrameInput {
  const DrawLists& lists;
  double ambient_light = DEFAULT_AMBIENT;
  CameraSettings camera{};
  int width = 1;
  int height = 1;
};

class FramePreparer {
 public:
  static constexpr std::size_t MAX_MODEL_INSTANCES = 4096;

  // Throws BatchError (and the text and texture errors) without touching any GPU buffer.
  const PreparedFrame& prepare(const FrameInput& input, TextureProvider& textures);

  // The frame's batches, kept from frame to frame so that a steady frame allocates nothing.
  LineBatch line_batch, overlay_line_batch;
  TriangleBatch triangle_batch, overlay_triangle_batch;
  RectangleBatch rectangle_batch, overlay_rectangle_batch;
  PolygonBatch polygon_batch;
  TextBatch text_batch;
  SceneObjectBatch scene_object_batch;

 private:
  void prepare_mesh_instances(std::span<const LegacyMeshInstance> instances);
  void append_image_rects(std::span<const ImageRect> rects, std::vector<DrawGroup>& groups, TextureProvider& textures);
  // Glyph groups of the queued records, then of `extra`; their rectangles go to `rects` (text
  // hands back no lines: every text stroke is a rectangle).
  void append_glyph_groups(const TextQueue& queued, const TextQueue& extra,
                           std::vector<DrawGroup>& groups, RectangleBatch& rects, TextureProvider& textures);
  // The glyph groups of draws grouped by atlas; their text rectangles to `rects`.
  void append_glyph_groups(const std::vector<TextGroup>& grouped, std::vector<DrawGroup>& groups,
                           RectangleBatch& rects, TextureProvider& textures);
  // The front pass, run by run, into the overlay streams and overlay_draws_.
  void prepare_overlay(const DrawLists& lists, TextureProvider& textures);
  void prepare_overlay_run(const DrawLists& lists, const OverlayRun& from, const OverlayRun& to,
                           TextureProvider& textures);
  // A draw of the built vertices, appended to the stream.
  void add_overlay_draw(OverlayDraw::Kind kind, std::span<const SolidVertex> built, std::vector<SolidVertex>& stream);
  void add_overlay_draw(OverlayDraw::Kind kind, std::uint32_t first, std::uint32_t count);

  PreparedFrame frame_;
  std::vector<glm::mat4> transforms_;
  std::vector<float> alphas_;
  std::vector<MeshGroup> mesh_groups_;
  std::vector<std::size_t> mesh_order_;
  std::vector<DrawGroup> background_groups_, base_groups_, overlay_groups_;
  std::vector<SolidVertex> overlay_rectangles_, overlay_triangles_, overlay_lines_;
  std::vector<OverlayDraw> overlay_draws_;
  struct RunSpan {
    OverlayRun from, to;
  };
  std::vector<RunSpan> run_spans_;  // the frame's runs in queue order
  std::size_t overlay_outlines_ = 0;  // the outline segments of every run so far
  TextVertexArray text_vertices_;  // the frame's shared text buffer
  std::vector<TextRectangle> text_rectangles_;
  TextQueue light_labels_;
  std::vector<LineInstance> border_scratch_;
  std::vector<GizmoSegment> gizmo_scratch_;
  std::vector<Vec3> focus_scratch_;
  struct ImageRun {
    std::size_t begin = 0, end = 0;  // into image_order_
  };
  std::vector<std::size_t> image_order_;
  std::vector<ImageRun> image_runs_;
};

// A text rectangle (background, border, underline bar) as a record of the rectangle batch.
RectangleInstance rectangle_from_text(const TextRectangle& rect);

}  // namespace morlo::engine
