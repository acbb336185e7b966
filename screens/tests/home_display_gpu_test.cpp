// screens/tests/home_display_gpu_test.cpp — Home drawn through the client's frame on the real
// renderer over real store services, one picture per case of a table: an empty library or an
// owned game, a priced or a free catalog. The line under the title and the promotion's line are
// read back: each drawn line is as wide as its text.
#include <gtest/gtest.h>

#include "designer/scene/list_layout.h"
#include "screens/home_page.h"
#include "screens/tests/purchase_fixture.h"
#include "shell/services/catalog.h"
#include "screens/tests/display_capture.h"

namespace morlo::screens {
namespace {

using testing::PurchaseWorld;
using Image = morlo::testing::CapturedImage;

constexpr int W = 1400;
constexpr int H = 1000;

struct HomeCase {
  const char* name;
  bool priced;
  bool owns_a_game;
  std::string_view sub;
  std::string_view promo;
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class HomeDisplayGpuTest : public ::testing::TestWithParam<HomeCase> {
 protected:
  static void SetUpTestSuite() { renderer_ = testing::open_display_renderer(W, H, "Morlo home"); }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  // Where a light line of text is drawn across its row, from just before its left edge to short of
  // the promotion's buttons.
  static std::optional<std::pair<double, double>> drawn(const Image& img, PurchaseWorld& w, const EditorObject& o) {
    const double left = o.x - o.rect_w / 2, half = o.font_size / 2;
    return testing::ink_span(img, w.pr().view, left - 8, left + 900, o.y - half, o.y + half,
                             [](const auto& px) { return std::max({px[0], px[1], px[2]}) > 140; });
  }

  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> HomeDisplayGpuTest::renderer_;

TEST_P(HomeDisplayGpuTest, TheLinesFollowTheLibraryAndThePrices) {
  const HomeCase& c = GetParam();
  PurchaseWorld w({.priced = c.priced});
  w.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  w.sign_in();
  if (c.owns_a_game) {
    ASSERT_TRUE(w.svc->catalog.mock_purchase(services::TAVLO_ID).ok);
  }
  HomePage home({.accounts = &w.svc->profile.accounts, .catalog = &w.svc->catalog, .flags = &w.svc->flags});
  w.show({HOME_CONDITION, "Friends, Chat closed"});
  const Image shot = testing::capture_client_frame(
      *renderer_, w.pr(), w.ctx.context, W, H,
      morlo::testing::test_output_dir() / "screens" / "home" / (std::string(c.name) + ".png"),
      [&] { home.apply(w.pr()); });

  const EditorObject& sub = w.obj(OBJ_HOME_SUB);
  const EditorObject& promo = w.obj(OBJ_HOME_PROMO_SUB);
  EXPECT_EQ(sub.text, c.sub);
  EXPECT_EQ(promo.text, c.promo);
  // Each line starts where the page's labels start and is as wide as its text.
  const std::pair<const EditorObject*, double> lines[] = {{&sub, 74}, {&promo, 106}};
  for (const auto& [line, left] : lines) {
    const auto span = drawn(shot, w, *line);
    ASSERT_TRUE(span) << line->name << " is not drawn";
    const double text_w = scene::measure_text_width(line->text, line->font_type, line->font_size, line->bold);
    EXPECT_NEAR(span->first, left, 3) << line->name;
    EXPECT_NEAR(span->second - span->first, text_w, 8) << line->name << " is not drawn as \"" << line->text << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, HomeDisplayGpuTest,
    ::testing::Values(HomeCase{"priced_empty_library", true, false, HOME_EMPTY_LIBRARY_LINE,
                               "Games from $4.99, made for friends"},
                      HomeCase{"priced_owned_game", true, true, HOME_RESUME_LINE, "Games from $4.99, made for friends"},
                      // Free games are everybody's: the library holds them from the start.
                      HomeCase{"free_catalog", false, false, HOME_RESUME_LINE, HOME_FREE_PROMO}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::screens
