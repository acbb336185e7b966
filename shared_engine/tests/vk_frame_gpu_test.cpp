// shared_engine/tests/vk_frame_gpu_test.cpp — a real window under the test X server: every pipeline
// built, frames cleared and drawn, presented, and read back both from the swapchain image and from
// the X server; the swapchain rebuilt at a new size.
#include <cmath>
#include <cstring>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/mat4x4.hpp>

#include "shared_engine/tests/vk_gpu_context.h"
#include "shared_engine/vertex_layouts.h"
#include "shared_engine/vk_error.h"

namespace morlo::engine::testing {
namespace {

using ::testing::IsEmpty;

// Draws real frames through the engine's pipelines into a window and checks the pixels that come
// back. The fixture owns one GpuContext for the window and device and at most one
// SwapchainGeneration, which build() replaces. A test makes its vertex buffers, records its draws
// in the callback given to present_frame, and may free the buffers once that call returns, because
// it waits for the GPU. TearDown destroys the generation before the context and then requires an
// empty validation log, so a test with the right pixels still fails if the layer reported an
// error.
MATCHER_P2(PixelNear, expected, tolerance, "") {
  for (int i = 0; i < 4; ++i) {
    // The tolerance applies to each channel by itself, so a pixel may be off by that much in
    // several channels at once and still match.
    if (std::abs(arg[i] - expected[i]) > tolerance) {
      *result_listener << "pixel (" << arg[0] << ", " << arg[1] << ", " << arg[2] << ", " << arg[3] << ")";
      return false;
    }
  }
  return true;
}

std::array<int, 4> rgba(int r, int g, int b, int a = 255) { return {r, g, b, a}; }

class VulkanFrameTest : public ::testing::Test {
 protected:
  // The size is a request; tests ask framebuffer_size() for the real one before they build a
  // swapchain.
  void SetUp() override { context = std::make_unique<GpuContext>(validation, 320, 240); }
  // The generation's objects belong to the context's device, so they go first. The log is checked
  // last because the layer reports objects left alive when the device is destroyed.
  void TearDown() override {
    generation.reset();
    context.reset();
    EXPECT_THAT(validation.errors, IsEmpty());
  }

  // Replaces the current generation. The old one is destroyed before the new one is made, because
  // a window surface cannot serve two live swapchains; assigning straight from make_unique would
  // overlap them. The returned reference is good until the next build() or TearDown.
  SwapchainGeneration& build(uint32_t width, uint32_t height) {
    generation.reset();
    generation = std::make_unique<SwapchainGeneration>(*context, width, height);
    return *generation;
  }

  // Waits until the window's drawable area has the size (no window manager delays it here).
  void wait_for_size(uint32_t width, uint32_t height) {
    // Waits at most about two seconds, 200 rounds of up to 10 ms, handling window events so that
    // GLFW learns the new size.
    for (int i = 0; i < 200 && context->framebuffer_size() != std::pair{width, height}; ++i) {
      glfwWaitEventsTimeout(0.01);
    }
    // A fatal failure leaves this helper but not the test that called it, which goes on to its own
    // size checks.
    ASSERT_EQ(context->framebuffer_size(), (std::pair{width, height}));
  }

