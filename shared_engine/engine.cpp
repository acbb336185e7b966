// shared_engine/engine.cpp — engine start-up, the frame loop, swapchain recreation and teardown.
#include "shared_engine/engine.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include <fmt/format.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "shared_engine/frame_digest.h"
#include "shared_engine/vk_commands.h"
#include "shared_engine/vk_device.h"
#include "shared_engine/vk_diagnostics.h"
#include "shared_engine/vk_error.h"
#include "shared_engine/vk_window.h"

#ifndef MORLO_ENGINE_DIR
// When the build defines no engine directory, default_engine_dir falls back to the process's
// current working directory, so relative lookups then depend on where the program was started.
#define MORLO_ENGINE_DIR "."
#endif

namespace morlo::engine {

namespace {

// Vulkan timeouts are in nanoseconds. The same second bounds both the fence wait and the image
// acquire in render; an acquire that runs out of time returns VK_TIMEOUT and takes the recreate
// path like other failures there.
constexpr uint64_t ONE_SECOND_NS = 1'000'000'000ULL;
// The starting size for a vertex stream's first buffer, 65536 bytes. upload_stream doubles from
// here, so small streams do not reallocate with each few added vertices.
constexpr VkDeviceSize MIN_SLOT_BUFFER = 64 * 1024;

// Creates a buffer and leaves it mapped until release_mapped, so per-frame uploads are plain
// memory copies. The memory is host-coherent, which is why no flush follows those copies.
Buffer mapped_buffer(VkDevice device, VkPhysicalDevice physical, VkDeviceSize size, VkBufferUsageFlags usage,
                     void*& mapped) {
  Buffer buffer = create_buffer({.size = size, .usage = usage, .logical_device = device,
                                 .physical_device = physical, .memory_properties = HOST_VISIBLE_COHERENT});
  try {
    mapped = map_buffer(device, buffer);
  } catch (...) {
    // The caller has not received the buffer yet when mapping fails, so nobody else could free it.
    destroy_buffer(device, buffer);
    throw;
  }
  return buffer;
}

// Unmaps before the memory is freed and clears the pointer, so a later call skips the unmap.
// upload_stream also calls it on a stream that has no buffer yet, where the null pointer skips
// that step.
void release_mapped(VkDevice device, Buffer& buffer, void*& mapped) {
  if (mapped) vkUnmapMemory(device, buffer.buffer_memory);
  mapped = nullptr;
  destroy_buffer(device, buffer);
}

// The capacity in bytes of each stream's batch: a frame beyond it has already failed on the CPU.
constexpr std::array<std::size_t, 10> STREAM_CAPACITY = {
    RectangleBatch::CAPACITY_BYTES,  TriangleBatch::CAPACITY_BYTES,   PolygonBatch::CAPACITY_BYTES,
    LineBatch::CAPACITY_BYTES,       SceneObjectBatch::CAPACITY_BYTES, SceneObjectBatch::CAPACITY_BYTES,
    RectangleBatch::CAPACITY_BYTES,  TriangleBatch::CAPACITY_BYTES,   LineBatch::CAPACITY_BYTES,
    TextBatch::CAPACITY_BYTES};

}  // namespace

std::filesystem::path default_engine_dir() { return MORLO_ENGINE_DIR; }

// The cache hooks capture this and read the device, queue and pools only when called, which lets
// the cache be constructed before build() has made any of them. The engine must stay at the same
// address for as long as the cache may call them.
Engine::Engine(int w, int h, GLFWwindow* win, EngineOptions options)
    : width(w),
      height(h),
      window(win),
      options_(std::move(options)),
      rgba_cache_(TextureHooks{
          .make = [this](std::span<const std::uint8_t> rgba, int tw, int th) -> std::unique_ptr<GpuTexture> {
            // RGBA cache textures take their descriptor sets from the same material pool as the
            // materials, loose textures and font atlases. That is why the cache is given
            // live_textures() as its count and not just its own size.
            return make_rgba_texture(rgba, tw, th);
          },
          .wait_idle = [this] { vkQueueWaitIdle(graphicsQueue); },
          .textures_alive = [this] { return live_textures(); },
          .pool_budget = MATERIAL_POOL_SIZE - 256,
      }) {
  // A constructor that throws gets no destructor call, so whatever build() managed to create has
  // to be released here before the exception goes on.
  try {
    build();
  } catch (...) {
    release_all();
    closed_ = true;
    throw;
  }
}

Engine::~Engine() {
  try {
    close();
  } catch (...) {
    // Nothing more can be done for a device that fails while it is torn down.
  }
}

// The order follows the dependencies: the surface is needed to choose the device and queues, the
// swapchain made in make_device fixes the image count and depth format, and the framebuffers need
// both the swapchain images and the render pass that comes with the pipelines.
void Engine::build() {
  logger().print("Making a graphics engine");
  create_instance();
  surface = create_window_surface(instance, window);
  logger().print("Successfully created Vulkan surface");
  make_device();
  make_descriptor_set_layouts();
  make_pipeline();
  commandPool = make_command_pool(
      {.device = device, .physicalDevice = physicalDevice, .surface = surface, .instance = instance});
  mainCommandbuffer = make_command_buffer({.device = device, .commandPool = commandPool});
  make_slots();
  make_slot_resources();
  make_quad_indices();
  make_framebuffers({.device = device, .renderpass = pipelines.renderPass, .swapchainExtent = swapchainExtent},
                    swapchainFrames);
  make_assets();
}

void Engine::create_instance() {
  instance = make_instance(APPLICATION_NAME);
  if (!instance) throw EngineError("Failed to create Vulkan instance!");
  // The messenger exists only in debug mode, so release_all tests the handle before destroying it.
  if (logger().debug_mode()) debugMessenger = make_debug_messenger(instance);
  logger().print("Vulkan instance created successfully!");
}

void Engine::make_device() {
  logger().print("Creating logical device...");
  physicalDevice = require_physical_device(instance);
  device = create_logical_device(physicalDevice, instance, surface);
  std::tie(graphicsQueue, presentQueue) = get_queues(physicalDevice, device, instance, surface);
  make_swapchain();
  frameNumber = 0;
}

// Makes the swapchain and the state that follows from it. rebuild_swapchain calls it again, so
// anything sized by the image count or built for the format has to be brought up to date after it
// returns.
void Engine::make_swapchain() {
  // A negative size is raised to 0 before the unsigned cast; without that, -1 would ask for a
  // width of 4294967295.
  SwapChainBundle bundle = create_swapchain(instance, device, physicalDevice, surface,
                                            static_cast<uint32_t>(std::max(width, 0)),
                                            static_cast<uint32_t>(std::max(height, 0)));
  swapchain = bundle.swapchain;
  swapchainFrames = std::move(bundle.frames);
  swapchainFormat = bundle.format;
  swapchainExtent = bundle.extent;
  // One frame slot per swapchain image: three images give three slots, three sets of slot buffers
  // and a frameNumber that runs from 0 to 2.
  maxFramesInFlight = static_cast<uint32_t>(swapchainFrames.size());
  // Each image's render-finished semaphore: signalled by the submit that draws it, waited on by its
  // present. The camera and instance buffers live in the frame slots instead.
  for (auto& frame : swapchainFrames) frame.renderFinished = make_semaphore(device);
  // Part of the frame digest. A new swapchain has images that were not drawn yet, so a frame equal
  // to the last presented one must still be drawn once.
  ++swapchain_generation_;
}

// These layouts do not depend on the swapchain, so they outlive its recreation. Both the pipelines
// and the descriptor sets are made from them and must agree on the bindings.
void Engine::make_descriptor_set_layouts() {
  frameDescriptorSetLayout = make_descriptor_set_layout(device, frame_set_layout_data());
  materialDescriptorSetLayout = make_descriptor_set_layout(device, material_set_layout_data());
}

void Engine::make_pipeline() {
  // The render pass must name the same depth format as the depth images its framebuffers will
  // hold, so it is taken from the swapchain's first frame. The 32-bit float format stands in when
  // there is no frame or its format is undefined.
  const VkFormat depth = swapchainFrames.empty() || swapchainFrames.front().depthFormat == VK_FORMAT_UNDEFINED
                             ? VK_FORMAT_D32_SFLOAT
                             : swapchainFrames.front().depthFormat;
  const auto& dir = options_.shader_dir;
  // The position in each layout list is the set number: frame data is set 0 and the material
  // texture is set 1. The line pipeline lists only set 0, which is why draw_solid_range binds no
  // texture.
  pipelines = create_graphics_pipeline({
      .device = device,
      .swapchainImageFormat = swapchainFormat,
      .swapchainExtent = swapchainExtent,
      .vertexFilepath = dir / "vert.spv",
      .fragmentFilepath = dir / "frag.spv",
      .descriptorSetLayouts = {frameDescriptorSetLayout, materialDescriptorSetLayout},
      .depthFormat = depth,
      .lineVertexFilepath = dir / "line_vert.spv",
      .lineFragmentFilepath = dir / "line_frag.spv",
      .lineDescriptorSetLayouts = std::vector<VkDescriptorSetLayout>{frameDescriptorSetLayout},
      .textVertexFilepath = dir / "text_vert.spv",
      .textFragmentFilepath = dir / "text_frag.spv",
      .textDescriptorSetLayouts =
          std::vector<VkDescriptorSetLayout>{frameDescriptorSetLayout, materialDescriptorSetLayout},
  });
}

void Engine::make_slots() {
  slots_ = make_frame_slots(device, commandPool, maxFramesInFlight);
  // A new swapchain may have fewer images. Going from three to two with frameNumber at 2 would
  // index past the end of slots_ and slot_resources_.
  if (frameNumber >= maxFramesInFlight) frameNumber = 0;
}

void Engine::make_slot_resources() {
  // A recreation that keeps the image count keeps these buffers and sets too: their sizes come
  // from sizeof(UBO) and MAX_MODELS, not from the window, and upload() refills them for the frame
  // being drawn.
  if (slot_resources_.size() == maxFramesInFlight && descriptorPool) return;
  destroy_slot_resources();
  descriptorPool = make_descriptor_pool(device, maxFramesInFlight, frame_set_layout_data());
  slot_resources_.resize(maxFramesInFlight);
  for (auto& slot : slot_resources_) {
    // Each slot has its own camera and instance buffers, so the CPU can fill one slot while the
    // GPU still reads another. The wait on the slot's fence in render() is what permits the
    // rewrite.
    slot.camera = mapped_buffer(device, physicalDevice, sizeof(UBO), VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT,
                                slot.camera_mapped);
    // Room for MAX_MODELS matrices, and below it as many alphas. The two arrays run in parallel:
    // entry i of each belongs to the same mesh instance.
    slot.models = mapped_buffer(device, physicalDevice, MAX_MODELS * sizeof(glm::mat4),
                                VK_BUFFER_USAGE_STORAGE_BUFFER_BIT, slot.models_mapped);
    slot.alphas = mapped_buffer(device, physicalDevice, MAX_MODELS * sizeof(float), VK_BUFFER_USAGE_STORAGE_BUFFER_BIT,
                                slot.alphas_mapped);
    slot.descriptorSet = allocate_descriptor_set(device, descriptorPool, frameDescriptorSetLayout);
    // The set points at the slot's own buffers for the slot's whole life.
    const VkDescriptorBufferInfo infos[3] = {{slot.camera.buffer, 0, sizeof(UBO)},
                                             {slot.models.buffer, 0, MAX_MODELS * sizeof(glm::mat4)},
                                             {slot.alphas.buffer, 0, MAX_MODELS * sizeof(float)}};
    VkWriteDescriptorSet writes[3]{};
    for (uint32_t i = 0; i < 3; ++i) {
      writes[i].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
      writes[i].dstSet = slot.descriptorSet;
      writes[i].dstBinding = i;
      writes[i].descriptorCount = 1;
      writes[i].descriptorType = i == 0 ? VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER : VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
      writes[i].pBufferInfo = &infos[i];
    }
    vkUpdateDescriptorSets(device, 3, writes, 0, nullptr);
  }
}

// The GPU must be done with the slots before this runs; rebuild_swapchain and release_all both
// wait for the device to go idle first. The descriptor sets are not freed one by one, because
// destroying their pool frees them.
void Engine::destroy_slot_resources() {
  for (auto& slot : slot_resources_) {
    release_mapped(device, slot.camera, slot.camera_mapped);
    release_mapped(device, slot.models, slot.models_mapped);
    release_mapped(device, slot.alphas, slot.alphas_mapped);
    for (auto& v : slot.vertices) release_mapped(device, v.buffer, v.mapped);
  }
  slot_resources_.clear();
  destroy_descriptor_pool(device, descriptorPool);
}

void Engine::make_quad_indices() {
  // Rectangles and text glyphs are both drawn as quads through this one index buffer, so it is
  // sized for whichever batch can hold more.
  constexpr std::size_t quads = std::max(RectangleBatch::MAX_QUADS, TextBatch::MAX_GLYPHS);
  constexpr std::size_t count = quads * INDICES_PER_QUAD;
  quad_indices_ = mapped_buffer(device, physicalDevice, count * sizeof(uint32_t), VK_BUFFER_USAGE_INDEX_BUFFER_BIT,
                                quad_indices_mapped_);
  auto* out = static_cast<uint32_t*>(quad_indices_mapped_);
  // The pattern depends only on the position, so it is written once at start-up and then only
  // read. Frames in flight can therefore share it, unlike the per-slot vertex buffers.
  for (std::size_t i = 0; i < count; ++i) out[i] = quad_index(i);
}

void Engine::make_assets() {
  // Made last in build(), so make_file_texture can take this pool's presence as the sign that
  // start-up got far enough to create textures.
  materialDescriptorPool = make_descriptor_pool(device, MATERIAL_POOL_SIZE, material_set_layout_data());
}

// Destroys the slots along with the swapchain because their number follows the image count. The
// caller must have waited for the device to go idle. Slot buffers and the frame descriptor pool
// are left alone.
void Engine::cleanup_swapchain() {
  for (auto& slot : slots_) slot.destroy(device);
  slots_.clear();
  SwapChainBundle bundle{.swapchain = swapchain, .frames = std::move(swapchainFrames)};
  // The bundle helper takes a descriptor pool as well, but the frame sets belong to the slot
  // resources and may be kept across a recreation, so it is handed a null pool.
  VkDescriptorPool no_pool = VK_NULL_HANDLE;
  destroy_swapchain_bundle(device, bundle, no_pool);
  swapchainFrames.clear();
  swapchain = VK_NULL_HANDLE;
}

void Engine::recreate_swapchain() {
  // A window callback or a late call may arrive after close(), when there is no device left to
  // rebuild on.
  if (closed_) return;
  try {
    rebuild_swapchain();
  } catch (const VulkanError& error) {
    // No image of this size can exist yet; render() retries while swapchain_stale_ is set.
    if (error.result() != VK_ERROR_OUT_OF_DATE_KHR) throw;
  }
}

void Engine::rebuild_swapchain() {
  // Frames in flight may still use the pipelines, framebuffers and semaphores that are about to be
  // destroyed.
  vkDeviceWaitIdle(device);
  destroy_pipelines(device, pipelines);
  cleanup_swapchain();
  // Set before the first step that can fail on window size, and cleared only after the last one.
  // If anything between throws, render() knows that the pieces are incomplete and starts the
  // rebuild over.
  swapchain_stale_ = true;
  make_swapchain();
  make_slot_resources();
  make_pipeline();
  make_framebuffers({.device = device, .renderpass = pipelines.renderPass, .swapchainExtent = swapchainExtent},
                    swapchainFrames);
  make_slots();
  swapchain_stale_ = false;
}

// Teardown runs from the dependents to what they depend on: device objects before the device, the
// swapchain before the surface, and the surface and debug messenger before the instance. It also
// serves a start-up that failed halfway, hence the tests on the handles.
void Engine::release_all() {
  if (device) vkDeviceWaitIdle(device);
  logger().print("Goodbye see you!");
  if (device) {
    for (auto& slot : slots_) slot.destroy(device);
    slots_.clear();
    destroy_command_pool(device, commandPool);
    // Destroying the pool has already freed this command buffer, so only the handle is left to
    // clear.
    mainCommandbuffer = VK_NULL_HANDLE;
    destroy_pipelines(device, pipelines);
    cleanup_swapchain();
    destroy_slot_resources();
    release_mapped(device, quad_indices_, quad_indices_mapped_);
    destroy_descriptor_set_layout(device, frameDescriptorSetLayout);
    mesh_registry_.menagerie.destroy();
    // The four texture containers are emptied before the material pool goes, since their textures
    // were given that pool and its layout when they were made.
    materials_.clear();
    loose_textures_.clear();
    font_textures_.clear();
    rgba_cache_.clear();
    destroy_descriptor_pool(device, materialDescriptorPool);
    destroy_descriptor_set_layout(device, materialDescriptorSetLayout);
    vkDestroyDevice(device, nullptr);
    device = VK_NULL_HANDLE;
  }
  if (surface) {
    // The destroy function is looked up through the instance and may come back null, so it is
    // tested before the call. The instance must still be alive at this point.
    auto destroy_surface =
        reinterpret_cast<PFN_vkDestroySurfaceKHR>(vkGetInstanceProcAddr(instance, "vkDestroySurfaceKHR"));
    if (destroy_surface) destroy_surface(instance, surface, nullptr);
    surface = VK_NULL_HANDLE;
  }
  if (debugMessenger) destroy_debug_messenger(instance, debugMessenger);
  debugMessenger = VK_NULL_HANDLE;
  if (instance) vkDestroyInstance(instance, nullptr);
  instance = VK_NULL_HANDLE;
}

void Engine::close() {
  if (closed_) return;
  // Set before the release, so a second close(), or the destructor after an explicit close, finds
  // the work done and does not free anything twice.
  closed_ = true;
  release_all();
}

// ---- Textures and meshes -------------------------------------------------------------------------

std::unique_ptr<VulkanTexture> Engine::make_rgba_texture(std::span<const std::uint8_t> rgba, int w, int h) {
  // Counts texture changes for the frame digest. A texture may be replaced while the draw lists
  // stay the same, and the digest must then differ so that the frame is drawn again.
  ++texture_generation_;
  return std::make_unique<VulkanTexture>(Texture(TextureInputChunk{
      .logicalDevice = device,
      .physicalDevice = physicalDevice,
      .descriptorSetLayout = materialDescriptorSetLayout,
      .descriptorPool = materialDescriptorPool,
      .commandBuffer = mainCommandbuffer,
      .queue = graphicsQueue,
      .rgba_bytes = rgba,
      .rgba_width = static_cast<uint32_t>(w),
      .rgba_height = static_cast<uint32_t>(h),
  }));
}

// Like make_rgba_texture, this uploads through mainCommandbuffer and not a slot's command buffer,
// so loading a texture does not disturb the commands recorded for a frame.
std::unique_ptr<VulkanTexture> Engine::make_file_texture(const std::filesystem::path& file) {
  if (!materialDescriptorPool) throw EngineError("Renderer not fully initialized yet");
  ++texture_generation_;
  return std::make_unique<VulkanTexture>(Texture(TextureInputChunk{
      .logicalDevice = device,
      .physicalDevice = physicalDevice,
      .descriptorSetLayout = materialDescriptorSetLayout,
      .descriptorPool = materialDescriptorPool,
      .filename = file.string(),
      .commandBuffer = mainCommandbuffer,
      .queue = graphicsQueue,
  }));
}

const VulkanTexture& Engine::load_loose_texture(const std::filesystem::path& file) {
  // Each texture sits in its own heap allocation, so the returned reference stays valid when the
  // vector grows.
  loose_textures_.push_back(make_file_texture(file));
  return *loose_textures_.back();
}

const Texture& Engine::load_texture(const std::filesystem::path& file) {
  auto texture = make_file_texture(file);
  // Taken before the pointer is moved into the map. The move hands over ownership without moving
  // the texture object, so the reference still holds.
  const Texture& out = texture->texture;
  // The name is the number of materials held before the insertion: with an empty map the first
  // file becomes "0" and the next "1". Mesh groups look materials up by these names.
  materials_[std::to_string(materials_.size())] = std::move(texture);
  return out;
}

void Engine::replace_materials(std::map<std::string, std::unique_ptr<VulkanTexture>> materials) {
  // Assigning the new map destroys the old textures, which submitted frames may still be sampling.
  // With an empty map there is nothing to destroy, so the wait is skipped.
  if (device && !materials_.empty()) vkQueueWaitIdle(graphicsQueue);
  materials_ = std::move(materials);
  ++texture_generation_;
}

// Uploads an atlas the first time its key is seen and returns the stored entry afterwards; the
// pixels passed with a known key are not looked at. The pointer is to a heap object, so later
// insertions do not move it.
const CachedTexture* Engine::font_texture(const AtlasKey& key, const FontAtlasData& atlas) {
  auto it = font_textures_.find(key);
  if (it != font_textures_.end()) return it->second.get();
  auto entry = std::make_unique<CachedTexture>();
  entry->texture = make_rgba_texture(atlas.rgba, atlas.width, atlas.height);
  entry->width = atlas.width;
  entry->height = atlas.height;
  const CachedTexture* out = entry.get();
  font_textures_.emplace(key, std::move(entry));
  return out;
}

// Returns false, and leaves the cache alone, once the engine is closed or has no device. Otherwise
// the result tells whether the cache could hold the texture.
bool Engine::upload_resident_texture(std::string_view key, int w, int h, const PixelBuffer& pixels) {
  if (closed_ || !device) return false;
  return rgba_cache_.make_resident(key, w, h, pixels, texture_frame_) != nullptr;
}

const CachedTexture* Engine::rgba_texture(std::string_view key, int w, int h, const PixelBuffer& pixels) {
  return rgba_cache_.ensure(key, w, h, pixels, texture_frame_);
}

// Counts the textures that draw on the shared material descriptor pool. A new container of such
// textures has to be added here, or the cache would work out its budget from too low a number.
std::size_t Engine::live_textures() const {
  return materials_.size() + loose_textures_.size() + font_textures_.size() + rgba_cache_.size();
}

int Engine::register_prism(float hx, float hy, float hz, const std::string& name) {
  return mesh_registry_.register_prism(hx, hy, hz, name);
}
int Engine::register_quad(float w, float h, std::string_view plane, bool centered, const std::string& name) {
  return mesh_registry_.register_quad(w, h, plane, centered, name);
}
int Engine::register_custom_mesh(std::span<const float> vertices, std::span<const uint32_t> indices,
                                 const std::string& name) {
  return mesh_registry_.register_custom(vertices, indices, name);
}
int Engine::get_mesh_id(const std::string& name) const { return mesh_registry_.get_id(name); }

// Uploads the registered meshes once. A later call returns at once, so meshes must be registered
// before the first call to be part of the upload.
void Engine::finalize_meshes() {
  if (meshes_finalized_) return;
  meshes_finalized_ = true;
  // With no meshes, meshes_uploaded_ stays false and draw_meshes returns before it touches the
  // vertex and index buffers.
  if (mesh_registry_.mesh_count() == 0) return;
  mesh_registry_.finalize({.logical_device = device, .physical_device = physicalDevice,
                           .command_buffer = mainCommandbuffer, .queue = graphicsQueue});
  meshes_uploaded_ = true;
}

// ---- Conversions -----------------------------------------------------------------------------------

CameraSettings Engine::camera() const {
  return {.use_pixel_camera = use_pixel_camera, .pixel_width = pixel_width, .pixel_height = pixel_height,
          .pixel_origin_x = pixel_origin_x, .pixel_origin_y = pixel_origin_y};
}

PixelPoint Engine::ndc_to_pixel(double x, double y) const {
  return engine::ndc_to_pixel(x, y, static_cast<int>(swapchainExtent.width), static_cast<int>(swapchainExtent.height));
}
std::array<double, 2> Engine::pixel_to_ndc(double px, double py) const {
  return engine::pixel_to_ndc(px, py, static_cast<int>(swapchainExtent.width),
                              static_cast<int>(swapchainExtent.height));
}
PixelPoint Engine::world_to_pixel(const Vec3& point) const {
  // The matrix is the one from the last prepared frame, including a frame then skipped as
  // unchanged. Before the first frame there is none and the answer is the origin. pixel_to_world
  // uses the current camera settings instead, so the two can disagree right after a camera change.
  if (!current_view_projection_) return {0, 0};
  return engine::world_to_pixel(*current_view_projection_, point, static_cast<int>(swapchainExtent.width),
                                static_cast<int>(swapchainExtent.height));
}
Vec3 Engine::pixel_to_world(double px, double py, double z) const {
  return engine::pixel_to_world(camera(), px, py, z, static_cast<int>(swapchainExtent.width),
                                static_cast<int>(swapchainExtent.height));
}

// ---- The frame ---------------------------------------------------------------------------------------

void Engine::set_draw_commands(const DrawLists& lists, double ambient_light) {
  // The lists are copied, so the caller may clear or refill its own at once. The render() overload
  // without arguments draws this copy again on each call until it is replaced.
  stored_lists_ = lists;
  stored_ambient_ = ambient_light;
}

bool Engine::render() { return render(stored_lists_, stored_ambient_); }

void Engine::upload_stream(SlotResources& slot, Stream stream, const void* data, std::size_t bytes,
                           std::size_t vertices) {
  SlotBuffer& target = slot.vertices[stream];
  // A buffer only grows, and only this slot's copy of the stream. Replacing it here is allowed
  // because render() has already waited for the slot's previous frame.
  if (bytes > target.capacity) {
    // Doubling from the old capacity keeps reallocations rare. For 200000 bytes and no buffer yet,
    // the size goes from 65536 to 131072 to 262144.
    VkDeviceSize size = std::max(target.capacity, MIN_SLOT_BUFFER);
    while (size < bytes) size *= 2;
    // Trims the doubled size to what the batch can ever hold, but not below the bytes at hand. If
    // the batch capacity were 250000, a doubled 262144 would become 250000.
    size = std::min<VkDeviceSize>(size, std::max<VkDeviceSize>(STREAM_CAPACITY[stream], bytes));
    release_mapped(device, target.buffer, target.mapped);
    // If the allocation below throws, the capacity already says that there is no buffer, so the
    // next upload allocates again and does not copy through a null pointer.
    target.capacity = 0;
    target.buffer = mapped_buffer(device, physicalDevice, size, VK_BUFFER_USAGE_VERTEX_BUFFER_BIT, target.mapped);
    target.capacity = size;
  }
  // An empty stream may have a null source and no buffer yet, and memcpy does not accept null
  // pointers even for zero bytes.
  if (bytes > 0) std::memcpy(target.mapped, data, bytes);
  // Written for empty streams as well: otherwise the count from this slot's previous frame would
  // remain and old vertices would be drawn again.
  slot.counts[stream] = static_cast<uint32_t>(vertices);
}

// Copies the prepared frame into one slot's buffers. Each stream has to pass through here each
// frame, even when empty, because the draw methods take their vertex counts from the slot.
void Engine::upload(const PreparedFrame& f, SlotResources& slot) {
  std::memcpy(slot.camera_mapped, &f.camera, sizeof(UBO));
  if (!f.model_transforms.empty()) {
    std::memcpy(slot.models_mapped, f.model_transforms.data(), f.model_transforms.size_bytes());
    std::memcpy(slot.alphas_mapped, f.model_alphas.data(), f.model_alphas.size_bytes());
  }
  const auto solid = [&](Stream s, std::span<const SolidVertex> v) { upload_stream(slot, s, v.data(), v.size_bytes(), v.size()); };
  solid(RECTANGLES, f.rectangles);
  solid(TRIANGLES, f.triangles);
  solid(POLYGONS, f.polygons);
  solid(LINES, f.lines);
  solid(SCENE_FACES, f.scene_faces);
  solid(SCENE_EDGES, f.scene_edges);
  solid(OVERLAY_RECTANGLES, f.overlay_rectangles);
  solid(OVERLAY_TRIANGLES, f.overlay_triangles);
  solid(OVERLAY_LINES, f.overlay_lines);
  // Background images, base texts and front-pass groups are drawn from this one stream;
  // draw_groups picks each group's part by its first vertex.
  upload_stream(slot, TEXT, f.text.data(), f.text.size_bytes(), f.text.size());
}

void Engine::draw_solid(VkCommandBuffer cmd, const SlotResources& slot, Stream stream, VkPipeline pipeline,
                        VkPipeline& bound, Topology topology) {
  draw_solid_range(cmd, slot, stream, pipeline, bound, topology, 0, slot.counts[stream]);
}

// The range is in vertices. The caller's bound variable remembers the pipeline from one call to
// the next, so neighbouring draws with the same pipeline bind it and the frame set once. Code that
// binds another pipeline in between must reset bound to null.
void Engine::draw_solid_range(VkCommandBuffer cmd, const SlotResources& slot, Stream stream, VkPipeline pipeline,
                              VkPipeline& bound, Topology topology, std::uint32_t first, std::uint32_t count) {
  // A range past what was uploaded is drawn only as far as the upload goes.
  const std::uint32_t uploaded = slot.counts[stream];
  // Tested before the subtraction below, which is unsigned and would wrap. With 12 vertices
  // uploaded, first 8 and count 8 draw 4 vertices, and first 12 draws nothing.
  if (first >= uploaded) return;
  count = std::min(count, uploaded - first);
  if (count == 0 || !pipeline || !slot.vertices[stream].buffer.buffer) return;
  if (bound != pipeline) {
    vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
    vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.linePipelineLayout, 0, 1,
                            &slot.descriptorSet, 0, nullptr);
    bound = pipeline;
  }
  const VkDeviceSize offset = 0;
  // Bound on each call even when the pipeline is unchanged, because each stream has a buffer of
  // its own.
  vkCmdBindVertexBuffers(cmd, 0, 1, &slot.vertices[stream].buffer.buffer, &offset);
  if (topology == Topology::Quads) {
    vkCmdBindIndexBuffer(cmd, quad_indices_.buffer, 0, VK_INDEX_TYPE_UINT32);
    // Both numbers are converted from vertices to indices, since an indexed draw starts and counts
    // in the index buffer. The vertex offset stays 0 because the indices already point at absolute
    // vertices.
    vkCmdDrawIndexed(cmd, quad_index_count(count), 1, quad_index_count(first), 0, 0);
  } else {
    vkCmdDraw(cmd, count, 1, first, 0);
  }
}

