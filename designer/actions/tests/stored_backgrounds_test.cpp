// The stored backgrounds: baked pictures decoded back, file names and clashes, the catalog on disk
// and what a damaged or hand-edited catalog may and may not do.
#include "designer/actions/stored_backgrounds.h"

#include <gtest/gtest.h>

#include <array>

#include "designer/model/designer_paths.h"
#include "designer/scene/textures.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"

namespace morlo::actions {
namespace {
namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;

// The tests bake backgrounds into a temporary designer folder and follow each one through the PNG
// decoded from disk, its entry in catalog.json, the listing and, where given, the editor settings.
// The fixture replaces two things that outlive a test, the designer folder and the local time
// source, and TearDown must undo both. The frozen clock makes stamped names predictable, here
// 20240131_154502, and makes stores in one test collide on purpose. Further tests damage or
// hand-edit the catalog, or block the store folder, and check what survives.
std::tm fixed_time() {
  std::tm t{};
  // tm_year counts from 1900 and tm_mon from 0, so 124 and 0 stand for January 2024.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 31;
  t.tm_hour = 15;
  t.tm_min = 45;
  t.tm_sec = 2;
  return t;
}

class StoredBackgroundsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old folder must be read before it is replaced, or TearDown would have nothing to
    // restore.
    old_dir_ = model::designer_dir();
    model::set_designer_dir(dir_.path());
    set_local_time_source(fixed_time);
  }
  void TearDown() override {
    // An empty source takes the place of fixed_time, so the frozen clock does not reach later
    // tests.
    set_local_time_source({});
    model::set_designer_dir(old_dir_);
  }
  fs::path store() const { return dir_.path() / "assets" / "textures"; }
  Json catalog_on_disk() const { return Json::parse(read_text(store() / "catalog.json")); }
  static std::array<int, 4> pixel(const scene::DecodedImage& image, int x, int y) {
    // Pixels are stored row by row with four bytes each: in a 512 wide image (511, 0) starts at
    // byte 2044 and (0, 1) at 2048. x and y must lie inside the image.
    const auto* p = image.rgba.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  static scene::DecodedImage decode(const fs::path& file) {
    std::string error;
    auto image = scene::decode_image_file(file, &error);
    EXPECT_TRUE(image) << error;
    // EXPECT_TRUE does not end the function, so a failed decode still has to return something: an
    // image with default fields.
    return image ? *image : scene::DecodedImage{};
  }
  // Writes the decoded picture to the test output folder to be looked at; no test reads it back.
  static void keep_picture(const scene::DecodedImage& image, const std::string& name) {
    morlo::testing::write_png(morlo::testing::test_output_dir() / "actions" / name, image.width, image.height,
                              image.rgba);
  }

  TempDir dir_;
  fs::path old_dir_;
};

TEST_F(StoredBackgroundsTest, SolidColourIsUniformAndBecomesTheBackground) {
  model::EditorSettings settings;
  // The settings start with a two-stop fade, so the last check proves that storing a solid colour
  // clears the old spec.
  settings.scene_background_color_spec = ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::H};
  sprites::Session session;
  session.rgb_draft = {255, 128, 0};
  session.rgb_fade_stops = {{255, 128, 0}};  // a fade of one stop is no fade
  session.rgb_fade_enabled = true;
  ::testing::internal::CaptureStdout();
  auto path = store_background_from_session(session, &settings);
  std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "bg_solid_20240131_154502.png");
  // The returned path is in resolved form, so the expected folder is resolved too; a temporary
  // folder may be reached through a link.
  EXPECT_EQ(path->parent_path(), fs::weakly_canonical(store()));
  EXPECT_NE(out.find("[bg] stored background -> " + path->string()), std::string::npos);

  const auto image = decode(*path);
  ASSERT_EQ(image.width, 512);
  ASSERT_EQ(image.height, 512);
  // Wrong pixels are counted and checked once, so a bad image gives one failure and not up to
  // 262144.
  std::size_t off = 0;
  for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
    if (image.rgba[i] != 255 || image.rgba[i + 1] != 128 || image.rgba[i + 2] != 0 || image.rgba[i + 3] != 255) ++off;
  }
  EXPECT_EQ(off, 0u);
  keep_picture(image, "stored_solid.png");

  const Json catalog = catalog_on_disk();
  EXPECT_EQ(catalog["version"], 1);
  ASSERT_EQ(catalog["items"].size(), 1u);
  const Json& item = catalog["items"][0];
  EXPECT_EQ(item["name"], "bg_solid_20240131_154502");
  EXPECT_EQ(item["file"], "bg_solid_20240131_154502.png");
  EXPECT_EQ(item["kind"], "solid");
  EXPECT_EQ(item["created"], "20240131_154502");
  EXPECT_DOUBLE_EQ(item["solid"][0].get<double>(), 1.0);
  // 128 / 255 is 0.501960..., and the catalog is compared to five decimals. The settings below
  // must hold the value to 1e-12.
  EXPECT_NEAR(item["solid"][1].get<double>(), 0.50196, 1e-5);
  EXPECT_DOUBLE_EQ(item["solid"][2].get<double>(), 0.0);

  EXPECT_EQ(settings.scene_background_texture, path->string());
  EXPECT_EQ(settings.scene_background_mode, "texture");
  EXPECT_NEAR(settings.scene_background_color[1], 128 / 255.0, 1e-12);
  EXPECT_FALSE(settings.scene_background_color_spec);
}

