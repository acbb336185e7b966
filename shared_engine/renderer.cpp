// shared_engine/renderer.cpp — the VulkanRenderer facade: window, aspect lock, camera and frames.
#include "shared_engine/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <vector>

#include <fmt/format.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "common/log.h"
#include "common/numbers.h"
#include "shared_engine/vk_window.h"

namespace morlo::engine {

namespace {

// Owns a GLFW window and the engine drawing into it, and keeps the window's proportions at those
// of its starting size. Resizes arrive through a GLFW callback or the check in render_frame; both
// end in enforce_aspect_ratio, which snaps the window and updates width and height. render_frame
// then brings the engine's own size into line, rebuilds the swapchain if needed and draws the
// queued lists. Pure helpers do the ratio arithmetic, while mesh and texture calls pass through to
// the engine. close ends the object's working life and may be called repeatedly.
void window_log(const std::string& message) { log_line("window", message); }

// A plain console line of the renderer (its texture warnings carry no tag).
void print_line(const std::string& message) {
  std::fputs(message.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// GLFW reports failures through its error callback; this turns the last one into text.
std::string glfw_error_text() {
  const char* description = nullptr;
  // Reading the error also clears it, so a second call returns an empty string until GLFW fails
  // again.
  const int code = glfwGetError(&description);
  if (code == GLFW_NO_ERROR) return {};
  return description ? description : fmt::format("GLFW error {}", code);
}

}  // namespace

// Reduces the starting size to its smallest whole ratio and derives the minimum size from a
// quarter of it. For 1280x720 the divisor is 80, giving 16:9 and a minimum of 320x180.
AspectLock make_aspect_lock(int width, int height) {
  AspectLock lock;
  const int w = std::max(1, width);
  const int h = std::max(1, height);
  const int g = std::gcd(w, h);
  lock.numer = std::max(1, w / g);
  lock.denom = std::max(1, h / g);
  lock.ratio = static_cast<double>(lock.numer) / lock.denom;
  lock.min_width = std::max(320, width / 4);
  lock.min_height = std::max(180, static_cast<int>(round_half_even(lock.min_width / lock.ratio)));
  return lock;
}

// Finds the largest size on the ratio that fits inside the request, keeping one side and deriving
// the other. At 16:9, 1000x500 keeps its height and becomes 889x500, while 800x600 keeps its width
// and becomes 800x450. A result below either minimum is replaced by the minimum pair, which can
// exceed the request.
std::pair<int, int> fit_size(const AspectLock& lock, int width, int height) {
  width = std::max(1, width);
  height = std::max(1, height);
  const double ratio = lock.ratio != 0.0 ? lock.ratio : 1.0;
  int w = 0;
  int h = 0;
  const double b = height * ratio;
  if (b <= width + 0.5) {
    w = static_cast<int>(round_half_even(b));
    h = height;
  } else {
    w = width;
    h = static_cast<int>(round_half_even(width / ratio));
  }
  if (w < lock.min_width || h < lock.min_height) {
    w = lock.min_width;
    h = lock.min_height;
  }
  return {std::max(1, w), std::max(1, h)};
}

bool on_ratio(const AspectLock& lock, int width, int height) {
  // The slack absorbs rounding to whole units: at 16:9, 1000x562 wants a width of 999.1 and
  // passes, so a fitted size isn't corrected again.
  return std::abs(width - height * lock.ratio) <= 2.0;
}

VulkanRenderer::VulkanRenderer(int w, int h, const std::string& title, RendererOptions options)
    : width(w), height(h), decorated(options.decorated), lock_aspect_(options.lock_aspect) {
  aspect_ = make_aspect_lock(width, height);
  window = open_vulkan_window({.width = width, .height = height, .title = title, .resizable = true,
                               .decorated = decorated});
  if (lock_aspect_) {
    apply_aspect_constraints();
    // The callback finds its renderer through this pointer, so it is set before the callback is
    // installed.
    glfwSetWindowUserPointer(window, this);
    glfwSetWindowSizeCallback(window, &VulkanRenderer::window_size_callback);
    if (const std::string error = glfw_error_text(); !error.empty()) window_log("size callback: " + error);
  }
  try {
    engine_ = std::make_unique<Engine>(width, height, window, options.engine);
  } catch (...) {
    // A throwing constructor never reaches the destructor, so the window and GLFW have to be
    // released here.
    glfwDestroyWindow(window);
    window = nullptr;
    glfwTerminate();
    throw;
  }
  engine_->use_pixel_camera = options.pixel_camera;
  engine_->pixel_width = width;
  engine_->pixel_height = height;
}

VulkanRenderer::~VulkanRenderer() {
  try {
    close();
  } catch (...) {
    // Teardown of a failing device: nothing more to release.
  }
}

void VulkanRenderer::apply_aspect_constraints() {
  // Drops any earlier error so that the messages below report only these calls.
  glfwGetError(nullptr);
  glfwSetWindowAspectRatio(window, aspect_.numer, aspect_.denom);
  if (const std::string error = glfw_error_text(); !error.empty()) window_log("set_window_aspect_ratio: " + error);
  glfwSetWindowSizeLimits(window, aspect_.min_width, aspect_.min_height, GLFW_DONT_CARE, GLFW_DONT_CARE);
  if (const std::string error = glfw_error_text(); !error.empty()) window_log("set_window_size_limits: " + error);
}

void VulkanRenderer::window_size_callback(GLFWwindow* window, int width, int height) {
  auto* self = static_cast<VulkanRenderer*>(glfwGetWindowUserPointer(window));
  if (self) self->enforce_aspect_ratio(std::pair{width, height});
}

// Returns true only when a resize was requested without a GLFW error. A size already on the ratio
// is just recorded, unless force is set; a zero side, as when minimised, is ignored.
bool VulkanRenderer::enforce_aspect_ratio(std::optional<std::pair<int, int>> size, bool force) {
  if (!lock_aspect_ || !window || correcting_aspect_) return false;
  int w = 0;
  int h = 0;
  if (size) {
    std::tie(w, h) = *size;
  } else {
    glfwGetWindowSize(window, &w, &h);
  }
  if (w <= 0 || h <= 0) return false;
  if (!force && on_ratio(aspect_, w, h)) {
    width = w;
    height = h;
    return false;
  }
  const auto [fw, fh] = fit_size(aspect_, w, h);
  // glfwSetWindowSize can run the size callback before it returns; the flag makes that nested call
  // leave at once instead of resizing again.
  correcting_aspect_ = true;
  glfwGetError(nullptr);
  glfwSetWindowSize(window, fw, fh);
  correcting_aspect_ = false;
  if (const std::string error = glfw_error_text(); !error.empty()) {
    window_log("enforce aspect: " + error);
    return false;
  }
  width = fw;
  height = fh;
  return true;
}

std::pair<int, int> VulkanRenderer::fit_client_to_aspect() {
  if (!window) return {width, height};
  int w = 0;
  int h = 0;
  glfwGetWindowSize(window, &w, &h);
  if (w > 0 && h > 0) enforce_aspect_ratio(std::pair{w, h}, true);
  // Read again because the window system may grant a different size from the one requested.
  glfwGetWindowSize(window, &w, &h);
  if (w > 0 && h > 0) {
    width = w;
    height = h;
  }
  return {width, height};
}

void VulkanRenderer::set_pixel_camera(const PixelCameraOptions& o) {
  engine_->use_pixel_camera = o.enabled;
  if (o.width) engine_->pixel_width = *o.width;
  if (o.height) engine_->pixel_height = *o.height;
  if (o.origin_x) engine_->pixel_origin_x = *o.origin_x;
  if (o.origin_y) engine_->pixel_origin_y = *o.origin_y;
}

bool VulkanRenderer::render_frame(FrameOptions options) {
  // Tested before polling, so a close request that arrives during the poll below takes effect on
  // the next call.
  if (closed_ || !window || glfwWindowShouldClose(window)) return false;
  if (options.poll) glfwPollEvents();
  if (lock_aspect_) enforce_aspect_ratio();
  int w = 0;
  int h = 0;
  glfwGetWindowSize(window, &w, &h);
  if (w > 0 && h > 0 && (w != width || h != height)) {
    width = w;
    height = h;
  }
  // A minimised window (a zero side) changes nothing here.
  if (w > 0 && h > 0 && (w != engine_->width || h != engine_->height)) {
    // The engine's size is compared separately because enforce_aspect_ratio may already have
    // updated width and height, which would hide the resize from the check above.
    engine_->width = w;
    engine_->height = h;
    engine_->recreate_swapchain();
  }
  const bool presented = engine_->render(lists_, ambient_light);
  // Runs whether or not the frame was presented, so callers queue their drawing anew for the next
  // one.
  clear_draw_list();
  return presented;
}

bool VulkanRenderer::should_close() const { return !window || glfwWindowShouldClose(window); }

void VulkanRenderer::close() {
  if (closed_) return;
  // Set before the teardown so that a later call, including the destructor's, returns immediately.
  closed_ = true;
  lists_.clear();
  // These are plain pointers to textures handed to the engine, so they go before the engine
  // closes; the window outlives the engine's teardown because the engine was built on it.
  textures.clear();
  if (engine_) engine_->close();
  if (window) glfwDestroyWindow(window);
  window = nullptr;
  glfwTerminate();
}

int VulkanRenderer::register_prism(float hx, float hy, float hz, const std::string& name) {
  return engine_->register_prism(hx, hy, hz, name);
}
int VulkanRenderer::register_quad(float w, float h, std::string_view plane, bool centered, const std::string& name) {
  return engine_->register_quad(w, h, plane, centered, name);
}
int VulkanRenderer::register_custom_mesh(std::span<const float> vertices, std::span<const uint32_t> indices,
                                         const std::string& name) {
  return engine_->register_custom_mesh(vertices, indices, name);
}
int VulkanRenderer::get_mesh_id(const std::string& name) const { return engine_->get_mesh_id(name); }
void VulkanRenderer::finalize_meshes() {
  engine_->finalize_meshes();
  meshes_finalized_ = true;
}

const VulkanTexture& VulkanRenderer::load_texture(const std::filesystem::path& file) {
  return engine_->load_loose_texture(file);
}

// Rebuilds the name table from the image folder, keyed by file name without extension. One
// unreadable image is reported and skipped. If the folder is absent, the table is left empty and
// the engine's materials are not replaced.
const std::map<std::string, const VulkanTexture*>& VulkanRenderer::load_all_textures() {
  namespace fs = std::filesystem;
  textures.clear();
  const fs::path folder = engine_->base_dir() / "assets" / "images";
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    print_line(fmt::format("Warning: assets/images folder not found at {}", folder.string()));
    return textures;
  }
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string suffix = entry.path().extension().string();
    // The unsigned char parameter matters: tolower is undefined for negative values. Lowering the
    // suffix lets ".PNG" match too.
    std::transform(suffix.begin(), suffix.end(), suffix.begin(), [](unsigned char c) { return std::tolower(c); });
    if (entry.is_regular_file(ec) && (suffix == ".png" || suffix == ".jpg" || suffix == ".jpeg")) {
      files.push_back(entry.path());
    }
  }
  // Sorting settles duplicate names: wall.jpg comes before wall.png, so the PNG overwrites it.
  std::sort(files.begin(), files.end());
  std::map<std::string, std::unique_ptr<VulkanTexture>> loaded;
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    try {
      // The right side is evaluated first, so a failed load adds no null entry and keeps an
      // earlier texture of the same name.
      loaded[name] = engine_->make_file_texture(file);
    } catch (const std::exception& e) {
      print_line(fmt::format("Failed to load texture {}: {}", name, e.what()));
    }
  }
  // The pointers are taken before the map is moved away; moving it transfers ownership without
  // relocating the textures.
  for (const auto& [name, texture] : loaded) textures[name] = texture.get();
  engine_->replace_materials(std::move(loaded));
  return textures;
}