// Plays back the front pass in the order the preparer set, switching pipelines as kinds alternate.
// For Groups, first and count number draw groups; for the other kinds they number vertices.
void Engine::draw_overlay(VkCommandBuffer cmd, const PreparedFrame& f, const SlotResources& slot) {
  VkPipeline bound = VK_NULL_HANDLE;
  const VkPipeline solid = pipelines.solidTrianglePipeline;
  for (const OverlayDraw& d : f.overlay_draws) {
    switch (d.kind) {
      case OverlayDraw::Kind::Rectangles:
        draw_solid_range(cmd, slot, OVERLAY_RECTANGLES, solid, bound, Topology::Quads, d.first, d.count);
        break;
      case OverlayDraw::Kind::Triangles:
        draw_solid_range(cmd, slot, OVERLAY_TRIANGLES, solid, bound, Topology::List, d.first, d.count);
        break;
      case OverlayDraw::Kind::Lines:
        draw_solid_range(cmd, slot, OVERLAY_LINES, pipelines.linePipeline, bound, Topology::List, d.first, d.count);
        break;
      case OverlayDraw::Kind::Groups:
        // subspan requires a start within the span, so this is tested first; the count is then cut
        // to the groups that are left.
        if (d.first < f.overlay_groups.size()) {
          draw_groups(cmd, slot, f.overlay_groups.subspan(d.first, std::min<std::size_t>(d.count, f.overlay_groups.size() - d.first)));
        }
        bound = VK_NULL_HANDLE;  // the text pipeline is bound now
        break;
    }
  }
}

