// screens/tests/library_display_gpu_test.cpp — the Library drawn through the client's frame on the
// real renderer over real store services and read back from the X server: with no game the first
// card's frame says so, hints at the Store and holds the Store button; once a game is bought its card
// stands there instead. One picture per state.
#include <gtest/gtest.h>

#include "designer/scene/list_layout.h"
#include "screens/store_library.h"
#include "screens/tests/purchase_fixture.h"
#include "shell/services/catalog.h"
#include "screens/tests/display_capture.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;
using Image = morlo::testing::CapturedImage;

constexpr int W = 1400;
constexpr int H = 1000;

class LibraryDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { renderer_ = testing::open_display_renderer(W, H, "Morlo library"); }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  Image frame(PurchaseWorld& w, const std::string& name) {
    w.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
    return testing::capture_client_frame(*renderer_, w.pr(), w.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "library" / (name + ".png"),
                                         [&] { w.flow->apply_library_owned(w.pr()); });
  }

  // Where the ink of a centred one-line text object is drawn across the card's width: the points
  // that stand away from the card's colour beside the text, on the text's rows.
  static std::optional<std::pair<double, double>> drawn(const Image& img, PurchaseWorld& w, const EditorObject& o,
                                                        double half_room) {
    const auto& v = w.pr().view;
    const auto ground = testing::pixel_at(img, v, o.x - half_room, o.y);
    return testing::ink_span(img, v, o.x - half_room, o.x + half_room, o.y - o.font_size / 2, o.y + o.font_size / 2,
                             testing::away_from(ground));
  }

  // The object's line is drawn whole, as wide as `text` in its font and centred on the card.
  static void expect_line(const Image& img, PurchaseWorld& w, const EditorObject& o, std::string_view text,
                          double half_room) {
    const auto span = drawn(img, w, o, half_room);
    ASSERT_TRUE(span) << o.name << " is not drawn";
    const double text_w = scene::measure_text_width(text, o.font_type, o.font_size, o.bold);
    EXPECT_NEAR(span->second - span->first, text_w, 8) << o.name << " is not drawn as \"" << text << "\"";
    EXPECT_NEAR((span->first + span->second) / 2, o.x, 4) << o.name << " is not centred on the card";
  }

  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> LibraryDisplayGpuTest::renderer_;

TEST_F(LibraryDisplayGpuTest, NoGameSaysSoOnTheFirstCardUntilAGameIsBought) {
  PurchaseWorld w;
  w.sign_in();
  w.show({"Library", "Friends, Chat closed"});
  const Image empty = frame(w, "1_no_game");
  const LibraryCard& first = LIBRARY_GROUPS.front();
  const EditorObject& card = w.obj(first.container);
  const EditorObject& line = w.obj(first.title);
  const EditorObject& hint = w.obj(first.elo);
  const EditorObject& button = w.obj(first.play);
  const double inside = card.rect_w / 2 - 14;
  expect_line(empty, w, line, LIBRARY_EMPTY_LINE, inside);
  expect_line(empty, w, hint, LIBRARY_EMPTY_HINT, inside);
  // The hint is the page's grey, under a white line.
  const auto& v = w.pr().view;
  const auto brightest = [&](const EditorObject& o) {
    int most = 0;
    for (double x = o.x - inside; x <= o.x + inside; x += 0.5)
      for (double y = o.y - o.font_size / 2; y <= o.y + o.font_size / 2; y += 1) {
        const auto px = testing::pixel_at(empty, v, x, y);
        most = std::max({most, static_cast<int>(px[0]), static_cast<int>(px[1]), static_cast<int>(px[2])});
      }
    return most;
  };
  EXPECT_GT(brightest(line), 225) << "the line is not white";
  EXPECT_LT(brightest(hint), 200) << "the hint is not grey";
  EXPECT_GT(brightest(hint), 140) << "the hint is not grey";
  // The button: the accent's fill on both sides of its label, the label dark on it.
  const auto accent = [](const std::array<std::uint8_t, 4>& px) {
    return std::abs(px[0] - 38) < 24 && std::abs(px[1] - 184) < 24 && std::abs(px[2] - 82) < 24;
  };
  for (const double dx : {-button.box_width / 2 + 12, button.box_width / 2 - 12})
    EXPECT_TRUE(accent(testing::pixel_at(empty, v, button.x + dx, button.y))) << "no button at " << dx;
  const auto label = testing::ink_span(empty, v, button.x - button.box_width / 2 + 6, button.x + button.box_width / 2 - 6,
                                       button.y - 6, button.y + 6, [&](const auto& px) { return !accent(px); });
  ASSERT_TRUE(label) << "the button has no label";
  EXPECT_NEAR(label->second - label->first,
              scene::measure_text_width(LIBRARY_EMPTY_BUTTON, button.font_type, button.font_size, button.bold), 8)
      << "the button does not read \"" << LIBRARY_EMPTY_BUTTON << "\"";
  // The second slot stays the page.
  const auto page = testing::pixel_at(empty, v, 529, 250);
  EXPECT_FALSE(testing::ink_span(empty, v, 529 - 140, 529 + 140, 305, 480, testing::away_from(page)))
      << "something is drawn in the second slot";

  // Bought: the game's card, with its own title where the line was.
  ASSERT_TRUE(w.svc->catalog.mock_purchase(services::STAKKOR_ID).ok);
  const Image owned = frame(w, "2_one_game");
  const EditorObject& title = w.obj("3D Stakkor 3");
  EXPECT_EQ(line.transparency, 0);
  EXPECT_EQ(title.x, card.x);
  expect_line(owned, w, title, "3D Stakkor", inside);
  // The hint's row left of the game's Play button, where the hint's first words stood, is the card.
  const EditorObject& play = w.obj("Play Game 2");
  const auto ground = testing::pixel_at(owned, v, card.x - inside, hint.y);
  EXPECT_FALSE(testing::ink_span(owned, v, card.x - inside, play.x - play.box_width / 2 - 4, hint.y - hint.font_size / 2,
                                 hint.y + hint.font_size / 2, testing::away_from(ground)))
      << "the hint outlived the empty Library";
}

}  // namespace
}  // namespace morlo::screens
