// shared_engine/vk_meshes.cpp — mesh builders, the mesh registry and its one-time upload.
#include "shared_engine/vk_meshes.h"

#include <cstring>

#include <fmt/format.h>

#include "shared_engine/vk_error.h"

namespace morlo::engine {

namespace {

// Builds prism and quad vertices, gathers the registered meshes into one vertex lump and one index
// lump in host memory, and copies both into device-local buffers. MeshRegistry::add picks the id
// and passes the data to VertexMenagerie::consume, which shifts the indices and records the mesh's
// range. finalize sends each lump through a staging buffer of its own, and once it has succeeded
// add refuses further meshes. The logical device must outlive the menagerie's buffers, because the
// destructor releases them through it.
struct Corner {
  float x, y, z;
};

constexpr float FACE_UVS[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

// Fills target by way of a temporary staging buffer, which is released on success and on failure
// alike. If the copy throws, target may already hold a buffer; it is left to the caller, and
// VertexMenagerie::finalize releases it through destroy.
void upload_lump(const VertexBufferFinalizationChunk& chunk, const void* data, VkDeviceSize size,
                 VkBufferUsageFlags usage, Buffer& target) {
  Buffer staging = create_buffer({.size = size,
                                  .usage = VK_BUFFER_USAGE_TRANSFER_SRC_BIT,
                                  .logical_device = chunk.logical_device,
                                  .physical_device = chunk.physical_device,
                                  .memory_properties = HOST_VISIBLE_COHERENT});
  try {
    void* address = map_buffer(chunk.logical_device, staging);
    // No flush follows the write, so it relies on the staging memory being host-coherent.
    std::memcpy(address, data, size);
    vkUnmapMemory(chunk.logical_device, staging.buffer_memory);
    target = create_buffer({.size = size,
                            .usage = VK_BUFFER_USAGE_TRANSFER_DST_BIT | usage,
                            .logical_device = chunk.logical_device,
                            .physical_device = chunk.physical_device,
                            .memory_properties = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT});
    // The copy must have finished on the queue when this returns, since the staging buffer is
    // destroyed right after.
    copy_buffer(staging, target, size, chunk.queue, chunk.command_buffer);
  } catch (...) {
    destroy_buffer(chunk.logical_device, staging);
    throw;
  }
  destroy_buffer(chunk.logical_device, staging);
}

}  // namespace

const std::vector<uint32_t>& prism_indices() {
  static const std::vector<uint32_t> indices = [] {
    std::vector<uint32_t> out;
    for (uint32_t face = 0; face < 6; ++face) {
      // Each face has four vertices of its own, so face 1 gets 4, 5, 6, 6, 7, 4.
      for (uint32_t i : QUAD_INDICES) out.push_back(4 * face + i);
    }
    return out;
  }();
  return indices;
}

std::vector<float> make_prism(float hx, float hy, float hz) {
  // Corners are repeated per face instead of shared, because the same corner needs different UVs
  // on different faces. Their order within a face matters: corner i receives FACE_UVS[i], and
  // QUAD_INDICES cuts the face along the diagonal from corner 0 to corner 2.
  const Corner faces[6][4] = {
      {{-hx, -hy, -hz}, {hx, -hy, -hz}, {hx, hy, -hz}, {-hx, hy, -hz}},  // z = -hz
      {{-hx, -hy, hz}, {hx, -hy, hz}, {hx, hy, hz}, {-hx, hy, hz}},      // z = +hz
      {{hx, -hy, -hz}, {hx, -hy, hz}, {hx, hy, hz}, {hx, hy, -hz}},      // x = +hx
      {{-hx, -hy, hz}, {-hx, -hy, -hz}, {-hx, hy, -hz}, {-hx, hy, hz}},  // x = -hx
      {{-hx, hy, -hz}, {hx, hy, -hz}, {hx, hy, hz}, {-hx, hy, hz}},      // y = +hy
      {{-hx, -hy, hz}, {hx, -hy, hz}, {hx, -hy, -hz}, {-hx, -hy, -hz}},  // y = -hy
  };
  std::vector<float> vertices;
  vertices.reserve(24 * MESH_FLOATS_PER_VERTEX);
  for (const auto& face : faces) {
    for (int i = 0; i < 4; ++i) {
      vertices.insert(vertices.end(), {face[i].x, face[i].y, face[i].z, FACE_UVS[i][0], FACE_UVS[i][1]});
    }
  }
  return vertices;
}

std::vector<float> make_quad(float width, float height, std::string_view plane, bool centered) {
  // Must come before the loop, whose last branch takes whatever is neither xy nor xz to be yz.
  if (plane != "xy" && plane != "xz" && plane != "yz") {
    throw EngineError(fmt::format("plane must be 'xy', 'xz', or 'yz', got '{}'", plane));
  }
  // A width of 2 runs from -1 to 1 when centred and from 0 to 2 otherwise.
  const float ox = centered ? -width / 2 : 0.0F;
  const float oy = centered ? -height / 2 : 0.0F;
  const float x1 = ox + width;
  const float y1 = oy + height;
  const float corners[4][2] = {{ox, oy}, {x1, oy}, {x1, y1}, {ox, y1}};
  std::vector<float> vertices;
  vertices.reserve(4 * MESH_FLOATS_PER_VERTEX);
  for (int i = 0; i < 4; ++i) {
    // a runs along the plane's first letter and b along its second; the remaining axis stays 0.
    const float a = corners[i][0];
    const float b = corners[i][1];
    if (plane == "xy") {
      vertices.insert(vertices.end(), {a, b, 0.0F});
    } else if (plane == "xz") {
      vertices.insert(vertices.end(), {a, 0.0F, b});
    } else {
      vertices.insert(vertices.end(), {0.0F, a, b});
    }
    vertices.insert(vertices.end(), {FACE_UVS[i][0], FACE_UVS[i][1]});
  }
  return vertices;
}

// ---- VertexMenagerie ---------------------------------------------------------------------------

VertexMenagerie::~VertexMenagerie() { destroy(); }

void VertexMenagerie::consume(int meshType, std::span<const float> vertexData, std::span<const uint32_t> indexData) {
  // Counted before the new vertices are appended, so it is the number of vertices already in the
  // lump. After one quad (20 floats) it is 4, and a second quad's indices 0, 1, 2, 2, 3, 0 are
  // stored as 4, 5, 6, 6, 7, 4.
  const auto base = static_cast<uint32_t>(vertexLump.size() / MESH_FLOATS_PER_VERTEX);
  firstIndices[meshType] = static_cast<uint32_t>(indexLump.size());
  indexCounts[meshType] = static_cast<uint32_t>(indexData.size());
  for (uint32_t index : indexData) indexLump.push_back(index + base);
  vertexLump.insert(vertexLump.end(), vertexData.begin(), vertexData.end());
}

void VertexMenagerie::finalize(const VertexBufferFinalizationChunk& chunk) {
  // Reached when the registered meshes were all empty; Vulkan does not allow a buffer of size
  // zero.
  if (vertexLump.empty() || indexLump.empty()) {
    throw EngineError("Registered meshes hold no vertices or no indices; nothing can be uploaded.");
  }
  // Set before the uploads, because destroy does nothing without a device and the catch below
  // depends on it.
  logicalDevice = chunk.logical_device;
  try {
    upload_lump(chunk, vertexLump.data(), vertexLump.size() * sizeof(float), VK_BUFFER_USAGE_VERTEX_BUFFER_BIT,
                vertexBuffer);
    upload_lump(chunk, indexLump.data(), indexLump.size() * sizeof(uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                indexBuffer);
  } catch (...) {
    // If the index upload fails, the vertex buffer is already there and has to go as well.
    destroy();
    throw;
  }
}

void VertexMenagerie::destroy() {
  if (!logicalDevice) return;
  destroy_buffer(logicalDevice, vertexBuffer);
  destroy_buffer(logicalDevice, indexBuffer);
}

uint32_t VertexMenagerie::first_index(int meshType) const {
  auto it = firstIndices.find(meshType);
  return it == firstIndices.end() ? 0 : it->second;
}

uint32_t VertexMenagerie::index_count(int meshType) const {
  auto it = indexCounts.find(meshType);
  return it == indexCounts.end() ? 0 : it->second;
}

// ---- MeshRegistry ------------------------------------------------------------------------------

int MeshRegistry::add(std::span<const float> vertices, std::span<const uint32_t> indices, const std::string& name) {
  if (finalized_) throw EngineError("Meshes are already finalized; register before finalize_meshes()");
  const int id = next_id_;
  menagerie.consume(id, vertices, indices);
  // A name used again moves to the newer mesh; the older one stays drawable by its id.
  if (!name.empty()) names[name] = id;
  ++next_id_;
  return id;
}

int MeshRegistry::register_prism(float half_x, float half_y, float half_z, const std::string& name) {
  const auto vertices = make_prism(half_x, half_y, half_z);
  return add(vertices, prism_indices(), name);
}

int MeshRegistry::register_quad(float width, float height, std::string_view plane, bool centered,
                                const std::string& name) {
  const auto vertices = make_quad(width, height, plane, centered);
  return add(vertices, QUAD_INDICES, name);
}

int MeshRegistry::register_custom(std::span<const float> vertices, std::span<const uint32_t> indices,
                                  const std::string& name) {
  // 12 floats leave a remainder of 2 and are refused; an empty list passes.
  if (vertices.size() % MESH_FLOATS_PER_VERTEX != 0) {
    throw EngineError(fmt::format("Mesh vertices must be 5 floats each (x, y, z, u, v); got {} floats",
                                  vertices.size()));
  }
  return add(vertices, indices, name);
}

int MeshRegistry::get_id(const std::string& name) const {
  auto it = names.find(name);
  if (it == names.end()) throw EngineError(fmt::format("Unknown mesh name: '{}'", name));
  return it->second;
}

void MeshRegistry::finalize(const VertexBufferFinalizationChunk& chunk) {
  if (finalized_) return;
  if (next_id_ == 0) throw EngineError("No meshes registered.");
  menagerie.finalize(chunk);
  // Set only after the upload succeeded, so a failure leaves the registry open with its lumps in
  // place.
  finalized_ = true;
}

}  // namespace morlo::engine
