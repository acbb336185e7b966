// shared_engine/tests/frame_gpu_fixture.cpp — the renderer display tests' window and read-back.
#include "shared_engine/tests/frame_gpu_fixture.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "shared_engine/vk_diagnostics.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace morlo::engine::testing {

namespace {

constexpr int SHOW_ATTEMPTS = 200;

// Reading a window back from the X server shows whatever lies on top of it, so the display tests
// of parallel test processes must not overlap: they take turns through a lock file per display,
// and keep their windows away from the top-left corner where other windows open.
int lock_display() {
  const char* display = std::getenv("DISPLAY");
  std::string name = std::string("/tmp/morlo-frame-tests-") + (display ? display : "none") + ".lock";
  for (char& c : name) {
    if (c == ':') c = '_';
  }
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT, 0600);
  if (fd >= 0) ::flock(fd, LOCK_EX);
  return fd;
}

}  // namespace

void RendererGpuTest::SetUp() {
  display_lock_ = lock_display();
  auto& log = logger();
  log.set_debug_mode(true);  // brings the validation layer
  static std::ostringstream quiet;
  if (!std::getenv("MORLO_VK_VERBOSE")) log.set_output(&quiet);
  ValidationLog* sink = &validation;
  log.set_validation_sink([sink](VkDebugReportFlagsEXT flags, std::string_view prefix, std::string_view message) {
    std::string text = std::string(prefix) + " " + std::string(message);
    if (flags & VK_DEBUG_REPORT_ERROR_BIT_EXT) {
      sink->errors.push_back(text);
    } else {
      sink->warnings.push_back(text);
    }
  });
}

void RendererGpuTest::TearDown() {
  if (renderer) renderer->close();
  renderer.reset();
  logger().set_validation_sink({});
  logger().set_debug_mode(false);
  logger().set_output(nullptr);
  if (display_lock_ >= 0) ::close(display_lock_);
  display_lock_ = -1;
  EXPECT_THAT(validation.errors, ::testing::IsEmpty());
}

void RendererGpuTest::open(int width, int height, RendererOptions options) {
  renderer = std::make_unique<VulkanRenderer>(width, height, "Morlo frame test", options);
  glfwSetWindowPos(renderer->window, 900, 120);
  // The client's clear colour is its own; the tests use black so opacity reads directly.
  renderer->engine().clear_rgb = Rgb{0, 0, 0};
}

Picture RendererGpuTest::show(const std::function<void(DrawApi&)>& queue,
                              const std::function<bool(const Picture&)>& ready) {
  Picture picture;
  // A bound on frames, not on time, so a loaded machine gets as many tries as an idle one.
  for (int attempt = 0; attempt < SHOW_ATTEMPTS; ++attempt) {
    if (queue) queue(*renderer);
    renderer->render_frame();
    const auto [w, h] = std::pair{renderer->engine().swapchain_extent().width, renderer->engine().swapchain_extent().height};
    picture = read_window(renderer->window, w, h, [](const Picture&) { return true; });
    if (ready(picture)) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return picture;
}

Picture RendererGpuTest::show_until(const std::function<void(DrawApi&)>& queue, int x, int y,
                                    std::array<int, 3> rgb) {
  return show(queue, [&](const Picture& p) {
    return x < static_cast<int>(p.width) && y < static_cast<int>(p.height) && near(p.at(x, y), rgb);
  });
}

void RendererGpuTest::save(const Picture& picture, const std::string& name) const {
  morlo::testing::write_png(morlo::testing::test_output_dir() / "frame" / (name + ".png"),
                            static_cast<int>(picture.width), static_cast<int>(picture.height), picture.rgba);
}

bool near(const std::array<int, 4>& pixel, std::array<int, 3> rgb, int tolerance) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(pixel[i] - rgb[i]) > tolerance) return false;
  }
  return true;
}

InkBox find_ink(const Picture& picture, int threshold) {
  InkBox box;
  for (uint32_t y = 0; y < picture.height; ++y) {
    for (uint32_t x = 0; x < picture.width; ++x) {
      const auto p = picture.at(x, y);
      if ((p[0] + p[1] + p[2]) / 3 > threshold) {
        ++box.count;
        box.min_x = std::min<int>(box.min_x, x);
        box.min_y = std::min<int>(box.min_y, y);
        box.max_x = std::max<int>(box.max_x, x);
        box.max_y = std::max<int>(box.max_y, y);
      }
    }
  }
  return box;
}

}  // namespace morlo::engine::testing
