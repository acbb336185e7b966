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

// Keeps one signed atomic counter per object type and turns the note_* calls into additions and
// subtractions on it. Descriptor sets and command buffers also pass through a PoolHoldings, which
// remembers each pool's balance so that destroying the pool takes its remaining members off the
// count too. live_vk_objects copies the counters into a plain LiveVkObjects, and total and
// describe work on that copy. A pool has to be noted as made before its members, because made sets
// its balance to zero.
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

void add(VkObjectType type, std::int64_t count) {
  // Relaxed order is enough: each counter has to add up by itself, and no other data is published
  // through it.
  counters()[static_cast<std::size_t>(type)].fetch_add(count, std::memory_order_relaxed);
}

// The pools of one kind and what each live pool still holds, so destroying a pool gives back
// exactly that.
class PoolHoldings {
 public:
  PoolHoldings(VkObjectType pool_type, VkObjectType member_type) : pool_type_(pool_type), member_type_(member_type) {}

  void made(std::uint64_t pool) {
    const std::lock_guard lock(mutex_);
    held_[pool] = 0;
    add(pool_type_, 1);
  }
  void members(std::uint64_t pool, std::int64_t count) {
    const std::lock_guard lock(mutex_);
    // A negative count is a give-back, so 5 allocated and 2 freed leave 3 held.
    held_[pool] += count;
    add(member_type_, count);
  }
  void destroyed(std::uint64_t pool) {
    const std::lock_guard lock(mutex_);
    if (const auto it = held_.find(pool); it != held_.end()) {
      // Takes off what was not freed singly: a balance of 3 adds -3 to the member count.
      add(member_type_, -it->second);
      held_.erase(it);
    }
    add(pool_type_, -1);
  }

 private:
  VkObjectType pool_type_;
  VkObjectType member_type_;
  std::mutex mutex_;
  std::map<std::uint64_t, std::int64_t> held_;
};

PoolHoldings& descriptor_pools() {
  // Descriptor and command pools have separate maps, so equal handle numbers of the two kinds
  // cannot mix.
  static PoolHoldings pools(VkObjectType::DescriptorPool, VkObjectType::DescriptorSet);
  return pools;
}
PoolHoldings& command_pools() {
  static PoolHoldings pools(VkObjectType::CommandPool, VkObjectType::CommandBuffer);
  return pools;
}

}  // namespace

// The 64-bit start value also sets the type of the sum; a plain 0 would add up in int.
std::int64_t LiveVkObjects::total() const { return std::accumulate(counts.begin(), counts.end(), std::int64_t{0}); }

std::string LiveVkObjects::describe() const {
  std::string out;
  for (std::size_t i = 0; i < counts.size(); ++i) {
    if (counts[i] == 0) continue;
    if (!out.empty()) out += ", ";
    // Names are paired with counts by position, so TYPE_NAMES must keep the order of VkObjectType.
    out += fmt::format("{} {}", TYPE_NAMES[i], counts[i]);
  }
  return out.empty() ? std::string("none") : out;
}

LiveVkObjects live_vk_objects() {
  LiveVkObjects snapshot;
  // Counters are read one after another, so the snapshot is consistent only while no other thread
  // notes objects.
  for (std::size_t i = 0; i < VK_OBJECT_TYPE_COUNT; ++i) snapshot.counts[i] = counters()[i].load(std::memory_order_relaxed);
  return snapshot;
}

void note_made(VkObjectType type, std::uint32_t count) { add(type, count); }
// Widened to signed before the minus: negating an unsigned 1 would give 4294967295.
void note_released(VkObjectType type, std::uint32_t count) { add(type, -static_cast<std::int64_t>(count)); }

void note_sets_allocated(VkDescriptorPool pool, std::uint32_t count) { descriptor_pools().members(handle_id(pool), count); }
void note_sets_freed(VkDescriptorPool pool, std::uint32_t count) {
  descriptor_pools().members(handle_id(pool), -static_cast<std::int64_t>(count));
}
void note_descriptor_pool_made(VkDescriptorPool pool) { descriptor_pools().made(handle_id(pool)); }
void note_descriptor_pool_destroyed(VkDescriptorPool pool) { descriptor_pools().destroyed(handle_id(pool)); }

void note_command_buffers_allocated(VkCommandPool pool, std::uint32_t count) {
  command_pools().members(handle_id(pool), count);
}
void note_command_buffers_freed(VkCommandPool pool, std::uint32_t count) {
  command_pools().members(handle_id(pool), -static_cast<std::int64_t>(count));
}
void note_command_pool_made(VkCommandPool pool) { command_pools().made(handle_id(pool)); }
void note_command_pool_destroyed(VkCommandPool pool) { command_pools().destroyed(handle_id(pool)); }

}  // namespace morlo::engine
