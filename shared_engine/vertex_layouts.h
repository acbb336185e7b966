// shared_engine/vertex_layouts.h — the three vertex layouts every vertex producer of the engine writes
// and every pipeline reads: solid colour (lines, triangles, rectangles, polygons, 3D objects), text
// (glyph quads and image rectangles) and textured mesh (registered meshes). One binding each, binding
// 0, per-vertex rate, tightly packed 32-bit floats, except the solid vertex's colour: four 8-bit
// channels, all the precision an 8-bit target keeps for a shape drawn once (a frame writes a few
// hundred thousand solid vertices, and the colour was most of their bytes). A text vertex keeps its
// colour in floats: text effects stack many faint passes of one glyph, and any rounding of their
// alphas adds up, pass over pass, to visible steps.
//
// Kept free of Vulkan types so that the batches can be tested on plain arrays; the pipeline code maps
// a float attribute's components onto the float formats (2 -> R32G32, 3 -> R32G32B32, 4 ->
// R32G32B32A32) and the packed colour onto R8G8B8A8_UNORM, which the shaders read as the same vec4.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace morlo::engine {

// A colour as the GPU reads it: channels 0..255 for 0..1, in memory order r, g, b, a.
struct PackedColor {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const PackedColor&) const = default;
};

// One channel 0..1 to 0..255, rounded to nearest as the GPU converts a float for an 8-bit target, so
// a flat colour reaches the screen as it did when it travelled as floats. Out of range clamps; NaN is 0.
constexpr std::uint8_t unorm8(float v) {
  if (!(v > 0.0F)) return 0;
  if (v >= 1.0F) return 255;
  return static_cast<std::uint8_t>(v * 255.0F + 0.5F);
}
constexpr PackedColor pack_color(float r, float g, float b, float a) {
  return {unorm8(r), unorm8(g), unorm8(b), unorm8(a)};
}
// A channel as the shaders see it.
constexpr float unorm8_value(std::uint8_t v) { return static_cast<float>(v) / 255.0F; }

// x, y, z, packed r, g, b, a.
struct SolidVertex {
  float x = 0, y = 0, z = 0;
  PackedColor rgba{0, 0, 0, 255};
};

// x, y, z, u, v, r, g, b, a.
struct TextVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  float r = 1, g = 1, b = 1, a = 1;
};

// x, y, z, u, v.
struct MeshVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
};

static_assert(sizeof(PackedColor) == 4);
static_assert(sizeof(SolidVertex) == 16 && alignof(SolidVertex) == 4);
static_assert(sizeof(TextVertex) == 36 && alignof(TextVertex) == 4);
static_assert(sizeof(MeshVertex) == 20 && alignof(MeshVertex) == 4);
static_assert(offsetof(SolidVertex, rgba) == 12);
static_assert(offsetof(TextVertex, u) == 12 && offsetof(TextVertex, r) == 20);
static_assert(offsetof(MeshVertex, u) == 12);

inline constexpr uint32_t MESH_FLOATS_PER_VERTEX = 5;

// Quads (rectangle shells, strokes, glyphs, image rectangles) are four vertices each, drawn through
// one index pattern built once: quad k is the triangles (4k, 4k+1, 4k+2) and (4k, 4k+2, 4k+3), the
// two triangles (p0, p1, p2) and (p0, p2, p3) that a quad p0..p3 has always been split into. So a
// frame writes no indices at all, and two thirds of the vertices it wrote before.
inline constexpr uint32_t VERTICES_PER_QUAD = 4;
inline constexpr uint32_t INDICES_PER_QUAD = 6;
inline constexpr std::array<uint32_t, INDICES_PER_QUAD> QUAD_INDEX_PATTERN = {0, 1, 2, 0, 2, 3};

// Index i of the pattern over any number of quads.
constexpr uint32_t quad_index(std::size_t i) {
  return static_cast<uint32_t>(i / INDICES_PER_QUAD) * VERTICES_PER_QUAD + QUAD_INDEX_PATTERN[i % INDICES_PER_QUAD];
}
// Indices to draw the quads of `vertices` quad vertices.
constexpr uint32_t quad_index_count(std::size_t vertices) {
  return static_cast<uint32_t>(vertices / VERTICES_PER_QUAD * INDICES_PER_QUAD);
}

// How one vertex input is stored: `components` 32-bit floats, or one packed colour.
enum class AttributeFormat { Float, PackedColor };

// One vertex input of a layout: shader location, float count (4 for a packed colour, as the shader
// reads it) and byte offset in the vertex.
struct VertexAttribute {
  uint32_t location = 0;
  uint32_t components = 0;
  uint32_t offset = 0;
  AttributeFormat format = AttributeFormat::Float;
};

struct VertexLayout {
  uint32_t binding = 0;
  uint32_t stride = 0;
  std::array<VertexAttribute, 3> attributes{};
  uint32_t attribute_count = 0;
};

inline constexpr VertexLayout SOLID_VERTEX_LAYOUT = {
    .binding = 0,
    .stride = sizeof(SolidVertex),
    .attributes = {{{0, 3, offsetof(SolidVertex, x)}, {1, 4, offsetof(SolidVertex, rgba), AttributeFormat::PackedColor}}},
    .attribute_count = 2,
};

inline constexpr VertexLayout TEXT_VERTEX_LAYOUT = {
    .binding = 0,
    .stride = sizeof(TextVertex),
    .attributes = {{{0, 3, offsetof(TextVertex, x)}, {1, 2, offsetof(TextVertex, u)}, {2, 4, offsetof(TextVertex, r)}}},
    .attribute_count = 3,
};

inline constexpr VertexLayout MESH_VERTEX_LAYOUT = {
    .binding = 0,
    .stride = sizeof(MeshVertex),
    .attributes = {{{0, 3, offsetof(MeshVertex, x)}, {1, 2, offsetof(MeshVertex, u)}}},
    .attribute_count = 2,
};

}  // namespace morlo::engine
