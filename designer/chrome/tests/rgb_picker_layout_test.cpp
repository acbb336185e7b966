// designer/chrome/tests/rgb_picker_layout_test.cpp — the HSV conversions, the RGB Values geometry at the
// default window, the two gradient caches and the plane and strip click mappings that both drawings
// and the press router rely on.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "designer/chrome/rgb_picker_layout.h"
#include "designer/model/editor_layout.h"

namespace morlo::chrome {
namespace {

using detail::hsv_to_rgb01;
using detail::rgb255_to_hsv;

// The window size set here belongs to the layout module, not to the fixture, and no test puts it
// back. A test that reads the window-sized geometry needs this fixture, so that an earlier resize,
// such as the 2000 by 1700 one below, does not shift its numbers.
class DefaultWindow : public ::testing::Test {
 protected:
  void SetUp() override { model::set_layout_window_size(model::DEFAULT_WINDOW_W, model::DEFAULT_WINDOW_H); }
};

struct ToHsvCase {
  Rgb255 rgb;
  Hsv want;
};
class RgbToHsvTest : public ::testing::TestWithParam<ToHsvCase> {};

TEST_P(RgbToHsvTest, HexconeValues) {
  const auto& c = GetParam();
  // The largest channel picks the hue formula. For 51, 102, 204 the blue one applies: the channels
  // are 0.2, 0.4 and 0.8, the spread is 0.6, so hue is 240 + 60 * (0.2 - 0.4) / 0.6 = 220,
  // saturation 0.6 / 0.8 = 0.75 and value 0.8.
  const Hsv got = rgb255_to_hsv(c.rgb[0], c.rgb[1], c.rgb[2]);
  EXPECT_NEAR(got.h, c.want.h, 1e-9);
  EXPECT_NEAR(got.s, c.want.s, 1e-9);
  EXPECT_NEAR(got.v, c.want.v, 1e-9);
}
// Grey and black pin the cases where a formula would divide by zero: a zero spread gives hue 0,
// and a zero maximum gives saturation 0. The case of red with some blue checks that a negative hue
// is brought back below 360.
INSTANTIATE_TEST_SUITE_P(Cases, RgbToHsvTest,
                         ::testing::Values(ToHsvCase{{128, 128, 128}, {0, 0, 128 / 255.0}},
                                           ToHsvCase{{0, 0, 0}, {0, 0, 0}}, ToHsvCase{{255, 0, 0}, {0, 1, 1}},
                                           ToHsvCase{{0, 255, 0}, {120, 1, 1}}, ToHsvCase{{0, 0, 255}, {240, 1, 1}},
                                           // red and green tie: the red formula gives 60, not 120 - 60
                                           ToHsvCase{{255, 255, 0}, {60, 1, 1}},
                                           ToHsvCase{{255, 0, 128}, {360 - 60 * 128 / 255.0, 1, 1}},
                                           ToHsvCase{{51, 102, 204}, {220, 0.75, 0.8}}));

// The input may lie outside the normal ranges on purpose. Hue is in degrees, and the wanted
// channels run from 0 to 1.
struct ToRgbCase {
  Hsv in;
  Rgb want;
};
class HsvToRgbTest : public ::testing::TestWithParam<ToRgbCase> {};

TEST_P(HsvToRgbTest, WrapsHueAndClampsTheRest) {
  const auto& c = GetParam();
  const Rgb got = hsv_to_rgb01(c.in.h, c.in.s, c.in.v);
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], c.want[i], 1e-9) << "channel " << i;
}
INSTANTIATE_TEST_SUITE_P(Cases, HsvToRgbTest,
                         ::testing::Values(ToRgbCase{{0, 1, 1}, {1, 0, 0}}, ToRgbCase{{360, 1, 1}, {1, 0, 0}},
                                           ToRgbCase{{720, 1, 1}, {1, 0, 0}},
                                           ToRgbCase{{-30, 1, 1}, {1, 0, 0.5}}, ToRgbCase{{330, 1, 1}, {1, 0, 0.5}},
                                           ToRgbCase{{120, 2, 1}, {0, 1, 0}}, ToRgbCase{{120, 1, 3}, {0, 1, 0}},
                                           ToRgbCase{{200, -1, 0.5}, {0.5, 0.5, 0.5}},
                                           ToRgbCase{{60, 1, 1}, {1, 1, 0}}, ToRgbCase{{270, 0.5, 0.8}, {0.6, 0.4, 0.8}}));