// direction, then the pixels where the first stop (red) and the last (blue) must show.
struct FadeCase {
  // Used in the picture's file name and as the test's suffix, so it must be unique and made of
  // letters, digits and underscores.
  const char* name;
  FadeDirection direction;
  // Given as x, then y; 511 is the last column or row of the 512 pixel image.
  std::array<int, 2> red_at;
  std::array<int, 2> blue_at;
};

class StoredFadeTest : public StoredBackgroundsTest, public ::testing::WithParamInterface<FadeCase> {};

TEST_P(StoredFadeTest, FirstStopAtItsCornerLastOpposite) {
  const FadeCase& c = GetParam();
  model::EditorSettings settings;
  const ColorSpec fade{{{1, 0, 0}, {0, 0, 1}}, c.direction};
  sprites::Session session;
  session.rgb_fade_enabled = true;
  session.rgb_fade_stops = {{255, 0, 0}, {0, 0, 255}};
  session.rgb_fade_stop_i = 1;
  // The draft equals the stop at index 1, so the fade ends in blue whichever of the two is used
  // for that stop.
  session.rgb_draft = {0, 0, 255};
  session.rgb_fade_dir = std::string(direction_name(c.direction));
  auto path = store_background_from_session(session, &settings);
  ASSERT_TRUE(path);
  const auto image = decode(*path);
  const auto red = pixel(image, c.red_at[0], c.red_at[1]);
  const auto blue = pixel(image, c.blue_at[0], c.blue_at[1]);
  // The limits leave five steps of room, because a corner pixel need not hit the stop's colour
  // exactly.
  EXPECT_GE(red[0], 250);
  EXPECT_LE(red[2], 5);
  EXPECT_LE(blue[0], 5);
  EXPECT_GE(blue[2], 250);
  EXPECT_EQ(red[3], 255);
  keep_picture(image, std::string("stored_fade_") + c.name + ".png");

  const Json item = catalog_on_disk()["items"][0];
  EXPECT_EQ(item["kind"], "fade");
  // A fade has no single colour, so its entry records the first stop, red, in the 0 to 1 range.
  EXPECT_EQ(item["solid"], Json::array({1.0, 0.0, 0.0}));
  ASSERT_TRUE(settings.scene_background_color_spec);
  // The session holds stops as 0 to 255 and a direction name; the spec made from them must equal
  // the one built directly from 0 to 1 values.
  EXPECT_EQ(*settings.scene_background_color_spec, fade);
  EXPECT_EQ(settings.scene_background_color, (Rgb{1, 0, 0}));
}

