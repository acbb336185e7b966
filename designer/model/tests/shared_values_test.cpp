// designer/model/tests/shared_values_test.cpp — the shared editor values: normal forms, seeding from
// the seed project, applying onto settings and writing back, and damaged files.
#include "designer/model/shared_values.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace morlo::model {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// Short lists are padded with zeros to NUMBER_BANK_SIZE, so bank({4, 5, 6}) stands for 4, 5, 6 and
// zeros up to the full length.
NumberBank bank(std::vector<long long> head) {
  head.resize(NUMBER_BANK_SIZE, 0);
  return head;
}

// Each test gets its own temp_dir folder, and both paths from files() lie below it in "games". A
// test that writes neither file starts with no shared values and no seed project.
class SharedValuesTest : public ::testing::Test {
 protected:
  SharedValuesFiles files() const {
    return {.shared_file = dir_ / "games/shared_ui.json", .seed_project = dir_ / "games/seed/project.json"};
  }
  void write_shared(const std::string& text) const { morlo::testing::write_text(files().shared_file, text); }
  // The settings text is pasted into the project JSON unquoted, so it must itself be a valid JSON
  // value.
  void write_seed(const std::string& settings) const {
    morlo::testing::write_text(files().seed_project, R"({"version": 1, "settings": )" + settings + "}");
  }

  morlo::testing::TempDir dir_;
};

// ---- normal forms ---------------------------------------------------------------------------------

TEST(SharedNormalFormTest, NumberBank) {
  Json thirty = Json::array();
  // The list holds 1 to 30. Cutting it to 25 entries leaves 25 as the last number, which shows
  // that the end is dropped and not the start.
  for (int i = 0; i < 30; ++i) thirty.push_back(i + 1);
  const NumberBank cut = number_bank_normal_form(thirty);
  EXPECT_EQ(cut.size(), 25u);
  EXPECT_EQ(cut.back(), 25);
  EXPECT_EQ(number_bank_normal_form(Json::parse("[4, 5, 6]")), bank({4, 5, 6}));
  // Fractions are cut towards zero, so 2.9 gives 2 and -3.5 gives -3, and the text "7" counts as a
  // number. An unusable entry becomes 0 in its own place instead of being dropped, because the
  // position in the bank matters.
  EXPECT_EQ(number_bank_normal_form(Json::parse(R"([2.9, -3.5, "7", "x", null, [1]])")), bank({2, -3, 7, 0, 0, 0}));
  EXPECT_EQ(number_bank_normal_form(Json()), bank({}));
  // Text at the top level is not a list, even when it reads as a number, so it gives a bank of
  // zeros just as null does.
  EXPECT_EQ(number_bank_normal_form(Json("12")), bank({}));
}

TEST(SharedNormalFormTest, Palette) {
  // An entry is kept only if its first three parts read as numbers. [2, 0] is too short, the map
  // and "red" are no lists, and "x" spoils its entry. The 2 in [2, 0, 0] is not clamped to 1, and
  // the fourth part of the third colour is cut off.
  const PaletteList palette = palette_normal_form(
      Json::parse(R"([[2, 0], [2, 0, 0], [0.1, "0.2", 0.3, 1], {"stops": [[1, 1, 1], [0, 0, 0]]}, [1, "x", 0], "red"])"));
  EXPECT_THAT(palette, ElementsAre(Rgb{2, 0, 0}, Rgb{0.1, 0.2, 0.3}));
  EXPECT_TRUE(palette_normal_form(Json::object()).empty());
}

TEST(SharedNormalFormTest, Step) {
  // The second argument is the fallback, returned when the stored value gives no usable number.
  EXPECT_EQ(step_normal_form(Json(3), 5.0), 3.0);
  EXPECT_EQ(step_normal_form(Json("2.5"), 5.0), 2.5);
  EXPECT_EQ(step_normal_form(Json("far"), 7.0), 7.0);
  EXPECT_EQ(step_normal_form(Json(), 7.0), 7.0);
  // Common text-to-number conversions accept "nan", so it has to be turned down separately. A NaN
  // step would also compare unequal to itself.
  EXPECT_EQ(step_normal_form(Json("nan"), 7.0), 7.0);
}

// ---- loading and seeding --------------------------------------------------------------------------

