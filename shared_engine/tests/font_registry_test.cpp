// shared_engine/tests/font_registry_test.cpp — font id resolution, the registry file and its cache.
#include "shared_engine/font_registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "tests/support/temp_dir.h"

namespace morlo::engine {
namespace {
namespace fs = std::filesystem;
using morlo::testing::TempDir;
using morlo::testing::write_text;

// A throw-away layout: <root>/shared_engine/assets/fonts, <root>/assets/fonts, <root>/fonts and a
// nested system folder. Files only need to exist; resolution never opens them.
class FontRegistryTest : public ::testing::Test {
 protected:
  // Creates the engine fonts folder and the system Liberation folder, then points the resolver at
  // them. The resolver's folders are set through a free function, so this setting outlives the
  // fixture object unless TearDown undoes it.
  void SetUp() override {
    engine_ = tmp_.path() / "shared_engine";
    fs::create_directories(engine_fonts());
    fs::create_directories(system_ / "truetype" / "liberation2");
    set_font_folders({.engine_dir = engine_, .system_dirs = {system_}});
  }
  // Runs before tmp_ is destroyed. Without the reset, later tests in the same process would keep
  // looking in this test's deleted folders.
  void TearDown() override { reset_font_folders(); }

  fs::path engine_fonts() const { return engine_ / "assets" / "fonts"; }
  // Lies beside the engine folder, not inside it. SetUp does not create it, so tests that touch a
  // file here rely on write_text to make the folder.
  fs::path parent_fonts() const { return tmp_.path() / "fonts"; }
  fs::path system_liberation() const { return system_ / "truetype" / "liberation2"; }
  void touch(const fs::path& path) { write_text(path, "x"); }
  void write_registry(const std::string& json) { write_text(engine_fonts() / "google_fonts_registry.json", json); }
  // Filesystems with coarse timestamps need a visible step before a rewrite counts as a change.
  void rewrite_registry(const std::string& json) {
    auto path = engine_fonts() / "google_fonts_registry.json";
    // Read before the write, because writing replaces the old time.
    auto before = fs::last_write_time(path);
    write_registry(json);
    // Two seconds past the old stamp, so the times differ even when both writes fall into the same
    // clock tick.
    fs::last_write_time(path, before + std::chrono::seconds(2));
  }

