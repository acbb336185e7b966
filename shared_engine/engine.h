// shared_engine/engine.h — the Vulkan engine of one window: start-up in a fixed order, the frame loop
// (prepare on the CPU, wait for the frame slot, upload, acquire, record, submit, present), swapchain
// recreation after a resize or a failed acquire or present, and the release of every GPU object.
//
// Everything a frame writes for the GPU (the vertices of every batch, the camera, the mesh
// instances and the descriptor set pointing at them) belongs to a frame-in-flight slot and is only
// rewritten after that slot's fence says the GPU is done with it. Frames that cannot be built fail
// before the fence is touched or an image acquired.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <vulkan/vulkan.h>

#include "common/color_spec.h"
#include "shared_engine/camera.h"
#include "shared_engine/draw_queue.h"
#include "shared_engine/frame.h"
#include "shared_engine/texture_cache.h"
#include "shared_engine/vk_meshes.h"
#include "shared_engine/vk_pipelines.h"
#include "shared_engine/vk_resources.h"
#include "shared_engine/vk_swapchain.h"

struct GLFWwindow;

namespace morlo::engine {

inline constexpr Rgb DEFAULT_CLEAR_RGB = {0.12, 0.12, 0.14};
inline constexpr const char* APPLICATION_NAME = "Orvane 12";

// The folder of the engine's resources when run from the source tree (fonts, images).
std::filesystem::path default_engine_dir();

struct EngineOptions {
  std::filesystem::path shader_dir = default_shader_dir();
  std::filesystem::path base_dir = default_engine_dir();
  // A frame equal to the last presented one (same vertices, groups, textures, camera and swapchain)
  // is not submitted or presented: a window that shows nothing new costs no GPU work.
  bool skip_unchanged_frames = false;
};

// A texture of the engine's material pool seen by the draw groups.
class VulkanTexture : public GpuTexture {
 public:
  explicit VulkanTexture(Texture texture) : texture(std::move(texture)) {}
  void bind(VkCommandBuffer command_buffer, VkPipelineLayout layout) const override {
    texture.use(command_buffer, layout);
  }
  Texture texture;
};

class Engine : public TextureProvider {
 public:
  // Builds everything on the window; what was built is released again when a step fails.
  Engine(int width, int height, GLFWwindow* window, EngineOptions options = {});
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The size the next swapchain is made for; written by the facade and the client.
  int width = 0;
  int height = 0;
  GLFWwindow* window = nullptr;

  bool use_pixel_camera = false;
  double pixel_width = 0, pixel_height = 0;
  double pixel_origin_x = 0, pixel_origin_y = 0;
  std::optional<Rgb> clear_rgb;  // absent: DEFAULT_CLEAR_RGB

  // Copies the lists for the next render().
  void set_draw_commands(const DrawLists& lists, double ambient_light = DEFAULT_AMBIENT);
  // One frame of the lists given last to set_draw_commands.
  bool render();
  // One frame of these lists, read in place. Swapchain trouble rebuilds the swapchain and skips
  // the frame; a frame that cannot be built or submitted raises. True when a frame was presented
  // (false too for a frame skipped as unchanged).
  bool render(const DrawLists& lists, double ambient_light);
  // The next frame is presented even when it equals the last one (the window system lost the
  // window's contents, for example when it was uncovered).
  void request_present() { have_presented_digest_ = false; }
  void set_skip_unchanged_frames(bool skip) { options_.skip_unchanged_frames = skip; }
  // Frames prepared but not presented because they equalled the last presented one.
  std::uint64_t frames_skipped() const { return frames_skipped_; }

  // Rebuilds everything that depends on the window size, for the current width and height. While
  // the surface allows no image (a minimised window) the swapchain is left absent and the next
  // render() tries again; every other failure is raised.
  void recreate_swapchain();
  // Waits for the device and releases every GPU object; the engine is unusable afterwards.
  void close();
  bool closed() const { return closed_; }