// Pipeline, frame set and buffers are bound once for the whole span, and only the texture changes
// between groups. It leaves the text pipeline bound, so callers reset their bound variable
// afterwards.
void Engine::draw_groups(VkCommandBuffer cmd, const SlotResources& slot, std::span<const DrawGroup> groups) {
  if (groups.empty() || !pipelines.textPipeline || !pipelines.textPipelineLayout || slot.counts[TEXT] == 0) return;
  vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.textPipeline);
  vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.textPipelineLayout, 0, 1,
                          &slot.descriptorSet, 0, nullptr);
  const VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(cmd, 0, 1, &slot.vertices[TEXT].buffer.buffer, &offset);
  vkCmdBindIndexBuffer(cmd, quad_indices_.buffer, 0, VK_INDEX_TYPE_UINT32);
  for (const auto& group : groups) {
    // A group without a usable texture is left out and the rest are still drawn.
    if (!group.texture || !group.texture->texture || group.vertex_count == 0) continue;
    group.texture->texture->bind(cmd, pipelines.textPipelineLayout);
    vkCmdDrawIndexed(cmd, quad_index_count(group.vertex_count), 1, quad_index_count(group.first_vertex), 0, 0);
  }
}

void Engine::draw_meshes(VkCommandBuffer cmd, const PreparedFrame& f, const SlotResources& slot) {
  if (f.mesh_groups.empty() || !meshes_uploaded_ || !pipelines.pipeline) return;
  const auto& menagerie = mesh_registry_.menagerie;
  vkCmdBindPipeline(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipeline);
  vkCmdBindDescriptorSets(cmd, VK_PIPELINE_BIND_POINT_GRAPHICS, pipelines.pipelineLayout, 0, 1, &slot.descriptorSet,
                          0, nullptr);
  const VkDeviceSize offset = 0;
  vkCmdBindVertexBuffers(cmd, 0, 1, &menagerie.vertexBuffer.buffer, &offset);
  vkCmdBindIndexBuffer(cmd, menagerie.indexBuffer.buffer, 0, VK_INDEX_TYPE_UINT32);
  for (const auto& group : f.mesh_groups) {
    const VulkanTexture* material = nullptr;
    if (auto it = materials_.find(group.texture_name); it != materials_.end()) {
      material = it->second.get();
    } else if (!materials_.empty()) {
      // An unknown texture name falls back to the first material in the map's order. Names compare
      // as text, so with "10" and "2" the fallback is "10".
      material = materials_.begin()->second.get();
    }
    const uint32_t count = menagerie.index_count(group.mesh_id);
    // The mesh shader samples set 1: without any material the group cannot be drawn.
    if (!material || count == 0) continue;
    material->bind(cmd, pipelines.pipelineLayout);
    // Vulkan's instance index starts at first_instance, so each group reaches its own stretch of
    // the model and alpha arrays although they are bound only once.
    vkCmdDrawIndexed(cmd, count, group.instance_count, menagerie.first_index(group.mesh_id), 0, group.first_instance);
  }
}

