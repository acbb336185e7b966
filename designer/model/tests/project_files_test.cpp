// designer/model/tests/project_files_test.cpp — saving and loading project files: atomic saves, the
// fallback chain, damaged files kept aside, the legacy importer hook and the scene-size migration.
#include "designer/model/project_files.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/object_ops.h"
#include "designer/model/project_document.h"
#include "tests/support/temp_dir.h"

namespace morlo::model {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Every test gets its own designer folder, and no legacy importer unless it installs one.
class ProjectFilesTest : public ::testing::Test {
 protected:
  // The designer folder is shared by the whole process, so the value in force is remembered here
  // and put back in TearDown. Without that, a later test would resolve its default save and shared
  // values inside a temporary folder that belongs to this one.
  void SetUp() override {
    previous_ = designer_dir();
    set_designer_dir(dir_.path());
  }
  void TearDown() override {
    set_designer_dir(previous_);
    // An empty importer uninstalls whatever the test set. Some tests install lambdas that capture
    // their local variables by reference, so an importer left in place would read dead stack
    // memory when a later test loads a project.
    set_legacy_scene_importer({});
  }

  fs::path path(const std::string& name) const { return dir_ / name; }

  // The files in the designer folder whose names begin with `prefix`.
  std::vector<fs::path> files_starting(const std::string& prefix) const {
    // The iteration is not recursive, so files under subfolders such as games/ are not found, and
    // the order of the result is unspecified.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(dir_.path())) {
      // rfind with start position 0 can match at index 0 alone, which makes this a "starts with"
      // test that does not search the rest of the name.
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  // As a member it is built before SetUp runs and destroyed after TearDown, so the folder exists
  // for as long as the designer folder points at it.
  morlo::testing::TempDir dir_;
  fs::path previous_;
};

// A project document as an older designer wrote it: one state, a textbox and a triangle, and the
// scene keys given (a JSON fragment such as `"scene_w": 1000,`, or nothing).
std::string old_document(const std::string& scene_keys) {
  // The fragment is pasted straight after the opening brace, so it has to be empty or end with a
  // comma; anything else makes the document invalid JSON.
  return "{" + scene_keys + R"(
    "model": {"states": [{"name": "Menu", "objects": [
      {"name": "Title", "kind": "textbox", "x": 500, "y": 500, "font_size": 28, "box_width": 0, "pad_top": 10},
      {"name": "Tri 1", "kind": "triangle", "tx0": 0, "ty0": 0, "tx1": 100, "ty1": 0, "tx2": 0, "ty2": 100,
       "tri_l1": 100, "tri_l2": 141.4, "tri_l3": 100, "tri_a1": 90, "tri_a2": 45, "tri_a3": 45, "rotation": 30}
    ]}]},
    "settings": {"default_rect_x0": 400, "default_rect_x1": 600, "default_textbox_font_size": 40}
  })";
}

// ---- saving ---------------------------------------------------------------------------------------

TEST_F(ProjectFilesTest, SavedProjectLoadsBackAndSavesTheSameBytes) {
  EditorModel model;
  add_textbox(model, {.text = "Grüße"});
  add_rectangle(model, {.x = 10.0});
  EditorSettings settings;
  settings.default_rect_w = 77.0;
  // Nothing in the test creates games/one, so the save has to make the missing parent folders
  // itself.
  const fs::path target = path("games/one/project.json");
  EXPECT_EQ(save_project(model, settings, target), target);
  const std::string first = morlo::testing::read_text(target);

  LoadedProject loaded = load_project(target);
  EXPECT_TRUE(loaded.loaded_ok);
  EXPECT_EQ(loaded.settings.default_rect_w, 77.0);
  ASSERT_EQ(loaded.model.current().objects.size(), 2u);
  EXPECT_EQ(loaded.model.current().objects[0]->name, "Grüße");
  save_project(loaded.model, loaded.settings, target);
  EXPECT_EQ(morlo::testing::read_text(target), first);
  EXPECT_THAT(first, HasSubstr("\"scene_w\": 1500"));
  EXPECT_THAT(first, HasSubstr("Grüße"));
}

