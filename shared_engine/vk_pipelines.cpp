// shared_engine/vk_pipelines.cpp — render pass, pipeline layouts, shader modules and pipelines.
#include "shared_engine/vk_pipelines.h"

#include <fstream>

#include <fmt/format.h>

#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_live_objects.h"

namespace morlo::engine {

namespace {

// Builds the render pass, pipeline layouts and pipelines for one swapchain format and extent,
// reading the SPIR-V files along the way. create_graphics_pipeline drives the work: render pass
// first, then the mesh pipeline, then the line group and the text pipeline if both shader paths of
// each are given. make_pipeline joins the SharedState with a PipelineSpec that holds what differs.
// On a failure part-way the bundle filled so far goes to destroy_pipelines. Viewport and scissor
// are fixed in the pipelines, so a new extent needs new ones.
VkFormat float_format(uint32_t components) {
  switch (components) {
    case 1: return VK_FORMAT_R32_SFLOAT;
    case 2: return VK_FORMAT_R32G32_SFLOAT;
    case 3: return VK_FORMAT_R32G32B32_SFLOAT;
    case 4: return VK_FORMAT_R32G32B32A32_SFLOAT;
    default: throw EngineError(fmt::format("A vertex attribute of {} floats has no format", components));
  }
}

// The fixed-function state every pipeline shares, kept alive while the pipelines are made.
struct SharedState {
  VkViewport viewport{};
  VkRect2D scissor{};
  VkPipelineViewportStateCreateInfo viewport_state{};
  VkPipelineMultisampleStateCreateInfo multisample{};
  VkPipelineColorBlendAttachmentState blend_attachment{};
  VkPipelineColorBlendStateCreateInfo blend{};
  VkPipelineDepthStencilStateCreateInfo depth_3d{};
  VkPipelineDepthStencilStateCreateInfo depth_test_only{};
  VkPipelineDepthStencilStateCreateInfo depth_2d{};

  explicit SharedState(VkExtent2D extent) {
    // The height is positive, so Vulkan's own direction holds: clip-space y of -1 is the top row
    // of the image. Depth maps to 0..1, with smaller values nearer under the compare operation
    // used below.
    viewport = {0.0F, 0.0F, static_cast<float>(extent.width), static_cast<float>(extent.height), 0.0F, 1.0F};
    scissor = {{0, 0}, extent};
    viewport_state.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    viewport_state.viewportCount = 1;
    // Points at a member of this same object, as do pScissors and pAttachments, so the object must
    // stay where it is until the last pipeline has been made.
    viewport_state.pViewports = &viewport;
    viewport_state.scissorCount = 1;
    viewport_state.pScissors = &scissor;

    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    // Has to equal the sample count of both render pass attachments, which is also one.
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;
    multisample.sampleShadingEnable = VK_FALSE;

    // Straight alpha over the destination; the stored alpha is the last source alpha.
    blend_attachment.blendEnable = VK_TRUE;
    // A source of 1.0 with alpha 0.25 over a destination of 0.0 gives 1.0 * 0.25 + 0.0 * 0.75 =
    // 0.25.
    blend_attachment.srcColorBlendFactor = VK_BLEND_FACTOR_SRC_ALPHA;
    blend_attachment.dstColorBlendFactor = VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    blend_attachment.colorBlendOp = VK_BLEND_OP_ADD;
    blend_attachment.srcAlphaBlendFactor = VK_BLEND_FACTOR_ONE;
    blend_attachment.dstAlphaBlendFactor = VK_BLEND_FACTOR_ZERO;
    blend_attachment.alphaBlendOp = VK_BLEND_OP_ADD;
    blend_attachment.colorWriteMask =
        VK_COLOR_COMPONENT_R_BIT | VK_COLOR_COMPONENT_G_BIT | VK_COLOR_COMPONENT_B_BIT | VK_COLOR_COMPONENT_A_BIT;
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.logicOpEnable = VK_FALSE;
    blend.attachmentCount = 1;
    blend.pAttachments = &blend_attachment;

    // Solids test and write depth, so they hide one another in whatever order they are drawn. The
    // second state is hidden by nearer solids but leaves the depth image unchanged. The 2D state
    // ignores depth, so there a later draw covers an earlier one.
    depth_3d = depth_state(true, true);
    depth_test_only = depth_state(true, false);
    depth_2d = depth_state(false, false);
  }
  // A copy's create-infos would still point at the viewport, scissor and blend attachment of the
  // original.
  SharedState(const SharedState&) = delete;
  SharedState& operator=(const SharedState&) = delete;

