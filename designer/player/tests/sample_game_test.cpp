// designer/player/tests/sample_game_test.cpp — the sample game's library: what it writes is a library
// the designer's own readers take, its wallpaper is found where the texture search looks, and a
// library already in the folder is left alone.
#include "designer/player/sample_game.h"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/object_ops.h"
#include "designer/model/project_files.h"
#include "designer/scene/textures.h"
#include "tests/support/temp_dir.h"

namespace morlo::player {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;

class SampleGameTest : public ::testing::Test {
 protected:
  ~SampleGameTest() override { model::set_designer_dir(temp_ / "gone"); }
  TempDir temp_;
  fs::path designer_ = temp_ / "designer";
};

TEST_F(SampleGameTest, WritesALibraryWhoseActiveGameLoadsWithItsWallpaper) {
  ::testing::internal::CaptureStdout();
  const SampleLibrary result = write_sample_library(designer_);
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_TRUE(result.written);
  EXPECT_EQ(model::list_games(), (std::vector<model::GameEntry>{{"sample", "Sample Game"}}));
  EXPECT_EQ(model::active_game_id(), "sample");
  EXPECT_TRUE(fs::is_regular_file(designer_ / "games/shared_ui.json"));

  model::LoadedProject project = model::load_project(*model::project_path("sample"));
  ::testing::internal::GetCapturedStdout();
  ASSERT_TRUE(project.loaded_ok);
  EXPECT_EQ(project.model.states.front()->name, "Menu");
  EXPECT_NE(model::find_object_anywhere(project.model, "Bottom Right"), nullptr);
  EXPECT_EQ(project.settings.scene_background_mode, "texture");

  // The designer's texture search finds the wallpaper by the project's name, and it is the checker.
  const auto wallpaper = scene::load_texture_rgba(project.settings.scene_background_texture);
  ASSERT_TRUE(wallpaper);
  ASSERT_EQ(wallpaper->width, SAMPLE_WALLPAPER_SIZE);
  const auto red_at = [&](int x, int y) { return int((*wallpaper->rgba)[(y * wallpaper->width + x) * 4]); };
  EXPECT_EQ(red_at(0, 0), SAMPLE_CHECKER_DARK[0]);
  EXPECT_EQ(red_at(SAMPLE_CHECKER, 0), SAMPLE_CHECKER_LIGHT[0]);
  EXPECT_EQ(red_at(SAMPLE_CHECKER, SAMPLE_CHECKER), SAMPLE_CHECKER_DARK[0]);
}

TEST_F(SampleGameTest, ALibraryAlreadyThereIsLeftAsItIs) {
  write_text(designer_ / "games/catalog.json", R"({"version": 1, "active": "mine", "games": [{"id": "mine"}]})");
  const SampleLibrary result = write_sample_library(designer_);
  EXPECT_TRUE(result.ok);
  EXPECT_FALSE(result.written);
  EXPECT_NE(result.message.find("left as it is"), std::string::npos);
  EXPECT_EQ(read_text(designer_ / "games/catalog.json"),
            R"({"version": 1, "active": "mine", "games": [{"id": "mine"}]})");
  EXPECT_FALSE(fs::exists(designer_ / "games/sample"));
  EXPECT_FALSE(fs::exists(designer_ / "assets"));
}

}  // namespace
}  // namespace morlo::player