TEST_F(ProjectFilesTest, SaveReplacesTheWholeFileAndLeavesNoTemporaryFile) {
  const fs::path target = path("project.json");
  // The old content is long filler ending in "{}". A save that wrote over the start without
  // replacing the file would leave that tail behind the new document, and the parse below would
  // throw on the extra text.
  morlo::testing::write_text(target, std::string(100000, ' ') + "{}");
  EditorModel model;
  ASSERT_TRUE(try_save(model, EditorSettings{}, target));
  const Json written = Json::parse(morlo::testing::read_text(target));
  EXPECT_EQ(written["version"], 1);
  // The search is by prefix, so a leftover is caught whatever follows ".tmp" in its name.
  EXPECT_TRUE(files_starting("project.json.tmp").empty());
}

TEST_F(ProjectFilesTest, SaveWithoutAPathWritesTheDefaultSave) {
  EditorModel model;
  EXPECT_EQ(save_project(model, EditorSettings{}), dir_.path() / "editor_save.json");
  EXPECT_TRUE(fs::exists(dir_.path() / "editor_save.json"));
}

TEST_F(ProjectFilesTest, NonFiniteNumberRefusesTheSaveAndKeepsTheOldFile) {
  // JSON has no way to write infinity, so the save has to be refused before the old file is
  // touched. A good save comes first to give the test bytes to compare with at the end.
  const fs::path target = path("project.json");
  EditorModel model;
  add_rectangle(model);
  save_project(model, EditorSettings{}, target);
  const std::string before = morlo::testing::read_text(target);
  model.current().objects[0]->x = std::numeric_limits<double>::infinity();
  // A try block is used so that the message can be checked as well as the type. An exception of
  // another type escapes the handler and fails the test.
  try {
    save_project(model, EditorSettings{}, target);
    FAIL() << "the save went through";
  } catch (const std::invalid_argument& e) {
    // The message locates the bad value with a JSON pointer: state 0, its object 0, field x.
    EXPECT_THAT(e.what(), HasSubstr("/model/states/0/objects/0/x"));
  }
  ::testing::internal::CaptureStdout();
  // The same refusal through try_save becomes a false return and a line on standard output, where
  // save_project throws.
  EXPECT_FALSE(try_save(model, EditorSettings{}, target));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[editor_persist] Failed to save project.\n"));
  EXPECT_EQ(morlo::testing::read_text(target), before);
}

TEST_F(ProjectFilesTest, SaveThatCannotCreateItsFolderFails) {
  // A regular file stands where the save needs a folder, so creating the parent folder fails.
  morlo::testing::write_text(path("blocker"), "a file, not a folder");
  EditorModel model;
  EXPECT_ANY_THROW(save_project(model, EditorSettings{}, path("blocker/project.json")));
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(try_save(model, EditorSettings{}, path("blocker/project.json")));
  ::testing::internal::GetCapturedStdout();
}

TEST_F(ProjectFilesTest, SaveWritesTheSharedValuesFromTheSettings) {
  EditorModel model;
  EditorSettings settings;
  // Saving a project also writes games/shared_ui.json under the designer folder, wherever the
  // project itself goes. Two settings are changed here to see how they arrive in that second file.
  settings.number_bank[0] = 42;
  settings.default_move_up = 0.0;
  save_project(model, settings, path("project.json"));
  const Json shared = Json::parse(morlo::testing::read_text(dir_.path() / "games/shared_ui.json"));
  EXPECT_EQ(shared["number_bank"][0], 42);
  // The zero set above is not stored as it stands: the shared file receives 5.0 for this step.
  EXPECT_EQ(shared["default_move_up"], 5.0);
}

// ---- loading and its fallbacks --------------------------------------------------------------------

