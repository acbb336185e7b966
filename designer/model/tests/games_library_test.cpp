// designer/model/tests/games_library_test.cpp — the games library on temporary folders: ids from
// names, the catalog and its repairs, create, rename, switch, delete and the older single save.
#include "designer/model/games_library.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files.h"
#include "designer/model/designer_paths.h"
#include "designer/model/project_document.h"
#include "tests/support/temp_dir.h"

namespace morlo::model {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Gives each test a library of its own in a temporary folder. The "games" folder doesn't exist at
// first, so a test starts as a first run unless it writes files itself.
class GamesLibraryTest : public ::testing::Test {
 protected:
  GamesLibraryTest() { set_designer_dir(temp_.path() / "designer"); }
  // The designer folder is a setting of the whole process, so it is moved off this test's folder
  // before temp_ goes.
  ~GamesLibraryTest() override { set_designer_dir(temp_.path() / "gone"); }

  fs::path root() const { return temp_.path() / "designer" / "games"; }
  // Reads the file directly. load_catalog repairs and fills in what it reads, which would hide
  // what is really stored.
  Json catalog_on_disk() const { return Json::parse(read_text(root() / "catalog.json")); }
  void write_catalog(const std::string& text) const { write_text(root() / "catalog.json", text); }

  // A project whose one root state carries a recognisable name.
  static void write_project(const fs::path& path, const std::string& state_name) {
    EditorModel model;
    model.states.front()->name = state_name;
    write_json_atomic(path, project_to_dict(model, EditorSettings{}), 2);
  }

  // Keeps the order of the list, since several tests check the order as well as the ids.
  static std::vector<std::string> ids(const std::vector<GameEntry>& games) {
    std::vector<std::string> out;
    for (const GameEntry& game : games) out.push_back(game.id);
    return out;
  }

