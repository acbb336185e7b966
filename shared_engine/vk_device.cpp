// shared_engine/vk_device.cpp — instance creation, device choice, logical device and queues.
#include "shared_engine/vk_device.h"

#include <algorithm>
#include <exception>

#include <GLFW/glfw3.h>
#include <fmt/format.h>

#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"

namespace morlo::engine {

namespace {

// Brings Vulkan up in stages: an instance, then a physical device, then a logical device and its
// queues. make_instance compares what it wants with what the loader reports before creating
// anything; the device functions then take that instance, and the queue functions also need a
// surface made from it. create_logical_device and get_queues each run the same family search, so
// they must be given the same physical device and surface to agree on the families. The logger's
// debug mode decides whether debug reporting and validation are requested, so it should be set
// before the first call and left alone.
constexpr const char* DRIVER_ADVICE = "Update your graphics driver, then try again.";

// The usual two-call pattern: the first call fetches the count, the second fills the array. Names
// are copied into strings because the property array dies on return. A null layer name limits the
// query to extensions of the implementation and of implicitly enabled layers.
std::vector<std::string> available_instance_extensions() {
  uint32_t count = 0;
  vk_check(vkEnumerateInstanceExtensionProperties(nullptr, &count, nullptr), "vkEnumerateInstanceExtensionProperties");
  std::vector<VkExtensionProperties> props(count);
  // The second call writes count again, so the loop below runs to count rather than props.size()
  // and stays within the entries really filled.
  vk_check(vkEnumerateInstanceExtensionProperties(nullptr, &count, props.data()),
           "vkEnumerateInstanceExtensionProperties");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(props[i].extensionName);
  return names;
}

std::vector<std::string> available_instance_layers() {
  uint32_t count = 0;
  vk_check(vkEnumerateInstanceLayerProperties(&count, nullptr), "vkEnumerateInstanceLayerProperties");
  std::vector<VkLayerProperties> props(count);
  vk_check(vkEnumerateInstanceLayerProperties(&count, props.data()), "vkEnumerateInstanceLayerProperties");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(props[i].layerName);
  return names;
}

std::vector<std::string> device_extension_names(VkPhysicalDevice device) {
  uint32_t count = 0;
  vk_check(vkEnumerateDeviceExtensionProperties(device, nullptr, &count, nullptr),
           "vkEnumerateDeviceExtensionProperties");
  std::vector<VkExtensionProperties> props(count);
  vk_check(vkEnumerateDeviceExtensionProperties(device, nullptr, &count, props.data()),
           "vkEnumerateDeviceExtensionProperties");
  std::vector<std::string> names;
  for (uint32_t i = 0; i < count; ++i) names.emplace_back(props[i].extensionName);
  return names;
}

// The pointers borrow from the strings in names: that vector must outlive the result and stay
// unmodified, or the Vulkan structures would point at freed text.
std::vector<const char*> c_strings(const std::vector<std::string>& names) {
  std::vector<const char*> out;
  out.reserve(names.size());
  for (const auto& name : names) out.push_back(name.c_str());
  return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
  return std::find(list.begin(), list.end(), name) != list.end();
}

// Only the validation layer is ever asked for, and only in debug mode; missing, it is dropped.
std::vector<std::string> debug_layers() {
  // Read anew on every call, so the instance and the logical device ask for the same layer only
  // while debug mode stays unchanged between them.
  if (!logger().debug_mode()) return {};
  return {VALIDATION_LAYER};
}

}  // namespace

// The list is static, so the reference and the data pointer that create_logical_device hands to
// Vulkan stay valid. is_suitable tests this same list, which keeps the device check and the device
// creation in step.
const std::vector<const char*>& required_device_extensions() {
  static const std::vector<const char*> extensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};
  return extensions;
}

std::vector<std::string> requested_instance_extensions() {
  std::vector<std::string> extensions;
  uint32_t count = 0;
  const char** names = glfwGetRequiredInstanceExtensions(&count);
  // GLFW returns null when it finds no way to create window surfaces; the null test then leaves
  // its part of the list empty instead of dereferencing it.
  for (uint32_t i = 0; names && i < count; ++i) extensions.emplace_back(names[i]);
  if (logger().debug_mode()) extensions.emplace_back(VK_EXT_DEBUG_REPORT_EXTENSION_NAME);
  return extensions;
}

