// shared_engine/vertex_layouts.h — the three vertex layouts every vertex producer of the engine writes
// and every pipeline reads: solid colour (lines, triangles, rectangles, polygons, 3D objects), text
// (glyph quads and image rectangles) and textured mesh (registered meshes). One binding each, binding
// 0, per-vertex rate, tightly packed 32-bit floats, except the solid vertex's colour: four 8-bit
// channels, all the precision an 8-bit target keeps for a shape drawn once (a frame writes a few
// hundred thousand solid vertices, and the colour was most of their bytes). A text vertex keeps its
// colour in four half floats: text effects stack many faint passes of one glyph, and 8-bit alphas
// would add up, pass over pass, to visible steps. A half float keeps the faint alphas to a few
// parts in ten thousand of themselves (a fixed 16-bit step would not, and does show), at 28 bytes
// a vertex instead of 36.
//
// Kept free of Vulkan types so that the batches can be tested on plain arrays; the pipeline code maps
// a float attribute's components onto the float formats (2 -> R32G32, 3 -> R32G32B32, 4 ->
// R32G32B32A32), the packed colour onto R8G8B8A8_UNORM and the half colour onto R16G16B16A16_SFLOAT,
// which the shaders read as the same vec4.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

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

// A colour in four IEEE half floats (their bit patterns), in memory order r, g, b, a.
struct HalfColor {
  std::uint16_t r = 0x3C00, g = 0x3C00, b = 0x3C00, a = 0x3C00;  // 1.0
  bool operator==(const HalfColor&) const = default;
};

// A float as the nearest half float (ties to even), as the GPU would convert it; out of the half
// range is infinity, NaN stays NaN.
inline std::uint16_t half_bits(float value) {
  std::uint32_t f = std::bit_cast<std::uint32_t>(value);
  const std::uint32_t sign = f & 0x80000000U;
  f ^= sign;
  std::uint32_t out = 0;
  if (f >= (127U + 16U) << 23) {
    out = f > (255U << 23) ? 0x7E00U : 0x7C00U;
  } else if (f < (113U << 23)) {
    // Below the smallest normal half: adding a magic number lines the ten mantissa bits up at
    // the bottom of a float, rounded by the addition itself.
    constexpr std::uint32_t MAGIC = ((127U - 15U) + (23U - 10U) + 1U) << 23;
    const float aligned = std::bit_cast<float>(f) + std::bit_cast<float>(MAGIC);
    out = std::bit_cast<std::uint32_t>(aligned) - MAGIC;
  } else {
    const std::uint32_t odd = (f >> 13) & 1U;
    f += (static_cast<std::uint32_t>(15 - 127) << 23) + 0xFFFU + odd;
    out = f >> 13;
  }
  return static_cast<std::uint16_t>(out | (sign >> 16));
}
inline HalfColor half_color(float r, float g, float b, float a) {
  return {half_bits(r), half_bits(g), half_bits(b), half_bits(a)};
}
// A half float's value, as the shaders see it.
inline float half_value(std::uint16_t h) {
  const std::uint32_t sign = static_cast<std::uint32_t>(h & 0x8000U) << 16;
  const std::uint32_t exp = (h >> 10) & 0x1FU, mant = h & 0x3FFU;
  if (exp == 0) {
    const float v = static_cast<float>(mant) * (1.0F / 16777216.0F);  // mant x 2^-24
    return sign ? -v : v;
  }
  const std::uint32_t bits = exp == 31 ? (sign | 0x7F800000U | (mant << 13)) : (sign | ((exp + 112U) << 23) | (mant << 13));
  return std::bit_cast<float>(bits);
}

// x, y, z, packed r, g, b, a.
struct SolidVertex {
  float x = 0, y = 0, z = 0;
  PackedColor rgba{0, 0, 0, 255};
};

// x, y, z, u, v, half-float r, g, b, a.
struct TextVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
  HalfColor rgba{};
};

// x, y, z, u, v.
struct MeshVertex {
  float x = 0, y = 0, z = 0;
  float u = 0, v = 0;
};

static_assert(sizeof(PackedColor) == 4);
static_assert(sizeof(SolidVertex) == 16 && alignof(SolidVertex) == 4);
static_assert(sizeof(HalfColor) == 8);
static_assert(sizeof(TextVertex) == 28 && alignof(TextVertex) == 4);
static_assert(sizeof(MeshVertex) == 20 && alignof(MeshVertex) == 4);
static_assert(offsetof(SolidVertex, rgba) == 12);
static_assert(offsetof(TextVertex, u) == 12 && offsetof(TextVertex, rgba) == 20);
static_assert(offsetof(MeshVertex, u) == 12);

// One frame's vertices, written over the first slots of an array that keeps the largest size a
// frame has needed: a steady frame neither grows the array nor initialises it.
template <class Vertex>
class KeptVertexArray {
 public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  // Room for n more vertices, to be written by the caller.
  Vertex* claim(std::size_t n) {
    if (n > storage_.size() - size_) storage_.resize(std::max(size_ + n, 2 * storage_.size()));
    Vertex* out = storage_.data() + size_;
    size_ += n;
    return out;
  }
  std::span<const Vertex> view() const { return {storage_.data(), size_}; }
  const Vertex& operator[](std::size_t i) const { return storage_[i]; }
  const Vertex* data() const { return storage_.data(); }

 private:
  std::vector<Vertex> storage_;
  std::size_t size_ = 0;
};

inline constexpr uint32_t MESH_FLOATS_PER_VERTEX = 5;

// Quads (rectangle shells, strokes, glyphs, image rectangles) are four vertices each, drawn through
// one index pattern built once: quad k is the triangles (4k, 4k+1, 4k+2) and (4k, 4k+2, 4k+3), the
// two triangles (p0, p1, p2) and (p0, p2, p3) that a quad p0..p3 has always been split into. So a
// frame writes no indices at all, and two thirds of the vertices it wrote before.
inline constexpr uint32_t VERTICES_PER_QUAD = 4;
inline constexpr uint32_t INDICES_PER_QUAD = 6;
inline constexpr std::array<uint32_t, INDICES_PER_QUAD> QUAD_INDEX_PATTERN = {0, 1, 2, 0, 2, 3};

// Quads the shared index buffer spells out; longer runs are drawn in pieces of this many.
inline constexpr uint32_t QUAD_INDEX_QUADS = 16384;

// Index i of the pattern over any number of quads.
constexpr uint32_t quad_index(std::size_t i) {
  return static_cast<uint32_t>(i / INDICES_PER_QUAD) * VERTICES_PER_QUAD + QUAD_INDEX_PATTERN[i % INDICES_PER_QUAD];
}
// Indices to draw the quads of `vertices` quad vertices.
constexpr uint32_t quad_index_count(std::size_t vertices) {
  return static_cast<uint32_t>(vertices / VERTICES_PER_QUAD * INDICES_PER_QUAD);
}

// How one vertex input is stored: `components` 32-bit floats, one packed colour or one half colour.
enum class AttributeFormat { Float, PackedColor, HalfColor };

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
    .attributes = {{{0, 3, offsetof(TextVertex, x)},
                    {1, 2, offsetof(TextVertex, u)},
                    {2, 4, offsetof(TextVertex, rgba), AttributeFormat::HalfColor}}},
    .attribute_count = 3,
};

inline constexpr VertexLayout MESH_VERTEX_LAYOUT = {
    .binding = 0,
    .stride = sizeof(MeshVertex),
    .attributes = {{{0, 3, offsetof(MeshVertex, x)}, {1, 2, offsetof(MeshVertex, u)}}},
    .attribute_count = 2,
};

}  // namespace morlo::engine
