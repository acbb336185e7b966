// designer/scene/tests/scene_background_test.cpp — the wallpaper's mode, colour and fade, its draw-list
// records, texture lookup inside the search folders, and the bounded decoded-image cache.
#include "designer/scene/scene_background.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "designer/scene/textures.h"
#include "tests/support/png_writer.h"
#include "tests/support/recording_renderer/recording_renderer.h"
#include "tests/support/temp_dir.h"

namespace morlo::scene {
namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Vec3;

// Case and surrounding blanks do not matter. Whatever is not one of the two words, the empty
// string included, falls back to the plain colour.
TEST(SceneBackgroundModeTest, OnlyTheTwoModesStand) {
  EXPECT_EQ(normalize_bg_mode(" Texture "), "texture");
  EXPECT_EQ(normalize_bg_mode("COLOR"), "color");
  EXPECT_EQ(normalize_bg_mode("image"), "color");
  EXPECT_EQ(normalize_bg_mode(""), "color");
}

// The first stop of the spec comes before the simple colour, and the grey default comes last. One
// NaN channel discards the whole colour, including its valid 0.2 and 0.3. The NaN is still in
// place when the spec is set, so the spec has to win without the simple colour being usable. A
// single stop supplies the colour but no fade.
TEST(SceneBackgroundColorTest, SpecPrimaryWinsAndUnreadableColoursFallBack) {
  model::EditorSettings s;
  EXPECT_EQ(scene_bg_color_01(s), (Rgb{0.55, 0.55, 0.58}));
  s.scene_background_color = {0.1, 0.2, 0.3};
  EXPECT_EQ(scene_bg_color_01(s), (Rgb{0.1, 0.2, 0.3}));
  s.scene_background_color = {NAN, 0.2, 0.3};
  EXPECT_EQ(scene_bg_color_01(s), (Rgb{0.55, 0.55, 0.58}));
  s.scene_background_color_spec = ColorSpec{{{0.9, 0.8, 0.7}, {0, 0, 0}}, FadeDirection::V};
  EXPECT_EQ(scene_bg_color_01(s), (Rgb{0.9, 0.8, 0.7}));
  ASSERT_TRUE(scene_bg_color_spec(s).has_value());
  EXPECT_EQ(scene_bg_color_spec(s)->direction, FadeDirection::V);
  s.scene_background_color_spec = ColorSpec::solid({0.4, 0.4, 0.1});  // one stop: no fade
  EXPECT_FALSE(scene_bg_color_spec(s).has_value());
  EXPECT_EQ(scene_bg_color_01(s), (Rgb{0.4, 0.4, 0.1}));
}

TEST(SceneBackgroundListTest, ColourWallpaperAndItsFrame) {
  model::EditorSettings s;
  s.scene_background_color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::H};
  ChromeDrawLists lists;
  // The area is given as position and size, so the far corner is (10 + 300, 20 + 200). The fill
  // goes in before its frame. It carries the first stop as its plain colour and the whole fade
  // beside it in color_spec.
  append_scene_background(lists, s, model::Rect{10, 20, 300, 200});
  ASSERT_EQ(lists.rectangles.size(), 2u);
  const auto& fill = lists.rectangles[0];
  EXPECT_TRUE(fill.fill);
  EXPECT_EQ(*fill.corner_0, (Vec3{10, 20, 0}));
  EXPECT_EQ(*fill.corner_3, (Vec3{310, 220, 0}));
  EXPECT_EQ(fill.color, (Color{1, 0, 0, 1}));
  EXPECT_TRUE(fill.color_spec.has_value());
  const auto& frame = lists.rectangles[1];
  EXPECT_FALSE(frame.fill);
  EXPECT_EQ(frame.color, (Color{0.22, 0.22, 0.26, 1}));
  EXPECT_EQ(frame.border_color, frame.color);
  EXPECT_EQ(frame.corner_radius, 0);
  EXPECT_TRUE(lists.background_image_rects.empty());

  ChromeDrawLists plain;
  s.scene_background_color_spec.reset();
  // With the border switched off a single record remains. The hit list is checked too: the
  // wallpaper must not register a clickable area.
  append_scene_background(plain, s, model::Rect{0, 0, 5, 5}, {.border = false});
  ASSERT_EQ(plain.rectangles.size(), 1u);
  EXPECT_FALSE(plain.rectangles[0].color_spec.has_value());
  EXPECT_TRUE(plain.lines.empty() && plain.texts.empty() && plain.triangles.empty() && plain.hits.empty());
}

