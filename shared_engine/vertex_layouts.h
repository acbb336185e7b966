// shared_engine/vertex_layouts.h — the three vertex layouts every vertex producer of the engine writes
// and every pipeline reads: solid colour (lines, triangles, rectangles, polygons, 3D objects), text
// (glyph quads and image rectangles) and textured mesh (registered meshes). One binding each, binding
// 0, per-vertex rate, tightly packed 32-bit floats.
//
// Kept free of Vulkan types so that the batches can be tested on plain arrays; the pipeline code maps
// VertexAttribute::components onto the float formats (2 -> R32G32, 3 -> R32G32B32, 4 -> R32G32B32A32).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace morlo::engine {

// x, y, z, r, g, b, a.
struct SolidVertex {
  float x = 0, y = 0, z = 0;
  float r = 0, g = 0, b = 0, a = 1;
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

static_assert(sizeof(SolidVertex) == 28 && alignof(SolidVertex) == 4);
static_assert(sizeof(TextVertex) == 36 && alignof(TextVertex) == 4);
static_assert(sizeof(MeshVertex) == 20 && alignof(MeshVertex) == 4);
static_assert(offsetof(SolidVertex, r) == 12);
static_assert(offsetof(TextVertex, u) == 12 && offsetof(TextVertex, r) == 20);
static_assert(offsetof(MeshVertex, u) == 12);

inline constexpr uint32_t SOLID_FLOATS_PER_VERTEX = 7;
inline constexpr uint32_t TEXT_FLOATS_PER_VERTEX = 9;
inline constexpr uint32_t MESH_FLOATS_PER_VERTEX = 5;

// One vertex input of a layout: shader location, float count and byte offset in the vertex.
struct VertexAttribute {
  uint32_t location = 0;
  uint32_t components = 0;
  uint32_t offset = 0;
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
    .attributes = {{{0, 3, offsetof(SolidVertex, x)}, {1, 4, offsetof(SolidVertex, r)}}},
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