  static VkPipelineDepthStencilStateCreateInfo depth_state(bool test, bool write) {
    VkPipelineDepthStencilStateCreateInfo d{};
    d.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    d.depthTestEnable = test ? VK_TRUE : VK_FALSE;
    d.depthWriteEnable = write ? VK_TRUE : VK_FALSE;
    // Strictly less: a fragment at exactly the stored depth is rejected. An edge lying on a face
    // would therefore lose to that face if it were not pulled nearer.
    d.depthCompareOp = VK_COMPARE_OP_LESS;
    d.depthBoundsTestEnable = VK_FALSE;
    d.minDepthBounds = 0.0F;
    d.maxDepthBounds = 1.0F;
    d.stencilTestEnable = VK_FALSE;
    return d;
  }
};

// What one pipeline has of its own. The vertices and depth pointers are borrowed and start out
// null; make_pipeline dereferences vertices without a check, and the render pass has a depth
// attachment, so both must be set. Whatever they point at must live until make_pipeline returns.
struct PipelineSpec {
  VkPipelineLayout layout = VK_NULL_HANDLE;
  VkShaderModule vertex = VK_NULL_HANDLE;
  VkShaderModule fragment = VK_NULL_HANDLE;
  const VertexLayout* vertices = nullptr;
  VkPrimitiveTopology topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;
  VkCullModeFlags cull = VK_CULL_MODE_NONE;
  VkFrontFace front_face = VK_FRONT_FACE_COUNTER_CLOCKWISE;
  const VkPipelineDepthStencilStateCreateInfo* depth = nullptr;
  bool depth_bias = false;
  float depth_pull = 0.0F;  // the line shader's specialisation constant 0
};

// How far the 3D edges are pulled towards the viewer, in depth units (the world camera spans 200
// world units over the depth range, so this is about 0.003 of a world unit).
constexpr float EDGE_DEPTH_PULL = 1.0F / 65536.0F;

// Creates one pipeline from the shared and the particular state and counts it once it exists. The
// create-info is a tree of pointers into locals, shared and spec, which have to stay alive only
// until vkCreateGraphicsPipelines returns. The caller owns the result.
VkPipeline make_pipeline(VkDevice device, VkRenderPass render_pass, const SharedState& shared,
                         const PipelineSpec& spec) {
  // Kept in named locals because the vertex input state below stores their addresses.
  const auto binding = binding_description(*spec.vertices);
  const auto attributes = attribute_descriptions(*spec.vertices);
  VkPipelineVertexInputStateCreateInfo vertex_input{};
  vertex_input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  vertex_input.vertexBindingDescriptionCount = 1;
  vertex_input.pVertexBindingDescriptions = &binding;
  vertex_input.vertexAttributeDescriptionCount = static_cast<uint32_t>(attributes.size());
  vertex_input.pVertexAttributeDescriptions = attributes.data();

  VkPipelineInputAssemblyStateCreateInfo assembly{};
  assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  assembly.topology = spec.topology;
  assembly.primitiveRestartEnable = VK_FALSE;

  VkPipelineRasterizationStateCreateInfo raster{};
  raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  raster.depthClampEnable = VK_FALSE;
  raster.rasterizerDiscardEnable = VK_FALSE;
  raster.polygonMode = VK_POLYGON_MODE_FILL;
  // A line width other than 1.0 would need the device's wideLines feature.
  raster.lineWidth = 1.0F;
  raster.cullMode = spec.cull;
  raster.frontFace = spec.front_face;
  // The bias pulls polygons towards the viewer; Vulkan does not apply it to lines, which is why
  // the 3D edges also carry a depth pull in their vertex shader.
  raster.depthBiasEnable = spec.depth_bias ? VK_TRUE : VK_FALSE;
  // Negative values lower the depth, which the LESS comparison treats as nearer. The slope factor
  // adds more for polygons that are steep to the view, whose depth changes quickly from pixel to
  // pixel.
  raster.depthBiasConstantFactor = spec.depth_bias ? -2.0F : 0.0F;
  raster.depthBiasClamp = 0.0F;
  raster.depthBiasSlopeFactor = spec.depth_bias ? -2.0F : 0.0F;

  // Constant id 0 takes its four bytes from offset 0 of the data, which is spec.depth_pull itself.
  // The vertex shader's constant must therefore be a 32-bit float with id 0.
  const VkSpecializationMapEntry pull_entry{0, 0, sizeof(float)};
  VkSpecializationInfo pull{};
  pull.mapEntryCount = 1;
  pull.pMapEntries = &pull_entry;
  pull.dataSize = sizeof(float);
  pull.pData = &spec.depth_pull;

  VkPipelineShaderStageCreateInfo stages[2]{};
  stages[0].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[0].stage = VK_SHADER_STAGE_VERTEX_BIT;
  stages[0].module = spec.vertex;
  // Both shader files must name their entry point main.
  stages[0].pName = "main";
  // Only the line shaders declare the constant; the others are given none.
  stages[0].pSpecializationInfo = spec.vertices == &SOLID_VERTEX_LAYOUT ? &pull : nullptr;
  stages[1].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stages[1].stage = VK_SHADER_STAGE_FRAGMENT_BIT;
  stages[1].module = spec.fragment;
  stages[1].pName = "main";

  // No dynamic state is given, so viewport, scissor and line width cannot be changed while
  // recording.
  VkGraphicsPipelineCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  info.stageCount = 2;
  info.pStages = stages;
  info.pVertexInputState = &vertex_input;
  info.pInputAssemblyState = &assembly;
  info.pViewportState = &shared.viewport_state;
  info.pRasterizationState = &raster;
  info.pMultisampleState = &shared.multisample;
  info.pDepthStencilState = spec.depth;
  info.pColorBlendState = &shared.blend;
  info.layout = spec.layout;
  // The pipeline can be used only with this render pass or one compatible with it, meaning the
  // same attachment formats and sample counts.
  info.renderPass = render_pass;
  info.subpass = 0;
  VkPipeline pipeline = VK_NULL_HANDLE;
  // Made without a pipeline cache. A failure throws here, before the count is raised, so the count
  // holds only pipelines that exist.
  vk_check(vkCreateGraphicsPipelines(device, VK_NULL_HANDLE, 1, &info, nullptr, &pipeline),
           "vkCreateGraphicsPipelines");
  note_made(VkObjectType::Pipeline);
  return pipeline;
}

// A pair of shader modules that goes away as soon as its pipelines exist.
struct ModulePair {
  VkDevice device = VK_NULL_HANDLE;
  VkShaderModule vertex = VK_NULL_HANDLE;
  VkShaderModule fragment = VK_NULL_HANDLE;