  TempDir temp_;
};

// ---- ids ----------------------------------------------------------------------------------------

struct SlugCase {
  const char* name;
  std::string display;
  std::string id;
};

class GameIdFromNameTest : public ::testing::TestWithParam<SlugCase> {};

// Also feeds each result to is_game_id: an id the library makes but then refuses would leave a
// game that can't be opened.
TEST_P(GameIdFromNameTest, KeepsLowerCaseLettersDigitsUnderscoreAndDash) {
  EXPECT_EQ(game_id_from_name(GetParam().display), GetParam().id);
  EXPECT_TRUE(is_game_id(game_id_from_name(GetParam().display)));
}

// Blanks inside become underscores and other characters are dropped, so "My Game!" gives
// "my_game". Trimming comes first, or "  Space Race  " would begin and end with underscores. The
// accented letters are dropped, not replaced: "Café Über" gives "caf_ber". A name with nothing
// left becomes "game", so an id is never empty.
INSTANTIATE_TEST_SUITE_P(
    Names, GameIdFromNameTest,
    ::testing::Values(SlugCase{"punctuation_dropped", "My Game!", "my_game"},
                      SlugCase{"trimmed_first", "  Space Race  ", "space_race"},
                      SlugCase{"punctuation_only", "?!.,", "game"}, SlugCase{"empty", "", "game"},
                      SlugCase{"dash_kept", "Tower-Defence 2", "tower-defence_2"},
                      SlugCase{"non_ascii_dropped", "Café Über", "caf_ber"},
                      SlugCase{"cut_to_48", std::string(60, 'a'), std::string(48, 'a')}),
    [](const auto& info) { return std::string(info.param.name); });

struct IdCase {
  const char* name;
  std::string id;
  bool valid;
};

class IsGameIdTest : public ::testing::TestWithParam<IdCase> {};

TEST_P(IsGameIdTest, AcceptsOnlyTheFormTheLibraryMakes) { EXPECT_EQ(is_game_id(GetParam().id), GetParam().valid); }

// An id has up to 48 characters, plus a clash suffix that may go past that limit: 48 letters and
// "_12" pass, 49 letters alone don't. Suffixes start at 2, so "_1" doesn't count as one and the 50
// characters are too long. Dots, slashes and backslashes are refused because an id is used as a
// folder name.
INSTANTIATE_TEST_SUITE_P(
    Ids, IsGameIdTest,
    ::testing::Values(IdCase{"plain", "my_game", true}, IdCase{"suffixed", "my_game_2", true},
                      IdCase{"long_with_suffix", std::string(48, 'a') + "_12", true},
                      IdCase{"long_without_suffix", std::string(49, 'a'), false},
                      IdCase{"long_suffix_one", std::string(48, 'a') + "_1", false},
                      IdCase{"parent", "..", false}, IdCase{"dot", ".", false}, IdCase{"empty", "", false},
                      IdCase{"climbs_out", "../outside", false}, IdCase{"absolute", "/etc", false},
                      IdCase{"backslash", "a\\b", false}, IdCase{"upper_case", "Game", false},
                      IdCase{"space", "my game", false}),
    [](const auto& info) { return std::string(info.param.name); });

// game_dir and project_path return an empty result for a bad id, so callers must test it before
// use. The game's folder doesn't have to exist for a good one.
TEST_F(GamesLibraryTest, PathsOfIdsThatLeaveTheLibraryAreRefused) {
  EXPECT_EQ(game_dir("my_game"), root() / "my_game");
  EXPECT_EQ(project_path("my_game"), root() / "my_game" / "project.json");
  EXPECT_FALSE(game_dir("../escape"));
  EXPECT_FALSE(project_path(".."));
  // A game folder that is a link to somewhere else is not the library's.
  fs::create_directories(root());
  fs::create_directories(temp_.path() / "elsewhere");
  // The id "linked" has a valid form, so the check of the text alone would let it through; the
  // folder on disk has to be looked at too.
  fs::create_directory_symlink(temp_.path() / "elsewhere", root() / "linked");
  EXPECT_FALSE(game_dir("linked"));
}

// ---- the catalog --------------------------------------------------------------------------------

TEST_F(GamesLibraryTest, MissingCatalogIsWrittenAsTheDefault) {
  // Loading has a side effect: with no catalog there, the default one is written, as the next
  // check on the file shows.
  const Json catalog = load_catalog();
  EXPECT_EQ(catalog, default_catalog());
  EXPECT_EQ(catalog_on_disk(), default_catalog());
  EXPECT_THAT(list_games(), ElementsAre(GameEntry{"default", "Default"}));
  EXPECT_EQ(active_game_id(), "default");
}

// The folders are the source for the repair: one with a project.json becomes an entry, and
// no_project_here is passed over for want of one.
TEST_F(GamesLibraryTest, DamagedCatalogIsMovedAsideAndRebuiltFromTheGameFolders) {
  write_catalog("{\"games\": [ oops");
  write_project(root() / "space_race" / "project.json", "Space");
  write_project(root() / "default" / "project.json", "Main");
  fs::create_directories(root() / "no_project_here");

  ::testing::internal::CaptureStdout();
  // This first read triggers the repair, so the output has to be captured around it; later calls
  // find a good catalog.
  const std::vector<GameEntry> games = list_games();
  const std::string out = ::testing::internal::GetCapturedStdout();

  // space_race was written first, so the order of the result isn't the order in which the folders
  // were made.
  EXPECT_THAT(ids(games), ElementsAre("default", "space_race"));
  EXPECT_EQ(active_game_id(), "default");
  EXPECT_THAT(out, HasSubstr("[games] catalog.json could not be read"));
  // The damaged file is kept beside the new one, byte for byte.
  bool kept = false;
  for (const auto& entry : fs::directory_iterator(root())) {
    // The rest of the name isn't fixed, so the file is looked for by its start.
    if (entry.path().filename().string().starts_with("catalog.json.corrupt-")) {
      kept = read_text(entry.path()) == "{\"games\": [ oops";
    }
  }
  EXPECT_TRUE(kept);
  // The repaired catalog was also written to disk, not just returned.
  EXPECT_EQ(catalog_on_disk()["games"].size(), 2u);
}

// The text is valid JSON but a list and not a map, so a parser error alone wouldn't catch it. With
// no default folder there, the active game becomes the one that was found.
TEST_F(GamesLibraryTest, CatalogWhoseRootIsNoMapIsRepairedTheSameWay) {
  write_catalog("[1, 2]");
  write_project(root() / "racer" / "project.json", "Race");
  EXPECT_THAT(ids(list_games()), ElementsAre("racer"));
  EXPECT_EQ(active_game_id(), "racer");
}

// An empty list is no damage. The default game is filled in for the caller only, and "x" gives way
// to it as the active id, while other keys such as "theme" stay. The file isn't touched by
// reading.
TEST_F(GamesLibraryTest, CatalogWithoutGamesReadsAsTheDefaultAndKeepsItsFileUntilTheNextWrite) {
  write_catalog(R"({"version": 1, "active": "x", "games": [], "theme": "dark"})");
  const Json catalog = load_catalog();
  EXPECT_EQ(catalog["games"], default_catalog()["games"]);
  EXPECT_EQ(catalog["active"], "default");
  EXPECT_EQ(catalog["theme"], "dark");
  EXPECT_EQ(catalog_on_disk()["games"], Json::array());
}

TEST_F(GamesLibraryTest, EntriesWithIdsThatLeaveTheLibraryAreIgnored) {
  // Four entries are dropped: two with ids that are paths, one that isn't a map and one without an
  // id. An entry with an id but no name is kept and shows its id as the name.
  write_catalog(R"({"version": 1, "active": "../../outside", "games": [
      {"id": "../../outside", "name": "Evil"}, {"id": "/abs", "name": "Abs"}, "not a map", {"name": "no id"},
      {"id": "good", "name": "Good"}, {"id": "plain"}]})");
  EXPECT_THAT(list_games(), ElementsAre(GameEntry{"good", "Good"}, GameEntry{"plain", "plain"}));
  // The stored active id is refused as well, and the first good entry takes its place.
  EXPECT_EQ(active_game_id(), "good");
  EXPECT_FALSE(set_active_game_id("../../outside"));
  EXPECT_FALSE(rename_game("../../outside", "Renamed"));
  EXPECT_FALSE(delete_game("../../outside"));

  EditorModel model = blank_model();
  // Switching to an unlisted but valid id would make a new game, so a bad id has to be stopped
  // before any folder is made.
  const GameSwitch moved = switch_game("../../outside", model, EditorSettings{});
  EXPECT_FALSE(moved.ok);
  // From designer/games, "../../outside" leads to this path; the next line covers a climb of only
  // one level.
  EXPECT_FALSE(fs::exists(temp_.path() / "outside"));
  EXPECT_FALSE(fs::exists(temp_.path() / "designer" / "outside"));
}