// Reports a press once per hold by comparing with the state stored at the previous call for this
// key. A second call in the same frame therefore returns false, and a key already down at its
// first query counts as pressed.
bool VulkanRenderer::was_key_pressed(int key) {
  const int state = window ? glfwGetKey(window, key) : GLFW_RELEASE;
  auto [it, fresh] = prev_key_states_.try_emplace(key, GLFW_RELEASE);
  const bool pressed = it->second == GLFW_RELEASE && state == GLFW_PRESS;
  it->second = state;
  return pressed;
}

bool VulkanRenderer::is_key_held_down(int key) const { return window && glfwGetKey(window, key) == GLFW_PRESS; }

std::pair<int, int> VulkanRenderer::get_mouse_pos() const {
  if (!window) return {0, 0};
  double x = 0;
  double y = 0;
  glfwGetCursorPos(window, &x, &y);
  // Fractions are cut toward zero, so 12.9 becomes 12 and -0.5 becomes 0.
  return {static_cast<int>(std::trunc(x)), static_cast<int>(std::trunc(y))};
}

bool VulkanRenderer::was_mouse_button_pressed(int button) {
  // Without a window the stored button state stays untouched, whereas was_key_pressed records a
  // release.
  if (!window) return false;
  const int state = glfwGetMouseButton(window, button);
  auto [it, fresh] = prev_mouse_states_.try_emplace(button, GLFW_RELEASE);
  const bool pressed = it->second == GLFW_RELEASE && state == GLFW_PRESS;
  it->second = state;
  return pressed;
}

}  // namespace morlo::engine
