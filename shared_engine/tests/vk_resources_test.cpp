// shared_engine/tests/vk_resources_test.cpp — memory type choice, descriptor pool sizes, vertex
// input descriptions and shader file reading, without a device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_pipelines.h"
#include "shared_engine/vk_resources.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine {
namespace {

// Covers the parts of the Vulkan set-up that are plain computation: picking a memory type, sizing
// descriptor pools, describing vertex layouts, loading shader words and turning result codes into
// exceptions. This helper fakes a device with two memory types, device-local at index 0 and
// host-visible coherent at index 1, so each expected index can be worked out by hand. The layout
// tests pin byte offsets and binding numbers that shaders depend on, so a change there has to be
// made on both sides. Failures are expected as exceptions, not as fallback values.
VkPhysicalDeviceMemoryProperties two_types() {
  VkPhysicalDeviceMemoryProperties memory{};
  memory.memoryTypeCount = 2;
  memory.memoryTypes[0].propertyFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  memory.memoryTypes[1].propertyFlags = HOST_VISIBLE_COHERENT;
  return memory;
}

TEST(MemoryTypeTest, FirstAllowedTypeWithEveryProperty) {
  // The mask 0b11 allows both types, so the properties decide: index 0 lacks the host-visible bits
  // and index 1 is taken.
  EXPECT_EQ(find_memory_type_index(two_types(), 0b11, HOST_VISIBLE_COHERENT), 1U);
  EXPECT_EQ(find_memory_type_index(two_types(), 0b11, VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT), 0U);
}

TEST(MemoryTypeTest, NoFittingTypeIsAnErrorNotTypeZero) {
  // The mask 0b01 allows only type 0, which lacks the wanted properties. Returning 0 here would
  // pass off an unsuitable type as a match.
  EXPECT_THROW(find_memory_type_index(two_types(), 0b01, HOST_VISIBLE_COHERENT), EngineError);
  // A type beyond the device's count is never chosen, whatever the bits say.
  EXPECT_THROW(find_memory_type_index(two_types(), 0b100, 0), EngineError);
}

TEST(DescriptorPoolTest, OneEntryPerListedTypeWhateverTheCount) {
  auto data = frame_set_layout_data();
  // Only the count is lowered; the list still names three types, and the sizes must follow the
  // list.
  data.count = 1;
  // The 3 is the number of sets to provide for, and it becomes the descriptor count of every
  // entry.
  const auto sizes = descriptor_pool_sizes(3, data);
  ASSERT_EQ(sizes.size(), 3U);
  EXPECT_EQ(sizes[0].type, VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER);
  EXPECT_EQ(sizes[1].type, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
  EXPECT_EQ(sizes[2].type, VK_DESCRIPTOR_TYPE_STORAGE_BUFFER);
  for (const auto& s : sizes) EXPECT_EQ(s.descriptorCount, 3U);
}

TEST(DescriptorPoolTest, SetLayoutsMatchTheShaders) {
  const auto frame = frame_set_layout_data();
  EXPECT_EQ(frame.count, 3U);
  EXPECT_THAT(frame.indices, ::testing::ElementsAre(0U, 1U, 2U));
  EXPECT_THAT(frame.stages, ::testing::Each(VkShaderStageFlags{VK_SHADER_STAGE_VERTEX_BIT}));
  const auto material = material_set_layout_data();
  EXPECT_EQ(material.count, 1U);
  EXPECT_THAT(material.types, ::testing::ElementsAre(VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER));
  EXPECT_THAT(material.stages, ::testing::ElementsAre(VkShaderStageFlags{VK_SHADER_STAGE_FRAGMENT_BIT}));
}

struct AttributeRow {
  uint32_t location;
  VkFormat format;
  uint32_t offset;
};

void expect_layout(VkVertexInputBindingDescription binding, const std::vector<VkVertexInputAttributeDescription>& attrs,
                   uint32_t stride, const std::vector<AttributeRow>& rows) {
  EXPECT_EQ(binding.binding, 0U);
  EXPECT_EQ(binding.stride, stride);
  EXPECT_EQ(binding.inputRate, VK_VERTEX_INPUT_RATE_VERTEX);
  // A size mismatch has to leave the helper here, since the loop indexes both lists by the
  // expected rows.
  ASSERT_EQ(attrs.size(), rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(attrs[i].location, rows[i].location);
    EXPECT_EQ(attrs[i].binding, 0U);
    EXPECT_EQ(attrs[i].format, rows[i].format);
    EXPECT_EQ(attrs[i].offset, rows[i].offset);
  }
}

TEST(VertexInputTest, ThreeLayoutsAsThePipelinesReadThem) {
  // Three position floats take 12 bytes, so the texture coordinates start at 12, and their 8 bytes
  // bring the stride to 20.
  expect_layout(get_pos_uv_binding_description(), get_pos_uv_attribute_descriptions(), 20,
                {{0, VK_FORMAT_R32G32B32_SFLOAT, 0}, {1, VK_FORMAT_R32G32_SFLOAT, 12}});
  // The colour is four normalized bytes, not floats: 12 + 4 = 16.
  expect_layout(get_solid_color_binding_description(), get_solid_color_attribute_descriptions(), 16,
                {{0, VK_FORMAT_R32G32B32_SFLOAT, 0}, {1, VK_FORMAT_R8G8B8A8_UNORM, 12}});
  // The last attribute is four 16-bit floats, 8 bytes starting at 20, which gives 28.
  expect_layout(get_text_binding_description(), get_text_attribute_descriptions(), 28,
                {{0, VK_FORMAT_R32G32B32_SFLOAT, 0},
                 {1, VK_FORMAT_R32G32_SFLOAT, 12},
                 {2, VK_FORMAT_R16G16B16A16_SFLOAT, 20}});
}

TEST(ShaderFileTest, ReadsWholeWords) {
  morlo::testing::TempDir dir;
  // The explicit length of 8 is needed because the data contains zero bytes; without it the string
  // would end after four.
  morlo::testing::write_text(dir / "ok.spv", std::string("\x03\x02\x23\x07\x00\x00\x01\x00", 8));
  const auto words = read_shader_src(dir / "ok.spv");
  ASSERT_EQ(words.size(), 2U);
  EXPECT_EQ(words[0], 0x07230203U);  // the SPIR-V magic number, little-endian
}

TEST(ShaderFileTest, MissingOrTornFilesAreErrorsNamingTheFile) {
  morlo::testing::TempDir dir;
  // Six bytes are not a whole number of 32-bit words, so the file must be refused and not cut to
  // one word.
  morlo::testing::write_text(dir / "torn.spv", "abcdef");
  EXPECT_THAT([&] { read_shader_src(dir / "missing.spv"); },
              ::testing::ThrowsMessage<EngineError>(::testing::HasSubstr("missing.spv")));
  EXPECT_THAT([&] { read_shader_src(dir / "torn.spv"); },
              ::testing::ThrowsMessage<EngineError>(::testing::HasSubstr("torn.spv")));
}

TEST(ShaderFileTest, BuiltShadersAreAllThere) {
  for (const char* name : {"vert.spv", "frag.spv", "line_vert.spv", "line_frag.spv", "text_vert.spv", "text_frag.spv"}) {
    // A SPIR-V header is five words, so anything longer holds at least some instructions.
    EXPECT_GT(read_shader_src(default_shader_dir() / name).size(), 5U) << name;
  }
}

TEST(VulkanErrorTest, CarriesTheResultAndNamesIt) {
  try {
    // Vulkan counts suboptimal as a success code with a positive value, yet this check throws for
    // it, as it does for a timeout below. Callers that want to carry on after such results must
    // look at the code themselves.
    vk_check(VK_SUBOPTIMAL_KHR, "vkQueuePresentKHR");
    FAIL() << "a suboptimal result passed";
  } catch (const VulkanError& e) {
    EXPECT_EQ(e.result(), VK_SUBOPTIMAL_KHR);
    EXPECT_STREQ(e.what(), "vkQueuePresentKHR failed: VK_SUBOPTIMAL_KHR (1000001003)");
  }
  EXPECT_THROW(vk_check(VK_TIMEOUT, "vkWaitForFences"), VulkanError);
  EXPECT_NO_THROW(vk_check(VK_SUCCESS, "vkWaitForFences"));
  // A code without a known name still yields readable text containing its number.
  EXPECT_EQ(vk_result_name(static_cast<VkResult>(-12345)), "VkResult -12345");
}

}  // namespace
}  // namespace morlo::engine