  // Declared before the context so that it is destroyed after it: the context's validation sink
  // holds a pointer to this log.
  ValidationLog validation;
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<SwapchainGeneration> generation;
};

// Two triangles over the rectangle, in pixel coordinates, one colour.
std::vector<SolidVertex> solid_rect(float x0, float y0, float x1, float y1, std::array<float, 4> c) {
  // Both triangles share the diagonal from (x0, y0) to (x1, y1) and have the same winding.
  // Exchanging just the two x values or just the two y values reverses it; exchanging both pairs
  // does not.
  const float corners[6][2] = {{x0, y0}, {x1, y0}, {x1, y1}, {x1, y1}, {x0, y1}, {x0, y0}};
  std::vector<SolidVertex> out;
  for (const auto& p : corners) out.push_back({p[0], p[1], 0.0F, pack_color(c[0], c[1], c[2], c[3])});
  return out;
}

void draw_solid(VkCommandBuffer cmd, const SwapChainFrame& frame, VkPipeline pipeline, VkPipelineLayout layout,
                const Buffer& vertices, uint32_t count) {
  vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
  // Set 0 carries the camera. It is bound again with the caller's layout, so the draw does not
  // depend on the binding present_frame made through a different layout.
  vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, 0, 1, &frame.descriptorSet, 0, nullptr);
  const VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(cmd, 0, 1, &vertices.buffer, &offset);
  vkCmdDraw(cmd, count, 1, 0, 0);
}

TEST_F(VulkanFrameTest, ClearedFrameReachesTheSwapchainImageAndTheScreen) {
  const auto [w, h] = context->framebuffer_size();
  auto& gen = build(w, h);
  ASSERT_EQ(gen.bundle.extent.width, w);
  ASSERT_EQ(gen.bundle.extent.height, h);

  const Picture copy = gen.present_frame({0.2F, 0.4F, 0.6F});
  ASSERT_EQ(copy.width, w);
  // Nine points, at the edges and the middle, catch a copy that is shifted, cut short or filled in
  // part. The expected values are the clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6
  // gives 153.
  for (uint32_t y : {0U, h / 2, h - 1}) {
    for (uint32_t x : {0U, w / 2, w - 1}) EXPECT_THAT(copy.at(x, y), PixelNear(rgba(51, 102, 153), 1)) << x << "," << y;
  }

  // The copy above was taken before the image was presented, so this second look proves the
  // presentation itself. The condition tests the blue of two opposite corners; the returned
  // picture may still not meet it if time runs out, which the loop below would show.
  const Picture screen = present_until_shown(gen, {0.2F, 0.4F, 0.6F}, [](const Picture& p) {
    return std::abs(p.at(0, 0)[2] - 153) <= 1 && std::abs(p.at(p.width - 1, p.height - 1)[2] - 153) <= 1;
  });
  for (uint32_t y : {0U, h / 2, h - 1}) {
    for (uint32_t x : {0U, w / 2, w - 1}) {
      EXPECT_THAT(screen.at(x, y), PixelNear(rgba(51, 102, 153), 1)) << x << "," << y;
    }
  }
}

TEST_F(VulkanFrameTest, EveryPipelineIsBuiltForTheSwapchain) {
  const auto [w, h] = context->framebuffer_size();
  const auto& p = build(w, h).pipelines;
  EXPECT_NE(p.renderPass, VK_NULL_HANDLE);
  EXPECT_NE(p.pipelineLayout, VK_NULL_HANDLE);
  EXPECT_NE(p.linePipelineLayout, VK_NULL_HANDLE);
  EXPECT_NE(p.textPipelineLayout, VK_NULL_HANDLE);
  for (VkPipeline pipeline : {p.pipeline, p.linePipeline, p.solidTrianglePipeline, p.solid3dTrianglePipeline,
                              p.line3dPipeline, p.textPipeline}) {
    EXPECT_NE(pipeline, VK_NULL_HANDLE);
  }
  // There is one entry for each swapchain image, and a frame may land on any of them, so they are
  // all checked.
  for (const auto& frame : generation->bundle.frames) {
    EXPECT_NE(frame.framebuffer, VK_NULL_HANDLE);
    EXPECT_NE(frame.depthBufferView, VK_NULL_HANDLE);
    EXPECT_EQ(frame.depthFormat, VK_FORMAT_D32_SFLOAT);
    EXPECT_EQ(frame.width, w);
  }
}

TEST_F(VulkanFrameTest, SolidsBlendOverTheClearAndLinesAreOnePixelWide) {
  const auto [w, h] = context->framebuffer_size();
  auto& gen = build(w, h);
  // An opaque red rectangle wound clockwise, a half-transparent blue one wound the other way,
  // and a green line along y = 150.5 (pixel row 150).
  auto solids = solid_rect(20, 20, 100, 80, {1, 0, 0, 1});
  auto ccw = solid_rect(200, 80, 140, 20, {0, 0, 1, 0.5F});
  // Both rectangles share one buffer of 6 + 6 vertices, hence the count of 12 in the draw.
  solids.insert(solids.end(), ccw.begin(), ccw.end());
  const PackedColor green = pack_color(0, 1, 0, 1);
  const std::vector<SolidVertex> line = {{10, 150.5F, 0, green}, {300, 150.5F, 0, green}};
  Buffer solid_buffer = make_vertex_buffer(*context, solids);
  Buffer line_buffer = make_vertex_buffer(*context, line);

  const Picture copy = gen.present_frame({1, 1, 1}, [&](VkCommandBuffer cmd, const SwapChainFrame& frame,
                                                        const OuputBundle& p) {
    draw_solid(cmd, frame, p.solidTrianglePipeline, p.linePipelineLayout, solid_buffer, 12);
    draw_solid(cmd, frame, p.linePipeline, p.linePipelineLayout, line_buffer, 2);
  });
  // Freeing is allowed now because present_frame has waited for the frame's fence.
  destroy_buffer(context->device, solid_buffer);
  destroy_buffer(context->device, line_buffer);

  EXPECT_THAT(copy.at(60, 50), PixelNear(rgba(255, 0, 0), 1));
  // Red and green come to 0.5 * 0 + 0.5 * 1, or 128, and blue to 0.5 + 0.5, or 255. The alpha of
  // 128 is the rectangle's own; blending it like the colours would give 0.75, or 191.
  EXPECT_THAT(copy.at(170, 50), PixelNear(rgba(128, 128, 255, 128), 1));  // half blue over white, alpha kept
  EXPECT_THAT(copy.at(60, 150), PixelNear(rgba(0, 255, 0), 1));
  // The line runs through the pixel centres of row 150, so the rows on both sides must keep the
  // clear colour.
  EXPECT_THAT(copy.at(60, 149), PixelNear(rgba(255, 255, 255), 1));
  EXPECT_THAT(copy.at(60, 151), PixelNear(rgba(255, 255, 255), 1));
  EXPECT_THAT(copy.at(10, 10), PixelNear(rgba(255, 255, 255), 1));
}

TEST_F(VulkanFrameTest, TextPipelineShowsTextureTexelsTimesVertexColour) {
  const auto [w, h] = context->framebuffer_size();
  auto& gen = build(w, h);
  // Two texels of four RGBA bytes, matching the width of 2 and height of 1 given below.
  const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 0, 255, 255};  // red, blue
  Texture texture({.logicalDevice = context->device,
                   .physicalDevice = context->physicalDevice,
                   .descriptorSetLayout = context->materialDescriptorSetLayout,
                   .descriptorPool = context->materialDescriptorPool,
                   .commandBuffer = context->mainCommandbuffer,
                   .queue = context->graphicsQueue,
                   .rgba_bytes = texels,
                   .rgba_width = 2,
                   .rgba_height = 1});
  ASSERT_EQ(texture.width, 2U);
  // An image rectangle (opaque white) over x 0..200, and a glyph-like quad tinted half green.
  auto quad = [](float x0, float y0, float x1, float y1, std::array<float, 4> c) {
    // Each row is x, y, u, v. The texture coordinates run from 0 to 1 across the quad, so its left
    // half shows the red texel and its right half the blue one.
    const float v[6][4] = {{x0, y0, 0, 0}, {x1, y0, 1, 0}, {x1, y1, 1, 1},
                           {x1, y1, 1, 1}, {x0, y1, 0, 1}, {x0, y0, 0, 0}};
    std::vector<TextVertex> out;
    for (const auto& p : v) out.push_back({p[0], p[1], 0.0F, p[2], p[3], half_color(c[0], c[1], c[2], c[3])});
    return out;
  };
  // White leaves the texels as they are, while the green tint multiplies them channel by channel.
  auto vertices = quad(0, 0, 200, 100, {1, 1, 1, 1});
  auto tinted = quad(0, 120, 200, 220, {0, 1, 0, 1});
  vertices.insert(vertices.end(), tinted.begin(), tinted.end());
  Buffer buffer = make_vertex_buffer(*context, vertices);