TEST_F(ProjectFilesTest, MissingFileGivesAFreshProjectWithTheSharedValuesAndWritesNoProject) {
  // The shared file is present while the project is not, which shows that a fresh project still
  // picks up the shared values. The whole number 9 is read into a floating-point setting.
  morlo::testing::write_text(dir_.path() / "games/shared_ui.json", R"({"number_bank": [7], "default_move_left": 9})");
  LoadedProject loaded = load_project(path("nothing.json"));
  EXPECT_FALSE(loaded.loaded_ok);
  EXPECT_EQ(loaded.model.states.size(), 1u);
  EXPECT_EQ(loaded.settings.number_bank[0], 7);
  EXPECT_EQ(loaded.settings.default_move_left, 9.0);
  // Loading a missing path does not create it; the fresh project exists in memory until something
  // saves it.
  EXPECT_FALSE(fs::exists(path("nothing.json")));
}

struct DamagedCase {
  // The name becomes the suffix of the generated test name, so it has to be unique among the cases
  // and use only letters, digits and underscores.
  const char* name;
  std::string content;
};

// A stored project whose one root state has child states `levels` deep (about 30 bytes a level).
std::string deep_states_document(int levels) {
  // The first loop opens the states and the second closes them. With levels = 2 the list becomes
  // [{"name": "S", "children": [{"name": "S", "children": []}]}]. The text is built in a loop so
  // that the helper itself needs no deep recursion.
  std::string text = R"({"scene_w": 1500, "model": {"states": [)";
  for (int level = 0; level < levels; ++level) text += R"({"name": "S", "children": [)";
  for (int level = 0; level < levels; ++level) text += "]}";
  return text + "]}}";
}

class DamagedProjectTest : public ProjectFilesTest, public ::testing::WithParamInterface<DamagedCase> {};

// Covers the whole path of a damaged file: the load fails, the scene_objects fallback finds
// nothing, the file is renamed, and a fresh project is returned with loaded_ok false. The later
// save to the same path must then leave the renamed copy alone, because it holds the user's only
// data.
TEST_P(DamagedProjectTest, IsMovedAsideAndNeverOverwrittenByTheFreshProject) {
  const fs::path target = path("project.json");
  morlo::testing::write_text(target, GetParam().content);
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(target);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loaded.loaded_ok);
  EXPECT_THAT(out, HasSubstr("[editor_persist] Failed to load " + target.string() + "; trying scene_objects…\n"));
  EXPECT_THAT(out, HasSubstr("[editor_persist] Moved the unreadable project aside to "));
  EXPECT_THAT(out, HasSubstr("[editor_persist] Starting fresh.\n"));

  // The part after "corrupt-" is not fixed, so the file is looked up by prefix, and exactly one is
  // expected.
  const std::vector<fs::path> aside = files_starting("project.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(morlo::testing::read_text(aside[0]), GetParam().content);
  // The damaged file was moved and not copied, so its old path is free for the save below.
  EXPECT_FALSE(fs::exists(target));

  ASSERT_TRUE(try_save(loaded.model, loaded.settings, target));
  EXPECT_EQ(morlo::testing::read_text(aside[0]), GetParam().content);
  EXPECT_TRUE(load_project(target).loaded_ok);
}