// A rename rewrites the whole catalog, so keys the library doesn't know, at the top and inside an
// entry, must come through unchanged.
TEST_F(GamesLibraryTest, OtherCatalogKeysAreCarriedThrough) {
  write_catalog(R"({"version": 1, "active": "a", "games": [{"id": "a", "name": "A", "color": 3}], "extra": [1]})");
  ASSERT_TRUE(rename_game("a", "Alpha"));
  const Json saved = catalog_on_disk();
  EXPECT_EQ(saved["extra"], Json::array({1}));
  EXPECT_EQ(saved["games"][0]["color"], 3);
  EXPECT_EQ(saved["games"][0]["name"], "Alpha");
}

// ---- create, rename -----------------------------------------------------------------------------

TEST_F(GamesLibraryTest, CreateGivesClashSuffixesAndMakesTheGameActive) {
  ::testing::internal::CaptureStdout();
  // The first game gets the plain id and the next ones get _2 and _3. Names may repeat; only ids
  // must differ.
  EXPECT_EQ(create_game("My Game!"), "my_game");
  EXPECT_EQ(create_game("My Game!"), "my_game_2");
  EXPECT_EQ(create_game("My Game!"), "my_game_3");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[games] Created blank game 'My Game!' (my_game_2)"));
  EXPECT_EQ(active_game_id(), "my_game_3");
  EXPECT_EQ(active_game_name(), "My Game!");

  // The blank project has no states and every counter at 0.
  const Json project = Json::parse(read_text(root() / "my_game" / "project.json"));
  // A blank game differs from a default EditorModel, which starts with one state.
  EXPECT_EQ(project["model"]["states"], Json::array());
  EXPECT_EQ(project["model"]["state_path"], Json::array());
}