  const Picture copy = gen.present_frame({0, 0, 0}, [&](VkCommandBuffer cmd, const SwapChainFrame& frame,
                                                        const OuputBundle& p) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.textPipeline);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.textPipelineLayout, 0, 1, &frame.descriptorSet,
                            0, nullptr);
    texture.use(cmd, p.textPipelineLayout);
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(cmd, 0, 1, &buffer.buffer, &offset);
    vkCmdDraw(cmd, 12, 1, 0, 0);
  });
  destroy_buffer(context->device, buffer);
  // The texture was made on the context's device and from its descriptor pool, so it has to go
  // before TearDown destroys them.
  texture.destroy();

  // Texel centres sit at a quarter and three quarters of the width.
  EXPECT_THAT(copy.at(50, 50), PixelNear(rgba(255, 0, 0), 2));
  // The centre of column 149 is at u = 149.5 / 200 = 0.7475, a hair from the texel centre at 0.75.
  // Even a sampler that blends neighbours would mix in about 0.5 percent of red, near 1 of 255,
  // which the tolerance of 2 covers.
  EXPECT_THAT(copy.at(149, 50), PixelNear(rgba(0, 0, 255), 2));
  EXPECT_THAT(copy.at(50, 170), PixelNear(rgba(0, 0, 0), 2));  // red texel times green is black
  // Column 260 is right of both quads, so the black clear must be there exactly.
  EXPECT_THAT(copy.at(260, 50), PixelNear(rgba(0, 0, 0), 0));
}