// The first case is not valid JSON; the rest parse as JSON but have the wrong shape, type or
// depth. The two deep documents have to end as ordinary load failures: code that recursed once per
// level could run out of stack and end the process instead of reaching the fallback.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedProjectTest,
    ::testing::Values(DamagedCase{"invalid_json", "{\"model\": {\"states\": ["},
                      DamagedCase{"root_is_a_list", "[1, 2, 3]"},
                      DamagedCase{"number_that_is_no_number",
                                  R"({"model": {"states": [{"name": "S", "objects": [{"name": "O", "x": "left"}]}]}})"},
                      DamagedCase{"model_not_a_map", R"({"model": 5})"},
                      DamagedCase{"child_states_20000_deep", deep_states_document(20000)},
                      DamagedCase{"settings_extra_300000_deep", R"({"settings": {"extra": {"x": )" +
                                                                     std::string(300000, '[') +
                                                                     std::string(300000, ']') + "}}}"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProjectFilesTest, MissingModelAndSettingsReadAsEmptyMaps) {
  // A null model and an absent settings key both count as empty, unlike the model of 5 among the
  // damaged cases, which is rejected. An empty model still comes out with one state, named as
  // below.
  morlo::testing::write_text(path("project.json"), R"({"scene_w": 1500, "model": null})");
  LoadedProject loaded = load_project(path("project.json"));
  EXPECT_TRUE(loaded.loaded_ok);
  EXPECT_EQ(loaded.model.states.at(0)->name, "Main Menu");
}

// ---- the legacy importer --------------------------------------------------------------------------

TEST_F(ProjectFilesTest, WithoutAnImporterALegacySceneReportsAndTheChainGoesOn) {
  // The content is arbitrary because no importer is installed to read it; the file's presence is
  // what sends the loader down the import branch.
  morlo::testing::write_text(path("scene_objects.json"), "legacy");
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(path("absent.json"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loaded.loaded_ok);
  EXPECT_THAT(out, HasSubstr("[editor_persist] no legacy scene\n"));
  EXPECT_THAT(out, HasSubstr("[editor_persist] scene_objects import failed; starting fresh.\n"));
}

TEST_F(ProjectFilesTest, WithoutALegacySceneTheImporterIsNotCalled) {
  // The importer would report success if it were called, so both the false result and the zero
  // count show that it was skipped for want of a scene_objects file.
  int calls = 0;
  set_legacy_scene_importer([&] {
    ++calls;
    return LoadedProject{.loaded_ok = true};
  });
  EXPECT_FALSE(load_project(path("absent.json")).loaded_ok);
  EXPECT_EQ(calls, 0);
}

TEST_F(ProjectFilesTest, ImportedSceneStandsInForAMissingProject) {
  // The .py file counts as a legacy scene just as the .json one does in the other tests.
  morlo::testing::write_text(path("scene_objects.py"), "legacy");
  set_legacy_scene_importer([] {
    LoadedProject imported{.loaded_ok = true};
    imported.model.states[0]->name = "Imported";
    return imported;
  });
  morlo::testing::write_text(dir_.path() / "games/shared_ui.json", R"({"number_bank": [3]})");
  LoadedProject loaded = load_project(path("absent.json"));
  EXPECT_TRUE(loaded.loaded_ok);
  EXPECT_EQ(loaded.model.states[0]->name, "Imported");
  EXPECT_EQ(loaded.settings.number_bank[0], 3);  // the shared values are applied on top
}

TEST_F(ProjectFilesTest, NewerLegacySceneWinsWhenItsImportSucceeds) {
  EditorModel saved;
  saved.states[0]->name = "Saved";
  save_project(saved, EditorSettings{}, path("project.json"));
  morlo::testing::write_text(path("scene_objects.json"), "legacy");
  // The time is set explicitly because two files written one after the other can carry the same
  // timestamp on a coarse file system, which would leave "newer" undecided.
  fs::last_write_time(path("scene_objects.json"), fs::last_write_time(path("project.json")) + std::chrono::seconds(5));

  bool succeed = true;
  // The lambda reads succeed when it is called, so changing the variable later changes the outcome
  // without installing a new importer.
  set_legacy_scene_importer([&] {
    LoadedProject imported{.loaded_ok = succeed};
    imported.model.states[0]->name = "Imported";
    return imported;
  });
  EXPECT_EQ(load_project(path("project.json")).model.states[0]->name, "Imported");
  // When the newer scene fails to import, the loader falls back to the saved project and not to a
  // fresh one.
  succeed = false;
  EXPECT_EQ(load_project(path("project.json")).model.states[0]->name, "Saved");

  // An older legacy scene is not imported at all.
  fs::last_write_time(path("scene_objects.json"), fs::last_write_time(path("project.json")) - std::chrono::seconds(5));
  // Success is switched back on so that the scene's age is the one remaining reason for the saved
  // project to win.
  succeed = true;
  EXPECT_EQ(load_project(path("project.json")).model.states[0]->name, "Saved");
}

TEST_F(ProjectFilesTest, ImporterThatThrowsCountsAsAFailedImport) {
  morlo::testing::write_text(path("scene_objects.json"), "legacy");
  // The return type is spelled out because a lambda that only throws is deduced to return void,
  // which does not fit a hook that returns a LoadedProject.
  set_legacy_scene_importer([]() -> LoadedProject { throw std::runtime_error("unreadable scene"); });
  // The project is damaged too, so the chain has to reach the importer, survive its exception,
  // print the exception's text and still finish with a fresh project.
  morlo::testing::write_text(path("project.json"), "not json");
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(path("project.json"));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(loaded.loaded_ok);
  EXPECT_THAT(out, HasSubstr("unreadable scene"));
  EXPECT_THAT(out, HasSubstr("[editor_persist] Starting fresh."));
}

// ---- scene-size migration -------------------------------------------------------------------------

TEST_F(ProjectFilesTest, OlderSceneIsScaledAndRewrittenAfterABackup) {
  const fs::path target = path("project.json");
  // The current scene is 1500 wide, so a recorded width of 1000 gives a factor of 1500 / 1000 =
  // 1.5.
  const std::string original = old_document(R"("scene_w": 1000,)");
  morlo::testing::write_text(target, original);
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(target);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded.loaded_ok);

  const EditorObject& title = *loaded.model.current().objects[0];
  // Positions, font size and padding are multiplied: 500 becomes 750, 28 becomes 42 and 10 becomes
  // 15. The box width of 0 stays 0 and is not raised to a minimum.
  EXPECT_EQ(title.x, 750.0);
  EXPECT_EQ(title.y, 750.0);
  EXPECT_EQ(title.font_size, 42.0);
  EXPECT_EQ(title.box_width, 0.0);
  EXPECT_EQ(title.pad_top, 15.0);
  const EditorObject& tri = *loaded.model.current().objects[1];
  EXPECT_EQ(tri.tx1, 150.0);
  EXPECT_EQ(tri.ty2, 150.0);
  // The side lengths scale with the corners, while the angles and the rotation below keep their
  // values, since uniform scaling does not change a shape's angles. The comparison tolerates
  // rounding because 141.4 has no exact binary form.
  EXPECT_DOUBLE_EQ(tri.tri_l2, 141.4 * 1.5);
  EXPECT_EQ(tri.tri_a1, 90.0);
  EXPECT_EQ(tri.rotation, 30.0);
  // The create-default rectangle keeps its centre at the midpoint of its scaled corners.
  EXPECT_EQ((loaded.settings.default_rect_x0 + loaded.settings.default_rect_x1) / 2, 750.0);
  EXPECT_EQ(loaded.settings.default_textbox_font_size, 60.0);

  EXPECT_THAT(out, HasSubstr("[editor_persist] Scaled scene content 1000→1500 (×1.500) for all objects and create "
                             "defaults\n"));
  EXPECT_THAT(out, HasSubstr("[editor_persist] Wrote scaled project to " + target.string() + "\n"));
  // The backup is named after the old width and holds the original bytes, so the unscaled project
  // can be recovered after the rewrite.
  EXPECT_EQ(morlo::testing::read_text(path("project.json.scene-1000.bak")), original);
  const Json rewritten = Json::parse(morlo::testing::read_text(target));
  // Recording the new width is what stops a second scaling: the next load computes a factor of 1.
  // If it were left at 1000, x would grow from 750 to 1125.
  EXPECT_EQ(rewritten["scene_w"], 1500);
  EXPECT_EQ(rewritten["model"]["states"][0]["objects"][0]["x"], 750.0);

  // Loading again changes nothing more.
  ::testing::internal::CaptureStdout();
  LoadedProject again = load_project(target);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), Not(HasSubstr("Scaled")));
  EXPECT_EQ(again.model.current().objects[0]->x, 750.0);
  EXPECT_EQ(files_starting("project.json.scene-").size(), 1u);
}