// A blank name becomes "New Game" and so "new_game". That folder exists without being in the
// catalog, and using it would mix the new game with whatever it holds, so the suffix _2 is added.
TEST_F(GamesLibraryTest, CreateCountsAnUnlistedFolderAsTaken) {
  fs::create_directories(root() / "new_game");
  EXPECT_EQ(create_game("   "), "new_game_2");
  EXPECT_EQ(active_game_name(), "New Game");
}

// A rename changes only the shown name. The id and the folder stay "first", as the last check
// shows, so paths made from the id go on working.
TEST_F(GamesLibraryTest, RenameTrimsAndRefusesBlankNames) {
  ASSERT_TRUE(create_game("First"));
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(rename_game("first", "  Second  "), "Second");
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[games] Renamed 'first' → 'Second'"));
  EXPECT_FALSE(rename_game("first", "   "));
  EXPECT_FALSE(rename_game("", "Name"));
  EXPECT_FALSE(rename_game("missing", "Name"));
  EXPECT_EQ(active_game_name(), "Second");
  EXPECT_TRUE(fs::exists(root() / "first" / "project.json"));
}

// ---- switch -------------------------------------------------------------------------------------

TEST_F(GamesLibraryTest, SwitchSavesTheCurrentGameAndLoadsTheOther) {
  // This game has a folder and a project, but the test never creates it through the library.
  write_project(root() / "other" / "project.json", "Other Menu");
  ASSERT_TRUE(create_game("Here"));
  EditorModel model;
  // This edit exists only in memory; it reaches the disk only if the switch saves the game it
  // leaves.
  model.states.front()->name = "Edited Here";

  GameSwitch moved = switch_game("other", model, EditorSettings{});
  // Stops here with the reason when the switch failed, as the lines below read the loaded project.
  ASSERT_TRUE(moved.ok) << moved.message;
  EXPECT_TRUE(moved.project.loaded_ok);
  ASSERT_EQ(moved.project.model.states.size(), 1u);
  EXPECT_EQ(moved.project.model.states.front()->name, "Other Menu");
  EXPECT_EQ(active_game_id(), "other");
  // The game left behind was saved first, and so was the older mirror.
  const Json here = Json::parse(read_text(root() / "here" / "project.json"));
  EXPECT_EQ(here["model"]["states"][0]["name"], "Edited Here");
  // Saving also writes the older single save, so that it holds the latest state too.
  EXPECT_TRUE(fs::exists(default_save_path()));
}

TEST_F(GamesLibraryTest, SwitchDoesNotHappenWhenSavingTheCurrentGameFails) {
  ASSERT_TRUE(create_game("Here"));
  write_project(root() / "other" / "project.json", "Other Menu");
  // The current game's project path becomes a folder: the save cannot replace it.
  fs::remove(root() / "here" / "project.json");
  // A folder standing at the file's path makes the save fail without any change of permissions.
  fs::create_directories(root() / "here" / "project.json");
  EditorModel model;

  ::testing::internal::CaptureStdout();
  const GameSwitch moved = switch_game("other", model, EditorSettings{});
  ::testing::internal::GetCapturedStdout();
  // The unsaved work would be lost if the switch went on, so it stops, gives a message and leaves
  // "here" active.
  EXPECT_FALSE(moved.ok);
  EXPECT_FALSE(moved.message.empty());
  EXPECT_EQ(active_game_id(), "here");
  // Without saving, the switch goes ahead.
  EXPECT_TRUE(switch_game("other", model, EditorSettings{}, SaveCurrent::No).ok);
  EXPECT_EQ(active_game_id(), "other");
}