// V is sampled in the left and the right column to show that its colour depends on the row alone.
// DRev runs from the top right corner to the bottom left.
INSTANTIATE_TEST_SUITE_P(Directions, StoredFadeTest,
                         ::testing::Values(FadeCase{"d_rev", FadeDirection::DRev, {511, 0}, {0, 511}},
                                           FadeCase{"v_top", FadeDirection::V, {0, 0}, {0, 511}},
                                           FadeCase{"v_row", FadeDirection::V, {511, 0}, {511, 511}},
                                           FadeCase{"h", FadeDirection::H, {0, 300}, {511, 300}},
                                           FadeCase{"d", FadeDirection::D, {0, 0}, {511, 511}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredBackgroundsTest, SameSecondGetsTheNextSuffixAndKeepsTheName) {
  // The clock stands still, so all three want the same file name. Only the file gets _2 or _3; the
  // entry's name stays the same.
  auto first = store_background(ColorSpec::solid({0, 0, 0}));
  auto second = store_background(ColorSpec::solid({1, 1, 1}));
  auto third = store_background(ColorSpec::solid({1, 1, 1}));
  ASSERT_TRUE(first && second && third);
  EXPECT_EQ(first->filename(), "bg_solid_20240131_154502.png");
  EXPECT_EQ(second->filename(), "bg_solid_20240131_154502_2.png");
  EXPECT_EQ(third->filename(), "bg_solid_20240131_154502_3.png");
  const Json items = catalog_on_disk()["items"];
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0]["file"], "bg_solid_20240131_154502_3.png");  // newest first
  EXPECT_EQ(items[2]["file"], "bg_solid_20240131_154502.png");
  for (const Json& item : items) EXPECT_EQ(item["name"], "bg_solid_20240131_154502");
  // The listing follows the catalog's order, newest first, and gives the same paths that the
  // stores returned.
  EXPECT_EQ(list_stored_paths(), (std::vector<fs::path>{*third, *second, *first}));
}