TEST_F(ProjectFilesTest, AnEarlierBackupIsNeverReplaced) {
  // The backup name for width 1000 is already taken. The migration has to keep that file and put
  // the new backup under the next numbered name, here ending in -2.
  morlo::testing::write_text(path("project.json.scene-1000.bak"), "earlier");
  const std::string original = old_document(R"("scene_w": 1000,)");
  morlo::testing::write_text(path("project.json"), original);
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(load_project(path("project.json")).loaded_ok);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(morlo::testing::read_text(path("project.json.scene-1000.bak")), "earlier");
  EXPECT_EQ(morlo::testing::read_text(path("project.json.scene-1000-2.bak")), original);
}

TEST_F(ProjectFilesTest, CurrentSceneIsNeitherScaledNorRewritten) {
  const fs::path target = path("project.json");
  // The recorded width equals the current one, so the stored x of 500 comes back unchanged and the
  // hand-written text is not even reformatted.
  const std::string original = old_document(R"("scene_w": 1500,)");
  morlo::testing::write_text(target, original);
  LoadedProject loaded = load_project(target);
  EXPECT_TRUE(loaded.loaded_ok);
  EXPECT_EQ(loaded.model.current().objects[0]->x, 500.0);
  EXPECT_EQ(morlo::testing::read_text(target), original);
  EXPECT_TRUE(files_starting("project.json.scene-").empty());
}