// ok and loaded_ok say different things: the switch worked, but no project was read. The blank one
// is written at once and the game is listed under its id, having no other name.
TEST_F(GamesLibraryTest, SwitchToAGameWithoutAProjectWritesABlankOneAndListsIt) {
  EditorModel model;
  const GameSwitch moved = switch_game("fresh", model, EditorSettings{}, SaveCurrent::No);
  ASSERT_TRUE(moved.ok);
  EXPECT_FALSE(moved.project.loaded_ok);
  EXPECT_TRUE(moved.project.model.states.empty());
  EXPECT_TRUE(fs::exists(root() / "fresh" / "project.json"));
  EXPECT_THAT(list_games(), ::testing::Contains(GameEntry{"fresh", "fresh"}));
  EXPECT_EQ(active_game_id(), "fresh");
}

// ---- delete -------------------------------------------------------------------------------------

TEST_F(GamesLibraryTest, DeletingTheOnlyGameIsRefusedUnlessAllowed) {
  // Writes the default catalog, so there is an entry to delete.
  load_catalog();
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(delete_game("default"));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[games] refuse delete — need at least one game"));
  EXPECT_TRUE(delete_game("default", AllowLast::Yes));
  // Read from the file on purpose: load_catalog puts the default game in place of an empty list,
  // as the last check of this test shows.
  EXPECT_EQ(catalog_on_disk()["games"], Json::array());
  EXPECT_EQ(catalog_on_disk()["active"], "default");
  EXPECT_EQ(load_catalog()["games"], default_catalog()["games"]);
}

TEST_F(GamesLibraryTest, DeletingTheActiveGameRemovesItsFolderAndActivatesTheFirstLeft) {
  ASSERT_TRUE(create_game("One"));
  ASSERT_TRUE(create_game("Two"));
  // The whole folder goes with the game, including files the library didn't write.
  write_text(root() / "two" / "notes.txt", "mine");
  ::testing::internal::CaptureStdout();
  // The id is trimmed before it is looked up.
  EXPECT_TRUE(delete_game("  two "));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[games] Deleted 'two'"));
  EXPECT_FALSE(fs::exists(root() / "two"));
  // The default game is listed although this test didn't create it: the first use of the library
  // wrote the default catalog. As first in the list, it also becomes the active game.
  EXPECT_THAT(ids(list_games()), ElementsAre("default", "one"));
  EXPECT_EQ(active_game_id(), "default");
  // The entry is gone, so a second delete reports failure instead of passing quietly.
  EXPECT_FALSE(delete_game("two"));
}

// Removing the folder through the link could destroy files outside the library. The delete is
// refused as a whole: the files stay, and so does the catalog entry.
TEST_F(GamesLibraryTest, DeleteNeverFollowsAGameFolderThatLinksOutOfTheLibrary) {
  fs::create_directories(temp_.path() / "precious");
  write_text(temp_.path() / "precious" / "keep.txt", "keep");
  fs::create_directories(root());
  fs::create_directory_symlink(temp_.path() / "precious", root() / "linked");
  write_catalog(R"({"version": 1, "active": "default", "games": [
      {"id": "default", "name": "Default"}, {"id": "linked", "name": "Linked"}]})");
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(delete_game("linked"));
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(read_text(temp_.path() / "precious" / "keep.txt"), "keep");
  EXPECT_EQ(catalog_on_disk()["games"].size(), 2u);
}

// ---- start and the older single save ------------------------------------------------------------