  // Static meshes and image-file textures.
  int register_prism(float half_x, float half_y, float half_z, const std::string& name = {});
  int register_quad(float width, float height, std::string_view plane = "xy", bool centered = false,
                    const std::string& name = {});
  int register_custom_mesh(std::span<const float> vertices, std::span<const uint32_t> indices,
                           const std::string& name = {});
  int get_mesh_id(const std::string& name) const;
  void finalize_meshes();
  bool meshes_finalized() const { return meshes_finalized_; }
  bool meshes_uploaded() const { return meshes_uploaded_; }
  // Loads an image file into the material map under the next number.
  const Texture& load_texture(const std::filesystem::path& file);
  // A texture made from an image file.
  std::unique_ptr<VulkanTexture> make_file_texture(const std::filesystem::path& file);
  // A texture made from an image file that the engine keeps until it closes, so no caller can
  // outlive the device with it.
  const VulkanTexture& load_loose_texture(const std::filesystem::path& file);
  // Replaces the material map (the old textures are released once no frame samples them).
  void replace_materials(std::map<std::string, std::unique_ptr<VulkanTexture>> materials);
  const std::map<std::string, std::unique_ptr<VulkanTexture>>& materials() const { return materials_; }

  // Conversions on the last prepared camera and the current swapchain extent.
  PixelPoint ndc_to_pixel(double x, double y) const;
  std::array<double, 2> pixel_to_ndc(double px, double py) const;
  PixelPoint world_to_pixel(const Vec3& point) const;
  Vec3 pixel_to_world(double px, double py, double z = 0) const;

  CameraSettings camera() const;
  const std::filesystem::path& base_dir() const { return options_.base_dir; }
  uint32_t frame_number() const { return frameNumber; }
  uint32_t max_frames_in_flight() const { return maxFramesInFlight; }
  VkExtent2D swapchain_extent() const { return swapchainExtent; }
  bool has_swapchain() const { return swapchain != VK_NULL_HANDLE; }
  // How many swapchains were made so far (1 after start-up).
  std::uint64_t swapchain_generation() const { return swapchain_generation_; }
  std::uint64_t frames_presented() const { return frames_presented_; }
  const std::optional<glm::mat4>& current_view_projection() const { return current_view_projection_; }
  // Font atlases, image keys and materials alive in the material pool.
  std::size_t live_textures() const;
  const RgbaTextureCache& rgba_textures() const { return rgba_cache_; }
  // Uploads an image rectangle's texture now and keeps no copy of its pixels (see
  // RgbaTextureCache::make_resident); false when the pixels cannot be drawn.
  bool upload_resident_texture(std::string_view key, int width, int height, const PixelBuffer& pixels);
  std::size_t font_texture_count() const { return font_textures_.size(); }
  FramePreparer& preparer() { return preparer_; }

  // Replaces vkQueueSubmit for the frame's submission, so tests can make it fail.
  void set_queue_submit_for_testing(PFN_vkQueueSubmit submit) { queue_submit_ = submit; }
  // Replaces vkAcquireNextImageKHR, so tests can report an out-of-date swapchain.
  void set_acquire_for_testing(PFN_vkAcquireNextImageKHR acquire) { acquire_override_ = acquire; }

  // TextureProvider, used while a frame is prepared.
  const CachedTexture* font_texture(const AtlasKey& key, const FontAtlasData& atlas) override;
  const CachedTexture* rgba_texture(std::string_view key, int width, int height, const PixelBuffer& pixels) override;

  // Vulkan objects, in the Vulkan API's naming style.
  VkInstance instance = VK_NULL_HANDLE;
  VkDebugReportCallbackEXT debugMessenger = VK_NULL_HANDLE;
  VkSurfaceKHR surface = VK_NULL_HANDLE;
  VkPhysicalDevice physicalDevice = VK_NULL_HANDLE;
  VkDevice device = VK_NULL_HANDLE;
  VkQueue graphicsQueue = VK_NULL_HANDLE;
  VkQueue presentQueue = VK_NULL_HANDLE;
  VkSwapchainKHR swapchain = VK_NULL_HANDLE;
  std::vector<SwapChainFrame> swapchainFrames;
  VkFormat swapchainFormat = VK_FORMAT_UNDEFINED;
  VkExtent2D swapchainExtent{};
  uint32_t maxFramesInFlight = 0;
  uint32_t frameNumber = 0;
  VkDescriptorSetLayout frameDescriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorSetLayout materialDescriptorSetLayout = VK_NULL_HANDLE;
  VkDescriptorPool descriptorPool = VK_NULL_HANDLE;  // the slots' frame sets
  VkDescriptorPool materialDescriptorPool = VK_NULL_HANDLE;
  OutputBundle pipelines{};
  VkCommandPool commandPool = VK_NULL_HANDLE;
  VkCommandBuffer mainCommandbuffer = VK_NULL_HANDLE;

