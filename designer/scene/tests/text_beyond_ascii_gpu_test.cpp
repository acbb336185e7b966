// designer/scene/tests/text_beyond_ascii_gpu_test.cpp — accented letters and the system's punctuation
// in the client's fonts, drawn through the real Vulkan renderer and read back from the window: every
// character shows a glyph of its own (compared with the "?" glyph's pixels), and the carets of the
// caret layout stand between the drawn letters.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "common/utf8.h"
#include "designer/scene/caret_layout.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::scene {
namespace {

constexpr int W = 900;
constexpr int H = 520;
constexpr const char* SENTENCE = "Jos\u00E9 M\u00FCller \u2014 \u00DCn\u00EFc\u00F8d\u00E9 \u2026 \u00B7 \u2192 \u2190 \u2022";

// A frame counter painted into a corner, so a read-back is known to show the frame just drawn.
constexpr int MARK_X = W - 6, MARK_Y = H - 6;

using Image = morlo::testing::CapturedImage;

// Ink: white text on black, so every channel is bright (the red carets are not ink).
bool lit(const Image& img, int x, int y) {
  const auto p = img.pixel(x, y);
  return std::min({p[0], p[1], p[2]}) > 110;
}

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  int count = 0;
  bool empty() const { return count == 0; }
};
Box ink_in(const Image& img, int x0, int y0, int x1, int y1) {
  Box b;
  for (int y = std::max(0, y0); y < std::min(img.height, y1); ++y) {
    for (int x = std::max(0, x0); x < std::min(img.width, x1); ++x) {
      if (!lit(img, x, y)) continue;
      b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y), b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      ++b.count;
    }
  }
  return b;
}

// How many pixels of two ink boxes differ, the boxes laid over each other by their top-left corners;
// boxes of different sizes differ in every pixel of the larger one.
int mismatch(const Image& img, const Box& a, const Box& b) {
  const int aw = a.x1 - a.x0 + 1, ah = a.y1 - a.y0 + 1, bw = b.x1 - b.x0 + 1, bh = b.y1 - b.y0 + 1;
  if (std::abs(aw - bw) > 2 || std::abs(ah - bh) > 2) return std::max(a.count, b.count);
  int n = 0;
  for (int y = 0; y < std::min(ah, bh); ++y) {
    for (int x = 0; x < std::min(aw, bw); ++x) n += lit(img, a.x0 + x, a.y0 + y) != lit(img, b.x0 + x, b.y0 + y);
  }
  return n;
}

struct ClientFont {
  const char* id;
  bool bold;
  const char* name;
};

class TextBeyondAsciiGpuTest : public ::testing::TestWithParam<ClientFont> {
 protected:
  void SetUp() override {
    engine::reset_font_folders();
    renderer = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo text test", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    renderer->engine().clear_rgb = Rgb{0, 0, 0};
    ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer->window)));
  }
  void TearDown() override {
    if (renderer) renderer->close();
  }

  engine::TextboxOptions text(double x, double y, double size, const char* anchor) const {
    return {.font_type = GetParam().id, .font_size = size, .position = {x, y, 0}, .bold = GetParam().bold,
            .padding = 0, .anchor = anchor};
  }

  // Draws the frame again and again until the read-back shows it (a bound on frames, not on time).
  Image show(const std::function<void(engine::DrawApi&)>& queue) {
    ++frame_mark_;
    const double mark = static_cast<double>(frame_mark_ % 200 + 40) / 255.0;
    Image shot;
    for (int attempt = 0; attempt < 300; ++attempt) {
      queue(*renderer);
      renderer->draw_rectangle({.color = engine::Color{mark, 1, 0, 1},
                                .center = engine::Vec3{MARK_X, MARK_Y, 0},
                                .lengths = engine::RectLengths{8, 8}});
      renderer->render_frame();
      auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer->window));
      if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
        shot = std::move(captured.image);
        if (std::abs(shot.pixel(MARK_X, MARK_Y)[0] - static_cast<int>(std::lround(mark * 255))) <= 2) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return shot;
  }

  void save(const Image& img, const std::string& name) const {
    morlo::testing::write_png(morlo::testing::test_output_dir() / "scene" / (name + "_" + GetParam().name + ".png"),
                              img.width, img.height, img.rgba);
  }

  std::unique_ptr<engine::VulkanRenderer> renderer;

 private:
  int frame_mark_ = 0;
};

