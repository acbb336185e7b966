// shared_engine/vk_meshes.h — static textured meshes: the prism and quad builders, the registry
// that hands out mesh ids and names, and the one shared vertex and index buffer they are uploaded
// into once, through staging, to device-local memory.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

#include "shared_engine/vertex_layouts.h"
#include "shared_engine/vk_resources.h"

namespace morlo::engine {

inline constexpr std::array<uint32_t, 6> QUAD_INDICES = {0, 1, 2, 2, 3, 0};
// The quad's two triangles on each of the prism's six faces (36 indices).
const std::vector<uint32_t>& prism_indices();

// 24 vertices centred on the origin, four per face, UVs (0,0) (1,0) (1,1) (0,1) on each face.
std::vector<float> make_prism(float half_x, float half_y, float half_z);
// 4 vertices in the plane "xy", "xz" or "yz"; any other plane is an EngineError naming it.
std::vector<float> make_quad(float width, float height, std::string_view plane = "xy", bool centered = false);

struct VertexBufferFinalizationChunk {
  VkDevice logical_device = VK_NULL_HANDLE;
  VkPhysicalDevice physical_device = VK_NULL_HANDLE;
  VkCommandBuffer command_buffer = VK_NULL_HANDLE;
  VkQueue queue = VK_NULL_HANDLE;
};

// Every mesh packed into one vertex lump and one index lump; indices are offset by the vertices
// before their mesh, so every draw uses vertex offset 0. Owns its two buffers once finalized.
class VertexMenagerie {
 public:
  VertexMenagerie() = default;
  VertexMenagerie(const VertexMenagerie&) = delete;
  VertexMenagerie& operator=(const VertexMenagerie&) = delete;
  ~VertexMenagerie();

  void consume(int meshType, std::span<const float> vertexData, std::span<const uint32_t> indexData);
  // Uploads both lumps to device-local buffers and waits for the copies.
  void finalize(const VertexBufferFinalizationChunk& chunk);
  // Releases the two buffers; safe to call twice.
  void destroy();

  // Index range of a mesh; a mesh id it does not hold counts 0 indices (and is not drawn).
  uint32_t first_index(int meshType) const;
  uint32_t index_count(int meshType) const;

  std::map<int, uint32_t> firstIndices{};
  std::map<int, uint32_t> indexCounts{};
  std::vector<float> vertexLump{};
  std::vector<uint32_t> indexLump{};
  Buffer vertexBuffer{};
  Buffer indexBuffer{};
  VkDevice logicalDevice = VK_NULL_HANDLE;
};

// Hands out mesh ids from 0 in registration order; open until finalize, closed for good after.
class MeshRegistry {
 public:
  // An empty name registers the mesh without one.
  int register_prism(float half_x, float half_y, float half_z, const std::string& name = {});
  int register_quad(float width, float height, std::string_view plane = "xy", bool centered = false,
                    const std::string& name = {});
  // Vertices as 5 floats each; a count that is not a multiple of 5 is refused, since it would
  // shift every later mesh's vertices.
  int register_custom(std::span<const float> vertices, std::span<const uint32_t> indices,
                      const std::string& name = {});
  // The id registered last under the name; an unknown name is an EngineError.
  int get_id(const std::string& name) const;
  // Nothing when already finalized; "No meshes registered." when nothing was.
  void finalize(const VertexBufferFinalizationChunk& chunk);

  bool finalized() const { return finalized_; }
  int mesh_count() const { return next_id_; }

  VertexMenagerie menagerie{};
  std::map<std::string, int> names{};

 private:
  int add(std::span<const float> vertices, std::span<const uint32_t> indices, const std::string& name);

  int next_id_ = 0;
  bool finalized_ = false;
};

}  // namespace morlo::engine
