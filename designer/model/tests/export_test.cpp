// designer/model/tests/export_test.cpp — the export to a game folder without a display: folder names,
// the hitbox index, the files written and the destinations an export refuses.
#include "designer/model/export.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/project_document.h"
#include "tests/support/temp_dir.h"

namespace morlo::model {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// ---- folder names -------------------------------------------------------------------------------

struct FolderCase {
  // Becomes the end of the test's name through the lambda below, so it must be unique in the list
  // and hold only letters, digits and underscores.
  const char* name;
  std::string game_name;
  std::string folder;
};

// Each FolderCase runs as a test of its own, so one wrong name doesn't hide the results of the
// others.
class SafeFolderNameTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SafeFolderNameTest, MakesANameEveryFileSystemTakes) {
  EXPECT_EQ(safe_folder_name(GetParam().game_name), GetParam().folder);
}

// A run of forbidden characters gives one underscore: "a<>|b" becomes "a_b", while the three
// separate ones in "a:b/c?" give three. Dots and spaces go from both ends, and a name with nothing
// left becomes "Game". The cut counts code points and not bytes: 30 + 1 + 49 makes 80 characters
// but 81 bytes, as the accented letter takes two. A cut by bytes would lose one x, or could split
// a letter.
INSTANTIATE_TEST_SUITE_P(
    Names, SafeFolderNameTest,
    ::testing::Values(FolderCase{"forbidden_runs", "a:b/c?", "a_b_c_"}, FolderCase{"run_is_one", "a<>|b", "a_b"},
                      FolderCase{"dots_and_spaces", " . . ", "Game"}, FolderCase{"empty", "", "Game"},
                      FolderCase{"white_space_runs", "Space \t  Race", "Space Race"},
                      FolderCase{"ends_trimmed", "  .Hidden. ", "Hidden"},
                      FolderCase{"cut_to_80", std::string(100, 'x'), std::string(80, 'x')},
                      FolderCase{"cut_counts_code_points", std::string(30, 'a') + "\xC3\xA9" + std::string(60, 'x'),
                                 (std::string(30, 'a') + "\xC3\xA9" + std::string(49, 'x'))}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the hitbox index ---------------------------------------------------------------------------

EditorObject& add(EditorState& state, EditorObject object) { return append_object(state, std::move(object)); }

// Builds a small tree of states that covers each bounds form, then checks keys, order and
// contents. An object counts when it has has_hitbox set or carries actions; one with neither is
// dropped.
TEST(HitboxIndexTest, KeysFollowTheStatePathsAndListOnlyHitboxObjects) {
  EditorModel model;
  // A new EditorModel already holds one root state, which the tests here rename instead of adding.
  // The reference is to the state behind the pointer, so it still holds after append_child grows
  // model.states below.
  EditorState& menu = *model.states.front();
  menu.name = "Menu";
  EditorState& options = append_child(menu.children, "Options");
  // A state without a name still needs a key: the index gives it "?".
  append_child(model.states, "");

  // x and y are the centre, so a width of 100 and a height of 40 reach 50 and 20 to each side: x
  // from 250 to 350 and y from 180 to 220. The rotation is passed on as rot and doesn't widen the
  // box.
  add(menu, {.name = "Play", .kind = std::string(KIND_RECTANGLE), .has_hitbox = true,
             .hitbox_actions = {Json{{"type", "navigate"}, {"target", "Options"}}}, .condition_tags = {"Main"},
             .show_when_var = "page", .show_when_equals = 2, .x = 300, .y = 200, .rotation = 15, .rect_w = 100,
             .rect_h = 40});
  // Has no hitbox and no actions, so it must not appear; the size check below would give 3 if it
  // did.
  add(menu, {.name = "Decor", .kind = std::string(KIND_RECTANGLE)});
  // has_hitbox is not set here; the action alone brings the object into the index.
  add(menu, {.name = "Link", .kind = std::string(KIND_TEXTBOX), .hitbox_actions = {Json{{"type", "condition"}}},
             .x = 100, .y = 50});
  // A line width of 0 would leave nothing to hit, so the index is expected to give this line a
  // width of 2.
  add(options, {.name = "Edge", .kind = std::string(KIND_LINE), .has_hitbox = true, .x0 = 1, .y0 = 2, .x1 = 30,
                .y1 = 40, .line_width = 0});
  // The box of a triangle is the least and greatest of its corners: x of 10, 50 and 70 gives 10 to
  // 70, y of 90, 20 and 60 gives 20 to 90. The corners themselves follow as pts in their stored
  // order.
  add(options, {.name = "Arrow", .kind = std::string(KIND_TRIANGLE), .has_hitbox = true, .tx0 = 10, .ty0 = 90,
                .tx1 = 50, .ty1 = 20, .tx2 = 70, .ty2 = 60});

  const Json index = build_hitbox_index(model);
  EXPECT_EQ(index["scene"], 1500);
  std::vector<std::string> keys;
  // The order matters as well as the names. Sorted keys would put "?" before "Menu", so this also
  // shows that a state comes before its children and the children before the next root state.
  for (const auto& [key, value] : index["states"].items()) keys.push_back(key);
  EXPECT_THAT(keys, ::testing::ElementsAre("Menu", "Menu/Options", "?"));

  const Json& menu_hits = index["states"]["Menu"]["hitboxes"];
  // Stops the test here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(menu_hits.size(), 2u);
  EXPECT_EQ(menu_hits[0], Json::parse(R"({"name": "Play", "kind": "rectangle",
      "bounds": {"x0": 250.0, "y0": 180.0, "x1": 350.0, "y1": 220.0, "cx": 300.0, "cy": 200.0, "rot": 15.0},
      "actions": [{"type": "navigate", "target": "Options"}], "show_when_var": "page", "show_when_var_value": 2,
      "conditions": ["Main"]})"));
  // Link sets no size, and the expected box is 80 by 40 around its centre at 100, 50. It sets no
  // rotation either, and the bounds then have no rot key.
  EXPECT_EQ(menu_hits[1]["bounds"], Json::parse(R"({"x0": 60.0, "y0": 30.0, "x1": 140.0, "y1": 70.0, "cx": 100.0,
      "cy": 50.0})"));

  const Json& option_hits = index["states"]["Menu/Options"]["hitboxes"];
  ASSERT_EQ(option_hits.size(), 2u);
  // An object without actions gets an empty list, so a reader finds the key in either case.
  EXPECT_EQ(option_hits[0]["actions"], Json::array());
  EXPECT_EQ(option_hits[0]["bounds"]["w"], 2.0);
  EXPECT_EQ(option_hits[1]["bounds"], Json::parse(R"({"x0": 10.0, "y0": 20.0, "x1": 70.0, "y1": 90.0,
      "pts": [[10.0, 90.0], [50.0, 20.0], [70.0, 60.0]]})"));
  // A state without hitboxes keeps its entry with an empty list and isn't left out.
  EXPECT_EQ(index["states"]["?"]["hitboxes"], Json::array());
}

// Keys are built from names alone, so two root states called "Twin" share one. The later state
// replaces the list of the earlier one; were the lists joined, "First" would stand at index 0.
TEST(HitboxIndexTest, TwoStatesWithOneKeyLeaveTheLaterList) {
  EditorModel model;
  model.states.front()->name = "Twin";
  add(*model.states.front(), {.name = "First", .has_hitbox = true});
  EditorState& second = append_child(model.states, "Twin");
  add(second, {.name = "Second", .has_hitbox = true});
  const Json index = build_hitbox_index(model);
  ASSERT_EQ(index["states"].size(), 1u);
  EXPECT_EQ(index["states"]["Twin"]["hitboxes"][0]["name"], "Second");
}

// JSON has no way to write a NaN, so an object with such a width is skipped while its state, here
// under the default name "Main Menu", stays in the index.
TEST(HitboxIndexTest, ObjectsWhoseGeometryIsNoNumberAreLeftOut) {
  EditorModel model;
  add(*model.states.front(), {.name = "Broken", .kind = std::string(KIND_RECTANGLE), .has_hitbox = true,
                              .rect_w = std::nan("")});
  EXPECT_EQ(build_hitbox_index(model)["states"]["Main Menu"]["hitboxes"], Json::array());
}

// ---- writing the folder -------------------------------------------------------------------------

class ExportTest : public ::testing::Test {
 protected:
  // The designer folder sits two levels down, so its parent "studio" is a folder of the test's own
  // and can serve as a destination. The runtime parts are short texts, which lets a test compare
  // each copy with its source.
  ExportTest() {
    set_designer_dir(temp_.path() / "studio" / "designer");
    fs::create_directories(designer_dir());
    write_text(temp_ / "runtime/player", "#!/bin/sh\necho player\n");
    for (std::string_view shader : EXPORT_SHADER_FILES) {
      // Each shader file holds its own name, so a copy taken from the wrong source shows up.
      write_text(temp_.path() / "runtime" / "shader" / std::string(shader), "spirv " + std::string(shader));
    }
    write_text(temp_ / "runtime/fonts/Face.ttf", "font bytes");
    write_text(temp_ / "runtime/fonts/google_fonts_registry.json", R"({"fonts": {}})");
    // The runtime is shared by the whole process and export_game reads it from there, so it must
    // be set before the first export.
    set_export_runtime({.player_program = temp_ / "runtime/player",
                        .shader_dir = temp_ / "runtime/shader",
                        .fonts_dir = temp_ / "runtime/fonts"});
  }
  // The designer folder and the runtime outlive the fixture, so they are reset here. The body runs
  // before temp_ is destroyed, and a test that follows can't reach into the folder of this one.
  ~ExportTest() override {
    set_export_runtime({});
    set_designer_dir(temp_.path() / "gone");
  }

  static Json read_json(const fs::path& path) { return Json::parse(read_text(path)); }

  // Must stay declared before home_, whose value is built from temp_.path(): members are
  // constructed in the order they are declared.
  TempDir temp_;
  // Sends HOME into the temporary folder, so no export can land on the real desktop. The folder
  // has no Desktop until a test makes one.
  ScopedEnv home_{"HOME", (temp_.path() / "home").string()};
  ScopedEnv config_{"XDG_CONFIG_HOME", std::nullopt};
};

TEST_F(ExportTest, WritesTheProjectIndexManifestPlayerScriptAndReadMe) {
  EditorModel model;
  model.states.front()->name = "Menu";
  add(*model.states.front(), {.name = "Go", .kind = std::string(KIND_RECTANGLE), .has_hitbox = true});
  const EditorSettings settings;
  const fs::path dest = temp_ / "out/My Game";

  ::testing::internal::CaptureStdout();
  // With both a model and a destination given, neither the saved project nor the default folder is
  // needed.
  const fs::path written = export_game({.model = &model, .settings = &settings, .dest = dest, .game_name = "Racer"});
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[export] wrote " + dest.string()));
  EXPECT_EQ(written, dest);

  // The exported project has the same form as a saved one, so project_to_dict serves as the
  // expected value.
  EXPECT_EQ(read_json(dest / "game_data.json"), project_to_dict(model, settings));
  EXPECT_EQ(read_json(dest / "assets/hitboxes.json")["states"]["Menu"]["hitboxes"][0]["name"], "Go");
  const Json manifest = read_json(dest / "assets/manifest.json");
  std::vector<std::string> keys;
  for (const auto& [key, value] : manifest.items()) keys.push_back(key);
  // The order of the manifest's keys is part of the check; it isn't alphabetical.
  EXPECT_THAT(keys, ::testing::ElementsAre("game_name", "scene", "data", "hitboxes", "version", "mode", "player",
                                           "files"));
  EXPECT_EQ(manifest["game_name"], "Racer");
  EXPECT_EQ(manifest["mode"], "2d_menus");

  EXPECT_EQ(read_text(dest / std::string(EXPORT_PLAYER_FILE)), "#!/bin/sh\necho player\n");
  // The content alone isn't enough: the start script has to run the copy, so the owner's execute
  // bit must be set.
  EXPECT_NE(fs::status(dest / std::string(EXPORT_PLAYER_FILE)).permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(read_text(dest / "shader/text_frag.spv"), "spirv text_frag.spv");
  EXPECT_EQ(read_text(dest / "assets/fonts/Face.ttf"), "font bytes");
  EXPECT_THAT(read_text(dest / std::string(EXPORT_START_SCRIPT)), HasSubstr(std::string(EXPORT_PLAYER_FILE)));
  EXPECT_THAT(read_text(dest / "README_GAME.txt"), StartsWith("Game: Racer\n\n"));
}

// The destination isn't empty the second time, yet the export must accept it, because what lies
// there came from an earlier export.
TEST_F(ExportTest, ExportingAgainReplacesEveryFileItWrote) {
  EditorModel model;
  const EditorSettings settings;
  const fs::path dest = temp_ / "out/again";
  ::testing::internal::CaptureStdout();
  export_game({.model = &model, .settings = &settings, .dest = dest});
  model.states.front()->name = "Renamed";
  // A font that an earlier version carried is still the export's own.
  fs::remove(temp_ / "runtime/fonts/Face.ttf");
  // Face.ttf is now in the destination but no longer in the runtime. If the export took only the
  // current runtime's files for its own, it would see the font as foreign and refuse.
  EXPECT_NO_THROW(export_game({.model = &model, .settings = &settings, .dest = dest}));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_json(dest / "game_data.json")["model"]["states"][0]["name"], "Renamed");
  // No game_name was given, so the manifest takes the last part of the destination, and the
  // read-me leaves out its "Game:" line.
  EXPECT_EQ(read_json(dest / "assets/manifest.json")["game_name"], "again");
  EXPECT_EQ(read_text(dest / "README_GAME.txt").find("Game:"), std::string::npos);
}

TEST_F(ExportTest, RefusesAFolderHoldingFilesItDidNotWrite) {
  const fs::path dest = temp_ / "documents";
  write_text(dest / "thesis.txt", "years of work");
  EditorModel model;
  const EditorSettings settings;
  EXPECT_THROW(export_game({.model = &model, .settings = &settings, .dest = dest}), ExportError);
  EXPECT_EQ(read_text(dest / "thesis.txt"), "years of work");
  // The refusal comes before the first write, so the folder is left exactly as it was.
  EXPECT_FALSE(fs::exists(dest / "game_data.json"));
}

TEST_F(ExportTest, RefusesTheDesignersOwnFoldersAndTheGamesLibrary) {
  EditorModel model;
  const EditorSettings settings;
  // Covers the designer's folder, the one above it, a single game's folder and the whole library.
  // An export there would mix its files with the designer's own or with saved projects.
  for (const fs::path& dest : {designer_dir(), designer_dir().parent_path(), games_root() / "default",
                               games_root()}) {
    EXPECT_THROW(export_game({.model = &model, .settings = &settings, .dest = dest}), ExportError) << dest;
  }
  EXPECT_FALSE(fs::exists(designer_dir() / "game_data.json"));
  EXPECT_FALSE(fs::exists(games_root() / "default" / "game_data.json"));
}

// The destination itself is harmless, but its "assets" leads elsewhere, and files written to
// assets/ would land outside. Checking only the top folder would miss this.
TEST_F(ExportTest, RefusesAFolderLinkInsideTheDestination) {
  const fs::path dest = temp_ / "out/linked";
  fs::create_directories(dest);
  fs::create_directories(temp_ / "elsewhere");
  fs::create_directory_symlink(temp_ / "elsewhere", dest / "assets");
  EditorModel model;
  const EditorSettings settings;
  EXPECT_THROW(export_game({.model = &model, .settings = &settings, .dest = dest}), ExportError);
  EXPECT_TRUE(fs::is_empty(temp_ / "elsewhere"));
}

// ---- textures -----------------------------------------------------------------------------------

struct TexturePathCase {
  const char* name;
  std::string texture;
  // std::nullopt means that no file name is left, so there is nothing to export.
  std::optional<std::string> exported;
};

class ExportedTexturePathTest : public ::testing::TestWithParam<TexturePathCase> {};

TEST_P(ExportedTexturePathTest, StaysInsideTheTexturesFolder) {
  EXPECT_EQ(exported_texture_path(GetParam().texture), GetParam().exported);
}

// Blanks and quotes around a name are dropped, and a path that already starts with
// assets/textures/ doesn't get it twice. Sub-folders stay as long as the path remains inside; an
// absolute path or one that climbs out is reduced, so "/home/me/Pictures/wall.png" gives just
// wall.png. Without that, "pics/../../game_data.json" could replace the exported project. A name
// that ends in a folder or in ".." gives no path.
INSTANTIATE_TEST_SUITE_P(
    Names, ExportedTexturePathTest,
    ::testing::Values(TexturePathCase{"bare", "wall.png", "assets/textures/wall.png"},
                      TexturePathCase{"sub_folder", "pics/wall.png", "assets/textures/pics/wall.png"},
                      TexturePathCase{"already_there", "assets/textures/wall.png", "assets/textures/wall.png"},
                      TexturePathCase{"quoted_with_blanks", "  \"wall.png\" ", "assets/textures/wall.png"},
                      TexturePathCase{"climbs_out", "../../../.bashrc", "assets/textures/.bashrc"},
                      TexturePathCase{"climbs_out_midway", "pics/../../game_data.json",
                                      "assets/textures/game_data.json"},
                      TexturePathCase{"absolute", "/home/me/Pictures/wall.png", "assets/textures/wall.png"},
                      TexturePathCase{"dot_part", "./wall.png", "assets/textures/wall.png"},
                      TexturePathCase{"only_dots", "..", std::nullopt},
                      TexturePathCase{"folder_only", "pics/", std::nullopt},
                      TexturePathCase{"empty", "  ", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The names are cleaned before they are compared: " wall.png " from the settings and the quoted
// "wall.png" in state B are one texture. The order is the background, the default, then the
// objects, with a state's own before those of its children.
TEST(TextureNamesTest, TheWallpaperTheDefaultAndEveryTextureObjectOnce) {
  const Json document = Json::parse(R"({
    "settings": {"scene_background_texture": " wall.png ", "default_texture_path": "tool.png"},
    "model": {"states": [{"name": "A", "objects": [{"kind": "texture", "texture_path": "tree.png"}],
                          "children": [{"name": "B", "objects": [
                            {"kind": "texture", "texture_path": "\"wall.png\""},
                            {"kind": "texture", "texture_path": "rock.png"}]}]}]}})");
  EXPECT_THAT(texture_names(document), ::testing::ElementsAre("wall.png", "tool.png", "tree.png", "rock.png"));
}

TEST_F(ExportTest, CarriesEveryTextureThatIsFoundAndWritesOnlyInsideTheFolder) {
  // The designer's textures, as its own search finds them: by the name's last component in one folder.
  write_text(temp_ / "pictures/wall.png", "wall pixels");
  write_text(temp_ / "pictures/tree.png", "tree pixels");
  // Starts from a copy of the fixture's runtime, so the player, shaders and fonts stay set and
  // only the texture search is added.
  ExportRuntime runtime = export_runtime();
  // The function holds this, so it must not outlive the fixture; the destructor drops it by
  // setting an empty runtime.
  runtime.texture_file = [this](std::string_view name) -> std::optional<fs::path> {
    const fs::path file = temp_ / "pictures" / fs::path(name).filename();
    return fs::exists(file) ? std::optional<fs::path>(file) : std::nullopt;
  };
  set_export_runtime(runtime);

  EditorModel model;
  // The search still finds tree.png by its last component, but the stored path climbs two levels,
  // so it can't be used as it stands for the copy.
  add(*model.states.front(), {.name = "Tree", .kind = std::string(KIND_TEXTURE), .texture_path = "../../tree.png"});
  // The search returns nothing for this one, and the export goes on without it instead of failing.
  add(*model.states.front(), {.name = "Gone", .kind = std::string(KIND_TEXTURE), .texture_path = "missing.png"});
  EditorSettings settings;
  settings.scene_background_mode = "texture";
  settings.scene_background_texture = "walls/wall.png";
  const fs::path dest = temp_ / "out/Textured";
  ::testing::internal::CaptureStdout();
  export_game({.model = &model, .settings = &settings, .dest = dest});
  ::testing::internal::GetCapturedStdout();

  // The source was found by file name alone, yet the copy keeps the sub-folder "walls", so the
  // name in the project still leads to it.
  EXPECT_EQ(read_text(dest / "assets/textures/walls/wall.png"), "wall pixels");
  EXPECT_EQ(read_text(dest / "assets/textures/tree.png"), "tree pixels");
  // Where the copy would land if "../../tree.png" were simply joined to the destination:
  // out/Textured/../../tree.png is tree.png in the temporary folder.
  EXPECT_FALSE(fs::exists(temp_ / "tree.png"));
  EXPECT_FALSE(fs::exists(dest / "assets/textures/missing.png"));
  // The project keeps its names; the player finds the copies by them.
  EXPECT_EQ(read_json(dest / "game_data.json")["settings"]["scene_background_texture"], "walls/wall.png");
  EXPECT_THAT(read_json(dest / "assets/manifest.json")["files"].get<std::vector<std::string>>(),
              ::testing::IsSupersetOf({"assets/textures/walls/wall.png", "assets/textures/tree.png"}));
  EXPECT_THAT(read_text(dest / "README_GAME.txt"), HasSubstr("assets/textures/"));

  // Exported again without the tree, the folder holds only what the project names now.
  model.states.front()->objects.clear();
  ::testing::internal::CaptureStdout();
  // The tree's copy is left from the first export and no object names it now. It must neither
  // cause a refusal nor stay behind.
  EXPECT_NO_THROW(export_game({.model = &model, .settings = &settings, .dest = dest}));
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(fs::exists(dest / "assets/textures/tree.png"));
  EXPECT_TRUE(fs::exists(dest / "assets/textures/walls/wall.png"));
}

// The parts are checked before the destination is made, so a failed export leaves no half-filled
// folder that looks like a game.
TEST_F(ExportTest, AMissingPlayerEndsTheExportBeforeAnythingIsWritten) {
  set_export_runtime({.player_program = temp_ / "runtime/none", .shader_dir = temp_ / "runtime/shader"});
  EditorModel model;
  const EditorSettings settings;
  EXPECT_THROW(export_game({.model = &model, .settings = &settings, .dest = temp_ / "out/x"}), ExportError);
  EXPECT_FALSE(fs::exists(temp_ / "out/x"));
}

TEST_F(ExportTest, WithoutAModelTheIndexHasNoStatesAndTheOlderSaveIsExported) {
  EditorModel saved;
  saved.states.front()->name = "From Save";
  // Puts a project where the older single save lives; with neither a model nor a project given,
  // export_game reads its data from there.
  write_json_atomic(default_save_path(), project_to_dict(saved, EditorSettings{}), 2);
  const fs::path dest = temp_ / "out/saved";
  ::testing::internal::CaptureStdout();
  export_game({.dest = dest});
  ::testing::internal::GetCapturedStdout();
  // The index is built from a model in memory only, so it stays empty although the exported save
  // does have a state.
  EXPECT_EQ(read_json(dest / "assets/hitboxes.json"), Json::parse(R"({"scene": 1500, "states": {}})"));
  EXPECT_EQ(read_json(dest / "game_data.json")["model"]["states"][0]["name"], "From Save");
}

// A given project goes straight to the file. The "custom" key shows that it doesn't pass through
// the model, which would have no place for it.
TEST_F(ExportTest, AGivenDocumentIsWrittenUnchanged) {
  const Json document = Json::parse(R"({"version": 1, "custom": [1, 2], "model": {"states": []}})");
  const fs::path dest = temp_ / "out/doc";
  ::testing::internal::CaptureStdout();
  export_game({.dest = dest, .project = document});
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_json(dest / "game_data.json"), document);
}

TEST_F(ExportTest, WithoutADestinationTheFolderIsNamedAfterTheActiveGame) {
  ::testing::internal::CaptureStdout();
  // Creating a game also makes it the active one, and that is where the export takes its name
  // from.
  ASSERT_TRUE(create_game("Star: Wars?"));
  fs::create_directories(temp_ / "home/Desktop");
  const fs::path written = export_game({.project = Json::object()});
  ::testing::internal::GetCapturedStdout();
  // The colon and the question mark each become an underscore and the space stays. Only the folder
  // name is changed; the manifest below keeps the name as typed.
  EXPECT_EQ(written, temp_ / "home/Desktop/Star_ Wars_");
  EXPECT_EQ(read_json(written / "assets/manifest.json")["game_name"], "Star: Wars?");
}

TEST_F(ExportTest, WithoutADesktopTheFolderLandsBesideTheDesigner) {
  EXPECT_EQ(default_export_dest("Racer"), temp_ / "studio/Racer");
  // An empty name gives "Game_Current" here and not the "Game" that safe_folder_name gives for it.
  EXPECT_EQ(default_export_dest(""), temp_ / "studio/Game_Current");
  fs::create_directories(temp_ / "home/Desktop");
  // The desktop is looked up at each call, so a folder made since the last one counts at once.
  EXPECT_EQ(default_export_dest("Racer"), temp_ / "home/Desktop/Racer");
}

}  // namespace
}  // namespace morlo::model