TEST_F(DefaultWindow, WorkedExampleOfTheDefaultWindow) {
  const RgbPickerBody b = rgb_picker_body_rects();
  // The picker is centred in the window: 1320 + 600 = 1920 and 480 + 600 = 1080. The coordinates
  // below are absolute, so a change to the window default or the picker size moves them together.
  EXPECT_EQ(b.picker, (Rect{1320, 480, 1200, 1200}));
  EXPECT_EQ(b.header.fy, 506);
  EXPECT_EQ(b.header.fx0, 1520);
  const auto fields = rgb_channel_fields(b.header);
  EXPECT_EQ(fields[0], (Rect{1538, 506, 70, 28}));
  EXPECT_EQ(fields[1], (Rect{1642, 506, 70, 28}));
  EXPECT_EQ(fields[2], (Rect{1746, 506, 70, 28}));
  // A channel's letter stands 18 to the left of its field, here 1642 - 18, and the fields repeat
  // every 104.
  EXPECT_EQ(rgb_channel_letter_x(fields[1]), 1624);
  EXPECT_EQ(b.header.close, (Rect{2484, 492, 28, 28}));
  EXPECT_EQ(b.header.preview, (Rect{2408, 492, 56, 56}));
  EXPECT_EQ(b.fade.solid, (Rect{1332, 570, 64, 26}));
  EXPECT_EQ(b.fade.fade, (Rect{1402, 570, 64, 26}));
  const int dir_x[6] = {1480, 1514, 1548, 1582, 1616, 1650};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(b.fade.dirs[i], (Rect{dir_x[i], 570, 30, 26})) << i;
  // Called without a stop count, the body is laid out with a single stop. The assert guards the
  // index on the next line.
  ASSERT_EQ(b.fade.stops.size(), 1u);
  EXPECT_EQ(b.fade.stops[0], (Rect{1332, 602, 28, 22}));
  EXPECT_EQ(b.fade.preview, (Rect{2348, 570, 160, 44}));
  EXPECT_EQ(b.grid, (Rect{1332, 630, 1138, 1002}));
  // The body keeps a margin of 12 at the sides: the strip ends at 2480 + 28 = 2508, which is 2520
  // - 12. The plane ends 10 before the strip, and both stop 48 above the picker's bottom edge at
  // 1680.
  EXPECT_EQ(b.vstrip, (Rect{2480, 630, 28, 1002}));
}

TEST_F(DefaultWindow, GeometryFollowsASmallerWindow) {
  // This size still has room for the full 1200 square, so the width is unchanged while the
  // position moves. The checks are therefore relations between rectangles, not coordinates.
  model::set_layout_window_size(2000, 1700);
  const RgbPickerBody b = rgb_picker_body_rects();
  EXPECT_EQ(b.picker.w, 1200);
  EXPECT_EQ(b.grid.x1() + 10, b.vstrip.x);
  EXPECT_EQ(b.vstrip.x1(), b.picker.x1() - 12);
  EXPECT_EQ(b.grid.y1(), b.picker.y1() - 48);
}

