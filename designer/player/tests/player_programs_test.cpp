// designer/player/tests/player_programs_test.cpp — the built programs without a display: the player
// in a folder without its game, and the export command on a temporary games library.
#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/export.h"
#include "designer/model/games_library.h"
#include "designer/model/project_document.h"
#include "designer/player/tests/program_run.h"
#include "tests/support/temp_dir.h"

namespace morlo::player {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using ::testing::HasSubstr;
using ::testing::Not;
using test::ProgramRun;
using test::run;

// The player is copied alone into an empty folder because it looks for game_data.json beside
// itself. Exit code 1 also tells an orderly refusal from a crash, which run() reports as another
// code.
TEST(PlayerProgramTest, WithoutItsGameDataThePlayerNamesTheFileAndEndsWithOne) {
  TempDir temp;
  const fs::path player = temp / std::string(model::EXPORT_PLAYER_FILE);
  fs::copy_file(MORLO_PLAYER_PROGRAM, player);
  const ProgramRun result = run(player, {});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr((temp / "game_data.json").string()));
  EXPECT_THAT(result.output, HasSubstr("export the game from the designer first"));
}

TEST(PlayerProgramTest, AnUnreadableGameEndsWithOne) {
  TempDir temp;
  const fs::path player = temp / std::string(model::EXPORT_PLAYER_FILE);
  fs::copy_file(MORLO_PLAYER_PROGRAM, player);
  // This is well-formed JSON with a string where the number x belongs, so the failure comes from
  // reading the model, not from parsing the text.
  write_text(temp / "game_data.json", R"({"model": {"states": [{"name": "A", "objects": [{"x": "left"}]}]}})");
  const ProgramRun result = run(player, {});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr("Cannot read"));
}

// Library calls made in the test and the export program started by it must work on the same
// folder. The constructor sets it for this process, and export_with passes it to the child, which
// does not share that setting.
class ExportCommandTest : public ::testing::Test {
 protected:
  ExportCommandTest() { model::set_designer_dir(designer_); }
  // The designer folder is a setting of the whole process and outlives the fixture, so it is
  // pointed away from the folder this test used.
  ~ExportCommandTest() override { model::set_designer_dir(temp_ / "gone"); }

  // Takes the arguments by value so that the folder option can be put in front without touching
  // the caller's list.
  ProgramRun export_with(std::vector<std::string> args) {
    args.insert(args.begin(), {"--designer-dir", designer_.string()});
    return run(MORLO_EXPORT_PROGRAM, args);
  }

  TempDir temp_;
  // Has to stay declared after temp_, because members are initialised in order of declaration and
  // this path is built from it.
  fs::path designer_ = temp_ / "designer";
};

// Two projects exist side by side: the active game's own, with the state "Racer Menu", and a save
// at the default path with the state "Stale". Only the state name in the exported data tells which
// one the command read.
TEST_F(ExportCommandTest, ExportsTheActiveGamesOwnProjectNotTheOlderSave) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(model::create_game("Racer"));
  model::EditorModel racer;
  racer.states.front()->name = "Racer Menu";
  model::append_object(*racer.states.front(), {.name = "Go", .kind = std::string(model::KIND_RECTANGLE),
                                               .has_hitbox = true});
  ASSERT_TRUE(model::save_active_game(racer, model::EditorSettings{}));
  // The older mirror holds something else: the export must not take it.
  model::EditorModel other;
  other.states.front()->name = "Stale";
  write_json_atomic(model::default_save_path(), model::project_to_dict(other, model::EditorSettings{}), 2);
  ::testing::internal::GetCapturedStdout();

  // The space in the folder name is deliberate test input: the path has to pass through the
  // command line in one piece and come back whole in the printed messages.
  const fs::path dest = temp_ / "out" / "Racer Game";
  const ProgramRun result = export_with({"--dest", dest.string()});
  ASSERT_EQ(result.exit_code, 0) << result.output;
  EXPECT_THAT(result.output, HasSubstr("Exported game to: " + dest.string()));
  EXPECT_THAT(result.output, HasSubstr((dest / "game_data.json").string()));
  const Json data = Json::parse(read_text(dest / "game_data.json"));
  EXPECT_EQ(data["model"]["states"][0]["name"], "Racer Menu");
  // The hitbox file is keyed by state name, so this also fails if the export took the state from
  // one project and the hitboxes from the other.
  EXPECT_EQ(Json::parse(read_text(dest / "assets/hitboxes.json"))["states"]["Racer Menu"]["hitboxes"][0]["name"],
            "Go");
  EXPECT_TRUE(fs::exists(dest / std::string(model::EXPORT_PLAYER_FILE)));
  EXPECT_TRUE(fs::exists(dest / "shader" / "vert.spv"));
}