void Engine::record(VkCommandBuffer cmd, uint32_t image_index, const PreparedFrame& f, const SlotResources& slot) {
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  vk_check(vkBeginCommandBuffer(cmd, &begin), "vkBeginCommandBuffer");

  const Rgb clear = clear_rgb.value_or(DEFAULT_CLEAR_RGB);
  // The order matches the render pass attachments: colour first, then depth. Depth is cleared to
  // 1.0, the far end of Vulkan's range.
  VkClearValue clears[2]{};
  clears[0].color = {{static_cast<float>(clear[0]), static_cast<float>(clear[1]), static_cast<float>(clear[2]), 1.0F}};
  clears[1].depthStencil = {1.0F, 0};
  VkRenderPassBeginInfo pass{};
  pass.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  pass.renderPass = pipelines.renderPass;
  // Chosen by the acquired image, not by the slot. The presentation engine may hand out images in
  // another order than the slots take their turns.
  pass.framebuffer = swapchainFrames[image_index].framebuffer;
  pass.renderArea = {{0, 0}, swapchainExtent};
  pass.clearValueCount = 2;
  pass.pClearValues = clears;
  vkCmdBeginRenderPass(cmd, &pass, VK_SUBPASS_CONTENTS_INLINE);

  // The fixed painter order of the base pass: call order counts only within one kind. Text groups
  // and meshes bind their own pipelines, so the solid pipeline is bound again after them. The front
  // pass keeps its call order (OverlayDraw).
  VkPipeline bound = VK_NULL_HANDLE;
  const VkPipeline solid = pipelines.solidTrianglePipeline;
  // When there is no separate 3D pipeline, scene faces use the flat solid pipeline, and scene
  // edges below likewise use the plain line pipeline.
  const VkPipeline solid3d = pipelines.solid3dTrianglePipeline ? pipelines.solid3dTrianglePipeline : solid;
  const VkPipeline line3d = pipelines.line3dPipeline ? pipelines.line3dPipeline : pipelines.linePipeline;
  draw_meshes(cmd, f, slot);
  draw_groups(cmd, slot, f.background_groups);
  bound = VK_NULL_HANDLE;
  draw_solid(cmd, slot, RECTANGLES, solid, bound, Topology::Quads);
  draw_solid(cmd, slot, TRIANGLES, solid, bound);
  draw_solid(cmd, slot, POLYGONS, solid, bound);
  draw_solid(cmd, slot, SCENE_FACES, solid3d, bound);
  draw_groups(cmd, slot, f.base_groups);
  bound = VK_NULL_HANDLE;
  draw_solid(cmd, slot, LINES, pipelines.linePipeline, bound);
  draw_solid(cmd, slot, SCENE_EDGES, line3d, bound);
  draw_overlay(cmd, f, slot);

  vkCmdEndRenderPass(cmd);
  vk_check(vkEndCommandBuffer(cmd), "vkEndCommandBuffer");
}