// A stored width or coordinate that the migration would scale to infinity: the migration is refused,
// the project loads as stored and stays savable, and the file is left as it is, without a backup.
struct UnscalableCase {
  const char* name;
  const char* scene_keys;
  const char* object;    // a record map in the one state
  const char* settings;  // the settings map
  const char* named;     // what the refusal names
};

class UnscalableMigrationTest : public ProjectFilesTest, public ::testing::WithParamInterface<UnscalableCase> {};

TEST_P(UnscalableMigrationTest, IsRefusedAndTheFileLeftAlone) {
  const fs::path target = path("project.json");
  // The scene keys again carry their own trailing comma or are empty. The line break inside the
  // raw string falls between JSON tokens, so it is harmless whitespace.
  const std::string original = std::string("{") + GetParam().scene_keys + R"("model": {"states": [{"name": "Menu",
      "objects": [)" + GetParam().object + R"(]}]}, "settings": )" + GetParam().settings + "}";
  morlo::testing::write_text(target, original);
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(target);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded.loaded_ok);
  EXPECT_THAT(out, HasSubstr("[editor_persist] Refused to scale scene content "));
  EXPECT_THAT(out, HasSubstr(std::string(GetParam().named) + " would not be a finite number"));
  EXPECT_THAT(out, Not(HasSubstr("Wrote scaled project")));
  EXPECT_EQ(morlo::testing::read_text(target), original);
  EXPECT_TRUE(files_starting("project.json.scene-").empty());

  // Nothing was scaled, so everything is still finite and the project saves.
  const EditorObject& object = *loaded.model.current().objects.at(0);
  // The expected x comes from the case's own object text, so the check follows whatever value a
  // case stores.
  EXPECT_EQ(object.x, Json::parse(GetParam().object).value("x", 0.0));
  // A save refuses non-finite numbers, so this success shows that no infinity slipped into the
  // model or the settings. It goes to another path to leave the original file as it was.
  EXPECT_TRUE(try_save(loaded.model, loaded.settings, path("copy.json")));
}