TEST_F(ExportCommandTest, TheExportedPlayerCarriesNoDebugInformation) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(model::create_game("Lean"));
  model::EditorModel lean;
  ASSERT_TRUE(model::save_active_game(lean, model::EditorSettings{}));
  ::testing::internal::GetCapturedStdout();
  const fs::path dest = temp_ / "out" / "Lean";
  const ProgramRun result = export_with({"--dest", dest.string()});
  ASSERT_EQ(result.exit_code, 0) << result.output;
  // The section names of a program's debug information; a stripped program has none of them.
  const std::string player = read_text(dest / std::string(model::EXPORT_PLAYER_FILE));
  // Without this check an empty file would pass the two searches below, since nothing can be found
  // in it.
  ASSERT_FALSE(player.empty());
  // An ELF program keeps its section names as plain text in the file, so a search of the raw bytes
  // is enough and no ELF reader is needed.
  EXPECT_EQ(player.find(".debug_info"), std::string::npos);
  EXPECT_EQ(player.find(".debug_line"), std::string::npos);
}

// Walks the way out of the error: the export fails without a library, its message names the
// command that makes one, that command is run, and the same export then succeeds. The destination
// is reused, so the failed first attempt must leave no folder behind.
TEST_F(ExportCommandTest, WithoutALibraryNothingIsCreatedAndTheCommandSaysHowToGetOne) {
  const fs::path dest = temp_ / "out";
  const ProgramRun result = export_with({"--dest", dest.string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr("no games library"));
  EXPECT_FALSE(fs::exists(designer_ / "games"));
  EXPECT_FALSE(fs::exists(dest));

  // The command the message names makes one, and the export then carries the sample's wallpaper.
  const std::string maker = fs::path(MORLO_SAMPLE_GAME_PROGRAM).filename().string();
  // The expected text is built from the real program's file name, so renaming the program without
  // updating the message fails here.
  EXPECT_THAT(result.output, HasSubstr(maker + " --designer-dir " + designer_.string()));
  const ProgramRun made = run(MORLO_SAMPLE_GAME_PROGRAM, {"--designer-dir", designer_.string()});
  ASSERT_EQ(made.exit_code, 0) << made.output;
  const ProgramRun exported = export_with({"--dest", dest.string(), "--name", "Sample"});
  ASSERT_EQ(exported.exit_code, 0) << exported.output;
  EXPECT_THAT(exported.output, Not(HasSubstr("Seeded")));
  const std::string wallpaper = read_text(designer_ / "assets/textures/sample_wallpaper.png");
  // Guards the comparison below, where two empty strings would count as equal.
  ASSERT_FALSE(wallpaper.empty());
  EXPECT_EQ(read_text(dest / "assets/textures/sample_wallpaper.png"), wallpaper);
}

// The damaged project must stop the export before the destination is created. The file itself must
// also keep its text, so a failed load may not replace it with a fresh project.
TEST_F(ExportCommandTest, AnActiveGameThatCannotBeLoadedFailsTheCommand) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(model::create_game("Broken"));
  ::testing::internal::GetCapturedStdout();
  // The game's folder is its name in lower case: "Broken" is stored under games/broken.
  write_text(designer_ / "games" / "broken" / "project.json", "{ not json");
  const ProgramRun result = export_with({"--dest", (temp_ / "out").string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr("cannot be read"));
  EXPECT_FALSE(fs::exists(temp_ / "out"));
  EXPECT_EQ(read_text(designer_ / "games" / "broken" / "project.json"), "{ not json");
}

// The library still lists "Gone" as the active game and only its project file is removed. The
// message must differ from the one for an unreadable file, so that the user can tell the two cases
// apart.
TEST_F(ExportCommandTest, AMissingActiveProjectFailsTheCommand) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(model::create_game("Gone"));
  ::testing::internal::GetCapturedStdout();
  fs::remove(designer_ / "games" / "gone" / "project.json");
  const ProgramRun result = export_with({"--dest", (temp_ / "out").string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr("does not exist"));
}

// The destination already holds a file that no export wrote. The command must refuse before
// writing anything: the note keeps its text and no game_data.json appears beside it.
TEST_F(ExportCommandTest, ARefusedDestinationFailsTheCommandAndKeepsItsFiles) {
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(model::create_game("Racer"));
  ::testing::internal::GetCapturedStdout();
  write_text(temp_ / "mine" / "notes.txt", "keep");
  const ProgramRun result = export_with({"--dest", (temp_ / "mine").string()});
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_THAT(result.output, HasSubstr("Export failed"));
  EXPECT_EQ(read_text(temp_ / "mine" / "notes.txt"), "keep");
  EXPECT_FALSE(fs::exists(temp_ / "mine" / "game_data.json"));
}

}  // namespace
}  // namespace morlo::player