TEST_F(SharedValuesTest, FirstLoadWithoutSeedWritesZerosAndFives) {
  ::testing::internal::CaptureStdout();
  const SharedEditorValues values = load_shared_ui(files());
  // Only what happened is told: there was no seed project to take the values from.
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[shared] Wrote the default shared values into shared_ui.json"));
  EXPECT_THAT(out, Not(HasSubstr("Seeded")));
  EXPECT_EQ(values, SharedEditorValues{});
  const Json written = Json::parse(morlo::testing::read_text(files().shared_file));
  // The first load also creates the file, so later loads find a complete set of values in it.
  EXPECT_EQ(written, SharedEditorValues{}.to_json());
  std::vector<std::string> keys;
  // The keys are collected in the order of the parsed file, and ElementsAre compares that order
  // too. The steps named dy and dx come last.
  for (const auto& [key, value] : written.items()) keys.push_back(key);
  EXPECT_THAT(keys, ElementsAre("number_bank", "rgb_palette", "default_move_up", "default_move_down",
                                "default_move_left", "default_move_right", "default_move_dy", "default_move_dx"));
}

TEST_F(SharedValuesTest, SeedTakesTheSeedProjectsSettingsWithTheOlderSteps) {
  write_seed(R"({"number_bank": [1, 2], "rgb_palette": [[0.5, 0.5, 0.5]], "default_move_dy": 8,
                 "default_move_dx": 3, "default_move_right": 11})");
  ::testing::internal::CaptureStdout();
  // The seed has no up, down or left step. Up and down therefore take 8 from default_move_dy and
  // left takes 3 from default_move_dx, while right keeps its own 11 rather than the 3.
  const SharedEditorValues values = load_shared_ui(files());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("[shared] Seeded shared values from " + files().seed_project.string() +
                        " into shared_ui.json"));
  EXPECT_EQ(values.number_bank, bank({1, 2}));
  EXPECT_THAT(values.rgb_palette, ElementsAre(Rgb{0.5, 0.5, 0.5}));
  EXPECT_EQ(values.default_move_up, 8.0);
  EXPECT_EQ(values.default_move_down, 8.0);
  EXPECT_EQ(values.default_move_left, 3.0);
  EXPECT_EQ(values.default_move_right, 11.0);
  EXPECT_EQ(values.default_move_dy, 8.0);
  EXPECT_EQ(values.default_move_dx, 3.0);
}

TEST_F(SharedValuesTest, StoredValuesOverTheSeed) {
  write_seed(R"({"default_move_up": 6})");
  // This file mixes the ways a stored value can turn out: null for the bank, a usable palette, a
  // step that is no number and a step that is.
  write_shared(R"({"number_bank": null, "rgb_palette": [[1, 0, 0]], "default_move_up": "high",
                   "default_move_down": 2})");
  const SharedEditorValues values = load_shared_ui(files());
  EXPECT_EQ(values.number_bank, bank({}));
  EXPECT_THAT(values.rgb_palette, ElementsAre(Rgb{1, 0, 0}));
  EXPECT_EQ(values.default_move_up, 6.0);  // not a number: the seed's
  EXPECT_EQ(values.default_move_down, 2.0);
}

TEST_F(SharedValuesTest, UnreadableSeedIsReportedAndCountsAsEmpty) {
  morlo::testing::write_text(files().seed_project, "{broken");
  ::testing::internal::CaptureStdout();
  const SharedEditorValues values = load_shared_ui(files());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[shared] could not read the seed project"));
  // With neither a shared file nor a readable seed, the load still returns the plain defaults
  // instead of failing.
  EXPECT_EQ(values, SharedEditorValues{});
}

TEST_F(SharedValuesTest, CompleteFileDoesNotNeedTheSeed) {
  // The broken seed serves as a probe: reading it would print a message, so the empty output below
  // shows that a complete shared file is enough.
  morlo::testing::write_text(files().seed_project, "{broken");
  // to_json writes the full set of keys, which is what makes this file complete.
  write_shared(SharedEditorValues{.default_move_up = 2.0}.to_json().dump());
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(load_shared_ui(files()).default_move_up, 2.0);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
}

TEST_F(SharedValuesTest, DamagedFileIsNotOverwrittenByALoadButMovedAsideByTheNextSave) {
  write_shared("{not json");
  write_seed(R"({"default_move_up": 6})");
  ::testing::internal::CaptureStdout();
  const SharedEditorValues values = load_shared_ui(files());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(values.default_move_up, 6.0);
  // The load falls back to the seed's 6 but leaves the damaged text on disk, so a person can still
  // recover it.
  EXPECT_EQ(morlo::testing::read_text(files().shared_file), "{not json");

  // These settings start from the defaults, not from the loaded values. The 9 in place 3 marks the
  // file that the save writes.
  EditorSettings settings;
  settings.number_bank[3] = 9;
  ::testing::internal::CaptureStdout();
  save_shared_ui(settings, files());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[shared] Moved the unreadable shared_ui.json aside"));
  EXPECT_EQ(load_shared_ui(files()).number_bank[3], 9);
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(files().shared_file.parent_path())) {
    // The end of the new name varies, so the file is found by its beginning. rfind with position 0
    // can only match at the start of the name.
    if (entry.path().filename().string().rfind("shared_ui.json.corrupt-", 0) == 0) {
      kept = morlo::testing::read_text(entry.path()) == "{not json";
    }
  }
  EXPECT_TRUE(kept);
}

