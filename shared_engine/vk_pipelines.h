// shared_engine/vk_pipelines.h — the engine's one render pass, its six graphics pipelines with their
// three layouts, shader modules from SPIR-V files, and the Vulkan vertex input descriptions of the
// three vertex layouts (vertex_layouts.h).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include <vulkan/vulkan.h>

#include "shared_engine/vertex_layouts.h"

namespace morlo::engine {

// ---- Vertex input ------------------------------------------------------------------------------

VkVertexInputBindingDescription binding_description(const VertexLayout& layout);
std::vector<VkVertexInputAttributeDescription> attribute_descriptions(const VertexLayout& layout);

// Textured mesh (x, y, z, u, v; 20 bytes).
inline VkVertexInputBindingDescription get_pos_uv_binding_description() {
  return binding_description(MESH_VERTEX_LAYOUT);
}
inline std::vector<VkVertexInputAttributeDescription> get_pos_uv_attribute_descriptions() {
  return attribute_descriptions(MESH_VERTEX_LAYOUT);
}
// Solid colour (x, y, z, r, g, b, a; 28 bytes): lines, triangles, rectangles, polygons, 3D objects.
inline VkVertexInputBindingDescription get_solid_color_binding_description() {
  return binding_description(SOLID_VERTEX_LAYOUT);
}
inline std::vector<VkVertexInputAttributeDescription> get_solid_color_attribute_descriptions() {
  return attribute_descriptions(SOLID_VERTEX_LAYOUT);
}
// Text (x, y, z, u, v, r, g, b, a; 36 bytes): glyph quads and image rectangles.
inline VkVertexInputBindingDescription get_text_binding_description() {
  return binding_description(TEXT_VERTEX_LAYOUT);
}
inline std::vector<VkVertexInputAttributeDescription> get_text_attribute_descriptions() {
  return attribute_descriptions(TEXT_VERTEX_LAYOUT);
}

// ---- Shaders -----------------------------------------------------------------------------------

// The shader folder the build compiled into (MORLO_SHADER_DIR).
std::filesystem::path default_shader_dir();

// The whole file as SPIR-V words. A missing or unreadable file, or one whose length is not a
// whole number of words, is an EngineError naming the file.
std::vector<uint32_t> read_shader_src(const std::filesystem::path& filename);
VkShaderModule create_shader_module(VkDevice device, const std::filesystem::path& filename);

// ---- Render pass and pipelines -----------------------------------------------------------------

struct InputBundle {
  VkDevice device = VK_NULL_HANDLE;
  VkFormat swapchainImageFormat = VK_FORMAT_UNDEFINED;
  VkExtent2D swapchainExtent{};
  std::filesystem::path vertexFilepath{};
  std::filesystem::path fragmentFilepath{};
  std::vector<VkDescriptorSetLayout> descriptorSetLayouts{};  // the mesh pipeline's (sets 0 and 1)
  VkFormat depthFormat = VK_FORMAT_UNDEFINED;                 // undefined: VK_FORMAT_D32_SFLOAT
  std::filesystem::path lineVertexFilepath{};                 // both line paths empty: no line pipelines
  std::filesystem::path lineFragmentFilepath{};
  std::optional<std::vector<VkDescriptorSetLayout>> lineDescriptorSetLayouts{};  // absent: set 0 alone
  std::filesystem::path textVertexFilepath{};                 // both text paths empty: no text pipeline
  std::filesystem::path textFragmentFilepath{};
  std::optional<std::vector<VkDescriptorSetLayout>> textDescriptorSetLayouts{};  // absent: the mesh sets
};

// What create_graphics_pipeline makes; all of it belongs to one swapchain extent.
struct OuputBundle {
  VkPipelineLayout pipelineLayout = VK_NULL_HANDLE;
  VkRenderPass renderPass = VK_NULL_HANDLE;
  VkPipeline pipeline = VK_NULL_HANDLE;
  VkPipeline linePipeline = VK_NULL_HANDLE;
  VkPipelineLayout linePipelineLayout = VK_NULL_HANDLE;
  VkPipeline solidTrianglePipeline = VK_NULL_HANDLE;
  VkPipeline solid3dTrianglePipeline = VK_NULL_HANDLE;
  VkPipeline line3dPipeline = VK_NULL_HANDLE;
  VkPipeline textPipeline = VK_NULL_HANDLE;
  VkPipelineLayout textPipelineLayout = VK_NULL_HANDLE;
};
using OutputBundle = OuputBundle;

// The render pass, then the mesh, line-family and text pipelines. A failure releases what was
// made so far and is raised (a file error or a VulkanError carrying the result).
OuputBundle create_graphics_pipeline(const InputBundle& input);

// Colour (cleared, stored, ends ready to present) and depth (cleared, not stored) in one subpass,
// with the external dependency that makes its layout transitions and clears wait for the
// acquired image (the submit waits on it at the colour-attachment-output stage).
VkRenderPass create_render_pass(VkDevice device, VkFormat swapchainImageFormat,
                                VkFormat depthFormat = VK_FORMAT_UNDEFINED);
VkPipelineLayout create_pipeline_layout(VkDevice device, const std::vector<VkDescriptorSetLayout>& layouts);

// Destroys, each when present, the text pipeline and layout, the 3D solid, 3D line, solid
// triangle and line pipelines, the line layout, the mesh pipeline and layout, then the render
// pass, and clears the bundle.
void destroy_pipelines(VkDevice device, OuputBundle& bundle);

}  // namespace morlo::engine
