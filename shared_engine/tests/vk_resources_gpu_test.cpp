// shared_engine/tests/vk_resources_gpu_test.cpp — textures, the mesh registry's upload and the mesh
// pipeline's instanced draw, and the window's start-up errors, on a real device under the test X
// server.
#include <cmath>
#include <cstring>
#include <memory>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <glm/gtc/matrix_transform.hpp>
#include <stb_image_write.h>

#include "shared_engine/tests/vk_gpu_context.h"
#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_meshes.h"
#include "shared_engine/vk_window.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine::testing {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Runs textures, mesh upload and the mesh pipeline against a real device, with a fresh context for
// each fixture test. The chunk helpers gather the context's handles into the input a texture
// needs, and a test that draws also builds a swapchain generation. Beyond its own expectations,
// each fixture test fails if the validation layer logged an error at any point up to the context's
// destruction. Resources made in a test body therefore have to be gone before TearDown. The window
// tests at the end stand outside the fixture, since they need start-up to fail.
class VulkanResourceTest : public ::testing::Test {
 protected:
  void SetUp() override { context = std::make_unique<GpuContext>(validation, 320, 240); }
  // The generation refers to the context and must go first. The log is read last, so that errors
  // raised while the context is torn down are counted as well.
  void TearDown() override {
    generation.reset();
    context.reset();
    EXPECT_THAT(validation.errors, IsEmpty());
  }

  TextureInputChunk chunk(VkDescriptorPool pool = VK_NULL_HANDLE) const {
    // A null pool selects the context's material pool; a test passes its own only to override
    // that.
    return {.logicalDevice = context->device,
            .physicalDevice = context->physicalDevice,
            .descriptorSetLayout = context->materialDescriptorSetLayout,
            .descriptorPool = pool ? pool : context->materialDescriptorPool,
            .commandBuffer = context->mainCommandbuffer,
            .queue = context->graphicsQueue};
  }

  TextureInputChunk bytes_chunk(const std::vector<uint8_t>& bytes, uint32_t w, uint32_t h,
                                VkDescriptorPool pool = VK_NULL_HANDLE) const {
    auto c = chunk(pool);
    c.rgba_bytes = bytes;
    c.rgba_width = w;
    c.rgba_height = h;
    return c;
  }

  // Declared before the context so that it is destroyed after it: the context reports into this
  // log until its own destructor ends.
  ValidationLog validation;
  std::unique_ptr<GpuContext> context;
  std::unique_ptr<SwapchainGeneration> generation;
};

TEST_F(VulkanResourceTest, GreyscaleImageFileBecomesAnRgbaTextureOfItsSize) {
  morlo::testing::TempDir dir;
  const std::vector<uint8_t> grey = {0, 50, 100, 150, 200, 250};
  const auto path = (dir / "grey.png").string();
  // One channel, 3 by 2 pixels, with a row stride of 3 bytes; the writer returns 0 on failure,
  // which would leave nothing to load.
  ASSERT_NE(stbi_write_png(path.c_str(), 3, 2, 1, grey.data(), 3), 0);
  auto input = chunk();
  input.filename = path;
  Texture texture(input);
  EXPECT_EQ(texture.width, 3U);
  EXPECT_EQ(texture.height, 2U);
  EXPECT_NE(texture.descriptorSet, VK_NULL_HANDLE);
  EXPECT_NE(texture.sampler, VK_NULL_HANDLE);
}

TEST_F(VulkanResourceTest, UnreadableImageFileFailsNamingIt) {
  morlo::testing::TempDir dir;
  morlo::testing::write_text(dir / "broken.png", "not a picture");
  auto input = chunk();
  input.filename = (dir / "broken.png").string();
  EXPECT_THAT([&] { Texture texture(input); }, ::testing::ThrowsMessage<EngineError>(HasSubstr("broken.png")));
}

TEST_F(VulkanResourceTest, TooFewBytesForTheSizeAreRefused) {
  const std::vector<uint8_t> bytes(7, 255);  // a 2 x 1 texture needs 8
  EXPECT_THAT([&] { Texture texture(bytes_chunk(bytes, 2, 1)); },
              ::testing::ThrowsMessage<EngineError>(HasSubstr("needs 8 bytes, got 7")));
}

TEST_F(VulkanResourceTest, MovedTextureIsReleasedOnce) {
  const std::vector<uint8_t> bytes(4, 255);
  Texture first(bytes_chunk(bytes, 1, 1));
  const VkImage image = first.image;
  Texture second(std::move(first));
  EXPECT_EQ(second.image, image);
  // The source gives up its handle, so destroying both objects releases the image once; a double
  // release would be reported by the validation layer and fail TearDown.
  EXPECT_EQ(first.image, VK_NULL_HANDLE);
  first.destroy();
  second.destroy();
  second.destroy();  // a second release does nothing
}

TEST_F(VulkanResourceTest, MeshesUploadOnceAndRegistryClosesForGood) {
  MeshRegistry registry;
  registry.register_prism(1, 1, 1);
  registry.register_quad(1, 1);
  const VertexBufferFinalizationChunk upload{.logical_device = context->device,
                                             .physical_device = context->physicalDevice,
                                             .command_buffer = context->mainCommandbuffer,
                                             .queue = context->graphicsQueue};
  registry.finalize(upload);
  ASSERT_TRUE(registry.finalized());
  const VkBuffer vertices = registry.menagerie.vertexBuffer.buffer;
  EXPECT_NE(vertices, VK_NULL_HANDLE);
  EXPECT_NE(registry.menagerie.indexBuffer.buffer, VK_NULL_HANDLE);
  // The second call must be a no-op: a new upload would replace the buffer, and the handle
  // compared on the next line would normally differ.
  registry.finalize(upload);
  EXPECT_EQ(registry.menagerie.vertexBuffer.buffer, vertices);
  EXPECT_THAT([&] { registry.register_quad(1, 1); },
              ::testing::ThrowsMessage<EngineError>(
                  ::testing::StrEq("Meshes are already finalized; register before finalize_meshes()")));
  // The buffers belong to the device, which TearDown destroys after this body, so they are
  // released here.
  registry.menagerie.destroy();
}