// The fence was reset for a submit that did not happen, so waiting on it again would time out, and
// the acquire's semaphore has no submit to consume it. Both are replaced, and the swapchain is
// marked stale because its acquired image will not be presented.
void Engine::recover_slot_after_failed_submit() {
  vkDeviceWaitIdle(device);
  FrameSlot& slot = slots_[frameNumber];
  destroy_fence(device, slot.inFlight);
  destroy_semaphore(device, slot.imageAvailable);
  slot.inFlight = make_fence(device);
  slot.imageAvailable = make_semaphore(device);
  swapchain_stale_ = true;
}

// Returns true only when a new image was presented. False covers a closed engine, a window without
// area, an unchanged frame and a swapchain that had to be rebuilt; a failed submit throws.
bool Engine::render(const DrawLists& lists, double ambient_light) {
  if (closed_) return false;
  if (swapchain_stale_ || !swapchain) {
    // A previous recreation could not finish (a minimised window allows no image) or a failed
    // submission left an image acquired: try again, and skip the frame while it cannot be done.
    if (width <= 0 || height <= 0) return false;
    recreate_swapchain();
    if (swapchain_stale_) return false;
  }

  // Raised before preparation, so texture requests made while this frame is prepared carry its
  // number to the RGBA cache.
  ++texture_frame_;
  const PreparedFrame& frame = preparer_.prepare(
      {.lists = lists, .ambient_light = ambient_light, .camera = camera(), .width = width, .height = height}, *this);
  current_view_projection_ = frame.camera.view_projection;

  std::uint64_t digest = 0;
  if (options_.skip_unchanged_frames) {
    const Rgb clear = clear_rgb.value_or(DEFAULT_CLEAR_RGB);
    // Taken after preparation, so textures created on the way are already counted in
    // texture_generation_. The clear colour and the swapchain size are included because they
    // change the picture without changing the prepared lists.
    digest = frame_digest(frame, {.swapchain_generation = swapchain_generation_,
                                  .texture_generation = texture_generation_,
                                  .width = static_cast<int>(swapchainExtent.width),
                                  .height = static_cast<int>(swapchainExtent.height),
                                  .clear = {static_cast<float>(clear[0]), static_cast<float>(clear[1]),
                                            static_cast<float>(clear[2])}});
    // Skips before the fence wait and the acquire, so an unchanged frame costs no GPU work and
    // holds no image. The last presented image stays on screen.
    if (have_presented_digest_ && digest == presented_digest_) {
      ++frames_skipped_;
      return false;
    }
  }

  FrameSlot& slot = slots_[frameNumber];
  vk_check(vkWaitForFences(device, 1, &slot.inFlight, VK_TRUE, ONE_SECOND_NS), "vkWaitForFences");
  // The slot's previous frame is complete: its buffers may be rewritten.
  SlotResources& resources = slot_resources_[frameNumber];
  upload(frame, resources);

  // The loader exports the swapchain entry points and dispatches them to this device, so nothing is
  // cached across devices (a later device can reuse an old handle value).
  const PFN_vkAcquireNextImageKHR acquire = vkAcquireNextImageKHR;
  const PFN_vkQueuePresentKHR present = vkQueuePresentKHR;

  uint32_t image_index = 0;
  const VkResult acquired = (acquire_override_ ? acquire_override_ : acquire)(device, swapchain, ONE_SECOND_NS, slot.imageAvailable, VK_NULL_HANDLE, &image_index);
  if (acquired == VK_SUBOPTIMAL_KHR) {
    // The image is ours and its semaphore will be signalled: draw and present it, and rebuild the
    // swapchain before the next frame.
    swapchain_stale_ = true;
  } else if (acquired != VK_SUCCESS) {
    logger().print("recreate swapchain");
    // No image was obtained and the fence was not reset, so dropping the frame leaves nothing
    // pending in this slot. The caller's next render() draws on the new swapchain.
    recreate_swapchain();
    return false;
  }
  // Reset only once an image is ours, so a skipped frame leaves the slot's fence signalled.
  vk_check(vkResetFences(device, 1, &slot.inFlight), "vkResetFences");

  vk_check(vkResetCommandBuffer(slot.commandbuffer, 0), "vkResetCommandBuffer");
  record(slot.commandbuffer, image_index, frame, resources);

  // The GPU waits for the image only where colour is written, so vertex work may start before the
  // image is free.
  const VkPipelineStageFlags wait_stage = VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT;
  VkSemaphore finished = swapchainFrames[image_index].renderFinished;
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.waitSemaphoreCount = 1;
  submit.pWaitSemaphores = &slot.imageAvailable;
  submit.pWaitDstStageMask = &wait_stage;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &slot.commandbuffer;
  submit.signalSemaphoreCount = 1;
  submit.pSignalSemaphores = &finished;
  // The fence is signalled when this command buffer completes. Waiting on it when the slot's turn
  // comes again is what protects the buffers filled by upload().
  const VkResult submitted = (queue_submit_ ? queue_submit_ : vkQueueSubmit)(graphicsQueue, 1, &submit, slot.inFlight);
  if (submitted != VK_SUCCESS) {
    logger().print("Failed to submit draw commands");
    recover_slot_after_failed_submit();
    throw VulkanError(submitted, vk_failure_text("Failed to submit draw commands: vkQueueSubmit", submitted));
  }

  VkPresentInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  info.waitSemaphoreCount = 1;
  info.pWaitSemaphores = &finished;
  info.swapchainCount = 1;
  info.pSwapchains = &swapchain;
  info.pImageIndices = &image_index;
  const VkResult presented = present(presentQueue, &info);
  // This includes VK_SUBOPTIMAL_KHR. The frame is not counted and its digest is not stored, so an
  // identical next frame is drawn again and not skipped.
  if (presented != VK_SUCCESS) {
    logger().print("recreate swapchain");
    recreate_swapchain();
    return false;
  }
  ++frames_presented_;
  // Advances only after a successful present. With three slots the order is 0, 1, 2, 0.
  frameNumber = (frameNumber + 1) % maxFramesInFlight;
  presented_digest_ = digest;
  // With skipping switched off the digest is 0 and means nothing, so it is marked as absent and no
  // later frame is compared with it.
  have_presented_digest_ = options_.skip_unchanged_frames;
  return true;
}

}  // namespace morlo::engine
