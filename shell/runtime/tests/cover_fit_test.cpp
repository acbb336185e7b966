// shell/runtime/tests/cover_fit_test.cpp — covers kept at the largest size the window can show them,
// and images of one colour kept as 2 x 2.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "shell/runtime/covers.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/png_writer.h"
#include "tests/support/recording_renderer/recording_renderer.h"
#include "tests/support/temp_dir.h"

namespace morlo::runtime {
namespace {

using testing::ProjectBuilder;
using testing::TestContext;

// One row of the size table: the image's own size, the size its placeholder needs on screen, and
// the size expected back. The bounds are doubles because they are placeholder sizes times a view
// scale, so 620 wide at 1.08 asks for 669.6.
struct SizeCase {
  int w, h;
  double bound_w, bound_h;
  int want_w, want_h;
};

class FittedImageSizeTest : public ::testing::TestWithParam<SizeCase> {};

// Both sides reach the bound, the aspect stays within a pixel, and nothing grows.
TEST_P(FittedImageSizeTest, KeepsTheAspectReachesTheBoundAndNeverGrows) {
  // The first case traced: 669.6 / 1280 is 0.5231 and 376.92 / 720 is 0.5235. The larger ratio
  // rules, giving 670.08 x 376.92, and both sides round up to 671 x 377. Rounding down would leave
  // the height short of its bound.
  const SizeCase c = GetParam();
  const auto [w, h] = fitted_image_size(c.w, c.h, c.bound_w, c.bound_h);
  EXPECT_EQ(w, c.want_w);
  EXPECT_EQ(h, c.want_h);
  EXPECT_LE(w, c.w);
  EXPECT_LE(h, c.h);
  // A shrunk result must still cover the bound on both sides. The min with the source size keeps
  // the check within reach when one side of the bound is larger than the image.
  if (w < c.w) {
    EXPECT_GE(w, std::min<double>(c.w, c.bound_w));
    EXPECT_GE(h, std::min<double>(c.h, c.bound_h));
    // The tolerance is the aspect change that one pixel of height makes, so it widens as the
    // result gets smaller. At 671 x 377 it is about 0.005; at 1 x 1 it is about 1.78, which lets
    // 1280 x 720 end as a square.
    EXPECT_NEAR(static_cast<double>(w) / h, static_cast<double>(c.w) / c.h, static_cast<double>(c.w) / c.h / h + 1e-9);
  }
}

// The last rows hold the edges. A 32 x 18 image under a larger bound stays as it is, a bound of 0
// x 0 means no shrinking, and a bound below one pixel still gives 1 x 1 and not an empty image.
INSTANTIATE_TEST_SUITE_P(
    Bounds, FittedImageSizeTest,
    ::testing::Values(SizeCase{1280, 720, 620 * 1.08, 349 * 1.08, 671, 377},   // the Home cover on 1920 x 1080
                      SizeCase{1488, 838, 744 * 1.08, 419 * 1.08, 804, 453},   // the game page's
                      SizeCase{1280, 720, 620 * 2.16, 349 * 2.16, 1280, 720},  // a 4K screen shows it whole
                      SizeCase{1280, 720, 640, 100, 640, 360},                 // the wider need rules
                      SizeCase{1280, 720, 100, 360, 640, 360},                 // and the taller
                      SizeCase{32, 18, 160, 90, 32, 18}, SizeCase{1280, 720, 0, 0, 1280, 720},
                      SizeCase{1280, 720, 0.4, 0.2, 1, 1}));

TEST(LargestViewScaleTest, FullScreenOrTheLargestWindowTheAspectAllowsNeverBelowTheDesign) {
  const ViewCrop view{.x0 = 50, .y0 = 60, .w = 1400, .h = 1000};
  EXPECT_DOUBLE_EQ(largest_view_scale(view, {1920, 1080}), 1.08);
  EXPECT_DOUBLE_EQ(largest_view_scale(view, {3840, 2160}), 2.16);
  EXPECT_DOUBLE_EQ(largest_view_scale(view, {1400, 2400}), 1.0) << "a tall screen: the width rules";
  EXPECT_DOUBLE_EQ(largest_view_scale(view, {1280, 720}), 1.0);
  // Zero lies below the floor of 1.0, so an unknown screen can be told from a small one.
  EXPECT_EQ(largest_view_scale(view, {}), 0.0) << "no screen known: nothing is shrunk";
}

std::vector<std::uint8_t> pixels(std::initializer_list<std::array<std::uint8_t, 4>> list) {
  std::vector<std::uint8_t> out;
  for (const auto& p : list) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// In the first case the left output takes all of pixel 0 and half of pixel 1, (0 + 45) / 1.5 = 30,
// and the right one (45 + 180) / 1.5 = 150. In the second, colour is weighted by alpha, so the
// green adds nothing, while alpha is a plain mean: 127.5, rounded to 128.
TEST(DownscaleTest, EachSampleIsTheAreaMeanAndTransparentPixelsLendNoColour) {
  // Three grey pixels into two: each output covers one and a half input pixels.
  EXPECT_EQ(downscale_rgba(pixels({{0, 0, 0, 255}, {90, 90, 90, 255}, {180, 180, 180, 255}}), 3, 1, 2, 1),
            pixels({{30, 30, 30, 255}, {150, 150, 150, 255}}));
  // A red pixel beside a transparent green one stays red at half the alpha.
  EXPECT_EQ(downscale_rgba(pixels({{255, 0, 0, 255}, {0, 255, 0, 0}}), 2, 1, 1, 1), pixels({{255, 0, 0, 128}}));
  // Two rows into one.
  EXPECT_EQ(downscale_rgba(pixels({{10, 20, 30, 255}, {30, 40, 50, 255}}), 1, 2, 1, 1), pixels({{20, 30, 40, 255}}));
}

// Two cover files of 320 x 180; the Tavlo placeholders show theirs at 100 x 56 and 160 x 90, the
// Events cover (which shows either game's placeholder image) at 200 x 112.
struct CoverWorld {
  morlo::testing::TempDir dir;
  TestContext ctx;
  ProjectBuilder b{{"Home"}};
  std::unique_ptr<PlayProject> p;
  // The PNG files and shell_dir must be in place before load, because loading is what fills
  // store_cover_tex.
  CoverWorld() {
    const auto store = dir.path() / "assets" / "store";
    std::filesystem::create_directories(store);
    std::vector<std::uint8_t> px(320 * 180 * 4);
    // Every fourth byte is an opaque alpha; the others step by 7 and wrap at 256, so the image is
    // not of one colour.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i % 4 == 3 ? 255 : i * 7);
    morlo::testing::write_png(store / "tavlo_3d.png", 320, 180, px);
    morlo::testing::write_png(store / "stakkor_3d.png", 320, 180, px);
    ctx.context.shell_dir = dir.path();
    b.rect("Tavlo 3D Img", 300, 300, 100, 56, {"Home"});
    b.rect("Tavlo 3D Img Home", 500, 300, 160, 90, {"Home"});
    b.rect("Stakkor 3D Img", 700, 300, 80, 45, {"Home"});
    b.rect("Rect 187", 900, 300, 200, 112, {"Home"});
    p = testing::load(ctx, b);
  }
  // The name must be one that loading has filled in, since the result of find is used without a
  // check.
  const TextureRecord& cover(std::string_view name) const { return p->store_cover_tex.find(name)->second; }
};

TEST(FitCoversTest, EachFileShrinksToItsLargestPlaceholderAtTheScaleAndIsSharedByItsPlaceholders) {
  CoverWorld world;
  ASSERT_EQ(world.cover("Tavlo 3D Img").w, 320);
  // The larger scale goes first because it leaves the files whole: 200 x 112 doubled is 400 x 224,
  // more than 320 x 180. The pass at 1.0 then still has the full image to shrink.
  fit_store_covers(*world.p, 2.0);
  EXPECT_EQ(world.cover("Tavlo 3D Img").w, 320) << "at twice the size the Events cover needs the whole file";
  fit_store_covers(*world.p, 1.0);
  // The 200 x 112 placeholder sets the size for both files, even for Stakkor, whose own
  // placeholder is 80 x 45. The ratios are 0.625 and 0.622; the larger gives 200 x 112.5, and the
  // height rounds up to 113.
  for (std::string_view name : {"Tavlo 3D Img", "Tavlo 3D Img Home", "Stakkor 3D Img"}) {
    const TextureRecord& rec = world.cover(name);
    EXPECT_EQ(rec.w, 200) << name;
    EXPECT_EQ(rec.h, 113) << name;
    ASSERT_TRUE(rec.rgba);
    EXPECT_EQ(rec.rgba->size(), 200u * 113u * 4u);
  }
  EXPECT_EQ(world.cover("Tavlo 3D Img").key, "store_cover_tavlo_3d_200x113");
  EXPECT_EQ(world.cover("Tavlo 3D Img").rgba, world.cover("Tavlo 3D Img Home").rgba) << "one image per file";
  EXPECT_EQ(world.cover("Stakkor 3D Img").key, "store_cover_stakkor_3d_200x113");

  morlo::testing::RecordingRenderer r;
  const EditorObject* placeholder = nullptr;
  for (const auto& o : world.p->model->states.front()->objects)
    if (o->name == "Tavlo 3D Img Home") placeholder = o.get();
  ASSERT_TRUE(placeholder);
  ASSERT_TRUE(draw_store_cover_if_any(r, *world.p, world.ctx.context, *placeholder, false));
  ASSERT_FALSE(r.image_rects().empty());
  // The draw has to name the fitted key and size, so the record and what is drawn from it must
  // change together.
  EXPECT_EQ(r.image_rects().back()->texture_key, "store_cover_tavlo_3d_200x113");
  EXPECT_EQ(r.image_rects().back()->tex_w, 200);
}

TEST(FitCoversTest, StartImagesAreDecodedAtTheSizeTheScreenCanShow) {
  CoverWorld world;
  // Without a "Client" the view is 1500 x 1500: on a 1500 x 1500 screen it is drawn 1:1.
  const StartImages small = prepare_start_images(*world.p, world.dir.path(), {1500, 1500});
  // The scale is 1500 / 1500 = 1, so the sizes match those of fit_store_covers at 1.0.
  EXPECT_EQ(small.covers.at("Tavlo 3D Img Home").w, 200);
  EXPECT_EQ(small.covers.at("Stakkor 3D Img").w, 200);
  const StartImages unknown = prepare_start_images(*world.p, world.dir.path(), {});
  EXPECT_EQ(unknown.covers.at("Tavlo 3D Img Home").w, 320) << "no screen known: the file's own size";
}

TEST(OneColourTest, AnImageOfOneColourBecomesTwoByTwoOfItAndUploadsSo) {
  TextureRecord flat;
  flat.key = "client_bg_1400x1000", flat.w = 1400, flat.h = 1000;
  std::vector<std::uint8_t> px(1400u * 1000u * 4u);
  for (std::size_t i = 0; i < px.size(); i += 4) px[i] = 31, px[i + 1] = 32, px[i + 2] = 34, px[i + 3] = 255;
  flat.rgba = engine::make_pixel_buffer(px);
  TextureRecord two = flat;
  // This is the red byte of row 500, column 700, changed from 31 to 99. It lies in the middle, so
  // a look at the corners or edges alone would miss it.
  px[4 * 1400 * 500 + 4 * 700] = 99;  // one pixel differs
  two.rgba = engine::make_pixel_buffer(px);

  EXPECT_FALSE(shrink_if_one_colour(two));
  EXPECT_EQ(two.w, 1400);
  PlayProject project;
  project.client_bg_tex = flat;
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> uploads;
  // The callback stands in for the upload and keeps what it was handed, which shows that the
  // shrinking comes before the upload. Returning true reports success, and the record is then
  // marked resident.
  make_textures_resident(project, [&](const TextureRecord& t) {
    uploads.emplace_back(t.key, *t.rgba);
    return true;
  });
  ASSERT_EQ(uploads.size(), 1u);
  // The key keeps the old size and adds the colour as hex RGBA: 31, 32, 34, 255 is 1f2022ff. Two
  // backgrounds of equal size but different colour therefore get different keys.
  EXPECT_EQ(uploads[0].first, "client_bg_1400x1000_one_colour_1f2022ff");
  EXPECT_EQ(uploads[0].second, pixels({{31, 32, 34, 255}, {31, 32, 34, 255}, {31, 32, 34, 255}, {31, 32, 34, 255}}));
  EXPECT_EQ(project.client_bg_tex->w, 2);
  EXPECT_TRUE(project.client_bg_tex->resident);
  // The image options hold their own copy of the key, which has to follow the rename or the draw
  // would ask for a texture that was not uploaded.
  EXPECT_EQ(project.client_bg_tex->image.texture_key, "client_bg_1400x1000_one_colour_1f2022ff");
}

}  // namespace
}  // namespace morlo::runtime