// Swatches repeat every 32, and a further 4 separates the last one from the add button, so add_dx
// is 32 * stop_rects + 4: 36 for one, 388 for twelve.
struct StopCase {
  int n_stops;
  int stop_rects;
  int add_dx;  // from the band's left edge
};
class FadeStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(FadeStopTest, AddAndDeleteFollowTheLastStop) {
  const auto& c = GetParam();
  const Rect pr{1320, 480, 1200, 1200};
  const RgbFadeLayout f = detail::rgb_fade_layout(pr, RGB_PICKER_HEADER_H, c.n_stops);
  // A count of 0 still yields one swatch, so back() has an element to return; the assert stops the
  // test before that call if the rule is broken.
  ASSERT_EQ(static_cast<int>(f.stops.size()), c.stop_rects);
  EXPECT_EQ(f.stops.back().x, 1332 + 32 * (c.stop_rects - 1));
  EXPECT_EQ(f.stop_add, (Rect{1332 + c.add_dx, 602, 28, 22}));
  EXPECT_EQ(f.stop_del, (Rect{1332 + c.add_dx + 32, 602, 28, 22}));
  // The body starts below the band whatever the number of stops.
  EXPECT_EQ(rgb_picker_body_rects(pr, c.n_stops).grid.y, 630);
}
INSTANTIATE_TEST_SUITE_P(Cases, FadeStopTest,
                         ::testing::Values(StopCase{0, 1, 36}, StopCase{1, 1, 36}, StopCase{2, 2, 68},
                                           StopCase{3, 3, 100}, StopCase{12, 12, 388}));

TEST(HsvStripCacheTest, HuesOfOneWholeDegreeShareTheFirstRequestsBytes) {
  detail::clear_hsv_strip_cache();
  // Hue is cut to a whole degree and saturation to a 64th for the lookup, but the pixels are
  // computed from the exact values of the first request. Both requests here land in hue 10,
  // saturation 32.
  const engine::PixelBuffer a = detail::build_hsv_value_strip_rgba(8, 256, 10.2, 0.5);
  const engine::PixelBuffer b = detail::build_hsv_value_strip_rgba(8, 256, 10.9, 0.5);
  ASSERT_TRUE(a);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(hsv_strip_key(10.2, 0.5), hsv_strip_key(10.9, 0.5));
  // A fresh build at 10.9 would differ from the cached 10.2 bytes somewhere down the strip.
  detail::clear_hsv_strip_cache();
  const engine::PixelBuffer fresh = detail::build_hsv_value_strip_rgba(8, 256, 10.9, 0.5);
  // Contents are compared here, not pointers. The first buffer is read after the cache was
  // cleared, so a handle has to keep its bytes alive independently of the cache.
  EXPECT_NE(*fresh, *a);
  // Crossing a 64th of saturation is a new bucket and a new key.
  EXPECT_NE(hsv_strip_key(10.2, 31.0 / 64), hsv_strip_key(10.2, 32.0 / 64));
  EXPECT_NE(detail::build_hsv_value_strip_rgba(8, 256, 10.9, 33.0 / 64).get(), fresh.get());
  detail::clear_hsv_strip_cache();
}

TEST(HsvStripCacheTest, SixtySixthBucketEmptiesTheCacheFirst) {
  detail::clear_hsv_strip_cache();
  // Hues 0 to 64 at full saturation fill 65 separate buckets. Nothing is dropped up to that point,
  // because the limit is checked on a miss, before the new strip goes in.
  for (int hue = 0; hue < 65; ++hue) detail::build_hsv_value_strip_rgba(8, 256, hue, 1.0);
  EXPECT_EQ(detail::hsv_strip_cache_size(), 65u);
  // A hit adds nothing and empties nothing.
  detail::build_hsv_value_strip_rgba(8, 256, 3.5, 1.0);
  EXPECT_EQ(detail::hsv_strip_cache_size(), 65u);
  detail::build_hsv_value_strip_rgba(8, 256, 100, 1.0);
  // The 66th bucket does not push out one old entry: the whole cache is emptied, then the new
  // strip is stored alone.
  EXPECT_EQ(detail::hsv_strip_cache_size(), 1u);
  detail::clear_hsv_strip_cache();
}