// Keeps request order and repeats: requested {A, B, A} against available {B} gives {A, A}. An
// empty result means nothing is missing.
std::vector<std::string> missing_names(const std::vector<std::string>& requested,
                                       const std::vector<std::string>& available) {
  std::vector<std::string> missing;
  for (const auto& name : requested) {
    if (!contains(available, name)) missing.push_back(name);
  }
  return missing;
}

std::string missing_extensions_message(const std::vector<std::string>& missing) {
  return fmt::format("Vulkan window support is missing ({}). {}", fmt::join(missing, ", "), DRIVER_ADVICE);
}

VkInstance make_instance(const std::string& application_name) {
  auto& log = logger();
  log.print("Making an instance...");
  uint32_t version = 0;
  vk_check(vkEnumerateInstanceVersion(&version), "vkEnumerateInstanceVersion");
  // The version word holds the variant in its top 3 bits, then 7 bits major, 10 bits minor and 12
  // bits patch. For example 4206842 is (1 << 22) + (3 << 12) + 250 and prints as 0, 1, 3, 250.
  log.print(fmt::format("System can support Vulkan Variant: {}, Major: {}, Minor: {}, Patch: {}", version >> 29,
                        (version >> 22) & 0x7FU, (version >> 12) & 0x3FFU, version & 0xFFFU));

  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  // Only the pointer is stored, so application_name has to stay alive until vkCreateInstance
  // returns; the same holds for app itself, which info points to.
  app.pApplicationName = application_name.c_str();
  app.applicationVersion = ENGINE_API_VERSION;
  app.pEngineName = "Brasklet";
  app.engineVersion = ENGINE_API_VERSION;
  app.apiVersion = ENGINE_API_VERSION;

  const auto extensions = requested_instance_extensions();
  log.print("extensions to be requested:");
  log.log_list(extensions);
  auto layers = debug_layers();

  // Declared outside the try block because the checks after it use both lists.
  std::vector<std::string> available_extensions;
  std::vector<std::string> available_layers;
  try {
    available_extensions = available_instance_extensions();
    available_layers = available_instance_layers();
  } catch (const VulkanError&) {
    // The VulkanError is kept as the nested cause, so the user gets a readable message while the
    // original result can still be unwrapped.
    std::throw_with_nested(EngineError(std::string("Vulkan is not available. ") + DRIVER_ADVICE));
  }
  // Checked before creation because vkCreateInstance would report just a result code, without
  // saying which extension is absent.
  if (auto missing = missing_names(extensions, available_extensions); !missing.empty()) {
    throw EngineError(missing_extensions_message(missing));
  }
  // An unavailable layer would make vkCreateInstance fail, so it is removed here and startup goes
  // on without validation. This has to happen before c_strings takes pointers, since erasing moves
  // or destroys the strings.
  std::erase_if(layers, [&](const std::string& layer) { return !contains(available_layers, layer); });

  const auto extension_ptrs = c_strings(extensions);
  const auto layer_ptrs = c_strings(layers);
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  info.enabledLayerCount = static_cast<uint32_t>(layer_ptrs.size());
  info.ppEnabledLayerNames = layer_ptrs.data();
  info.enabledExtensionCount = static_cast<uint32_t>(extension_ptrs.size());
  info.ppEnabledExtensionNames = extension_ptrs.data();
  VkInstance instance = VK_NULL_HANDLE;
  const VkResult result = vkCreateInstance(&info, nullptr, &instance);
  if (result != VK_SUCCESS) {
    const auto failure = vk_failure_text("vkCreateInstance", result);
    log.print("Failed to create Instance! " + failure);
    // Throws the original result along with a two-line text: the failure first, the advice to the
    // user below it.
    throw VulkanError(result, fmt::format("Could not start Vulkan: {}\n{}", failure, DRIVER_ADVICE));
  }
  return instance;
}