// The world camera: x and y from -1 to 1, +y up, z from -100 (far) to 100 (near).
UBO world_camera() {
  UBO ubo;
  // GLM indexes by column first, so p[3][2] is the depth offset. Depth is 0.5 - 0.005 * z: z = 100
  // gives 0, z = 0 gives 0.5 and z = -100 gives 1. The negative p[1][1] turns +y up, since
  // Vulkan's clip space has y pointing down.
  glm::mat4 p(0.0F);
  p[0][0] = 1.0F;
  p[1][1] = -1.0F;
  p[2][2] = -0.005F;
  p[3][2] = 0.5F;
  p[3][3] = 1.0F;
  ubo.projection = p;
  ubo.view_projection = p;
  return ubo;
}

// solid_rect leaves z at 0, so the depth is filled in afterwards. Coordinates here are world units
// for world_camera(), not pixels.
std::vector<SolidVertex> face(float x0, float y0, float x1, float y1, float z, std::array<float, 4> c) {
  auto out = solid_rect(x0, y0, x1, y1, c);
  for (SolidVertex& v : out) v.z = z;
  return out;
}

TEST_F(VulkanFrameTest, DepthPipelinesKeepNearerFacesInFrontAndEdgesOnTheirFaces) {
  const auto [w, h] = context->framebuffer_size();
  auto& gen = build(w, h);
  // The nearer green face is drawn first; the farther red face behind it must not cover it.
  auto faces = face(-0.5F, -0.5F, 0.5F, 0.5F, 10, {0, 1, 0, 1});
  // Green at z = 10 gets depth 0.45 and red at z = 0 gets 0.5. They overlap for x and y from -0.5
  // to 0.2, where red, although drawn later, must lose.
  auto back = face(-0.8F, -0.8F, 0.2F, 0.2F, 0, {1, 0, 0, 1});
  faces.insert(faces.end(), back.begin(), back.end());
  // A blue edge lying on the red face (same depth), crossing behind the green one.
  const PackedColor blue = pack_color(0, 0, 1, 1);
  const std::vector<SolidVertex> edge = {{-0.9F, 0.0F, 0, blue}, {0.9F, 0.0F, 0, blue}};
  Buffer face_buffer = make_vertex_buffer(*context, faces);
  Buffer edge_buffer = make_vertex_buffer(*context, edge);

  const Picture copy = gen.present_frame({0, 0, 0}, [&](VkCommandBuffer cmd, const SwapChainFrame& frame,
                                                        const OuputBundle& p) {
    const UBO camera = world_camera();
    // Replaces the pixel camera that present_frame wrote before this callback. The recorded draws
    // read the buffer when the GPU runs them, after submission, so both use the world camera.
    std::memcpy(frame.uniformBufferWriteLocation, &camera, sizeof(UBO));
    draw_solid(cmd, frame, p.solid3dTrianglePipeline, p.linePipelineLayout, face_buffer, 12);
    // The edge has the same depth as the red face, 0.5, and is drawn after it, so a plain "nearer
    // than" test without any bias would hide it.
    draw_solid(cmd, frame, p.line3dPipeline, p.linePipelineLayout, edge_buffer, 2);
  });
  destroy_buffer(context->device, face_buffer);
  destroy_buffer(context->device, edge_buffer);

  // Plain copies: clang 14 cannot capture structured bindings in a lambda.
  const uint32_t width = w;
  const uint32_t height = h;
  // Turns world coordinates into a pixel, with y reversed because row 0 is at the top. In a 320 by
  // 240 frame x = 0 gives column 160 and y = 0.3 gives about row 84.
  auto pixel_of = [&](float x, float y) {
    return std::pair{static_cast<uint32_t>((x + 1) / 2 * width), static_cast<uint32_t>((1 - y) / 2 * height)};
  };
  auto [cx, cy] = pixel_of(0.0F, 0.3F);
  EXPECT_THAT(copy.at(cx, cy), PixelNear(rgba(0, 255, 0), 1));  // nearer face wins
  // This point is inside the red face but left of and below the green one, which starts at -0.5.
  auto [rx, ry] = pixel_of(-0.7F, -0.6F);
  EXPECT_THAT(copy.at(rx, ry), PixelNear(rgba(255, 0, 0), 1));
  // The edge row: visible over the red face it lies on, hidden behind the green face.
  auto edge_row = [&](uint32_t x) {
    // y = 0 falls on the border between two pixel rows, so the line may land on either; three rows
    // are searched. Neither face nor the clear colour has any blue, so a strong blue value can
    // come just from the edge.
    for (uint32_t y = height / 2 - 1; y <= height / 2 + 1; ++y) {
      if (copy.at(x, y)[2] > 200) return true;
    }
    return false;
  };
  // The line starts at -0.9 and the red face at -0.8, so here the edge lies over the bare
  // background.
  EXPECT_TRUE(edge_row(pixel_of(-0.85F, 0).first)) << "outside the faces";
  EXPECT_TRUE(edge_row(pixel_of(-0.7F, 0).first));
  EXPECT_FALSE(edge_row(pixel_of(0.0F, 0).first));
}