// Drawing straight to the renderer without an area covers 1920 by 1080 and adds no frame, unlike
// the draw-list route with its default options.
TEST(SceneBackgroundRendererTest, ColourWallpaperDefaultsToTheFullHdArea) {
  model::EditorSettings s;
  testing::RecordingRenderer r;
  draw_scene_background_renderer(r, s);
  ASSERT_EQ(r.rectangles().size(), 1u);
  EXPECT_EQ(*r.rectangles()[0]->corner_3, (Vec3{1920, 1080, 0}));
  EXPECT_EQ(r.rectangles()[0]->corner_radius, 0);
}

// ---- files ----------------------------------------------------------------------------------------------

class TextureFilesTest : public ::testing::Test {
 protected:
  // Base folder, user-path switch, limits and cache belong to the texture module and outlast a
  // single test, so each test starts by setting all four. The base folder need not exist yet; the
  // tests create what they need in it.
  void SetUp() override {
    set_texture_base_dir(base());
    set_user_texture_paths_allowed(false);
    set_texture_limits({});
    clear_texture_cache();
  }
  // Puts the shared settings back for tests outside this fixture. The temporary folder is a
  // member, so it still exists while this runs and goes when the fixture is destroyed.
  void TearDown() override {
    clear_texture_cache();
    set_texture_limits({});
    set_user_texture_paths_allowed(false);
    set_texture_base_dir({});
  }
  // One level below the temporary folder, which leaves room beside it for files that are outside
  // the search folders but still cleaned up.
  fs::path base() const { return dir.path() / "designer"; }
  // Writes an opaque image of w * h * 4 bytes in which the first of every four is set to red, so a
  // test can tell from one byte which version was decoded. The canonical path is returned because
  // the resolver's answers are compared with it, and a temporary folder may itself be reached
  // through a link. canonical needs an existing file, so it comes after the write.
  static fs::path png(const fs::path& path, int w = 2, int h = 2, std::uint8_t red = 255) {
    std::vector<std::uint8_t> px(static_cast<std::size_t>(w * h * 4), 255);
    for (std::size_t i = 0; i < px.size(); i += 4) px[i] = red;
    EXPECT_TRUE(testing::write_png(path, w, h, px));
    return fs::canonical(path);
  }
  testing::TempDir dir;
};

// Blanks and quotes around a name are removed. When its folders do not exist, the last component
// alone is searched for, so old/place/wall.png still finds the file. A name with nothing left
// after unquoting finds nothing.
TEST_F(TextureFilesTest, QuotedNamesAndNamesWhoseFoldersDoNotExistAreFound) {
  const fs::path wall = png(base() / "assets" / "textures" / "wall.png");
  EXPECT_EQ(resolve_texture_path("  \"wall.png\" "), wall);
  EXPECT_EQ(resolve_texture_path("old/place/wall.png"), wall);
  EXPECT_FALSE(resolve_texture_path("").has_value());
  EXPECT_FALSE(resolve_texture_path("\"\"").has_value());
  EXPECT_FALSE(resolve_texture_path("nothing.png").has_value());
}

