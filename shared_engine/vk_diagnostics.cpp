// shared_engine/vk_diagnostics.cpp — the engine's console diagnostics and validation reports.
#include "shared_engine/vk_diagnostics.h"

#include <array>
#include <iostream>
#include <utility>

#include <fmt/format.h>

#include "shared_engine/vk_error.h"

namespace morlo::engine {

namespace {

// Turns Vulkan structures, flags and enum values into text and writes it to one shared logger,
// which stays silent unless debug mode is on. The name helpers build strings without printing; the
// Logger methods add titles and indentation and send the lines through print or log_list to a
// chosen stream or standard output. Validation messages take the same route: make_debug_messenger
// registers debug_callback, which prints each message and passes it to an optional sink. The
// messenger belongs to an instance and has to be destroyed before it.
std::string version_fields(uint32_t version) {
  // Splits the word into 3, 7, 10 and 12 bits from the top. For example 4198400, which is (1 <<
  // 22) + (1 << 12), gives variant 0, major 1, minor 1, patch 0.
  return fmt::format("Variant: {}, Major: {}, Minor: {}, Patch: {}", version >> 29, (version >> 22) & 0x7FU,
                     (version >> 12) & 0x3FFU, version & 0xFFFU);
}

// Walks the table, so names come out in table order and a bit without an entry is silently left
// out. With TRANSFORMS, flags 0x5 gives "identity" and "180 degree rotation"; flags 0 gives an
// empty list.
template <typename Flag>
std::vector<std::string> bit_names(uint32_t flags, const std::pair<Flag, const char*>* table, size_t count) {
  std::vector<std::string> names;
  for (size_t i = 0; i < count; ++i) {
    if (flags & static_cast<uint32_t>(table[i].first)) names.emplace_back(table[i].second);
  }
  return names;
}

constexpr std::pair<VkSurfaceTransformFlagBitsKHR, const char*> TRANSFORMS[] = {
    {VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR, "identity"},
    {VK_SURFACE_TRANSFORM_ROTATE_90_BIT_KHR, "90 degree rotation"},
    {VK_SURFACE_TRANSFORM_ROTATE_180_BIT_KHR, "180 degree rotation"},
    {VK_SURFACE_TRANSFORM_ROTATE_270_BIT_KHR, "270 degree rotation"},
    {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_BIT_KHR, "horizontal mirror"},
    {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_90_BIT_KHR, "horizontal mirror, then 90 degree rotation"},
    {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_180_BIT_KHR, "horizontal mirror, then 180 degree rotation"},
    {VK_SURFACE_TRANSFORM_HORIZONTAL_MIRROR_ROTATE_270_BIT_KHR, "horizontal mirror, then 270 degree rotation"},
    {VK_SURFACE_TRANSFORM_INHERIT_BIT_KHR, "inherited"},
};

constexpr std::pair<VkCompositeAlphaFlagBitsKHR, const char*> COMPOSITE_ALPHAS[] = {
    {VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR, "opaque (alpha ignored)"},
    {VK_COMPOSITE_ALPHA_PRE_MULTIPLIED_BIT_KHR, "pre multiplied (alpha expected to already be multiplied in image)"},
    {VK_COMPOSITE_ALPHA_POST_MULTIPLIED_BIT_KHR, "post multiplied (alpha will be applied during composition)"},
    {VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR, "inherited"},
};

// Pairs a usage bit with its description, already broken into console lines; continuation lines
// carry their own leading spaces.
struct UsageText {
  VkImageUsageFlagBits bit;
  std::vector<const char*> lines;
};

const std::vector<UsageText>& usage_texts() {
  // Built on the first call and kept until the program ends, so callers may hold the reference.
  // The order here is the order in which image_usage_lines reports.
  static const std::vector<UsageText> texts = {
      {VK_IMAGE_USAGE_TRANSFER_SRC_BIT, {"transfer src: image can be used as the source of a transfer command."}},
      {VK_IMAGE_USAGE_TRANSFER_DST_BIT, {"transfer dst: image can be used as the destination of a transfer command."}},
      {VK_IMAGE_USAGE_SAMPLED_BIT,
       {"sampled: image can be used to create a VkImageView suitable for occupying a",
        "    VkDescriptorSet slot either of type VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE or",
        "    VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER, and be sampled by a shader."}},
      {VK_IMAGE_USAGE_STORAGE_BIT,
       {"storage: image can be used to create a VkImageView suitable for occupying a",
        "    VkDescriptorSet slot of type VK_DESCRIPTOR_TYPE_STORAGE_IMAGE."}},
      {VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT,
       {"color attachment: image can be used to create a VkImageView suitable for use as",
        "    a color or resolve attachment in a VkFramebuffer."}},
      {VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT,
       {"depth/stencil attachment: image can be used to create a VkImageView suitable for",
        "    use as a depth/stencil or depth/stencil resolve attachment in a VkFramebuffer."}},
      {VK_IMAGE_USAGE_TRANSIENT_ATTACHMENT_BIT,
       {"transient attachment: implementations may support using memory allocations with the",
        "    VK_MEMORY_PROPERTY_LAZILY_ALLOCATED_BIT to back an image with this usage. This",
        "    bit can be set for any image that can be used to create a VkImageView suitable for",
        "    use as a color, resolve, depth/stencil, or input attachment."}},
      {VK_IMAGE_USAGE_INPUT_ATTACHMENT_BIT,
       {"input attachment: image can be used to create a VkImageView suitable for occupying",
        "    VkDescriptorSet slot of type VK_DESCRIPTOR_TYPE_INPUT_ATTACHMENT; be read from",
        "    a shader as an input attachment; and be used as an input attachment in a framebuffer."}},
      {VK_IMAGE_USAGE_FRAGMENT_DENSITY_MAP_BIT_EXT,
       {"fragment density map: image can be used to create a VkImageView suitable for use as",
        "    a fragment density map image."}},
  };
  return texts;
}

}  // namespace

// The logger is created on first use, which makes it available however early it is called.
// Creation is thread-safe, but the writes take no lock, so messages from several threads can
// interleave.
Logger& logger() {
  static Logger instance;
  return instance;
}

// Falls back to standard output while no stream is set. A stream that is set has to outlive its
// use here.
std::ostream& Logger::out() const { return out_ ? *out_ : std::cout; }

void Logger::print(std::string_view message) const {
  if (!debug_mode_) return;
  auto& o = out();
  o << message << '\n';
  // Flushed after each message so that the last lines are already out if a later Vulkan call
  // brings the process down.
  o.flush();
}

void Logger::log_list(const std::vector<std::string>& items) const {
  if (!debug_mode_) return;
  auto& o = out();
  for (const auto& item : items) o << "\t\"" << item << "\"\n";
  o.flush();
}

void Logger::log_list(const std::vector<const char*>& items) const {
  if (!debug_mode_) return;
  // Copies into strings to reuse the other overload, after the debug test so that a silent logger
  // skips the copying. A null entry is not allowed, since a string cannot be built from it.
  log_list(std::vector<std::string>(items.begin(), items.end()));
}

// Queries the device and hands over to the overload below, which works from a filled structure and
// needs no device.
void Logger::log_device_properties(VkPhysicalDevice device) const {
  if (!debug_mode_) return;
  VkPhysicalDeviceProperties properties{};
  vkGetPhysicalDeviceProperties(device, &properties);
  log_device_properties(properties);
}

void Logger::log_device_properties(const VkPhysicalDeviceProperties& p) const {
  if (!debug_mode_) return;
  print("Device API version: " + version_fields(p.apiVersion));
#ifdef _WIN32
  constexpr bool on_windows = true;
#else
  constexpr bool on_windows = false;
#endif
  // The driver version has no common layout across vendors, so it is decoded by vendor ID and
  // platform, unlike the API version above.
  const auto driver = driver_version_text(p.vendorID, p.driverVersion, on_windows);
  print(driver.banner);
  print("Device driver version: " + driver.version);
  // An unrecognised type yields an empty name, and the line is then left out rather than printed
  // blank.
  if (auto type = device_type_name(p.deviceType); !type.empty()) print(fmt::format("Device type: {}", type));
  print(fmt::format("Device name: {}", p.deviceName));
  std::string uuid = "Pipline cache Universally Unique ID: ";
  // Bytes are printed as decimal numbers, each followed by a space: 0x0A and 0xFF become "10 255
  // ".
  for (uint8_t byte : p.pipelineCacheUUID) uuid += fmt::format("{} ", byte);
  print(uuid);
  const auto& l = p.limits;
  print("Physical Device Limits:");
  print(fmt::format("\tMaximum 1D Image Size: {}", l.maxImageDimension1D));
  print(fmt::format("\tMaximum 2D Image Size: {}", l.maxImageDimension2D));
  print(fmt::format("\tMaximum 3D Image Size: {}", l.maxImageDimension3D));
  print(fmt::format("\tMaximum 2D Cube Image Size: {}", l.maxImageDimensionCube));
  print(fmt::format("\tMaximum Image Array Layers: {}", l.maxImageArrayLayers));
  print(fmt::format("\tMaximum Descriptor Sets per stage: {}", l.maxBoundDescriptorSets));
  print(fmt::format("\tMaximum Sampler Descriptors per stage: {}", l.maxPerStageDescriptorSamplers));
}

void Logger::log_surface_capabilities(const VkSurfaceCapabilitiesKHR& c) const {
  if (!debug_mode_) return;
  auto extent = [this](const char* title, VkExtent2D e) {
    print(fmt::format("\t{}", title));
    print(fmt::format("\t\twidth: {}", e.width));
    print(fmt::format("\t\theight: {}", e.height));
  };
  auto listing = [this](const char* title, const std::vector<std::string>& entries) {
    print(fmt::format("\t{}", title));
    for (const auto& entry : entries) print("\t\t" + entry);
  };
  print("Swapchain can support the following surface capabilities:");
  print(fmt::format("\tminimum image count: {}", c.minImageCount));
  // A value of 0 here means that the surface sets no upper limit, not that no images are allowed.
  print(fmt::format("\tmaximum image count: {}", c.maxImageCount));
  // A width and height of 4294967295 are a special value: the surface has no fixed size and takes
  // that of the swapchain.
  extent("current extent:", c.currentExtent);
  extent("minimum supported extent:", c.minImageExtent);
  extent("maximum supported extent:", c.maxImageExtent);
  print(fmt::format("\tmaximum image array layers: {}", c.maxImageArrayLayers));
  listing("supported transforms:", transform_names(c.supportedTransforms));
  // The current transform is a single bit of the same flag type, so the same helper serves and
  // normally returns one name.
  listing("current transform:", transform_names(c.currentTransform));
  listing("supported alpha operations:", composite_alpha_names(c.supportedCompositeAlpha));
  listing("supported image usage:", image_usage_lines(c.supportedUsageFlags));
}

void Logger::log_surface_format(VkSurfaceFormatKHR surface_format) const {
  if (!debug_mode_) return;
  print("supported pixel format: " + format_name(surface_format.format));
  print("supported color space: " + colorspace_name(surface_format.colorSpace));
}

// Called by Vulkan during the API call that triggered the message, so the signature and calling
// convention must match the function pointer type. Null strings are replaced by empty ones before
// use, as a string_view cannot be built from null.
VKAPI_ATTR VkBool32 VKAPI_CALL debug_callback(VkDebugReportFlagsEXT flags, VkDebugReportObjectTypeEXT, uint64_t,
                                              size_t, int32_t, const char* layer_prefix, const char* message,
                                              void*) {
  const std::string_view prefix = layer_prefix ? layer_prefix : "";
  const std::string_view text = message ? message : "";
  auto& log = logger();
  log.print(fmt::format("Validation Layer: {} {}", prefix, text));
  // The sink runs in debug mode only. Its views point into memory that Vulkan owns for the
  // duration of the callback, so a sink that keeps the text has to copy it.
  if (log.debug_mode() && log.validation_sink()) log.validation_sink()(flags, prefix, text);
  // VK_FALSE lets the triggering Vulkan call carry on; VK_TRUE would ask the layer to abort it.
  return VK_FALSE;
}

VkDebugReportCallbackEXT make_debug_messenger(VkInstance instance) {
  // An extension function has to be looked up at run time. The lookup gives null unless the
  // instance was created with the debug report extension, which requested_instance_extensions adds
  // only in debug mode.
  auto create = reinterpret_cast<PFN_vkCreateDebugReportCallbackEXT>(
      vkGetInstanceProcAddr(instance, "vkCreateDebugReportCallbackEXT"));
  if (!create) {
    throw VulkanError(VK_ERROR_EXTENSION_NOT_PRESENT,
                      vk_failure_text("vkCreateDebugReportCallbackEXT lookup", VK_ERROR_EXTENSION_NOT_PRESENT));
  }
  VkDebugReportCallbackCreateInfoEXT info{};
  info.sType = VK_STRUCTURE_TYPE_DEBUG_REPORT_CALLBACK_CREATE_INFO_EXT;
  // Just these two kinds reach the callback; information, debug and performance messages have
  // their own bits and are not delivered.
  info.flags = VK_DEBUG_REPORT_ERROR_BIT_EXT | VK_DEBUG_REPORT_WARNING_BIT_EXT;
  info.pfnCallback = debug_callback;
  VkDebugReportCallbackEXT messenger = VK_NULL_HANDLE;
  vk_check(create(instance, &info, nullptr, &messenger), "vkCreateDebugReportCallbackEXT");
  return messenger;
}

// A null instance or messenger is ignored, so cleanup can call this even when no messenger was
// made. The handle is passed by value, so the caller's copy is not cleared and must not be passed
// in again.
void destroy_debug_messenger(VkInstance instance, VkDebugReportCallbackEXT messenger) {
  if (!instance || !messenger) return;
  auto destroy = reinterpret_cast<PFN_vkDestroyDebugReportCallbackEXT>(
      vkGetInstanceProcAddr(instance, "vkDestroyDebugReportCallbackEXT"));
  if (destroy) destroy(instance, messenger, nullptr);
}

std::string_view device_type_name(VkPhysicalDeviceType type) {
  switch (type) {
    case VK_PHYSICAL_DEVICE_TYPE_OTHER: return "Other";
    case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU: return "Integrated GPU";
    case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU: return "Discrete GPU";
    case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU: return "Virtual GPU";
    case VK_PHYSICAL_DEVICE_TYPE_CPU: return "CPU";
    // The empty view tells log_device_properties to skip the line; the other results are literals
    // and stay valid for good.
    default: return {};
  }
}

std::string colorspace_name(VkColorSpaceKHR space) {
  switch (space) {
// Expands to a case that returns the constant's own spelling after "vk.", so label and text cannot
// drift apart. format_name uses it too, which is why it is undefined only there.
#define MORLO_NAME(n) \
  case n:             \
    return "vk." #n;
    MORLO_NAME(VK_COLOR_SPACE_SRGB_NONLINEAR_KHR)
    MORLO_NAME(VK_COLOR_SPACE_DISPLAY_P3_NONLINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_EXTENDED_SRGB_LINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_DCI_P3_NONLINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_BT709_LINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_BT709_NONLINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_BT2020_LINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_HDR10_ST2084_EXT)
    MORLO_NAME(VK_COLOR_SPACE_DOLBYVISION_EXT)
    MORLO_NAME(VK_COLOR_SPACE_HDR10_HLG_EXT)
    MORLO_NAME(VK_COLOR_SPACE_ADOBERGB_LINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_ADOBERGB_NONLINEAR_EXT)
    MORLO_NAME(VK_COLOR_SPACE_PASS_THROUGH_EXT)
    MORLO_NAME(VK_COLOR_SPACE_EXTENDED_SRGB_NONLINEAR_EXT)
    default:
      // Values without a case keep their number, so 5 prints as vk.VkColorSpaceKHR(5).
      return fmt::format("vk.VkColorSpaceKHR({})", static_cast<int>(space));
  }
}

// Names just the ten formats numbered 0 to 9. Others show their number: VK_FORMAT_B8G8R8A8_SRGB
// prints as vk.VkFormat(50).
std::string format_name(VkFormat format) {
  switch (format) {
    MORLO_NAME(VK_FORMAT_UNDEFINED)
    MORLO_NAME(VK_FORMAT_R4G4_UNORM_PACK8)
    MORLO_NAME(VK_FORMAT_R4G4B4A4_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_B4G4R4A4_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_R5G6B5_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_B5G6R5_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_R5G5B5A1_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_B5G5R5A1_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_A1R5G5B5_UNORM_PACK16)
    MORLO_NAME(VK_FORMAT_R8_UNORM)
#undef MORLO_NAME
    default:
      return fmt::format("vk.VkFormat({})", static_cast<int>(format));
  }
}

DriverVersionText driver_version_text(uint32_t vendor_id, uint32_t v, bool on_windows) {
  if (vendor_id == 0x10DE) {
    // This vendor packs four fields of 10, 8, 8 and 6 bits. For example 2246066368 is (535 << 22)
    // + (129 << 14) + (3 << 6) and prints as 535.129.3.0.
    return {"----Nvidia Card Detected----",
            fmt::format("{}.{}.{}.{}", (v >> 22) & 0x3FFU, (v >> 14) & 0xFFU, (v >> 6) & 0xFFU, v & 0x3FU)};
  }
  if (vendor_id == 0x8086 && on_windows) {
    // Two fields, the lower one 14 bits wide: 1656895 is (101 << 14) + 2111 and prints as
    // 101.2111. On other platforms the same vendor ID falls through to the standard layout.
    return {"----Intel Windows Detected----", fmt::format("{}.{}", v >> 14, v & 0x3FFFU)};
  }
  // Here the major part takes all ten upper bits, with no separate variant, so 4198400 prints as
  // 1.1.0.
  return {"----Fallback to standard Vulkan Versioning----",
          fmt::format("{}.{}.{}", v >> 22, (v >> 12) & 0x3FFU, v & 0xFFFU)};
}

std::vector<std::string> transform_names(VkSurfaceTransformFlagsKHR flags) {
  return bit_names(flags, TRANSFORMS, std::size(TRANSFORMS));
}

std::vector<std::string> composite_alpha_names(VkCompositeAlphaFlagsKHR flags) {
  return bit_names(flags, COMPOSITE_ALPHAS, std::size(COMPOSITE_ALPHAS));
}

// Flattens the matching descriptions into one list, so it can hold more lines than there are bits
// set: flags 0x12, transfer destination and color attachment, give 1 + 2 = 3 lines. Bits without a
// description add nothing.
std::vector<std::string> image_usage_lines(VkImageUsageFlags flags) {
  std::vector<std::string> lines;
  for (const auto& usage : usage_texts()) {
    if (!(flags & usage.bit)) continue;
    for (const char* line : usage.lines) lines.emplace_back(line);
  }
  return lines;
}

}  // namespace morlo::engine