// Each case overflows a double, whose largest value is about 1.8e308. Width 1 gives a factor of
// 1500, and 1e306 * 1500 = 1.5e309. The width 1e-308 is too small to count, so the legacy factor
// 1.5 applies and 1.5e308 * 1.5 = 2.25e308. The last two use 1.5 as well, on -1.7e308 and 1.7e308.
// Together they cover a plain field, a list element, a negative length and a create default.
INSTANTIATE_TEST_SUITE_P(
    Values, UnscalableMigrationTest,
    ::testing::Values(UnscalableCase{"width_one_big_x", R"("scene_w": 1,)", R"({"name": "Far", "x": 1e306})", "{}",
                                     "x of object 'Far'"},
                      UnscalableCase{"legacy_width_huge_gap", R"("scene_w": 1e-308,)",
                                     R"({"name": "Gaps", "x": 5, "rect_layer_gaps": [1, 1.5e308]})", "{}",
                                     "rect_layer_gaps of object 'Gaps'"},
                      UnscalableCase{"no_width_huge_length", "", R"({"name": "Long", "x": 5, "line_length": -1.7e308})",
                                     "{}", "line_length of object 'Long'"},
                      UnscalableCase{"create_default", R"("scene_w": 1000,)", R"({"name": "Ok", "x": 5})",
                                     R"({"default_rect_w": 1.7e308})", "the create default default_rect_w"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneScalingTest, RefusedMigrationChangesNothing) {
  EditorModel model;
  // The x of 10 would scale without trouble and only y overflows. Finding x still at 10 afterwards
  // shows that the refusal leaves no object half scaled.
  EditorObject& far = append_object(model.current(), {.name = "Far", .x = 10.0, .y = 1e306});
  EditorSettings settings;
  ::testing::internal::CaptureStdout();
  // A returned factor of 1 tells the caller that nothing was scaled.
  EXPECT_EQ(migrate_scene_size(model, settings, 1.0), 1.0);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Refused to scale scene content 1→1500 (×1500.000): y of object 'Far' would not be a "
                             "finite number"));
  EXPECT_EQ(far.x, 10.0);
  EXPECT_EQ(far.y, 1e306);
  EXPECT_EQ(settings, EditorSettings{});
}

// The width a document's scene keys give, and the factor its content is scaled by.
struct WidthCase {
  const char* name;
  const char* scene_keys;
  // For a usable width this is 1500 divided by it, and 1 when the width is close enough to 1500.
  double factor;
};

class SceneWidthTest : public ProjectFilesTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(SceneWidthTest, ScalesByTheRecordedWidth) {
  morlo::testing::write_text(path("project.json"), old_document(GetParam().scene_keys));
  ::testing::internal::CaptureStdout();
  LoadedProject loaded = load_project(path("project.json"));
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(loaded.loaded_ok);
  // The probe is the Title textbox, stored at x = 500, so a factor of 0.5 should give 250.
  EXPECT_DOUBLE_EQ(loaded.model.current().objects[0]->x, 500.0 * GetParam().factor);
}