TEST_F(SharedValuesTest, RootThatIsNoMapGivesTheSeed) {
  // A list is valid JSON but has no keys to read. No seed was written here, so the result is the
  // defaults.
  write_shared("[1, 2, 3]");
  EXPECT_EQ(load_shared_ui(files()), SharedEditorValues{});
}

// ---- applying and saving --------------------------------------------------------------------------

TEST_F(SharedValuesTest, SaveWritesTheSettingsValuesWithTheOlderStepsMirrored) {
  EditorSettings settings;
  settings.number_bank = {1, 2, 3};
  settings.rgb_palette = {{0.1, 0.2, 0.3}};
  settings.default_move_up = 0.0;
  settings.default_move_down = 4.0;
  settings.default_move_left = 7.0;
  settings.default_move_right = 0.0;
  // The 99 is a decoy: the save takes default_move_dy from the up step, so this number must not
  // reach the file.
  settings.default_move_dy = 99.0;
  save_shared_ui(settings, files());
  const Json written = Json::parse(morlo::testing::read_text(files().shared_file));
  EXPECT_EQ(written["number_bank"].size(), 25u);
  EXPECT_EQ(written["number_bank"][2], 3);
  EXPECT_EQ(written["rgb_palette"], Json::parse("[[0.1, 0.2, 0.3]]"));
  // A step of 0 is written as 5, which applies here to up and right. The left step of 7 goes
  // through unchanged.
  EXPECT_EQ(written["default_move_up"], 5.0);
  EXPECT_EQ(written["default_move_right"], 5.0);
  EXPECT_EQ(written["default_move_dy"], written["default_move_up"]);
  EXPECT_EQ(written["default_move_dx"], written["default_move_left"]);
  EXPECT_EQ(written["default_move_dx"], 7.0);
}

TEST_F(SharedValuesTest, AppliedValuesReplaceTheSettingsOwn) {
  // All eight keys are given, and dy and dx agree with up and left, so the seed has nothing to
  // add.
  write_shared(R"({"number_bank": [5], "rgb_palette": [[0, 1, 0]], "default_move_up": 1, "default_move_down": 2,
                   "default_move_left": 3, "default_move_right": 4, "default_move_dy": 1, "default_move_dx": 3})");
  EditorSettings settings;
  settings.rgb_palette = {{1, 1, 1}, {0, 0, 0}};
  settings.default_rect_w = 64.0;
  apply_shared_ui(settings, files());
  EXPECT_EQ(settings.number_bank, bank({5}));
  // The stored palette replaces the whole list of two colours and is not merged into it.
  EXPECT_THAT(settings.rgb_palette, ElementsAre(Rgb{0, 1, 0}));
  EXPECT_EQ(settings.default_move_right, 4.0);
  EXPECT_EQ(settings.default_move_dx, 3.0);
  // The rectangle width is not one of the shared values, so applying them must leave it alone.
  EXPECT_EQ(settings.default_rect_w, 64.0);
}

TEST_F(SharedValuesTest, AChangeInOneGameIsWhatTheNextShows) {
  // The two settings objects have nothing in common but the file, so the second can get 12 and 9
  // only through it.
  EditorSettings first;
  first.number_bank[0] = 12;
  first.default_move_left = 9.0;
  save_shared_ui(first, files());
  EditorSettings second;
  apply_shared_ui(second, files());
  EXPECT_EQ(second.number_bank[0], 12);
  EXPECT_EQ(second.default_move_left, 9.0);
}

TEST_F(SharedValuesTest, WriteFailureIsReportedAndNotRaised) {
  // A plain file named "games" blocks the folder of the same name, so the shared file cannot be
  // created below it.
  morlo::testing::write_text(dir_ / "games", "a file where the folder should be");
  ::testing::internal::CaptureStdout();
  save_shared_ui(EditorSettings{}, files());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[shared] could not write"));
  ::testing::internal::CaptureStdout();
  // A load without a shared file tries to write one too, so it meets the same failure, reports it
  // and still returns usable defaults.
  const SharedEditorValues values = load_shared_ui(files());
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[shared] could not write"));
  EXPECT_EQ(values, SharedEditorValues{});
}

}  // namespace
}  // namespace morlo::model