TEST_F(VulkanResourceTest, MeshPipelineDrawsInstancesWithTheirTransformAlphaAndCulling) {
  const auto [w, h] = context->framebuffer_size();
  generation = std::make_unique<SwapchainGeneration>(*context, w, h);
  MeshRegistry registry;
  const int card = registry.register_quad(100, 50);       // clockwise on screen: front
  // The negative width mirrors the corners in x, which reverses the winding and turns the quad's
  // back to the viewer.
  const int mirrored = registry.register_quad(-100, 50);  // counter-clockwise on screen: culled
  // Finalizing has to precede the frame, because the draw binds the buffers it creates.
  registry.finalize({.logical_device = context->device,
                     .physical_device = context->physicalDevice,
                     .command_buffer = context->mainCommandbuffer,
                     .queue = context->graphicsQueue});
  const std::vector<uint8_t> orange = {255, 128, 0, 255};
  Texture texture(bytes_chunk(orange, 1, 1));

  const Picture copy = generation->present_frame({0, 0, 0}, [&](VkCommandBuffer cmd, const SwapChainFrame& frame,
                                                                const OuputBundle& p) {
    // Entry i of both arrays belongs to instance i. The camera works in pixels, so the
    // translations are the screen positions of each quad's origin corner.
    const glm::mat4 transforms[3] = {glm::translate(glm::mat4(1), {30, 40, 0}),
                                     glm::translate(glm::mat4(1), {150, 40, 0}),
                                     glm::translate(glm::mat4(1), {300, 150, 0})};
    const float alphas[3] = {1.0F, 0.5F, 1.0F};
    // Both arrays go through the frame's write locations while the commands are being recorded, so
    // the data is in place before the GPU runs the draws.
    std::memcpy(frame.modelBufferWriteLocation, transforms, sizeof(transforms));
    std::memcpy(frame.objectDataBufferWriteLocation, alphas, sizeof(alphas));
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, p.pipeline);
    texture.use(cmd, p.pipelineLayout);
    const VkDeviceSize offset = 0;
    vkCmdBindVertexBuffers(cmd, 0, 1, &registry.menagerie.vertexBuffer.buffer, &offset);
    vkCmdBindIndexBuffer(cmd, registry.menagerie.indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
    const auto& m = registry.menagerie;
    // Two instances starting at 0 use entries 0 and 1. The vertex offset stays 0 because the
    // registry has already shifted the indices; adding one here would shift them twice.
    vkCmdDrawIndexed(cmd, m.index_count(card), 2, m.first_index(card), 0, 0);
    // The first instance is 2, so the single mirrored quad reads the third transform and alpha
    // rather than the first.
    vkCmdDrawIndexed(cmd, m.index_count(mirrored), 1, m.first_index(mirrored), 0, 2);
  });
  texture.destroy();
  registry.menagerie.destroy();

  // One step of tolerance per channel allows for rounding: half of 255 is 127.5, which may be
  // stored as 127 or 128.
  auto near = [](std::array<int, 4> px, std::array<int, 3> want) {
    return std::abs(px[0] - want[0]) <= 1 && std::abs(px[1] - want[1]) <= 1 && std::abs(px[2] - want[2]) <= 1;
  };
  // The first card covers x 30 to 130 and y 40 to 90, so this is its centre, at full alpha.
  EXPECT_TRUE(near(copy.at(80, 65), {255, 128, 0}));
  // The centre of the second card, x 150 to 250. Alpha 0.5 over the black clear halves the orange
  // to about 128, 64, 0.
  EXPECT_TRUE(near(copy.at(200, 65), {128, 64, 0}));
  // Without culling the mirrored quad would cover x 200 to 300 and y 150 to 200, with its centre
  // here; black shows that it was not drawn.
  EXPECT_TRUE(near(copy.at(250, 175), {0, 0, 0}));  // the mirrored quad was culled
  EXPECT_TRUE(near(copy.at(10, 10), {0, 0, 0}));
}

TEST(VulkanWindowTest, WindowThatCannotBeMadeIsAClearError) {
  // Starting GLFW first, with retries, keeps a refused server connection from being mistaken for
  // the window error under test.
  start_glfw_for_test();
  EXPECT_THAT([] { open_vulkan_window({.width = 0, .height = 240}); },
              ::testing::ThrowsMessage<EngineError>(HasSubstr("Could not open the window (0 x 240)")));
  glfwTerminate();
}

TEST(VulkanWindowTest, WindowSystemThatCannotStartIsAClearError) {
  // With neither display variable present GLFW has no server to connect to, so the failure comes
  // from its start-up and not from window creation.
  const morlo::testing::ScopedEnv no_display("DISPLAY", std::nullopt);
  const morlo::testing::ScopedEnv no_wayland("WAYLAND_DISPLAY", std::nullopt);
  EXPECT_THAT([] { open_vulkan_window({}); },
              ::testing::ThrowsMessage<EngineError>(HasSubstr("Could not start the window system (GLFW)")));
  glfwTerminate();
}

}  // namespace
}  // namespace morlo::engine::testing
