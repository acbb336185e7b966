// shared_engine/renderer.h — VulkanRenderer, the drawing facade of the system: it owns the GLFW
// window and the engine, keeps the per-frame draw lists that the draw calls fill, and once a frame
// hands them to the engine and empties them. Around that: an optional lock of the window to the
// aspect ratio of its first size, the pixel camera, pass-through mesh and texture registration,
// polled input queries, and closing.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "shared_engine/draw_queue.h"
#include "shared_engine/engine.h"

struct GLFWwindow;

namespace morlo::engine {

// The window's locked ratio in lowest terms and the smallest size the lock allows.
struct AspectLock {
  int numer = 1;
  int denom = 1;
  double ratio = 1.0;
  int min_width = 320;
  int min_height = 180;
};

AspectLock make_aspect_lock(int width, int height);
// The largest size of the locked ratio inside the given one (never cropping), at least the minimum.
std::pair<int, int> fit_size(const AspectLock& lock, int width, int height);
// Within 2 pixels of the ratio counts as on it.
bool on_ratio(const AspectLock& lock, int width, int height);

struct RendererOptions {
  bool pixel_camera = false;
  bool lock_aspect = true;
  bool decorated = true;
  EngineOptions engine{};
};

struct PixelCameraOptions {
  bool enabled = true;
  std::optional<double> width, height;  // the visible design rectangle; absent keeps the current
  std::optional<double> origin_x, origin_y;
};

struct FrameOptions {
  bool poll = true;  // process window events first; the client polls at the top of its own loop
};

class VulkanRenderer : public DrawQueue {
 public:
  VulkanRenderer(int width = 1000, int height = 1000, const std::string& title = "Vulkan Scene",
                 RendererOptions options = {});
  ~VulkanRenderer() override;
  VulkanRenderer(const VulkanRenderer&) = delete;
  VulkanRenderer& operator=(const VulkanRenderer&) = delete;

  // Last known window size in screen pixels; the client writes them too.
  int width = 0;
  int height = 0;
  GLFWwindow* window = nullptr;
  bool decorated = true;
  double ambient_light = DEFAULT_AMBIENT;
  // Textures loaded from assets/images by load_all_textures (owned by the engine's material map).
  std::map<std::string, const VulkanTexture*> textures;

  Engine& engine() { return *engine_; }
  const Engine& engine() const { return *engine_; }

  void set_pixel_camera(const PixelCameraOptions& options = {});
  bool pixel_camera_enabled() const override { return engine_ && engine_->use_pixel_camera; }

  // Draws the queued lists and empties them. Returns at once, keeping the lists, when the window
  // has been asked to close. Errors of the frame leave here with the lists kept. True when a frame
  // was presented (with skip_unchanged_frames, false for a frame equal to the last one).
  bool render_frame(FrameOptions options = {});
  bool should_close() const;
  // Closes the engine and the window and ends GLFW; queued records are dropped. Call once, last.
  void close();
  void set_ambient(double ambient) { ambient_light = ambient; }

  int register_prism(float half_x, float half_y, float half_z, const std::string& name = {});
  int register_quad(float width, float height, std::string_view plane = "xy", bool centered = false,
                    const std::string& name = {});
  int register_custom_mesh(std::span<const float> vertices, std::span<const uint32_t> indices,
                           const std::string& name = {});
  int get_mesh_id(const std::string& name) const;
  void finalize_meshes();
  bool meshes_finalized() const { return meshes_finalized_; }
  // A texture made from an image file; the engine keeps it until it closes.
  const VulkanTexture& load_texture(const std::filesystem::path& file);
  // Every .png/.jpg/.jpeg of assets/images under the engine folder, in name order, as the
  // engine's material map, keyed by file name without its suffix.
  const std::map<std::string, const VulkanTexture*>& load_all_textures();

  // Edge tests consume the edge: ask once per frame for a given key or button.
  bool was_key_pressed(int key);
  bool is_key_held_down(int key) const;
  std::pair<int, int> get_mouse_pos() const;
  bool was_mouse_button_pressed(int button = 0);

  // Snaps the window to the locked ratio even when it is within 2 pixels of it (after a maximise
  // or a system resize); returns the stored size.
  std::pair<int, int> fit_client_to_aspect();

  const AspectLock& aspect_lock() const { return aspect_; }
  bool aspect_locked() const { return lock_aspect_; }
  // Snaps the window (or the given size) to the locked ratio; true when it resized the window.
  bool enforce_aspect_ratio(std::optional<std::pair<int, int>> size = std::nullopt, bool force = false);

 private:
  void apply_aspect_constraints();
  static void window_size_callback(GLFWwindow* window, int width, int height);

  std::unique_ptr<Engine> engine_;
  bool lock_aspect_ = true;
  AspectLock aspect_{};
  bool correcting_aspect_ = false;
  bool meshes_finalized_ = false;
  bool closed_ = false;
  std::map<int, int> prev_key_states_;
  std::map<int, int> prev_mouse_states_;
};

}  // namespace morlo::engine