TEST(HsvStripCacheTest, RowsRunFromFullValueToBlack) {
  detail::clear_hsv_strip_cache();
  const auto px = detail::build_hsv_value_strip_rgba(8, 256, 120, 1.0);
  // Pixels are four bytes in red, green, blue, alpha order, stored row by row, so row y of this
  // strip starts at byte y * 8 * 4.
  ASSERT_EQ(px->size(), 8u * 256u * 4u);
  const auto& p = *px;
  // Top row: value 1 - 0.5 / 256, green truncated to 254; every pixel of a row alike.
  EXPECT_EQ(p[0], 0);
  // Rows are sampled at their centres and truncated: 255 * (1 - 0.5 / 256) is about 254.5, which
  // becomes 254. The click mapping rounds instead, so the two can differ by one level.
  EXPECT_EQ(p[1], 254);
  EXPECT_EQ(p[3], 255);
  EXPECT_EQ(p[7 * 4 + 1], 254);
  const std::size_t last = (255u * 8u) * 4u;
  EXPECT_EQ(p[last + 1], 0);  // 0.5 / 256 of green truncates to 0
  detail::clear_hsv_strip_cache();
}

TEST(HsvPlaneTest, BuiltOnceAndTheSameBufferOnEveryCall) {
  const engine::PixelBuffer a = detail::build_hsv_plane_rgba(256, 256);
  const engine::PixelBuffer b = detail::build_hsv_plane_rgba(256, 256);
  ASSERT_TRUE(a);
  // The plane has no hue or saturation parameter, which is why one buffer can serve repeated
  // calls. A pointer match shows that the second call did no rebuild.
  EXPECT_EQ(a.get(), b.get());
  ASSERT_EQ(a->size(), 256u * 256u * 4u);
  const auto& p = *a;
  // Top-left: hue ~0.7 degrees at saturation 0.5 / 256, nearly white.
  EXPECT_GE(p[0], 253);
  EXPECT_GE(p[1], 253);
  EXPECT_GE(p[2], 253);
  // Bottom-left: fully saturated red; alpha is opaque everywhere.
  const std::size_t bl = (255u * 256u) * 4u;
  // The bottom row's centre has saturation 255.5 / 256 and the first column's hue is about 0.7
  // degrees, so a trace of green remains; the limits allow for it.
  EXPECT_EQ(p[bl], 255);
  EXPECT_LE(p[bl + 1], 4);
  EXPECT_LE(p[bl + 2], 1);
  EXPECT_EQ(p[bl + 3], 255);
  // A third of the way across the bottom row is green.
  const std::size_t g = (255u * 256u + 85u) * 4u;
  // Column 85 has its centre at 85.5 / 256 of the width, a hue of about 120.2.
  EXPECT_GE(p[g + 1], 250);
  EXPECT_LE(p[g], 10);
}

TEST(HsvTextureKeyTest, KeysNameSizeHueAndSaturation) {
  EXPECT_EQ(hsv_plane_key(256, 256), "hsv_plane_256x256");
  // Keys use the same cut as the cache buckets, so a texture uploaded under a key matches the
  // cached bytes. Full saturation has a bucket of its own, 64, while 0.999 * 64 = 63.9 falls to
  // 63.
  EXPECT_EQ(hsv_strip_key(120, 1.0), "hsv_strip_120_64");
  EXPECT_EQ(hsv_strip_key(359.99, 0.999), "hsv_strip_359_63");
}

// One table serves both click functions, so a and b change meaning with the strip flag, and plane
// cases leave b unused. An empty want stands for a press outside the rectangle.
struct ClickCase {
  const char* name;
  bool strip;  // false: the plane
  Rect r;
  double mx, my;
  double a, b;  // plane: value; strip: hue and saturation
  std::optional<Rgb255> want;
};
class PickClickTest : public ::testing::TestWithParam<ClickCase> {};