// Checks extensions before layers and returns at the first missing name, so later names are
// neither tested nor logged. Two empty lists give true.
bool supported(const std::vector<std::string>& extensions, const std::vector<std::string>& layers) {
  auto& log = logger();
  const auto available_extensions = available_instance_extensions();
  log.print("Device can support the following extensions:");
  log.log_list(available_extensions);
  for (const auto& name : extensions) {
    if (!contains(available_extensions, name)) {
      log.print(fmt::format("Extension \"{}\" is **NOT** supported!", name));
      return false;
    }
    log.print(fmt::format("Extension \"{}\" is supported!", name));
  }
  const auto available_layers = available_instance_layers();
  log.print("Device can support the following layers:");
  log.log_list(available_layers);
  for (const auto& name : layers) {
    if (!contains(available_layers, name)) {
      log.print(fmt::format("Layer \"{}\" is **NOT** supported!", name));
      return false;
    }
    log.print(fmt::format("Layer \"{}\" is supported!", name));
  }
  return true;
}

bool check_device_extension_support(VkPhysicalDevice device, const std::vector<const char*>& requested) {
  const auto names = device_extension_names(device);
  logger().print("Device can support the following extensions:");
  logger().log_list(names);
  // Each C string is converted for the comparison, so text is compared and not pointers. An empty
  // request is satisfied by any device.
  return std::all_of(requested.begin(), requested.end(), [&](const char* name) { return contains(names, name); });
}

// Looks at extensions alone. A device without a graphics or present family still passes here and
// is rejected later, in distinct_queue_families.
bool is_suitable(VkPhysicalDevice device) {
  auto& log = logger();
  log.print("Checking if device is suitable");
  log.print("We are requesting device extensions:");
  log.log_list(required_device_extensions());
  const bool ok = check_device_extension_support(device, required_device_extensions());
  log.print(ok ? "Device can support the requested extensions!" : "Device can't support the requested extensions!");
  return ok;
}

std::optional<VkPhysicalDevice> choose_physical_device(VkInstance instance) {
  auto& log = logger();
  log.print("Choosing Physical Device");
  uint32_t count = 0;
  vk_check(vkEnumeratePhysicalDevices(instance, &count, nullptr), "vkEnumeratePhysicalDevices");
  std::vector<VkPhysicalDevice> devices(count);
  // With no devices there is nothing to fetch; the loop is then skipped and the function returns
  // nullopt.
  if (count > 0) vk_check(vkEnumeratePhysicalDevices(instance, &count, devices.data()), "vkEnumeratePhysicalDevices");
  log.print(fmt::format("There are {} physical devices available on this system", count));
  // Devices are tried in the order the driver stack lists them, and the search ends at the first
  // suitable one, so properties of later devices are not logged.
  for (VkPhysicalDevice device : devices) {
    log.log_device_properties(device);
    if (is_suitable(device)) return device;
  }
  return std::nullopt;
}

VkPhysicalDevice require_physical_device(VkInstance instance) {
  if (auto device = choose_physical_device(instance)) return *device;
  throw EngineError(std::string("No graphics device with Vulkan window support (VK_KHR_swapchain) was found. ") +
                    DRIVER_ADVICE);
}

// Takes the present test as a function, so the walk itself needs neither a device nor a surface.
// If family 0 has graphics only and family 1 has both, graphics moves from 0 to 1 and both slots
// end as 1. If family 1 can only present, the result is graphics 0, present 1.
QueueFamilyIndices pick_queue_families(const std::vector<VkQueueFamilyProperties>& families,
                                       const std::function<bool(uint32_t)>& presents) {
  auto& log = logger();
  QueueFamilyIndices indices;
  for (uint32_t i = 0; i < families.size(); ++i) {
    if (families[i].queueFlags & VK_QUEUE_GRAPHICS_BIT) {
      indices.graphicsFamily = i;
      log.print(fmt::format("Queue Family {} is suitable for graphics", i));
    }
    if (presents(i)) {
      indices.presentFamily = i;
      log.print(fmt::format("Queue Family {} is suitable for presenting", i));
    }
    // Tested after both slots have been updated for this family, so one family can fill both;
    // families after it are not asked about.
    if (indices.is_complete()) break;
  }
  if (!indices.is_complete()) log.print("Warning: Could not find all required queue families!");
  return indices;
}

