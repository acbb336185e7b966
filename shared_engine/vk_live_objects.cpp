// shared_engine/vk_live_objects.cpp — the live-object count of the engine's Vulkan objects.
#include "shared_engine/vk_live_objects.h"

#include <atomic>
#include <map>
#include <mutex>
#include <numeric>
#include <type_traits>

#include <fmt/format.h>

namespace morlo::engine {

namespace {

constexpr std::array<const char*, VK_OBJECT_TYPE_COUNT> TYPE_NAMES = {
    "buffers",        "memory",      "images",          "image views",         "samplers",
    "framebuffers",   "render passes", "pipeline layouts", "pipelines",         "shader modules",
    "descriptor set layouts", "descriptor pools", "descriptor sets", "command pools", "command buffers",
    "semaphores",     "fences",      "swapchains"};

std::array<std::atomic<std::int64_t>, VK_OBJECT_TYPE_COUNT>& counters() {
  static std::array<std::atomic<std::int64_t>, VK_OBJECT_TYPE_COUNT> c{};
  return c;
}

// A non-dispatchable handle as a number, whether the platform makes it a pointer or an integer.
template <typename Handle>
std::uint64_t handle_id(Handle handle) {
  if constexpr (std::is_pointer_v<Handle>) {
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle));
  } else {
    return static_cast<std::uint64_t>(handle);
  }
}

// What each live pool still holds, so destroying the pool gives back exactly that.
struct PoolHoldings {
  std::mutex mutex;
  std::map<std::uint64_t, std::int64_t> held;

  void made(std::uint64_t pool) {
    const std::lock_guard lock(mutex);
    held[pool] = 0;
  }
  void add(std::uint64_t pool, std::int64_t count) {
    const std::lock_guard lock(mutex);
    held[pool] += count;
  }
  std::int64_t destroyed(std::uint64_t pool) {
    const std::lock_guard lock(mutex);
    const auto it = held.find(pool);
    if (it == held.end()) return 0;
    const std::int64_t count = it->second;
    held.erase(it);
    return count;
  }
};

PoolHoldings& descriptor_pools() {
  static PoolHoldings pools;
  return pools;
}
PoolHoldings& command_pools() {
  static PoolHoldings pools;
  return pools;
}

void add(VkObjectType type, std::int64_t count) {
  counters()[static_cast<std::size_t>(type)].fetch_add(count, std::memory_order_relaxed);
}

}  // namespace

std::int64_t LiveVkObjects::total() const { return std::accumulate(counts.begin(), counts.end(), std::int64_t{0}); }

std::string LiveVkObjects::describe() const {
  std::string out;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    if (!out.empty()) out += ", ";
    out += fmt::format("{} {}", TYPE_NAMES[i], counts[i]);
  }
  return out.empty() ? std::string("none") : out;
}

LiveVkObjects live_vk_objects() {
  LiveVkObjects snapshot;
  for (std::size_t i = 0; i < VK_OBJECT_TYPE_COUNT; ++i) snapshot.counts[i] = counters()[i].load(std::memory_order_relaxed);
  return snapshot;
}

void note_made(VkObjectType type, std::uint32_t count) { add(type, count); }
void note_released(VkObjectType type, std::uint32_t count) { add(type, -static_cast<std::int64_t>(count)); }

void note_sets_allocated(VkDescriptorPool pool, std::uint32_t count) {
  descriptor_pools().add(handle_id(pool), count);
  add(VkObjectType::DescriptorSet, count);
}
void note_sets_freed(VkDescriptorPool pool, std::uint32_t count) {
  descriptor_pools().add(handle_id(pool), -static_cast<std::int64_t>(count));
  add(VkObjectType::DescriptorSet, -static_cast<std::int64_t>(count));
}
void note_descriptor_pool_made(VkDescriptorPool pool) {
  descriptor_pools().made(handle_id(pool));
  add(VkObjectType::DescriptorPool, 1);
}
void note_descriptor_pool_destroyed(VkDescriptorPool pool) {
  add(VkObjectType::DescriptorSet, -descriptor_pools().destroyed(handle_id(pool)));
  add(VkObjectType::DescriptorPool, -1);
}

void note_command_buffers_allocated(VkCommandPool pool, std::uint32_t count) {
  command_pools().add(handle_id(pool), count);
  add(VkObjectType::CommandBuffer, count);
}
void note_command_buffers_freed(VkCommandPool pool, std::uint32_t count) {
  command_pools().add(handle_id(pool), -static_cast<std::int64_t>(count));
  add(VkObjectType::CommandBuffer, -static_cast<std::int64_t>(count));
}
void note_command_pool_made(VkCommandPool pool) {
  command_pools().made(handle_id(pool));
  add(VkObjectType::CommandPool, 1);
}
void note_command_pool_destroyed(VkCommandPool pool) {
  add(VkObjectType::CommandBuffer, -command_pools().destroyed(handle_id(pool)));
  add(VkObjectType::CommandPool, -1);
}

}  // namespace morlo::engine
