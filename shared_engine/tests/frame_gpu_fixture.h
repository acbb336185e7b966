// shared_engine/tests/frame_gpu_fixture.h — a real VulkanRenderer under the test X server with the
// validation layer on (an error fails the test), and what it shows read back from the X server.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "shared_engine/renderer.h"
#include "shared_engine/tests/vk_gpu_context.h"

namespace morlo::engine::testing {

class RendererGpuTest : public ::testing::Test {
 protected:
  static constexpr int W = 320;
  static constexpr int H = 240;

  void SetUp() override;
  void TearDown() override;

  // A renderer of W x H with the pixel camera on and no aspect lock (the client's set-up).
  void open(int width = W, int height = H, RendererOptions options = {.pixel_camera = true, .lock_aspect = false});

  // Renders the queued frame (again and again, requeued by `queue`) until the window shows what
  // `ready` waits for, at most 200 frames; returns what the window shows.
  Picture show(const std::function<void(DrawApi&)>& queue, const std::function<bool(const Picture&)>& ready);
  // The same, waiting until the pixel at (x, y) is near `rgb`.
  Picture show_until(const std::function<void(DrawApi&)>& queue, int x, int y, std::array<int, 3> rgb);

  // Writes the picture as a PNG under the test output folder, for a person to look at.
  void save(const Picture& picture, const std::string& name) const;

  ValidationLog validation;
  std::unique_ptr<VulkanRenderer> renderer;

 private:
  int display_lock_ = -1;
};

bool near(const std::array<int, 4>& pixel, std::array<int, 3> rgb, int tolerance = 6);

// Finds every pixel whose brightness is above the threshold.
struct InkBox {
  int count = 0;
  int min_x = 1 << 30, min_y = 1 << 30, max_x = -1, max_y = -1;
};
InkBox find_ink(const Picture& picture, int threshold = 128);

}  // namespace morlo::engine::testing