TEST_F(GamesLibraryTest, FirstRunTakesTheOlderSaveInAsTheDefaultGame) {
  // Only the older single save exists: there is no catalog and no games folder yet.
  write_project(default_save_path(), "Legacy Menu");
  ::testing::internal::CaptureStdout();
  LoadedGame game = load_active_game();
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[games] Migrated editor_save.json → "));
  EXPECT_EQ(game.game_id, "default");
  EXPECT_TRUE(game.loaded_ok);
  ASSERT_FALSE(game.model.states.empty());
  EXPECT_EQ(game.model.states.front()->name, "Legacy Menu");
  // The new project carries the write time of the older save, not the time of the migration.
  EXPECT_EQ(fs::last_write_time(root() / "default" / "project.json"), fs::last_write_time(default_save_path()));
}

TEST_F(GamesLibraryTest, MigrationRunsOnceSoADeletedDefaultStaysDeleted) {
  write_project(default_save_path(), "Legacy Menu");
  ::testing::internal::CaptureStdout();
  load_active_game();
  // A second game is needed here, since the default couldn't be deleted as the only one.
  ASSERT_TRUE(create_game("Kept"));
  ASSERT_TRUE(delete_game("default"));
  // The test leaves the older save in place, so taking its mere presence as a reason to migrate
  // would bring the deleted game back.
  LoadedGame again = load_active_game();
  ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(ids(list_games()), ElementsAre("kept"));
  EXPECT_EQ(again.game_id, "kept");
  EXPECT_FALSE(fs::exists(root() / "default"));
}

// With nothing to load or to take in, the start still gives a usable game: loaded_ok is false, the
// model is blank and its project is already on disk.
TEST_F(GamesLibraryTest, StartWithoutAProjectSavesABlankGame) {
  LoadedGame game = load_active_game();
  EXPECT_FALSE(game.loaded_ok);
  EXPECT_TRUE(game.model.states.empty());
  EXPECT_TRUE(fs::exists(root() / "default" / "project.json"));
}

// The order is the point of this test: the game's own file is written first and the mirror only
// after that has worked.
TEST_F(GamesLibraryTest, SaveWritesTheGameThenTheOlderMirror) {
  ASSERT_TRUE(create_game("Saved"));
  EditorModel model;
  model.states.front()->name = "Saved Menu";
  EXPECT_TRUE(save_active_game(model, EditorSettings{}));
  EXPECT_EQ(Json::parse(read_text(root() / "saved" / "project.json"))["model"]["states"][0]["name"], "Saved Menu");
  EXPECT_EQ(Json::parse(read_text(default_save_path()))["model"]["states"][0]["name"], "Saved Menu");

  // When the game's own file cannot be written, the mirror is left as it was.
  fs::remove(root() / "saved" / "project.json");
  fs::create_directories(root() / "saved" / "project.json");
  model.states.front()->name = "Lost";
  ::testing::internal::CaptureStdout();
  EXPECT_FALSE(save_active_game(model, EditorSettings{}));
  ::testing::internal::GetCapturedStdout();
  // The mirror still holds the last good save. Had it been written first, it would say "Lost"
  // while the game's own file had failed.
  EXPECT_EQ(Json::parse(read_text(default_save_path()))["model"]["states"][0]["name"], "Saved Menu");
}

TEST(BlankGameTest, HasNoStatesNoSelectionsAndZeroCounters) {
  EditorModel model = blank_model();
  EXPECT_TRUE(model.states.empty());
  EXPECT_TRUE(model.state_path.empty());
  EXPECT_FALSE(model.selected_object);
  // Each kind is checked by name, so a failure tells which counter didn't start at 0.
  for (std::string_view kind : {"state", "condition", "variable", "object", "textbox", "line", "tri", "rect"}) {
    EXPECT_EQ(model.counters.get(kind), 0) << kind;
  }
  const Json stored = model_to_dict(model);
  EXPECT_EQ(stored["counters"]["rect"], 0);
}

}  // namespace
}  // namespace morlo::model
