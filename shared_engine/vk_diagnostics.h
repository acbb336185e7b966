// shared_engine/vk_diagnostics.h — the engine's console diagnostics and the validation layer's
// report callback. Silent unless debug mode is on; debug mode also decides whether the instance
// and device ask for the validation layer (see vk_device.h).
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include <vulkan/vulkan.h>

namespace morlo::engine {

// Receives every validation report (errors and warnings) while debug mode is on. Tests install
// one that fails the test on an error; nothing in the program does.
using ValidationSink =
    std::function<void(VkDebugReportFlagsEXT flags, std::string_view layer_prefix, std::string_view message)>;

class Logger {
 public:
  bool debug_mode() const { return debug_mode_; }
  // Must be set before the instance is made to add the validation layer; later it only turns
  // the console lines on or off.
  void set_debug_mode(bool flag) { debug_mode_ = flag; }

  // Where the lines go: standard output unless a test points them elsewhere (nullptr restores it).
  void set_output(std::ostream* out) { out_ = out; }

  void print(std::string_view message) const;
  // One line per item: a tab, then the item between double quotes.
  void log_list(const std::vector<std::string>& items) const;
  void log_list(const std::vector<const char*>& items) const;

  void log_device_properties(VkPhysicalDevice device) const;
  void log_device_properties(const VkPhysicalDeviceProperties& properties) const;
  void log_surface_capabilities(const VkSurfaceCapabilitiesKHR& capabilities) const;
  void log_surface_format(VkSurfaceFormatKHR surface_format) const;

  void set_validation_sink(ValidationSink sink) { sink_ = std::move(sink); }
  const ValidationSink& validation_sink() const { return sink_; }

 private:
  std::ostream& out() const;

  bool debug_mode_ = false;
  std::ostream* out_ = nullptr;
  ValidationSink sink_{};
};

// The one logger of the process.
Logger& logger();

// Creates the debug-report callback for errors and warnings (the extension's functions are looked
// up through the instance). Throws VulkanError when it cannot be made.
VkDebugReportCallbackEXT make_debug_messenger(VkInstance instance);
void destroy_debug_messenger(VkInstance instance, VkDebugReportCallbackEXT messenger);

// Prints "Validation Layer: <prefix> <message>", hands the report to the sink and lets the
// reported call go on (answers VK_FALSE).
VKAPI_ATTR VkBool32 VKAPI_CALL debug_callback(VkDebugReportFlagsEXT flags, VkDebugReportObjectTypeEXT object_type,
                                              uint64_t object, size_t location, int32_t message_code,
                                              const char* layer_prefix, const char* message, void* user_data);

// ---- Names and texts of the diagnostics (kept apart so they can be checked without a device) ----

// "Integrated GPU" and so on; empty for a type the table does not name.
std::string_view device_type_name(VkPhysicalDeviceType type);
// "vk.VK_COLOR_SPACE_SRGB_NONLINEAR_KHR"; colour spaces outside the table as "vk.VkColorSpaceKHR(<n>)".
std::string colorspace_name(VkColorSpaceKHR space);
// "vk.VK_FORMAT_UNDEFINED" .. "vk.VK_FORMAT_R8_UNORM"; other formats as "vk.VkFormat(<n>)".
std::string format_name(VkFormat format);

struct DriverVersionText {
  std::string banner;   // "----Nvidia Card Detected----" and the like
  std::string version;  // "537.58.0.0"
};
// The driver version as the vendor numbers it (NVIDIA's four fields, Intel's two on Windows,
// otherwise the standard three).
DriverVersionText driver_version_text(uint32_t vendor_id, uint32_t driver_version, bool on_windows);

// Names of the set bits, in the fixed order of the capability listing.
std::vector<std::string> transform_names(VkSurfaceTransformFlagsKHR flags);
std::vector<std::string> composite_alpha_names(VkCompositeAlphaFlagsKHR flags);
// Each usage is one or more lines: the label with its description, longer ones broken over
// lines that start with four blanks.
std::vector<std::string> image_usage_lines(VkImageUsageFlags flags);

}  // namespace morlo::engine