 private:
  // A host-visible vertex buffer of one slot that grows (never past its batch's capacity) when a
  // frame needs more than it holds; the slot's fence has been waited on by then.
  struct SlotBuffer {
    Buffer buffer{};
    void* mapped = nullptr;
    VkDeviceSize capacity = 0;
  };
  enum Stream : std::size_t {
    RECTANGLES, TRIANGLES, POLYGONS, LINES, SCENE_FACES, SCENE_EDGES,
    OVERLAY_RECTANGLES, OVERLAY_TRIANGLES, OVERLAY_LINES, TEXT, STREAM_COUNT
  };
  // Everything one frame in flight writes for the GPU.
  struct SlotResources {
    Buffer camera{};
    void* camera_mapped = nullptr;
    Buffer models{};
    void* models_mapped = nullptr;
    Buffer alphas{};
    void* alphas_mapped = nullptr;
    VkDescriptorSet descriptorSet = VK_NULL_HANDLE;
    std::array<SlotBuffer, STREAM_COUNT> vertices{};
    std::array<uint32_t, STREAM_COUNT> counts{};
  };

  void build();
  void release_all();
  void create_instance();
  void make_device();
  void make_swapchain();
  void make_descriptor_set_layouts();
  void make_pipeline();
  void make_slots();
  void make_slot_resources();
  void destroy_slot_resources();
  void cleanup_swapchain();
  void make_assets();

  void upload(const PreparedFrame& frame, SlotResources& slot);
  void upload_stream(SlotResources& slot, Stream stream, const void* data, std::size_t bytes, std::size_t vertices);
  void record(VkCommandBuffer cmd, uint32_t image_index, const PreparedFrame& frame, const SlotResources& slot);
  // `bound` is the pipeline bound last in this pass, so batches that share one bind it once. A
  // stream of quads is drawn through the quad indices.
  enum class Topology { List, Quads };
  void draw_solid(VkCommandBuffer cmd, const SlotResources& slot, Stream stream, VkPipeline pipeline,
                  VkPipeline& bound, Topology topology = Topology::List);
  // The vertices [first, first + count) of the stream.
  void draw_solid_range(VkCommandBuffer cmd, const SlotResources& slot, Stream stream, VkPipeline pipeline,
                        VkPipeline& bound, Topology topology, std::uint32_t first, std::uint32_t count);
  // The front pass, draw by draw in its painter order.
  void draw_overlay(VkCommandBuffer cmd, const PreparedFrame& frame, const SlotResources& slot);
  void make_quad_indices();
  void draw_groups(VkCommandBuffer cmd, const SlotResources& slot, std::span<const DrawGroup> groups);
  void draw_meshes(VkCommandBuffer cmd, const PreparedFrame& frame, const SlotResources& slot);
  // After a failed submission: the slot's fence and semaphore are made anew, so the slot can be
  // used again, and the swapchain (whose image stays acquired) is rebuilt before the next frame.
  void recover_slot_after_failed_submit();
  void rebuild_swapchain();
  std::unique_ptr<VulkanTexture> make_rgba_texture(std::span<const std::uint8_t> rgba, int width, int height);

  EngineOptions options_;
  bool closed_ = false;
  bool swapchain_stale_ = false;
  std::vector<FrameSlot> slots_;
  std::vector<SlotResources> slot_resources_;
  // The one index buffer of every quad stream (rectangles and text), written once at start-up.
  Buffer quad_indices_{};
  void* quad_indices_mapped_ = nullptr;
  FramePreparer preparer_;
  DrawLists stored_lists_;
  double stored_ambient_ = DEFAULT_AMBIENT;
  MeshRegistry mesh_registry_;
  bool meshes_finalized_ = false;
  bool meshes_uploaded_ = false;
  std::map<std::string, std::unique_ptr<VulkanTexture>> materials_;
  std::map<AtlasKey, std::unique_ptr<CachedTexture>> font_textures_;
  std::vector<std::unique_ptr<VulkanTexture>> loose_textures_;
  RgbaTextureCache rgba_cache_;
  std::uint64_t texture_frame_ = 0;
  std::uint64_t swapchain_generation_ = 0;
  std::uint64_t frames_presented_ = 0;
  std::uint64_t frames_skipped_ = 0;
  // Bumped whenever a texture is made or the materials change: a group can bind a new texture at
  // an address an old one had.
  std::uint64_t texture_generation_ = 0;
  std::uint64_t presented_digest_ = 0;
  bool have_presented_digest_ = false;
  std::optional<glm::mat4> current_view_projection_;
  PFN_vkQueueSubmit queue_submit_ = nullptr;
  PFN_vkAcquireNextImageKHR acquire_override_ = nullptr;
};

}  // namespace morlo::engine