// The sentence on top; below it each of its characters alone in a cell, and "?" in the last cell.
// No character's pixels are those of "?".
TEST_P(TextBeyondAsciiGpuTest, EveryCharacterDrawsItsOwnGlyphNotTheQuestionMark) {
  std::u32string chars;
  for (char32_t c : utf8_decode(SENTENCE)) {
    if (c != U' ' && chars.find(c) == std::u32string::npos) chars.push_back(c);
  }
  constexpr int CELL = 90, COLS = 9, TOP = 100;
  const auto cell_centre = [&](size_t i) {
    return std::pair<int, int>{static_cast<int>(i % COLS) * CELL + CELL / 2 + 20,
                               TOP + static_cast<int>(i / COLS) * CELL + CELL / 2};
  };
  const Image shot = show([&](engine::DrawApi& api) {
    api.draw_textbox(SENTENCE, text(20, 24, 34, "top_left"));
    for (size_t i = 0; i <= chars.size(); ++i) {
      const auto [cx, cy] = cell_centre(i);
      const std::string one = i < chars.size() ? utf8_encode(std::u32string(1, chars[i])) : "?";
      api.draw_textbox(one, text(cx, cy, 44, "center"));
    }
  });
  ASSERT_GE(shot.width, W);
  save(shot, "text_beyond_ascii");

  const Box sentence = ink_in(shot, 0, 0, W, TOP - 10);
  EXPECT_GT(sentence.count, 1500);
  EXPECT_GT(sentence.x1 - sentence.x0, 400) << "the whole sentence is drawn";
  const auto cell_ink = [&](size_t i) {
    const auto [cx, cy] = cell_centre(i);
    return ink_in(shot, cx - CELL / 2 + 2, cy - CELL / 2 + 2, cx + CELL / 2 - 2, cy + CELL / 2 - 2);
  };
  const Box question = cell_ink(chars.size());
  ASSERT_GT(question.count, 40) << "the \"?\" glyph itself shows";
  for (size_t i = 0; i < chars.size(); ++i) {
    const Box glyph = cell_ink(i);
    const std::string shown = utf8_encode(std::u32string(1, chars[i]));
    ASSERT_FALSE(glyph.empty()) << shown << " draws nothing";
    EXPECT_GT(mismatch(shot, glyph, question), question.count / 5) << shown << " draws as \"?\"";
  }
}

// "Ünï" and its prefixes drawn from the same anchor: the caret after each character lies past that
// character's ink and before the next one's (up to the glyphs' own overhang), and a picture shows
// the carets on the word.
TEST_P(TextBeyondAsciiGpuTest, CaretAfterEachCharacterStandsBetweenTheDrawnLetters) {
  const std::string word = "\u00DCn\u00EF";
  const std::vector<std::string> prefixes = {"\u00DC", "\u00DCn", word};
  constexpr double SIZE = 60, X0 = 40;
  const auto row_y = [](int r) { return 40.0 + 110.0 * r; };
  const CaretOptions opts{.font_type = GetParam().id, .bold = GetParam().bold, .y_down = true, .anchor = "top_left"};
  std::vector<double> caret(4);
  for (int k = 0; k <= 3; ++k) caret[k] = X0 + caret_local_x(word, k, SIZE, opts);

  const Image shot = show([&](engine::DrawApi& api) {
    for (int r = 0; r < 3; ++r) api.draw_textbox(prefixes[r], text(X0, row_y(r), SIZE, "top_left"));
    api.draw_textbox(word, text(X0, row_y(3), SIZE, "top_left"));
    for (int k = 1; k <= 3; ++k) {
      api.draw_rectangle({.color = engine::Color{1, 0, 0, 1},
                          .center = engine::Vec3{caret[k], row_y(3) + SIZE / 2, 0},
                          .lengths = engine::RectLengths{2, SIZE * 1.2}});
    }
  });
  ASSERT_GE(shot.width, W);
  save(shot, "caret_after_each_character");

  const engine::AtlasPtr atlas = get_atlas(GetParam().id, GetParam().bold);
  ASSERT_TRUE(atlas);
  const double scale = SIZE / atlas->ascent;
  const std::u32string cps = utf8_decode(word);
  const auto row_ink = [&](int r) {
    return ink_in(shot, 0, static_cast<int>(row_y(r)) - 5, W, static_cast<int>(row_y(r)) + 100);
  };
  const Box full = row_ink(2);
  ASSERT_FALSE(full.empty());
  EXPECT_NEAR(full.x0, X0, 2.0) << "the top_left anchor puts the ink's left edge at the anchor";
  EXPECT_LT(caret[1], caret[2]);
  EXPECT_LT(caret[2], caret[3]);
  for (int k = 1; k <= 3; ++k) {
    const engine::GlyphInfo& own = *atlas->glyph(cps[static_cast<size_t>(k - 1)]);
    const double overhang = std::max(0.0, (own.bearing_x + own.width - own.advance) * scale);
    const Box prefix = row_ink(k - 1);
    ASSERT_FALSE(prefix.empty());
    EXPECT_LE(prefix.x1, caret[k] + overhang + 1.5) << "the ink of character " << k << " ends before its caret";
    EXPECT_GE(prefix.x1, caret[k] - own.advance * scale * 0.6) << "the caret after character " << k
                                                                << " is not far past its ink";
    if (k == 3) continue;
    // The next character's ink: what the full word shows right of the prefix's ink.
    const engine::GlyphInfo& next = *atlas->glyph(cps[static_cast<size_t>(k)]);
    const double underhang = std::min(0.0, next.bearing_x * scale);
    int next_x0 = W;
    for (int y = full.y0; y <= full.y1; ++y) {
      for (int x = full.x0; x <= full.x1; ++x) {
        const int py = y - static_cast<int>(row_y(2)) + static_cast<int>(row_y(k - 1));
        if (lit(shot, x, y) && !lit(shot, x, py)) next_x0 = std::min(next_x0, x);
      }
    }
    EXPECT_GE(next_x0, caret[k] + underhang - 1.5) << "the ink of character " << k + 1 << " starts after caret " << k;
  }
}

INSTANTIATE_TEST_SUITE_P(ClientFonts, TextBeyondAsciiGpuTest,
                         ::testing::Values(ClientFont{"lilitaone", false, "lilitaone"},
                                           ClientFont{"arial", false, "liberation_sans"},
                                           ClientFont{"arial", true, "liberation_sans_bold"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::scene
