// shared_engine/tests/frame_demo_picture_gpu_test.cpp — the demo's screenshot (one of every primitive
// in every pass) against a kept picture, so that work on how vertices are laid out and written can
// prove the screen unchanged: every channel of every pixel within one 8-bit step. The kept picture is
// the engine's from before that work, but for the overlay dialog's four rounded corners, which were
// taken in when the overlay rectangle began to honour its corner radius (the demo always asked for one).
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace morlo::engine {
namespace {

struct Picture {
  int width = 0, height = 0;
  std::unique_ptr<unsigned char, void (*)(void*)> rgba{nullptr, stbi_image_free};
};

Picture load_png(const std::filesystem::path& path) {
  Picture p;
  int channels = 0;
  p.rgba.reset(stbi_load(path.string().c_str(), &p.width, &p.height, &channels, 4));
  return p;
}

TEST(FrameDemoPictureTest, ScreenshotMatchesKeptPictureWithinOneStep) {
  const std::filesystem::path shot = std::filesystem::path(MORLO_TEST_OUTPUT_DIR) / "frame_demo_now.png";
  std::filesystem::create_directories(shot.parent_path());
  std::filesystem::remove(shot);
  const std::string command =
      std::string("\"") + MORLO_FRAME_DEMO_EXE + "\" --frames 1 --output \"" + shot.string() + "\"";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  const Picture now = load_png(shot);
  const Picture kept = load_png(std::filesystem::path(MORLO_SOURCE_DIR) / "shared_engine/tests/data/frame_demo.png");
  ASSERT_TRUE(now.rgba) << "no screenshot at " << shot;
  ASSERT_TRUE(kept.rgba);
  ASSERT_EQ(now.width, kept.width);
  ASSERT_EQ(now.height, kept.height);

  int off = 0, worst = 0, first_x = -1, first_y = -1;
  const std::size_t n = static_cast<std::size_t>(now.width) * static_cast<std::size_t>(now.height) * 4;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = std::abs(int(now.rgba.get()[i]) - int(kept.rgba.get()[i]));
    if (d > worst) worst = d;
    if (d > 1) {
      if (off++ == 0) {
        first_x = static_cast<int>(i / 4 % static_cast<std::size_t>(now.width));
        first_y = static_cast<int>(i / 4 / static_cast<std::size_t>(now.width));
      }
    }
  }
  EXPECT_EQ(off, 0) << "channels off by more than one step; largest difference " << worst << ", first at (" << first_x
                    << ", " << first_y << "), screenshot kept at " << shot;
}

}  // namespace
}  // namespace morlo::engine