  ModulePair(VkDevice d, const std::filesystem::path& vertex_path, const std::filesystem::path& fragment_path)
      : device(d) {
    vertex = load(vertex_path);
    try {
      fragment = load(fragment_path);
    } catch (...) {
      // The destructor does not run for an object whose constructor threw, so the vertex module
      // has to be released by hand.
      release(vertex);
      throw;
    }
  }
  // Vulkan lets a module be destroyed once the pipelines made from it exist, even while those
  // pipelines are still in use.
  ~ModulePair() {
    release(vertex);
    release(fragment);
  }
  void release(VkShaderModule& module) const {
    release_object(device, module, vkDestroyShaderModule, VkObjectType::ShaderModule);
  }
  ModulePair(const ModulePair&) = delete;
  ModulePair& operator=(const ModulePair&) = delete;

  VkShaderModule load(const std::filesystem::path& path) const {
    // Printed before loading, so in debug mode the last such line names the file that failed.
    logger().print(fmt::format("Load shader module: {}", path.string()));
    return create_shader_module(device, path);
  }
};

}  // namespace

VkVertexInputBindingDescription binding_description(const VertexLayout& layout) {
  // The input advances once per vertex; instanced attributes are not provided for.
  return {layout.binding, layout.stride, VK_VERTEX_INPUT_RATE_VERTEX};
}

std::vector<VkVertexInputAttributeDescription> attribute_descriptions(const VertexLayout& layout) {
  std::vector<VkVertexInputAttributeDescription> out;
  for (uint32_t i = 0; i < layout.attribute_count; ++i) {
    const auto& a = layout.attributes[i];
    // Runs for packed and half-float colours too, before their format replaces the result, so
    // their component count must also lie between 1 and 4.
    VkFormat format = float_format(a.components);
    // Four bytes, each read by the shader as a float from 0 to 1: a byte of 128 arrives as 128 /
    // 255, about 0.502.
    if (a.format == AttributeFormat::PackedColor) format = VK_FORMAT_R8G8B8A8_UNORM;
    // Four 16-bit floats, eight bytes in all, which can carry values above 1.
    if (a.format == AttributeFormat::HalfColor) format = VK_FORMAT_R16G16B16A16_SFLOAT;
    out.push_back({a.location, layout.binding, format, a.offset});
  }
  return out;
}

std::filesystem::path default_shader_dir() {
#ifdef MORLO_SHADER_DIR
  return MORLO_SHADER_DIR;
#else
  // A relative path, so the shaders are then looked up from the process's working directory.
  return "shader";
#endif
}

// Reads a whole SPIR-V file into 32-bit words. A file that cannot be opened, has an unsuitable
// length or cannot be read in full is an EngineError naming the path.
std::vector<uint32_t> read_shader_src(const std::filesystem::path& filename) {
  // Opened at its end, so that tellg gives the length; binary mode keeps the bytes from being
  // translated.
  std::ifstream file(filename, std::ios::binary | std::ios::ate);
  if (!file) throw EngineError(fmt::format("Failed to open shader file: {}", filename.string()));
  const auto size = static_cast<size_t>(file.tellg());
  // SPIR-V is a stream of 32-bit words: 1022 bytes leave a remainder of 2 and are refused, as is
  // an empty file.
  if (size == 0 || size % 4 != 0) {
    throw EngineError(fmt::format("Shader file is not SPIR-V (length {} is not a whole number of words): {}", size,
                                  filename.string()));
  }
  // A vector of words instead of bytes gives the alignment that pCode requires; 1024 bytes become
  // 256 words.
  std::vector<uint32_t> words(size / 4);
  // Goes back to the start, since opening and measuring left the position at the end.
  file.seekg(0);
  if (!file.read(reinterpret_cast<char*>(words.data()), static_cast<std::streamsize>(size))) {
    throw EngineError(fmt::format("Failed to read shader file: {}", filename.string()));
  }
  return words;
}

VkShaderModule create_shader_module(VkDevice device, const std::filesystem::path& filename) {
  const auto code = read_shader_src(filename);
  VkShaderModuleCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  // Vulkan wants the size in bytes although pCode points at words, so 256 words are given as 1024.
  info.codeSize = code.size() * sizeof(uint32_t);
  info.pCode = code.data();
  VkShaderModule module = VK_NULL_HANDLE;
  // The path becomes part of the error text, as the Vulkan result alone would not tell which
  // shader was rejected.
  vk_check(vkCreateShaderModule(device, &info, nullptr, &module),
           fmt::format("vkCreateShaderModule ({})", filename.string()));
  note_made(VkObjectType::ShaderModule);
  return module;
}

// Describes a single subpass drawing to one colour and one depth attachment. Framebuffers and
// clear values must follow the same order: colour at index 0, depth at index 1.
VkRenderPass create_render_pass(VkDevice device, VkFormat swapchainImageFormat, VkFormat depthFormat) {
  VkAttachmentDescription attachments[2]{};
  attachments[0].format = swapchainImageFormat;
  attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
  // Clearing goes together with the undefined initial layout below: the image's old contents may
  // be dropped, so each pass starts afresh whatever state the image was in.
  attachments[0].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
  attachments[0].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[0].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  // The pass itself moves the image to the layout presentation needs, so no barrier has to follow
  // for that.
  attachments[0].finalLayout = VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
  // An undefined format falls back to 32-bit float depth; the framebuffer's depth image must then
  // have that format too.
  attachments[1].format = depthFormat == VK_FORMAT_UNDEFINED ? VK_FORMAT_D32_SFLOAT : depthFormat;
  attachments[1].samples = VK_SAMPLE_COUNT_1_BIT;
  attachments[1].loadOp = VK_ATTACHMENT_LOAD_OP_CLEAR;
  // Depth matters only within the pass, so it need not be written back to memory.
  attachments[1].storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[1].stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
  attachments[1].stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
  attachments[1].initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;

  const VkAttachmentReference colour_ref{0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
  const VkAttachmentReference depth_ref{1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
  VkSubpassDescription subpass{};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = 1;
  subpass.pColorAttachments = &colour_ref;
  subpass.pDepthStencilAttachment = &depth_ref;

  // The image-available semaphore is waited on at the colour-attachment-output stage; without
  // this dependency the layout transition and clear could run before the image is acquired.
  // The depth stages join in because the depth image's previous frame may still be writing it.
  VkSubpassDependency dependency{};
  // External as the source covers work submitted before this pass, so the dependency also reaches
  // across to the previous frame.
  dependency.srcSubpass = VK_SUBPASS_EXTERNAL;
  dependency.dstSubpass = 0;
  dependency.srcStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                            VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
  dependency.srcAccessMask = VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
  dependency.dstStageMask = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT |
                            VK_PIPELINE_STAGE_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_LATE_FRAGMENT_TESTS_BIT;
  // Depth needs both kinds of access: the clear and the solids write it, and the depth test reads
  // it.
  dependency.dstAccessMask = VK_ACCESS_COLOR_ATTACHMENT_WRITE_BIT | VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT |
                             VK_ACCESS_DEPTH_STENCIL_ATTACHMENT_READ_BIT;

  VkRenderPassCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  info.attachmentCount = 2;
  info.pAttachments = attachments;
  info.subpassCount = 1;
  info.pSubpasses = &subpass;
  info.dependencyCount = 1;
  info.pDependencies = &dependency;
  VkRenderPass render_pass = VK_NULL_HANDLE;
  vk_check(vkCreateRenderPass(device, &info, nullptr, &render_pass), "vkCreateRenderPass");
  note_made(VkObjectType::RenderPass);
  return render_pass;
}

// The position in the list is the set number the shaders use: the first layout is set 0. An empty
// list gives a layout without descriptor sets.
VkPipelineLayout create_pipeline_layout(VkDevice device, const std::vector<VkDescriptorSetLayout>& layouts) {
  VkPipelineLayoutCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  info.setLayoutCount = static_cast<uint32_t>(layouts.size());
  info.pSetLayouts = layouts.data();
  // Without push constants, data set per draw has to reach the shaders through descriptors or
  // vertex input.
  info.pushConstantRangeCount = 0;
  VkPipelineLayout layout = VK_NULL_HANDLE;
  vk_check(vkCreatePipelineLayout(device, &info, nullptr, &layout), "vkCreatePipelineLayout");
  note_made(VkObjectType::PipelineLayout);
  return layout;
}

// Returns a bundle that the caller owns and gives back through destroy_pipelines with the same
// device. Either everything asked for is made or the call throws and keeps nothing.
OuputBundle create_graphics_pipeline(const InputBundle& input) {
  // Declared outside the try block so that it outlives each make_pipeline call; the specs below
  // point at its depth states.
  const SharedState shared(input.swapchainExtent);
  OuputBundle out;
  auto& log = logger();
  try {
    out.renderPass = create_render_pass(input.device, input.swapchainImageFormat, input.depthFormat);

    {
      // The surrounding braces end the life of the modules as soon as the mesh pipeline is made,
      // before the next pair is loaded.
      const ModulePair modules(input.device, input.vertexFilepath, input.fragmentFilepath);
      out.pipelineLayout = create_pipeline_layout(input.device, input.descriptorSetLayouts);
      // Only this pipeline culls: triangles that appear counter-clockwise on screen are dropped.
      // The line, solid and text pipelines draw both sides.
      out.pipeline = make_pipeline(input.device, out.renderPass, shared,
                                   {.layout = out.pipelineLayout,
                                    .vertex = modules.vertex,
                                    .fragment = modules.fragment,
                                    .vertices = &MESH_VERTEX_LAYOUT,
                                    .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST,
                                    .cull = VK_CULL_MODE_BACK_BIT,
                                    .front_face = VK_FRONT_FACE_CLOCKWISE,
                                    .depth = &shared.depth_3d});
    }

    // One path without the other counts as none, and the whole line group is skipped.
    if (!input.lineVertexFilepath.empty() && !input.lineFragmentFilepath.empty()) {
      const ModulePair modules(input.device, input.lineVertexFilepath, input.lineFragmentFilepath);
      std::vector<VkDescriptorSetLayout> layouts;
      // Layouts given for the lines are used as they stand, even an empty list. Otherwise the
      // lines take the mesh pipeline's set 0 alone, or no set if the meshes have none.
      if (input.lineDescriptorSetLayouts) {
        layouts = *input.lineDescriptorSetLayouts;
      } else if (!input.descriptorSetLayouts.empty()) {
        layouts = {input.descriptorSetLayouts.front()};
      }
      out.linePipelineLayout = create_pipeline_layout(input.device, layouts);
      // The four pipelines of this group share one layout and one pair of modules. The address of
      // SOLID_VERTEX_LAYOUT is also what make_pipeline compares to decide whether to pass the
      // depth pull, so a copy of that layout would lose it.
      const PipelineSpec base{.layout = out.linePipelineLayout,
                              .vertex = modules.vertex,
                              .fragment = modules.fragment,
                              .vertices = &SOLID_VERTEX_LAYOUT,
                              .cull = VK_CULL_MODE_NONE,
                              .front_face = VK_FRONT_FACE_COUNTER_CLOCKWISE};
      // Copies the common spec and fills in the rest. With edges set, the shader constant becomes
      // 1 / 65536, about 0.000015; without it the constant is still passed, as 0.
      auto with = [&](VkPrimitiveTopology topology, const VkPipelineDepthStencilStateCreateInfo* depth, bool edges) {
        PipelineSpec spec = base;
        spec.topology = topology;
        spec.depth = depth;
        spec.depth_bias = edges;
        spec.depth_pull = edges ? EDGE_DEPTH_PULL : 0.0F;
        return make_pipeline(input.device, out.renderPass, shared, spec);
      };
      // The flat lines and triangles ignore depth, so they cover whatever was drawn before them in
      // the pass.
      out.linePipeline = with(VK_PRIMITIVE_TOPOLOGY_LINE_LIST, &shared.depth_2d, false);
      out.solidTrianglePipeline = with(VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, &shared.depth_2d, false);
      out.solid3dTrianglePipeline = with(VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST, &shared.depth_3d, false);
      // Depth is tested but not written: nearer solids hide the edges, while the edges do not
      // block anything drawn later.
      out.line3dPipeline = with(VK_PRIMITIVE_TOPOLOGY_LINE_LIST, &shared.depth_test_only, true);
      log.print("Line pipeline (LINE_LIST) created");
      log.print("Solid triangle pipeline (TRIANGLE_LIST) created");
      log.print("3D solid + 3D line pipelines (depth) created");
    }

    if (!input.textVertexFilepath.empty() && !input.textFragmentFilepath.empty()) {
      const ModulePair modules(input.device, input.textVertexFilepath, input.textFragmentFilepath);
      // Unlike the lines, text without layouts of its own takes the mesh pipeline's whole list, so
      // set numbers beyond 0 keep their meaning.
      out.textPipelineLayout = create_pipeline_layout(
          input.device, input.textDescriptorSetLayouts ? *input.textDescriptorSetLayouts : input.descriptorSetLayouts);
      out.textPipeline = make_pipeline(input.device, out.renderPass, shared,
                                       {.layout = out.textPipelineLayout,
                                        .vertex = modules.vertex,
                                        .fragment = modules.fragment,
                                        .vertices = &TEXT_VERTEX_LAYOUT,
                                        .topology = VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST,
                                        .cull = VK_CULL_MODE_NONE,
                                        .front_face = VK_FRONT_FACE_COUNTER_CLOCKWISE,
                                        .depth = &shared.depth_2d});
      log.print("Text pipeline (glyph TRIANGLE_LIST) created");
    }
  } catch (...) {
    // Handles not reached yet are null and are skipped, so the bundle can be passed on at whatever
    // point the failure came.
    destroy_pipelines(input.device, out);
    throw;
  }
  return out;
}

// Releases each pipeline before its layout, and the render pass last. Vulkan requires that
// submitted work using the pipelines has finished by then. The handles are cleared as they go, so
// a second call on the same bundle does nothing.
void destroy_pipelines(VkDevice device, OuputBundle& b) {
  auto pipeline = [device](VkPipeline& p) { release_object(device, p, vkDestroyPipeline, VkObjectType::Pipeline); };
  auto layout = [device](VkPipelineLayout& l) {
    release_object(device, l, vkDestroyPipelineLayout, VkObjectType::PipelineLayout);
  };
  pipeline(b.textPipeline);
  layout(b.textPipelineLayout);
  pipeline(b.solid3dTrianglePipeline);
  pipeline(b.line3dPipeline);
  pipeline(b.solidTrianglePipeline);
  pipeline(b.linePipeline);
  layout(b.linePipelineLayout);
  pipeline(b.pipeline);
  layout(b.pipelineLayout);
  release_object(device, b.renderPass, vkDestroyRenderPass, VkObjectType::RenderPass);
}

}  // namespace morlo::engine