// The width is sought in scene_w, then scene_size, then scene_h, and a value that is null, not
// numeric, a boolean or too small passes the search on to the next key. Numeric text such as
// "1000" is accepted. If nothing usable is found the scene counts as 1000 wide, hence 1.5. A width
// of 1499.6 is treated as current; dividing exactly would move x from 500 to about 500.13 and fail
// the comparison.
INSTANTIATE_TEST_SUITE_P(
    Documents, SceneWidthTest,
    ::testing::Values(WidthCase{"no_width_is_legacy", "", 1.5},
                      WidthCase{"legacy_width", R"("scene_w": 1000,)", 1.5},
                      WidthCase{"nearly_current", R"("scene_w": 1499.6,)", 1.0},
                      WidthCase{"larger_scene", R"("scene_w": 3000,)", 0.5},
                      WidthCase{"width_as_text", R"("scene_w": "1000",)", 1.5},
                      WidthCase{"older_scene_size_key", R"("scene_size": 1000,)", 1.5},
                      WidthCase{"null_width_takes_scene_size", R"("scene_w": null, "scene_size": 1500,)", 1.0},
                      WidthCase{"text_width_takes_scene_size", R"("scene_w": "wide", "scene_size": 1500,)", 1.0},
                      WidthCase{"null_width_takes_scene_height", R"("scene_w": null, "scene_h": 1500,)", 1.0},
                      WidthCase{"tiny_width_takes_scene_size", R"("scene_w": 0.5, "scene_size": 1500,)", 1.0},
                      WidthCase{"null_width_alone_is_legacy", R"("scene_w": null,)", 1.5},
                      WidthCase{"truth_value_is_no_width", R"("scene_w": true,)", 1.5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SceneScalingTest, FloorsAndFieldsThatStay) {
  EditorObject o{.name = "T", .kind = "textbox"};
  // Halving gives 3, which is raised to the minimum font size of 4; the border below goes from 0.6
  // to 0.3 and is raised to 0.5. The box width of 0 has no minimum and stays 0, while the height
  // is simply halved.
  o.font_size = 6.0;
  o.border_width = 0.6;
  o.box_width = 0.0;
  o.box_height = 40.0;
  // The list width, the line angle and the snap step are not scene coordinates for this function,
  // so they keep their values whatever the factor is.
  o.list_w = 480.0;
  o.line_angle = 45.0;
  o.resize_snap_step = 5.0;
  o.text_layer_gaps = {4.0, 8.0};
  scale_object_scene_coords(o, 0.5);
  EXPECT_EQ(o.font_size, 4.0);
  EXPECT_EQ(o.border_width, 0.5);
  EXPECT_EQ(o.box_width, 0.0);
  EXPECT_EQ(o.box_height, 20.0);
  EXPECT_EQ(o.list_w, 480.0);
  EXPECT_EQ(o.line_angle, 45.0);
  EXPECT_EQ(o.resize_snap_step, 5.0);
  EXPECT_EQ(o.text_layer_gaps, (std::vector<double>{2.0, 4.0}));
  const double before = o.x;
  // A factor this close to 1 counts as no scaling, so the value is compared exactly.
  scale_object_scene_coords(o, 1.0 + 1e-12);
  EXPECT_EQ(o.x, before);
}

TEST(SceneScalingTest, SettingsScaleWithoutFloors) {
  EditorSettings s;
  // Halved to 3, this ends below the minimum of 4 that an object's font size would be held to,
  // which shows that the create defaults have no such floor.
  s.default_textbox_font_size = 6.0;
  s.default_tri_layer_gaps = {10.0};
  scale_settings_scene_coords(s, 0.5);
  EXPECT_EQ(s.default_textbox_font_size, 3.0);
  EXPECT_EQ(s.default_tri_layer_gaps, (std::vector<double>{5.0}));
  EXPECT_EQ(s.default_tri_width, 2.0);       // the triangle outline stays
  EXPECT_EQ(s.default_list_font_size, 18.0);  // and so do the list defaults
  EXPECT_EQ(s.default_rect_width, 1.0);
}

TEST(SceneScalingTest, MigrationFactorAndLine) {
  EditorModel model;
  EditorSettings settings;
  ::testing::internal::CaptureStdout();
  // The recorded width is passed as an argument and not kept in the model, so the four calls can
  // share one model and each returns its own factor. 1500.4 is near enough to 1500 to give 1; a
  // missing width and the unusable 0.2 both count as 1000 and give 1.5; 2000 gives 1500 / 2000 =
  // 0.75.
  EXPECT_EQ(migrate_scene_size(model, settings, 1500.4), 1.0);
  EXPECT_EQ(migrate_scene_size(model, settings, std::nullopt), 1.5);
  EXPECT_EQ(migrate_scene_size(model, settings, 0.2), 1.5);
  EXPECT_EQ(migrate_scene_size(model, settings, 2000.0), 0.75);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("Scaled scene content 2000→1500 (×0.750) for all objects and create defaults"));
}

TEST(SceneScalingTest, RecordedWidthChain) {
  // When both keys are usable, scene_w wins over scene_size.
  EXPECT_EQ(recorded_scene_width(Json::parse(R"({"scene_w": 1200, "scene_size": 1500})")), 1200.0);
  EXPECT_EQ(recorded_scene_width(Json::parse(R"({"scene_w": null, "scene_size": "1000"})")), 1000.0);
  EXPECT_EQ(recorded_scene_width(Json::parse(R"({"scene_w": [1500]})")), std::nullopt);
  // Text is converted to a number but has to be finite, so "inf" counts as no width at all.
  EXPECT_EQ(recorded_scene_width(Json::parse(R"({"scene_w": "inf"})")), std::nullopt);
  // An absent width is reported as nullopt and not as 1000; the legacy width is filled in later,
  // by migrate_scene_size.
  EXPECT_EQ(recorded_scene_width(Json::parse("{}")), std::nullopt);
}

}  // namespace
}  // namespace morlo::model