// Files are created from the last place searched to the first, so each new one must take over from
// the one before. The order is the project folder, the base, assets/textures,
// shared_engine/assets/images, assets/images and assets. It also shows that an earlier answer is
// not remembered once a better match appears.
TEST_F(TextureFilesTest, TheSearchFoldersAreTriedInOrder) {
  const fs::path in_assets = png(base() / "assets" / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png"), in_assets);
  const fs::path in_images = png(base() / "assets" / "images" / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png"), in_images);
  const fs::path in_engine = png(base() / "shared_engine" / "assets" / "images" / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png"), in_engine);
  const fs::path in_textures = png(base() / "assets" / "textures" / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png"), in_textures);
  const fs::path at_base = png(base() / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png"), at_base);
  const fs::path project = dir.path() / "game";
  const fs::path in_project = png(project / "pic.png");
  EXPECT_EQ(resolve_texture_path("pic.png", project), in_project);
  EXPECT_EQ(resolve_texture_path("pic.png"), at_base);
}

TEST_F(TextureFilesTest, NamesFromAProjectCannotLeaveTheSearchFolders) {
  // No file called secret.png may exist inside the folders during the refusals, because the search
  // by last component would find it. That is why the inner copy is created at the very end.
  const fs::path outside = png(dir.path() / "private" / "secret.png");
  EXPECT_FALSE(resolve_texture_path("../private/secret.png").has_value());
  EXPECT_FALSE(resolve_texture_path("assets/../../private/secret.png").has_value());
  EXPECT_FALSE(resolve_texture_path(outside.string()).has_value());
  EXPECT_FALSE(load_texture_rgba(outside.string()).has_value());
  // A link inside the folders that points out of them is not followed.
  fs::create_directories(base() / "assets" / "textures");
  fs::create_symlink(outside, base() / "assets" / "textures" / "link.png");
  // The link itself lies in a search folder, so checking where it stands is not enough: the place
  // it leads to has to be inside as well.
  EXPECT_FALSE(resolve_texture_path("link.png").has_value());
  // The last component of an absolute name is still looked for inside the folders.
  const fs::path mine = png(base() / "assets" / "textures" / "secret.png");
  EXPECT_EQ(resolve_texture_path(outside.string()), mine);
}

// The same absolute path is refused and then accepted, with the switch as the sole difference.
// Once loaded, the texture's key is the resolved path.
TEST_F(TextureFilesTest, AbsolutePathsPickedByTheUserAreHonouredWhenTheHostAllowsThem) {
  const fs::path picked = png(dir.path() / "Pictures" / "photo.png");
  EXPECT_FALSE(resolve_texture_path(picked.string()).has_value());
  set_user_texture_paths_allowed(true);
  EXPECT_EQ(resolve_texture_path(picked.string()), picked);
  const auto tex = load_texture_rgba(picked.string());
  ASSERT_TRUE(tex.has_value());
  EXPECT_EQ(tex->key, picked.string());
}

TEST_F(TextureFilesTest, AnUnchangedFileIsDecodedOnceAndAReplacedOneAgain) {
  const fs::path wall = png(base() / "assets" / "textures" / "wall.png", 2, 2, 10);
  // The decode counter keeps running across tests, so its value is noted and later counts are
  // compared relative to it.
  const std::size_t decodes = texture_decode_count();
  const auto first = load_texture_rgba("wall.png");
  const auto second = load_texture_rgba("wall.png");
  ASSERT_TRUE(first && second);
  EXPECT_EQ(texture_decode_count(), decodes + 1);
  // rgba is a pointer, so this compares identity and not pixel values; an equal copy would fail.
  EXPECT_EQ(first->rgba, second->rgba);  // the very same buffer: the renderer uploads it once
  EXPECT_EQ(first->width, 2);
  EXPECT_EQ((*first->rgba)[0], 10);

  png(wall, 3, 1, 99);
  // Both writes can fall within one tick of the file system's clock. Moving the time on by five
  // seconds makes sure that the change is visible.
  fs::last_write_time(wall, fs::last_write_time(wall) + std::chrono::seconds(5));
  const auto third = load_texture_rgba("wall.png");
  ASSERT_TRUE(third.has_value());
  EXPECT_EQ(texture_decode_count(), decodes + 2);
  EXPECT_EQ(third->width, 3);
  EXPECT_EQ((*third->rgba)[0], 99);
  // The new image replaces the entry of the same path instead of standing beside it.
  EXPECT_EQ(texture_cache_entries(), 1u);
}

// The limit applies to each side: 16 by 4 is refused for its width, and 8 by 8 is still allowed.
// An unchanged decode count shows that the size was known before any pixels were decoded.
TEST_F(TextureFilesTest, ImagesLargerThanTheDeviceLimitAreRefusedBeforeDecoding) {
  set_texture_limits({.max_dimension = 8});
  png(base() / "wide.png", 16, 4);
  png(base() / "fits.png", 8, 8);
  const std::size_t decodes = texture_decode_count();
  EXPECT_FALSE(load_texture_rgba("wide.png").has_value());
  EXPECT_EQ(texture_decode_count(), decodes);
  EXPECT_TRUE(load_texture_rgba("fits.png").has_value());
  EXPECT_EQ(texture_cache_entries(), 1u);
}

// The file lies outside the search folders and user paths are switched off, yet it is read: this
// function takes the path as given. The buffer has 3 * 2 * 4 = 24 bytes. With the limit at 2 the
// width of 3 is too large.
TEST_F(TextureFilesTest, APathIsDecodedAsItStandsWithTheSameSizeCheck) {
  const fs::path file = png(dir.path() / "outside" / "tile.png", 3, 2, 7);
  std::string error;
  const auto image = decode_image_file(file, &error);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 3);
  EXPECT_EQ(image->height, 2);
  ASSERT_EQ(image->rgba.size(), 24u);
  EXPECT_EQ(image->rgba[0], 7);
  EXPECT_EQ(texture_cache_entries(), 0u);  // nothing is cached
  set_texture_limits({.max_dimension = 2});
  EXPECT_FALSE(decode_image_file(file, &error));
  EXPECT_NE(error.find("larger than the device limit"), std::string::npos);
  testing::write_text(dir.path() / "not.png", "plain text");
  EXPECT_FALSE(decode_image_file(dir.path() / "not.png", &error));
  EXPECT_FALSE(error.empty());
}

TEST_F(TextureFilesTest, TheCacheDropsTheLeastRecentlyUsedImage) {
  set_texture_limits({.cache_max_entries = 2});
  for (const char* name : {"a.png", "b.png", "c.png"}) png(base() / name);
  ASSERT_TRUE(load_texture_rgba("a.png"));
  ASSERT_TRUE(load_texture_rgba("b.png"));
  ASSERT_TRUE(load_texture_rgba("a.png"));  // a is now the newer one
  ASSERT_TRUE(load_texture_rgba("c.png"));  // b goes
  EXPECT_EQ(texture_cache_entries(), 2u);
  // The survivor has to be asked for first. Loading b again adds an entry and pushes another one
  // out, which would disturb a later check of a.
  const std::size_t decodes = texture_decode_count();
  ASSERT_TRUE(load_texture_rgba("a.png"));
  EXPECT_EQ(texture_decode_count(), decodes);
  ASSERT_TRUE(load_texture_rgba("b.png"));
  EXPECT_EQ(texture_decode_count(), decodes + 1);
}

TEST_F(TextureFilesTest, TheCacheKeepsToItsByteBudget) {
  // Each image takes 4 * 4 * 4 = 64 bytes, so the budget is 128 and the third load pushes out an
  // older one. The 8 by 8 image needs 256: the caller gets it, but keeping it would break the
  // budget even in an otherwise empty cache.
  set_texture_limits({.cache_max_bytes = 4 * 4 * 4 * 2});  // two 4 x 4 images
  for (const char* name : {"a.png", "b.png", "c.png"}) png(base() / name, 4, 4);
  for (const char* name : {"a.png", "b.png", "c.png"}) ASSERT_TRUE(load_texture_rgba(name));
  EXPECT_EQ(texture_cache_entries(), 2u);
  EXPECT_EQ(texture_cache_bytes(), 128u);
  png(base() / "big.png", 8, 8);  // over the whole budget: returned, not kept
  const auto big = load_texture_rgba("big.png");
  ASSERT_TRUE(big.has_value());
  EXPECT_EQ(big->width, 8);
  EXPECT_LE(texture_cache_bytes(), 128u);
}

// The name resolves, since the file exists; it is the decoding that fails. No entry is left behind
// for the failure.
TEST_F(TextureFilesTest, AFileThatIsNoImageGivesNothingAndIsNotCached) {
  testing::write_text(base() / "broken.png", "not a picture");
  EXPECT_FALSE(load_texture_rgba("broken.png").has_value());
  EXPECT_EQ(texture_cache_entries(), 0u);
}

TEST_F(TextureFilesTest, TextureWallpaperGoesToTheBackgroundImageList) {
  const fs::path wall = png(base() / "assets" / "textures" / "wall.png", 2, 3);
  model::EditorSettings s;
  s.scene_background_mode = "texture";
  s.scene_background_texture = "wall.png";
  ChromeDrawLists lists;
  append_scene_background(lists, s, model::Rect{0, 0, 1500, 1500});
  ASSERT_EQ(lists.background_image_rects.size(), 1u);
  const auto& img = lists.background_image_rects[0];
  // The prefix sets the wallpaper's key apart from the bare path that load_texture_rgba uses as
  // key. The sizes recorded below are the picture's own 2 by 3 pixels, not those of the 1500 wide
  // area.
  EXPECT_EQ(img.key, "scene_bg::" + wall.string());
  EXPECT_EQ(img.x1, 1500);
  EXPECT_EQ(img.tex_w, 2);
  EXPECT_EQ(img.tex_h, 3);
  ASSERT_EQ(lists.rectangles.size(), 1u);  // the frame only
  EXPECT_FALSE(lists.rectangles[0].fill);
}

}  // namespace
}  // namespace morlo::scene
