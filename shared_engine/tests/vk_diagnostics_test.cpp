// shared_engine/tests/vk_diagnostics_test.cpp — the diagnostics logger's texts and its silence
// outside debug mode.
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/vk_diagnostics.h"

namespace morlo::engine {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Checks the texts that the shared diagnostics logger writes and the helpers that turn Vulkan
// values into names. The fixture points the logger at a string stream before a test, and a test
// that expects output turns debug mode on itself. logger() hands back one object that outlives the
// fixture, so its state has to be put back after a test. The driver version and naming tests
// further down call free functions and compare what they return, without the stream.
class LoggerTest : public ::testing::Test {
 protected:
  void SetUp() override { logger().set_output(&out); }
  // The logger must let go of the stream here, because out dies with the fixture right after. The
  // sink goes too, since a test may have installed a lambda that refers to locals of its finished
  // body.
  void TearDown() override {
    logger().set_debug_mode(false);
    logger().set_output(nullptr);
    logger().set_validation_sink({});
  }
  std::ostringstream out;
};

// Debug mode is not set here, so the test relies on it being off at the start and on TearDown
// switching it off after earlier tests.
TEST_F(LoggerTest, SilentOutsideDebugMode) {
  logger().print("Making an instance...");
  logger().log_list(std::vector<std::string>{"VK_KHR_surface"});
  logger().log_surface_format({VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR});
  EXPECT_EQ(out.str(), "");
}

TEST_F(LoggerTest, ListItemsAreTabbedAndQuoted) {
  logger().set_debug_mode(true);
  logger().log_list(std::vector<std::string>{"VK_KHR_surface", "VK_KHR_win32_surface"});
  EXPECT_EQ(out.str(), "\t\"VK_KHR_surface\"\n\t\"VK_KHR_win32_surface\"\n");
}

TEST_F(LoggerTest, SurfaceCapabilitiesListTransformsInOrder) {
  logger().set_debug_mode(true);
  VkSurfaceCapabilitiesKHR caps{};
  caps.minImageCount = 2;
  caps.maxImageCount = 8;
  caps.currentExtent = {640, 480};
  // The flags are combined with the rotation first, yet the identity is expected first in the
  // text: a bit mask keeps no order, so the order is the logger's.
  caps.supportedTransforms = VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR | VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  caps.currentTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  caps.supportedUsageFlags = VK_IMAGE_USAGE_TRANSFER_SRC_BIT;
  logger().log_surface_capabilities(caps);
  const std::string text = out.str();
  EXPECT_THAT(text, HasSubstr("\tminimum image count: 2\n\tmaximum image count: 8\n\tcurrent extent:\n"
                              "\t\twidth: 640\n\t\theight: 480\n"));
  EXPECT_THAT(text, HasSubstr("\tsupported transforms:\n\t\tidentity\n\t\t90 degree rotation\n\tcurrent transform:\n"));
  EXPECT_THAT(text, HasSubstr("\tsupported image usage:\n\t\ttransfer src: image can be used as the source of a "
                              "transfer command.\n"));
}

TEST_F(LoggerTest, SurfaceFormatNamesKnownAndUnknownFormats) {
  logger().set_debug_mode(true);
  logger().log_surface_format({VK_FORMAT_R8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR});
  // This format is outside the names the logger knows, so its number is printed instead; 44 is the
  // enum value of VK_FORMAT_B8G8R8A8_UNORM.
  logger().log_surface_format({VK_FORMAT_B8G8R8A8_UNORM, VK_COLOR_SPACE_SRGB_NONLINEAR_KHR});
  EXPECT_EQ(out.str(),
            "supported pixel format: vk.VK_FORMAT_R8_UNORM\n"
            "supported color space: vk.VK_COLOR_SPACE_SRGB_NONLINEAR_KHR\n"
            "supported pixel format: vk.VkFormat(44)\n"
            "supported color space: vk.VK_COLOR_SPACE_SRGB_NONLINEAR_KHR\n");
}

TEST_F(LoggerTest, DeviceLimitsAndTypeArePrinted) {
  logger().set_debug_mode(true);
  VkPhysicalDeviceProperties p{};
  p.apiVersion = VK_MAKE_API_VERSION(0, 1, 3, 230);
  // This vendor gets no numbering scheme of its own, so the standard Vulkan split and the fallback
  // banner are expected.
  p.vendorID = 0x10005;
  p.driverVersion = VK_MAKE_VERSION(0, 0, 1);
  p.deviceType = VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU;
  std::snprintf(p.deviceName, sizeof(p.deviceName), "%s", "Test GPU");
  p.limits.maxImageDimension2D = 16384;
  logger().log_device_properties(p);
  const std::string text = out.str();
  EXPECT_THAT(text, HasSubstr("Device API version: Variant: 0, Major: 1, Minor: 3, Patch: 230\n"
                              "----Fallback to standard Vulkan Versioning----\nDevice driver version: 0.0.1\n"
                              "Device type: Integrated GPU\nDevice name: Test GPU\n"));
  // The 1D limit was never filled in, so it shows the zero from p{}; the sixteen zero bytes of the
  // cache ID below come from the same place.
  EXPECT_THAT(text, HasSubstr("Physical Device Limits:\n\tMaximum 1D Image Size: 0\n\tMaximum 2D Image Size: 16384\n"));
  EXPECT_THAT(text, HasSubstr("Pipline cache Universally Unique ID: 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 \n"));
}

TEST_F(LoggerTest, ValidationReportIsPrintedHandedToTheSinkAndLetsTheCallGoOn) {
  logger().set_debug_mode(true);
  std::vector<std::string> seen;
  // The two views are copied into strings, so what is kept in seen does not depend on how long the
  // caller's text lives.
  logger().set_validation_sink([&](VkDebugReportFlagsEXT flags, std::string_view prefix, std::string_view message) {
    seen.push_back(std::string(prefix) + "|" + std::string(message) + "|" +
                   ((flags & VK_DEBUG_REPORT_ERROR_BIT_EXT) ? "error" : "warning"));
  });
  const VkBool32 go_on = debug_callback(VK_DEBUG_REPORT_ERROR_BIT_EXT, VK_DEBUG_REPORT_OBJECT_TYPE_UNKNOWN_EXT, 0, 0,
                                        0, "Validation", "bad thing", nullptr);
  // VK_FALSE tells the layer to let the Vulkan call that caused the report carry on; VK_TRUE would
  // make that call fail.
  EXPECT_EQ(go_on, VK_FALSE);
  EXPECT_EQ(out.str(), "Validation Layer: Validation bad thing\n");
  EXPECT_THAT(seen, ElementsAre("Validation|bad thing|error"));
}

// One row of the driver version table. The name becomes the test's suffix, so it must be unique
// and hold just letters, digits and underscores.
struct DriverCase {
  const char* name;
  uint32_t vendor;
  uint32_t version;
  bool windows;
  const char* banner;
  const char* text;
};

class DriverVersionTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(DriverVersionTest, NumberedAsTheVendorDoes) {
  const auto& c = GetParam();
  const auto text = driver_version_text(c.vendor, c.version, c.windows);
  EXPECT_EQ(text.banner, c.banner);
  EXPECT_EQ(text.version, c.text);
}

// The packed number is cut differently by vendor. Nvidia uses shifts of 22, 14 and 6, so 537 and
// 58 in the top two fields read 537.58.0.0. Intel on Windows has one cut at bit 14, giving
// 101.4146. Intel elsewhere falls back to the standard shifts of 22 and 12, giving 1.2.3.
INSTANTIATE_TEST_SUITE_P(
    Vendors, DriverVersionTest,
    ::testing::Values(
        DriverCase{"nvidia", 0x10DE, (537U << 22) | (58U << 14), false, "----Nvidia Card Detected----", "537.58.0.0"},
        DriverCase{"nvidia_all_fields", 0x10DE, (1U << 22) | (2U << 14) | (3U << 6) | 4U, true,
                   "----Nvidia Card Detected----", "1.2.3.4"},
        DriverCase{"intel_windows", 0x8086, (101U << 14) | 4146U, true, "----Intel Windows Detected----", "101.4146"},
        DriverCase{"intel_elsewhere", 0x8086, (1U << 22) | (2U << 12) | 3U, false,
                   "----Fallback to standard Vulkan Versioning----", "1.2.3"},
        DriverCase{"standard", 0x10005, (1U << 22) | (2U << 12) | 3U, false,
                   "----Fallback to standard Vulkan Versioning----", "1.2.3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DiagnosticNamesTest, CompositeAlphaAndUsageFollowTheirFixedOrder) {
  EXPECT_THAT(composite_alpha_names(VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR | VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR),
              ElementsAre("opaque (alpha ignored)", "inherited"));
  const auto usage = image_usage_lines(VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT);
  // Fatal on purpose: the next two checks index the vector and would read past its end if it were
  // shorter.
  ASSERT_GE(usage.size(), 2U);
  EXPECT_EQ(usage[0], "transfer dst: image can be used as the destination of a transfer command.");
  EXPECT_THAT(usage[1], ::testing::StartsWith("color attachment: "));
  // Lines after the second carry on the colour attachment description, marked by a four-space
  // indent.
  for (size_t i = 2; i < usage.size(); ++i) EXPECT_THAT(usage[i], ::testing::StartsWith("    "));
}

TEST(DiagnosticNamesTest, DeviceTypesAndColourSpaces) {
  EXPECT_EQ(device_type_name(VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU), "Discrete GPU");
  EXPECT_EQ(device_type_name(VK_PHYSICAL_DEVICE_TYPE_CPU), "CPU");
  // A value outside the enum gives an empty text, not a number as for formats.
  EXPECT_EQ(device_type_name(static_cast<VkPhysicalDeviceType>(77)), "");
  EXPECT_EQ(colorspace_name(VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT), "vk.VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT");
  EXPECT_EQ(format_name(VK_FORMAT_UNDEFINED), "vk.VK_FORMAT_UNDEFINED");
}

}  // namespace
}  // namespace morlo::engine