TEST_F(VulkanFrameTest, SwapchainIsRebuiltAtANewWindowSize) {
  const auto [w, h] = context->framebuffer_size();
  // Presents once at the old size so that the rebuild replaces a swapchain that has really been
  // used.
  build(w, h).present_frame({1, 0, 0});

  glfwSetWindowSize(context->window, 400, 300);
  wait_for_size(400, 300);
  auto& gen = build(400, 300);
  EXPECT_EQ(gen.bundle.extent.width, 400U);
  EXPECT_EQ(gen.bundle.extent.height, 300U);
  for (const auto& frame : gen.bundle.frames) {
    EXPECT_EQ(frame.width, 400U);
    EXPECT_EQ(frame.height, 300U);
  }
  const Picture copy = gen.present_frame({0, 1, 0});
  ASSERT_EQ(copy.width, 400U);
  ASSERT_EQ(copy.height, 300U);
  // The last pixel of the new size does not exist in the old one, so the frame must really have
  // grown.
  EXPECT_THAT(copy.at(399, 299), PixelNear(rgba(0, 255, 0), 1));

  const Picture screen = present_until_shown(
      gen, {0, 1, 0}, [](const Picture& p) { return p.at(0, 0)[1] == 255 && p.at(399, 299)[1] == 255; });
  EXPECT_THAT(screen.at(0, 0), PixelNear(rgba(0, 255, 0), 1));
  EXPECT_THAT(screen.at(399, 299), PixelNear(rgba(0, 255, 0), 1));
}

TEST_F(VulkanFrameTest, ValidationErrorsReachTheTestLog) {
  // A zero-sized buffer breaks a valid-usage rule; the layer must report it, or the other tests'
  // "no validation errors" would prove nothing.
  VkBufferCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  info.size = 0;
  info.usage = VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  VkBuffer buffer = VK_NULL_HANDLE;
  const VkResult result = vkCreateBuffer(context->device, &info, nullptr, &buffer);
  // A driver may accept the call in spite of the report; a buffer left alive would then add an
  // error when the device is destroyed.
  if (result == VK_SUCCESS && buffer) vkDestroyBuffer(context->device, buffer, nullptr);
  // Fatal because front() on an empty vector is undefined.
  ASSERT_THAT(validation.errors, ::testing::Not(IsEmpty()));
  EXPECT_THAT(validation.errors.front(), ::testing::HasSubstr("size"));
  // TearDown expects an empty log, so the error provoked on purpose must be removed first.
  validation.errors.clear();
}

TEST_F(VulkanFrameTest, FreshFenceIsSignalled) {
  VkFence fence = make_fence(context->device);
  // A timeout of 0 just polls, so an unsignalled fence would give VK_TIMEOUT. present_frame waits
  // for its slot's fence before the first submit, when nothing could yet have signalled it.
  EXPECT_EQ(vkWaitForFences(context->device, 1, &fence, VK_TRUE, 0), VK_SUCCESS);
  vkDestroyFence(context->device, fence, nullptr);
}

TEST_F(VulkanFrameTest, MissingShaderFileFailsTheBuildAndLeavesNothingBehind) {
  const auto [w, h] = context->framebuffer_size();
  // The working generation supplies a real format and extent, so the missing file is the one thing
  // wrong with the request.
  auto& gen = build(w, h);
  try {
    auto bundle = create_graphics_pipeline({.device = context->device,
                                            .swapchainImageFormat = gen.bundle.format,
                                            .swapchainExtent = gen.bundle.extent,
                                            .vertexFilepath = shader_path("vert.spv"),
                                            .fragmentFilepath = shader_path("frag.spv"),
                                            .descriptorSetLayouts = {context->frameDescriptorSetLayout,
                                                                     context->materialDescriptorSetLayout},
                                            .lineVertexFilepath = shader_path("line_vert.spv"),
                                            .lineFragmentFilepath = "/nonexistent/line_frag.spv"});
    // Reached just when the build wrongly succeeds; freeing the bundle keeps leak reports from
    // hiding the real failure.
    destroy_pipelines(context->device, bundle);
    FAIL() << "a missing shader file was accepted";
  } catch (const EngineError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("/nonexistent/line_frag.spv"));
  }
  // Anything the failed build left alive would be reported when the device is destroyed.
}

}  // namespace
}  // namespace morlo::engine::testing