  // Must stay declared above system_, whose initialiser calls tmp_.path(); members are built in
  // declaration order.
  TempDir tmp_;
  fs::path engine_;
  fs::path system_ = tmp_.path() / "sys";
};

TEST_F(FontRegistryTest, ArialResolvesToLiberationSansInTheSystemFolders) {
  touch(system_liberation() / "LiberationSans-Regular.ttf");
  touch(system_liberation() / "LiberationSans-Bold.ttf");
  EXPECT_EQ(resolve_font_path("arial"), system_liberation() / "LiberationSans-Regular.ttf");
  EXPECT_EQ(resolve_font_path("arial", true), system_liberation() / "LiberationSans-Bold.ttf");
}

// Trimming and lower-casing come before the lookup, so "  TiMeS " becomes "times" and finds
// Liberation Serif. An id of blanks alone turns into "arial" and not into an error.
TEST_F(FontRegistryTest, IdWithBlanksAndCapitalsResolvesLikeItsNormalForm) {
  touch(system_liberation() / "LiberationSerif-Regular.ttf");
  EXPECT_EQ(normalize_font_id("  TiMeS "), "times");
  EXPECT_EQ(normalize_font_id("   "), "arial");
  EXPECT_EQ(resolve_font_path("  TiMeS "), system_liberation() / "LiberationSerif-Regular.ttf");
}

// Folder order outranks weight. The engine folder holds just a regular arial.ttf and the system
// folder a true bold face, yet a bold request stops at the engine folder.
TEST_F(FontRegistryTest, EarlierFolderWinsOverABoldFaceInALaterFolder) {
  touch(engine_fonts() / "arial.ttf");
  touch(system_liberation() / "arialbd.ttf");
  EXPECT_EQ(resolve_font_path("arial", true), engine_fonts() / "arial.ttf");
}

// Neither id is in a registry, so file names are guessed from the id. "lilitaone" matches a file
// with capitals and a "-Regular" suffix, and "Zed" matches an .otf file in the folder beside the
// engine.
TEST_F(FontRegistryTest, UnknownIdTriesFileNameGuessesWithoutRegardToCase) {
  touch(engine_fonts() / "LilitaOne-Regular.ttf");
  EXPECT_EQ(resolve_font_path("lilitaone"), engine_fonts() / "LilitaOne-Regular.ttf");
  touch(parent_fonts() / "zed.otf");
  EXPECT_EQ(resolve_font_path("Zed"), parent_fonts() / "zed.otf");
}

TEST_F(FontRegistryTest, UnknownIdWithNoFileFallsBackToArial) {
  touch(system_liberation() / "LiberationSans-Regular.ttf");
  EXPECT_EQ(resolve_font_path("nosuchfont"), system_liberation() / "LiberationSans-Regular.ttf");
}

// Arial is also the last fallback, so with no file for it the result is an empty optional, which
// callers have to check.
TEST_F(FontRegistryTest, NoFontAnywhereIsAbsent) { EXPECT_FALSE(resolve_font_path("arial").has_value()); }

// The key "Cinzel " has a capital and a trailing blank but answers to "cinzel": registry keys are
// normalised like requested ids. A missing bold entry falls back to the same font's regular file.
TEST_F(FontRegistryTest, RegistryBoldWithoutBoldFileUsesRegular) {
  touch(engine_fonts() / "Cinzel-Regular.ttf");
  write_registry(R"({"fonts": {"Cinzel ": {"regular": "Cinzel-Regular.ttf"}}})");
  EXPECT_EQ(resolve_font_path("cinzel", true), engine_fonts() / "Cinzel-Regular.ttf");
}

TEST_F(FontRegistryTest, RegistryFileInNoFolderFallsThroughToGuessesThenArial) {
  write_registry(R"({"fonts": {"cinzel": {"regular": "Missing.ttf"}}})");
  touch(system_liberation() / "LiberationSans-Regular.ttf");
  // The registry entry names a file that is nowhere, and no file name fits "cinzel" yet, so Arial
  // answers. Once cinzel.ttf appears the same call must find it, so the earlier fallback may not
  // be remembered.
  EXPECT_EQ(resolve_font_path("cinzel"), system_liberation() / "LiberationSans-Regular.ttf");
  touch(parent_fonts() / "cinzel.ttf");
  EXPECT_EQ(resolve_font_path("cinzel"), parent_fonts() / "cinzel.ttf");
}

// The file lists roboto, Cinzel, Abel, zz. Cinzel is moved to the front and the others are sorted
// as abel, roboto, zz, under their lower-case ids, which are also the keys of the loaded registry.
TEST_F(FontRegistryTest, InstalledIdsPutCinzelFirstThenCodePointOrder) {
  write_registry(R"({"fonts": {"roboto": {"regular": "r.ttf"}, "Cinzel": {"regular": "c.ttf"},
                    "Abel": {"regular": "a.ttf", "bold": "ab.ttf"}, "zz": {"regular": "z.ttf"}}})");
  EXPECT_EQ(installed_font_ids(), (std::vector<std::string>{"cinzel", "abel", "roboto", "zz"}));
  EXPECT_EQ(load_google_fonts_registry().at("abel").bold, "ab.ttf");
}

TEST_F(FontRegistryTest, NoRegistryMeansNoInstalledIds) { EXPECT_TRUE(installed_font_ids().empty()); }

// The name becomes part of the test's name, so it has to be unique and made of letters, digits and
// underscores.
struct BrokenRegistryCase {
  const char* name;
  const char* json;
};

// Takes WithParamInterface and not TestWithParam, because FontRegistryTest already derives from
// ::testing::Test and a second copy of that base would be ambiguous.
class BrokenRegistryTest : public FontRegistryTest, public ::testing::WithParamInterface<BrokenRegistryCase> {};