QueueFamilyIndices find_queue_families(VkPhysicalDevice physical_device, VkInstance instance, VkSurfaceKHR surface) {
  // The entry point is looked up through the instance, and the lookup gives null when the instance
  // was made without the surface extension.
  auto surface_support = reinterpret_cast<PFN_vkGetPhysicalDeviceSurfaceSupportKHR>(
      vkGetInstanceProcAddr(instance, "vkGetPhysicalDeviceSurfaceSupportKHR"));
  if (!surface_support) {
    throw VulkanError(VK_ERROR_EXTENSION_NOT_PRESENT,
                      vk_failure_text("vkGetPhysicalDeviceSurfaceSupportKHR lookup", VK_ERROR_EXTENSION_NOT_PRESENT));
  }
  uint32_t count = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physical_device, &count, nullptr);
  std::vector<VkQueueFamilyProperties> families(count);
  vkGetPhysicalDeviceQueueFamilyProperties(physical_device, &count, families.data());
  logger().print(fmt::format("There are {} queue families available on the system.", count));
  // The lambda captures locals by reference, which is fine because pick_queue_families calls it
  // before returning and does not keep it.
  return pick_queue_families(families, [&](uint32_t i) {
    VkBool32 present = VK_FALSE;
    vk_check(surface_support(physical_device, i, surface, &present), "vkGetPhysicalDeviceSurfaceSupportKHR");
    return present == VK_TRUE;
  });
}

std::vector<uint32_t> distinct_queue_families(const QueueFamilyIndices& indices) {
  if (!indices.is_complete()) {
    throw EngineError(std::string("The graphics device has no queue that can both draw and show the window. ") +
                      DRIVER_ADVICE);
  }
  std::vector<uint32_t> families = {*indices.graphicsFamily};
  // Vulkan does not accept two plain queue requests for the same family, so a shared family is
  // listed once: graphics 0 and present 0 give {0}, graphics 0 and present 2 give {0, 2}.
  if (*indices.presentFamily != *indices.graphicsFamily) families.push_back(*indices.presentFamily);
  return families;
}

VkDevice create_logical_device(VkPhysicalDevice physical_device, VkInstance instance, VkSurfaceKHR surface) {
  const auto families = distinct_queue_families(find_queue_families(physical_device, instance, surface));
  // One value shared by the queue requests, each of which stores its address; it must therefore
  // live until vkCreateDevice has returned.
  const float priority = 1.0F;
  std::vector<VkDeviceQueueCreateInfo> queues;
  for (uint32_t family : families) {
    VkDeviceQueueCreateInfo q{};
    q.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    q.queueFamilyIndex = family;
    q.queueCount = 1;
    q.pQueuePriorities = &priority;
    queues.push_back(q);
  }
  // Every optional feature stays off. Code that needs one must enable it here and first confirm
  // that the device offers it.
  const VkPhysicalDeviceFeatures features{};
  const auto layers = debug_layers();
  const auto layer_ptrs = c_strings(layers);
  const auto& extensions = required_device_extensions();
  VkDeviceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  info.queueCreateInfoCount = static_cast<uint32_t>(queues.size());
  info.pQueueCreateInfos = queues.data();
  info.enabledLayerCount = static_cast<uint32_t>(layer_ptrs.size());
  info.ppEnabledLayerNames = layer_ptrs.data();
  info.enabledExtensionCount = static_cast<uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.data();
  info.pEnabledFeatures = &features;
  VkDevice device = VK_NULL_HANDLE;
  const VkResult result = vkCreateDevice(physical_device, &info, nullptr, &device);
  if (result != VK_SUCCESS) {
    const auto failure = vk_failure_text("vkCreateDevice", result);
    logger().print("Failed to create logical device: " + failure);
    throw VulkanError(result, failure);
  }
  logger().print("Logical device created successfully!");
  return device;
}

std::pair<VkQueue, VkQueue> get_queues(VkPhysicalDevice physical_device, VkDevice device, VkInstance instance,
                                       VkSurfaceKHR surface) {
  const auto indices = find_queue_families(physical_device, instance, surface);
  distinct_queue_families(indices);  // fails clearly on an incomplete record
  VkQueue graphics = VK_NULL_HANDLE;
  VkQueue present = VK_NULL_HANDLE;
  // Index 0 is the sole valid one, because create_logical_device asks for one queue per family.
  // With a shared family both calls return the same handle.
  vkGetDeviceQueue(device, *indices.graphicsFamily, 0, &graphics);
  vkGetDeviceQueue(device, *indices.presentFamily, 0, &present);
  return {graphics, present};
}

}  // namespace morlo::engine
