// designer/chrome/tests/chrome_records_test.cpp — ChromeState's methods, the record makers, press
// resolution and the hand-off of a frame's lists to a renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "designer/chrome/chrome_records.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::chrome {
namespace {

using detail::rgb01_to_255;
using morlo::testing::DrawCall;

// All four flags start raised, so a state nobody has marked yet still gets a full first frame. The
// scroll lists start with six entries, the length clamp_scrolls pads to.
TEST(ChromeStateTest, FreshStateAsksForTheFirstFrame) {
  const ChromeState s;
  EXPECT_TRUE(s.dirty && s.chrome_dirty && s.scene_dirty && s.needs_present);
  EXPECT_EQ(s.section_scroll.size(), 6u);
  EXPECT_EQ(s.section_can_scroll_up.size(), 6u);
  EXPECT_EQ(s.rgb_draft, (Rgb255{30, 30, 36}));
}

struct MarkCase {
  const char* name;
  void (ChromeState::*mark)();
  bool dirty, chrome, scene, present;
};

class MarkTest : public ::testing::TestWithParam<MarkCase> {};

TEST_P(MarkTest, SetsItsFlagsOnly) {
  ChromeState s;
  // A fresh state has these flags raised already, so without clearing them a mark method that did
  // nothing would still pass wherever true is expected.
  s.dirty = s.chrome_dirty = s.scene_dirty = s.needs_present = false;
  (s.*GetParam().mark)();
  EXPECT_EQ(s.dirty, GetParam().dirty);
  EXPECT_EQ(s.chrome_dirty, GetParam().chrome);
  EXPECT_EQ(s.scene_dirty, GetParam().scene);
  EXPECT_EQ(s.needs_present, GetParam().present);
}

// mark_scene_dirty leaves both dirty and chrome_dirty down, while mark_chrome_dirty raises dirty
// but spares the scene. All three ask for a present.
INSTANTIATE_TEST_SUITE_P(Cases, MarkTest,
                         ::testing::Values(MarkCase{"all", &ChromeState::mark_dirty, true, true, true, true},
                                           MarkCase{"chrome", &ChromeState::mark_chrome_dirty, true, true, false, true},
                                           MarkCase{"scene", &ChromeState::mark_scene_dirty, false, false, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChromeStateTest, ClearMultiKeepsThePaletteOnlyWhenAsked) {
  for (bool keep : {false, true}) {
    ChromeState s;
    s.multi_conditions = {"a"};
    s.multi_variables = {"b"};
    s.multi_objects = {"c"};
    s.multi_hitboxes = {"d"};
    s.multi_states = {1};
    s.multi_rgb = {2, 3};
    s.clear_multi(keep);
    EXPECT_TRUE(s.multi_conditions.empty() && s.multi_variables.empty() && s.multi_objects.empty() &&
                s.multi_hitboxes.empty() && s.multi_states.empty());
    EXPECT_EQ(s.multi_rgb.size(), keep ? 2u : 0u) << "keep_rgb " << keep;
  }
}

struct ClampCase {
  const char* name;
  std::vector<double> scroll;
  std::vector<double> expected;
};

class ClampScrollsTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampScrollsTest, PadsAndMakesWhole) {
  ChromeState s;
  s.section_scroll = GetParam().scroll;
  // The flag lists start with one entry and with none. Padding must keep the true already there
  // and fill up to six with false, whatever the scroll values of the case are.
  s.section_can_scroll_up = {true};
  s.section_can_scroll_down = {};
  s.clamp_scrolls();
  EXPECT_EQ(s.section_scroll, GetParam().expected);
  EXPECT_EQ(s.section_can_scroll_up, (std::vector<bool>{true, false, false, false, false, false}));
  EXPECT_EQ(s.section_can_scroll_down, std::vector<bool>(6, false));
}

// In the first case 3.7 drops to 3, -2 rises to 0 and four zeros are added. A list of seven is not
// shortened, and its seventh entry stays 7.5, so the work stops after six. NaN must become 0; an
// ordinary range comparison is false for it and would let it through.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampScrollsTest,
    ::testing::Values(ClampCase{"short", {3.7, -2}, {3, 0, 0, 0, 0, 0}},
                      ClampCase{"longer_kept", {1, 2, 3, 4, 5, 6, 7.5}, {1, 2, 3, 4, 5, 6, 7.5}},
                      ClampCase{"not_a_number", {std::numeric_limits<double>::quiet_NaN(), 2.2}, {0, 2, 0, 0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

struct Rgb255Case {
  const char* name;
  Rgb in;
  Rgb255 out;
};

class Rgb01To255Test : public ::testing::TestWithParam<Rgb255Case> {};

// A channel is scaled by 255, rounded and held to 0 through 255, so 0.2 gives 51 and 1.2 gives
// 255. Ties go to the even neighbour: 126.5 becomes 126, and 1.5 and 2.5 both become 2, where
// rounding halves up would give 127 and 3. NaN has to be caught, because converting it to an
// integer is undefined in C++.
TEST_P(Rgb01To255Test, RoundsHalfEvenAndClamps) { EXPECT_EQ(rgb01_to_255(GetParam().in), GetParam().out); }

INSTANTIATE_TEST_SUITE_P(Cases, Rgb01To255Test,
                         ::testing::Values(Rgb255Case{"clamped", {1.2, 0.2, -0.1}, {255, 51, 0}},
                                           Rgb255Case{"half_to_even", {126.5 / 255, 1.5 / 255, 2.5 / 255}, {126, 2, 2}},
                                           Rgb255Case{"nan_is_zero", {std::nan(""), 1, 0}, {0, 255, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RecordMakersTest, Rgb255RoundTripsThroughFloats) {
  // The floats in between are not exact, so the way back must round; cutting off the fraction
  // could turn 127 into 126.
  for (int v : {0, 1, 30, 127, 128, 254, 255}) {
    EXPECT_EQ(rgb01_to_255(detail::rgb255_to_01({v, v, v})), (Rgb255{v, v, v}));
  }
}

TEST(RecordMakersTest, PanelIsOneFillOrAFillAndItsOutline) {
  for (bool border : {false, true}) {
    ChromeDrawLists lists;
    detail::panel(lists, Rect{10, 20, 30, 40}, model::COL_PANEL, border);
    ASSERT_EQ(lists.rectangles.size(), border ? 2u : 1u);
    EXPECT_TRUE(lists.rectangles[0].fill);
    EXPECT_TRUE(testing::same_color(*lists.rectangles[0].color, model::COL_PANEL));
    if (border) {
      // The outline is a second record after the fill, with both colour fields set to the border
      // colour. Opposite corners are compared to show that the two cover the same box.
      const auto& o = lists.rectangles[1];
      EXPECT_FALSE(o.fill);
      EXPECT_TRUE(testing::same_color(*o.color, model::COL_BORDER));
      EXPECT_TRUE(testing::same_color(*o.border_color, model::COL_BORDER));
      EXPECT_EQ(o.corner_0->x, lists.rectangles[0].corner_0->x);
      EXPECT_EQ(o.corner_3->y, lists.rectangles[0].corner_3->y);
    }
  }
}

// The free label keeps the position it is given, with its top left corner there. The boxed one is
// placed by its centre: 10 + 100 / 2 = 60 and 20 + 40 / 2 = 40. The two makers differ in size and
// weight too, but share font, downward y and zero padding.
TEST(RecordMakersTest, FreeAndBoxedLabelsHaveTheirOwnDefaults) {
  ChromeDrawLists lists;
  detail::label(lists, "free", 5, 6);
  detail::label_in_box(lists, "boxed", Rect{10, 20, 100, 40});
  ASSERT_EQ(lists.texts.size(), 2u);
  const auto& free = lists.texts[0].options;
  EXPECT_EQ(free.font_size, 18.0);
  EXPECT_FALSE(free.bold);
  EXPECT_EQ(free.anchor, "top_left");
  EXPECT_EQ(free.position.x, 5);
  const auto& boxed = lists.texts[1].options;
  EXPECT_EQ(boxed.font_size, 15.0);
  EXPECT_TRUE(boxed.bold);
  EXPECT_EQ(boxed.anchor, "center");
  EXPECT_EQ(boxed.position.x, 60);
  EXPECT_EQ(boxed.position.y, 40);
  for (const auto& t : lists.texts) {
    EXPECT_EQ(t.options.font_type, "arial");
    EXPECT_EQ(t.options.y_down, true);
    EXPECT_EQ(t.options.padding, 0.0);
  }
}

struct PressCase {
  const char* name;
  double x, y;
  const char* expected;  // null: no target
};

class HitTargetAtTest : public ::testing::TestWithParam<PressCase> {};

// The button lies inside the backdrop and is added after it, so 50, 50 is in both and the later
// one must win. The button spans 40 up to but not including 60, so x 40 is inside and x 60 falls
// through to the backdrop. In the same way x 100 is past the backdrop, and the result is null.
TEST_P(HitTargetAtTest, LaterTargetWinsAndEdgesAreHalfOpen) {
  ChromeDrawLists lists;
  detail::add_hit(lists, Rect{0, 0, 100, 100}, "backdrop");
  detail::add_hit(lists, Rect{40, 40, 20, 20}, "button");
  const HitTarget* h = hit_target_at(lists, GetParam().x, GetParam().y);
  if (!GetParam().expected) {
    EXPECT_EQ(h, nullptr);
  } else {
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->kind, GetParam().expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, HitTargetAtTest,
                         ::testing::Values(PressCase{"overlap", 50, 50, "button"},
                                           PressCase{"left_edge_inside", 40, 40, "button"},
                                           PressCase{"right_edge_outside", 60, 50, "backdrop"},
                                           PressCase{"only_backdrop", 5, 5, "backdrop"},
                                           PressCase{"nothing", 100, 5, nullptr}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HitTargetTest, DefaultsOfTheRecord) {
  const HitTarget h{};
  EXPECT_EQ(h.index, 0);
  EXPECT_EQ(h.font_size, 15.0);
  EXPECT_FALSE(h.bold);
  EXPECT_FALSE(h.rgb.has_value());
}

// Puts one record in each list that gets drawn, so a pass's call sequence reads directly as the
// order of the lists. The keys tell the two images apart.
ChromeDrawLists one_of_each() {
  ChromeDrawLists lists;
  detail::panel(lists, Rect{0, 0, 10, 10}, model::COL_PANEL, false);
  lists.lines.push_back({.color = engine::Color{1, 1, 1, 1}, .p0 = engine::Vec3{0, 0, 0}, .p1 = engine::Vec3{5, 5, 0}});
  lists.triangles.push_back({.color = engine::Color{1, 1, 1, 1},
                             .points = std::array<engine::Vec3, 3>{engine::Vec3{0, 0, 0}, engine::Vec3{1, 0, 0},
                                                                   engine::Vec3{0, 1, 0}}});
  detail::label(lists, "hello", 1, 2);
  // Four bytes of 255 are one opaque white RGBA pixel, which matches tex_w and tex_h of 1; both
  // image records use it.
  const auto px = engine::make_pixel_buffer(std::vector<std::uint8_t>(4, 255));
  lists.image_rects.push_back({.key = "plane", .x0 = 0, .y0 = 0, .x1 = 4, .y1 = 4, .rgba = px, .tex_w = 1, .tex_h = 1});
  lists.background_image_rects.push_back(
      {.key = "wall", .x0 = 0, .y0 = 0, .x1 = 9, .y1 = 9, .rgba = px, .tex_w = 1, .tex_h = 1});
  return lists;
}

TEST(DrawChromeListsTest, BasePassDrawsBackgroundFirstThenEveryList) {
  morlo::testing::RecordingRenderer r;
  draw_chrome_lists(r, one_of_each(), ChromePass::Base);
  // The background image has to come first, or it would paint over the shapes and text. The other
  // image comes last, after the label.
  EXPECT_EQ(r.sequence(), (std::vector<DrawCall>{DrawCall::ImageRect, DrawCall::Rectangle, DrawCall::Line,
                                                 DrawCall::Triangle, DrawCall::Textbox, DrawCall::ImageRect}));
  const auto images = r.image_rects();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_TRUE(images[0]->background);
  EXPECT_EQ(images[0]->texture_key, "wall");
  EXPECT_FALSE(images[1]->background);
  EXPECT_FALSE(images[1]->overlay);
  EXPECT_EQ(r.textboxes()[0]->text, "hello");
}

TEST(DrawChromeListsTest, OverlayPassUsesTheOverlayTwins) {
  morlo::testing::RecordingRenderer r;
  draw_chrome_lists(r, one_of_each(), ChromePass::Overlay);
  // The order matches the base pass, but shapes and text go to overlay calls. Images keep the same
  // call in both passes, and a flag on the recorded call marks the overlay instead.
  EXPECT_EQ(r.sequence(),
            (std::vector<DrawCall>{DrawCall::ImageRect, DrawCall::OverlayRectangle, DrawCall::OverlayLine,
                                   DrawCall::OverlayTriangle, DrawCall::OverlayTextbox, DrawCall::ImageRect}));
  EXPECT_TRUE(r.image_rects()[1]->overlay);
}

}  // namespace
}  // namespace morlo::chrome