TEST_P(PickClickTest, ColourUnderThePress) {
  const auto& c = GetParam();
  const auto got = c.strip ? rgb_from_v_strip_click(c.mx, c.my, c.r, c.a, c.b)
                           : rgb_from_hs_plane_click(c.mx, c.my, c.r, c.a);
  EXPECT_EQ(got, c.want);
}
// A width of 360 makes one pixel one degree of hue, and a height of 100 makes one pixel a
// hundredth of saturation.
const Rect PLANE{100, 200, 360, 100};
// At a height of 510 one pixel is half a channel level, so whole-pixel presses can land exactly on
// rounding ties.
const Rect TALL{0, 0, 8, 510};
// Left and top edges belong to the rectangle, right and bottom ones do not, which also makes an
// empty rectangle miss. For plane_third, 220 - 100 gives hue 120 and 99 / 100 gives saturation
// 0.99, leaving 0.01 * 255 = 2.55, rounded to 3. On the strip, a press at 3 gives 255 - 1.5 =
// 253.5, a tie that goes up to the even 254.
INSTANTIATE_TEST_SUITE_P(
    Cases, PickClickTest,
    ::testing::Values(ClickCase{"plane_right_edge", false, PLANE, 460, 250, 1, 0, std::nullopt},
                      ClickCase{"plane_bottom_edge", false, PLANE, 200, 300, 1, 0, std::nullopt},
                      ClickCase{"plane_left_of", false, PLANE, 99.5, 250, 1, 0, std::nullopt},
                      ClickCase{"plane_top_left", false, PLANE, 100, 200, 1, 0, Rgb255{255, 255, 255}},
                      // left edge: hue 0 at saturation 0.5; 127.5 rounds to the even 128
                      ClickCase{"plane_left_edge", false, PLANE, 100, 250, 1, 0, Rgb255{255, 128, 128}},
                      ClickCase{"plane_third", false, PLANE, 220, 299, 1, 0, Rgb255{3, 255, 3}},
                      ClickCase{"plane_value", false, PLANE, 100, 299, 0.5, 0, Rgb255{128, 1, 1}},
                      // 254.5 rounds down to the even 254
                      ClickCase{"plane_half_even", false, Rect{0, 0, 100, 510}, 0, 1, 1, 0, Rgb255{255, 254, 254}},
                      ClickCase{"plane_empty", false, Rect{0, 0, 0, 10}, 0, 0, 1, 0, std::nullopt},
                      ClickCase{"strip_right_edge", true, TALL, 8, 10, 0, 0, std::nullopt},
                      ClickCase{"strip_bottom_edge", true, TALL, 0, 510, 0, 0, std::nullopt},
                      ClickCase{"strip_top_edge", true, TALL, 0, 0, 120, 1, Rgb255{0, 255, 0}},
                      ClickCase{"strip_half_even", true, TALL, 0, 1, 0, 0, Rgb255{254, 254, 254}},
                      ClickCase{"strip_half_even_2", true, TALL, 7.9, 5, 0, 0, Rgb255{252, 252, 252}},
                      ClickCase{"strip_half_up_even", true, TALL, 3, 3, 0, 0, Rgb255{254, 254, 254}},
                      ClickCase{"strip_bottom_row", true, TALL, 0, 509.5, 240, 1, Rgb255{0, 0, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HsvMarkerTest, CrosshairAndValueLineFollowTheDraft) {
  const Rect grid{1332, 622, 1138, 1010}, strip{2480, 622, 28, 1010};
  // Pure green has hue 120 and full saturation and value: the crosshair sits a third of the way
  // across and at the bottom edge, where saturation is 1, while the value line is at the top.
  // Black moves that line to the bottom. The rectangles are plain inputs and need not match the
  // window's layout.
  const HsvMarkers m = hsv_markers(grid, strip, rgb255_to_hsv(0, 255, 0));
  EXPECT_DOUBLE_EQ(m.cx, 1332 + 1138 / 3.0);
  EXPECT_DOUBLE_EQ(m.cy, 622 + 1010);
  EXPECT_DOUBLE_EQ(m.value_y, 622);
  EXPECT_DOUBLE_EQ(hsv_markers(grid, strip, rgb255_to_hsv(0, 0, 0)).value_y, 622 + 1010);
}

}  // namespace
}  // namespace morlo::chrome