struct SlugCase {
  const char* name;
  std::string given;
  std::string expected;
};
class SlugTest : public ::testing::TestWithParam<SlugCase> {};
TEST_P(SlugTest, CleansAndCuts) { EXPECT_EQ(detail::slug(GetParam().given), GetParam().expected); }
// In the first case letters are lowered, punctuation is dropped and each inner blank becomes an
// underscore. The "&" leaves its two blanks behind, hence the double underscore after v2, and the
// cut at 40 characters falls right after "words". If nothing is left the slug is "bg".
INSTANTIATE_TEST_SUITE_P(
    Names, SlugTest,
    ::testing::Values(
        SlugCase{"sixty_to_forty", "  Sunset Over The Bay!! (final, v2) & more words here ok yes!!",
                 "sunset_over_the_bay_final_v2__more_words"},
        SlugCase{"only_punctuation", " ?!*. ", "bg"}, SlugCase{"empty", "", "bg"},
        SlugCase{"non_ascii_dropped", "Café-Noir", "caf-noir"},
        SlugCase{"no_path_parts", "../../etc/passwd", "etcpasswd"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoredBackgroundsTest, GivenNameIsSluggedIntoTheFileAndEntry) {
  const std::string sixty = "Sunset Over The Bay!! (final, v2) & more words here ok yes!!";
  // Guards the input itself: a text shortened by a later edit might no longer reach the cut.
  ASSERT_EQ(sixty.size(), 60u);
  // Null settings are allowed: the picture is stored and no background setting is updated.
  auto path = store_background(ColorSpec::solid({0.2, 0.2, 0.2}), nullptr, sixty);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->filename(), "sunset_over_the_bay_final_v2__more_words.png");
  EXPECT_EQ(catalog_on_disk()["items"][0]["name"], "sunset_over_the_bay_final_v2__more_words");
}

TEST_F(StoredBackgroundsTest, MissingCatalogIsWrittenEmpty) {
  const Json catalog = load_catalog();
  EXPECT_EQ(catalog, (Json{{"version", 1}, {"items", Json::array()}}));
  // Loading has a side effect when the catalog is missing: the empty one it returns is also
  // written to disk.
  EXPECT_EQ(catalog_on_disk(), catalog);
  EXPECT_TRUE(list_stored_paths().empty());
}

TEST_F(StoredBackgroundsTest, CorruptCatalogIsMovedAsideAndReplacedOnlyAtTheNextStore) {
  // The first text is JSON cut off in the middle, the second is valid JSON but an array where an
  // object is needed. Both count as corrupt.
  for (const std::string text : {"{\"version\": 1, \"items\": [", "[1, 2, 3]"}) {
    SCOPED_TRACE(text);
    // Each round starts without a store, otherwise the file moved aside in the first round would
    // be counted in the second.
    fs::remove_all(store());
    write_text(store() / "catalog.json", text);
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(list_stored_paths().empty());
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(fs::exists(store() / "catalog.json"));  // not overwritten by merely listing
    std::vector<fs::path> aside;
    for (const auto& e : fs::directory_iterator(store())) {
      if (e.path().filename().string().starts_with("catalog.json.corrupt-")) aside.push_back(e.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    // The moved file keeps its exact text, so hand-made entries can still be recovered from it.
    EXPECT_EQ(read_text(aside[0]), text);

    auto path = store_background(ColorSpec::solid({0, 1, 0}));
    ASSERT_TRUE(path);
    EXPECT_EQ(catalog_on_disk()["items"].size(), 1u);
  }
}

TEST_F(StoredBackgroundsTest, ListingKeepsOnlyFilesInsideTheStoreByBaseName) {
  fs::create_directories(store());
  // The text is no picture, which is enough here because listing does not decode the files.
  write_text(store() / "kept.png", "x");
  write_text(store() / "old.png", "x");
  write_text(dir_.path() / "outside.png", "x");
  // A second kept.png exists outside the store. The entry naming it must still give the store's
  // own file, because only the base name counts.
  write_text(dir_.path() / "elsewhere" / "kept.png", "x");
  const std::string outside = (dir_.path() / "outside.png").string();
  // Two entries survive: kept.png, and old.png, which is given under "path" with a backslash as
  // separator. The non-object, the blank name, the missing file, ".." and the file found only
  // outside the store are all skipped.
  write_text(store() / "catalog.json",
             Json{{"version", 1},
                  {"items", Json::array({Json{{"file", (dir_.path() / "elsewhere" / "kept.png").string()}},
                                         "not an object",
                                         Json{{"file", outside}},
                                         Json{{"file", "  "}},
                                         Json{{"file", "gone.png"}},
                                         Json{{"path", "sub\\old.png"}},
                                         Json{{"file", ".."}}})}}
                 .dump());
  EXPECT_EQ(list_stored_paths(),
            (std::vector<fs::path>{fs::weakly_canonical(store() / "kept.png"), fs::weakly_canonical(store() / "old.png")}));
}

TEST_F(StoredBackgroundsTest, FailedWriteLeavesNoFileAndNoEntry) {
  fs::create_directories(store());
  save_catalog(Json{{"version", 1}, {"items", Json::array()}});
  const std::string before = read_text(store() / "catalog.json");
  // A folder where the file should go makes the rename fail.
  fs::create_directories(store() / "blocked.png");
  ::testing::internal::CaptureStdout();
  // The folder blocked.png counts as a taken name, so the store moves on to blocked_2.png.
  auto path = store_background(ColorSpec::solid({0, 0, 0}), nullptr, "blocked");
  ASSERT_TRUE(path);  // a free name is chosen, so a taken name alone does not fail
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(path->filename(), "blocked_2.png");

  // With the store folder replaced by a file nothing can be written, not even by the superuser.
  const fs::path moved = dir_.path() / "textures_kept";
  // The real store is moved and not deleted, so its catalog can be checked after the refused
  // attempt.
  fs::rename(store(), moved);
  write_text(store(), "a file in the way");
  ::testing::internal::CaptureStdout();
  auto refused = store_background(ColorSpec::solid({0, 0, 0}), nullptr, "refused");
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(refused);
  EXPECT_TRUE(out.starts_with("[bg] store bake failed: ")) << out;
  // The failed store must leave the file in its way untouched.
  EXPECT_EQ(read_text(store()), "a file in the way");
  fs::remove(store());
  fs::rename(moved, store());
  // The one entry is that of blocked_2.png; the refused store added none.
  EXPECT_EQ(catalog_on_disk()["items"].size(), 1u);
}

}  // namespace
}  // namespace morlo::actions