// Broken content must give an empty registry without throwing, whether the JSON does not parse or
// parses into the wrong shape.
TEST_P(BrokenRegistryTest, YieldsNoFonts) {
  write_registry(GetParam().json);
  EXPECT_TRUE(load_google_fonts_registry().empty());
  EXPECT_TRUE(installed_font_ids().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenRegistryTest,
    ::testing::Values(BrokenRegistryCase{"fonts_not_object", R"({"fonts": ["a"]})"},
                      BrokenRegistryCase{"entries_without_regular",
                                         R"({"fonts": {"a": {"bold": "b.ttf"}, "b": {"regular": ""}, "c": 3}})"},
                      BrokenRegistryCase{"not_json", "{fonts"},
                      BrokenRegistryCase{"regular_not_text", R"({"fonts": {"a": {"regular": 5}}})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FontRegistryTest, RegistryIsReReadOnlyWhenItsTimeChanges) {
  write_registry(R"({"fonts": {"one": {"regular": "1.ttf"}}})");
  EXPECT_EQ(installed_font_ids(), std::vector<std::string>{"one"});
  rewrite_registry(R"({"fonts": {"two": {"regular": "2.ttf"}}})");
  // The id list stays as computed until a registry read notices the change.
  EXPECT_EQ(installed_font_ids(), std::vector<std::string>{"one"});
  // This read compares the file's time, loads the new content and makes the id list stale. It has
  // to stand between the two list checks: before it the list still says "one", after it "two".
  EXPECT_EQ(load_google_fonts_registry().count("two"), 1u);
  EXPECT_EQ(installed_font_ids(), std::vector<std::string>{"two"});
}

// Font ids come from project files and file names from the registry: neither may reach a file
// outside the font folders.
TEST_F(FontRegistryTest, RegistryFileNamesNeverLeaveTheFontFolders) {
  touch(tmp_.path() / "secret.ttf");
  touch(system_liberation() / "LiberationSans-Regular.ttf");
  // The bold entry is an absolute path. Joining a folder with an absolute path in std::filesystem
  // drops the folder on POSIX systems, so looking for ".." alone would not catch it.
  write_registry(R"({"fonts": {"evil": {"regular": "../../secret.ttf", "bold": "/etc/passwd"}}})");
  EXPECT_EQ(resolve_font_path("evil"), system_liberation() / "LiberationSans-Regular.ttf");
  // No bold Liberation file was created, so the Arial fallback ends at the regular face for the
  // bold request too.
  EXPECT_EQ(resolve_font_path("evil", true), system_liberation() / "LiberationSans-Regular.ttf");
}

TEST_F(FontRegistryTest, FontIdsNeverLeaveTheFontFolders) {
  touch(tmp_.path() / "secret.ttf");
  touch(system_liberation() / "LiberationSans-Regular.ttf");
  // Covers forward slashes, backslashes and an absolute path. A refused id ends at Arial like an
  // unknown one, and the streamed id tells which one failed.
  for (const char* id : {"../../secret", "../secret", "..\\..\\secret", "/tmp/secret"}) {
    EXPECT_EQ(resolve_font_path(id), system_liberation() / "LiberationSans-Regular.ttf") << id;
  }
}

TEST(PlainFileNameTest, AcceptsOnlySingleComponents) {
  EXPECT_TRUE(is_plain_file_name("LilitaOne-Regular.ttf"));
  // Two dots matter just as a whole component; inside a longer name they are ordinary characters.
  EXPECT_TRUE(is_plain_file_name("a..b.ttf"));
  for (const char* bad : {"", ".", "..", "a/b.ttf", "a\\b.ttf", "C:x.ttf", "/x.ttf"}) {
    EXPECT_FALSE(is_plain_file_name(bad)) << bad;
  }
  // The length is given because the plain C string constructor would stop at the NUL and test "a"
  // instead.
  EXPECT_FALSE(is_plain_file_name(std::string("a\0b", 3)));
}

// Replaces the engine folder alone, and the id list must follow the new folder even if an earlier
// test had computed one.
TEST(EngineDirTest, AnotherEngineFolderKeepsTheSystemFolders) {
  TempDir tmp;
  write_text(tmp / "engine" / "assets" / "fonts" / "google_fonts_registry.json",
             R"({"fonts": {"mine": {"regular": "Mine.ttf"}}})");
  write_text(tmp / "engine" / "assets" / "fonts" / "Mine.ttf", "x");
  set_font_engine_dir(tmp / "engine");
  EXPECT_EQ(installed_font_ids(), std::vector<std::string>{"mine"});
  EXPECT_EQ(resolve_font_path("mine"), tmp / "engine" / "assets" / "fonts" / "Mine.ttf");
  EXPECT_FALSE(font_folders().system_dirs.empty());
  // This test has no fixture to clean up after it. The checks above are EXPECTs, which do not
  // return on failure, so the reset is still reached.
  reset_font_folders();
}

// Reads the real assets, so the folders are reset first in case another test left its own. The
// ASSERTs stop the test before an empty optional would be dereferenced.
TEST(ShippedRegistryTest, LilitaOneResolvesToTheEngineFontsFolder) {
  reset_font_folders();
  auto ids = installed_font_ids();
  ASSERT_NE(std::find(ids.begin(), ids.end(), "lilitaone"), ids.end());
  auto path = resolve_font_path("lilitaone");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->filename(), "LilitaOne-Regular.ttf");
}

}  // namespace
}  // namespace morlo::engine
