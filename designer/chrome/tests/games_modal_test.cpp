// designer/chrome/tests/games_modal_test.cpp — the Games dialog over a real games library in a
// temporary designer folder: which rows are shown and reachable, the active mark, rename in place,
// the new-name field and the hint's place.
#include <gtest/gtest.h>

#include <string>

#include "designer/chrome/games_modal.h"
#include "designer/chrome/tests/chrome_fixture.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "tests/support/temp_dir.h"

namespace morlo::chrome {
namespace {

using testing::hit;
using testing::hits_of;
using testing::same_color;

// Builds a games library on disk inside a temporary folder, then runs the dialog's drawing and its
// target registration separately and compares both with the layout computed from the same dialog
// rectangle. SetUp points the designer folder at the temporary one, so make_games has to run after
// it and before a draw that reads the library. Drawing also writes the edit's position and font
// size into the controller's session, which the tests with an edit read back afterwards.
class GamesModalTest : public testing::SyntheticAtlasTest {
 protected:
  void SetUp() override {
    SyntheticAtlasTest::SetUp();
    model::set_designer_dir(temp_.path() / "designer");
  }
  void TearDown() override {
    // temp_ is a member and still exists here, so the designer folder is moved to a path this
    // fixture never fills before the base class is torn down.
    model::set_designer_dir(temp_.path() / "gone");
    SyntheticAtlasTest::TearDown();
  }
  // The default game and n - 1 more.
  void make_games(int n) {
    // The library has its default game without a create_game call, so the loop starts at 1:
    // make_games(10) adds Game 1 to Game 9.
    model::load_catalog();
    for (int i = 1; i < n; ++i) ASSERT_TRUE(model::create_game("Game " + std::to_string(i)));
  }
  // Compares the whole text, so "● Game 1" and "Game 1" are different entries. The result is the
  // first match or null, and it points into d, so d must outlive it.
  const ChromeText* text(const ChromeDrawLists& d, std::string_view s) {
    for (const ChromeText& t : d.texts) {
      if (t.text == s) return &t;
    }
    return nullptr;
  }
  morlo::testing::TempDir temp_;
};

TEST_F(GamesModalTest, TenGamesShowEightRowsAndTheHintBelowThem) {
  make_games(10);
  // A failed ASSERT_TRUE in make_games returns only from that helper, so the count is checked
  // again before the rows are.
  ASSERT_EQ(model::list_games().size(), 10u);
  ChromeState state;
  ChromeDrawLists hits, pic;
  detail::register_games_modal_hits(hits, state, nullptr);
  detail::draw_games_modal(pic, state, nullptr);
  const auto rows = hits_of(hits, "games_select");
  ASSERT_EQ(rows.size(), 8u);
  const detail::GamesModalLayout l = detail::games_modal_layout(model::games_modal_rect());
  EXPECT_EQ(rows[7]->index, 7);
  EXPECT_EQ(rows[7]->rect, l.row(7));
  // The target's name carries the game's id, while edit_text carries the shown name that a rename
  // starts from.
  EXPECT_EQ(rows[0]->name, "default");
  EXPECT_EQ(rows[1]->edit_kind, "game_rename");
  EXPECT_EQ(rows[1]->edit_text, "Game 1");
  EXPECT_EQ(rows[1]->font_size, 14);
  EXPECT_DOUBLE_EQ(rows[1]->text_x, l.row(1).x + l.row(1).w / 2.0);
  const ChromeText* hint = text(pic, detail::GAMES_HINT);
  ASSERT_NE(hint, nullptr);
  // The empty list has its hint at list_top + 4, so the other 288 pixels are the eight rows, 36
  // for each.
  EXPECT_EQ(hint->options.position.y, l.list_top + 292);
  // Row 0 is the default game, so rows 0 to 7 end at Game 7 and Game 8 is the first one left out.
  EXPECT_EQ(text(pic, "Game 8"), nullptr);
}

TEST_F(GamesModalTest, TargetsComeInTheirFixedOrder) {
  make_games(2);
  ChromeState state;
  state.games_new_name = "";
  ChromeDrawLists d;
  detail::register_games_modal_hits(d, state, nullptr);
  std::vector<std::string> kinds;
  for (const HitTarget& h : d.hits) kinds.push_back(h.kind);
  // The backdrop covers the whole window, so it has to come first for the controls registered
  // after it to lie on top.
  EXPECT_EQ(kinds, (std::vector<std::string>{"games_backdrop", "games_close", "games_new_name", "games_create",
                                             "games_select", "games_select"}));
  EXPECT_EQ(d.hits[0].rect, (Rect{0, 0, model::window_w(), model::window_h()}));
  EXPECT_EQ(d.hits[2].edit_text, "New Game");
  EXPECT_EQ(d.hits[2].font_size, 14);
  EXPECT_TRUE(d.hits[2].bold);
}

TEST_F(GamesModalTest, ActiveRowIsMarkedAndARenamedRowTurnsHotWithItsLiveText) {
  make_games(3);
  ASSERT_TRUE(model::set_active_game_id("game_1"));
  ChromeState state;
  ChromeDrawLists d;
  detail::draw_games_modal(d, state, nullptr);
  const detail::GamesModalLayout l = detail::games_modal_layout(model::games_modal_rect());
  const ChromeText* active = text(d, "● Game 1");
  ASSERT_NE(active, nullptr);
  EXPECT_TRUE(same_color(active->options.color, model::COL_TEXT));
  EXPECT_TRUE(same_color(*testing::fill_of(d, l.row(1))->color, model::COL_ROW_PRIMARY));
  EXPECT_TRUE(same_color(text(d, "Default")->options.color, model::COL_DIM));

  scene::TextEditController edit([] { return 0.0; });
  // item_name ties the edit to a row by game id, not by row number or shown name.
  edit.begin("game_rename", "Renamed", {.item_name = "game_1"});
  ChromeDrawLists r;
  detail::draw_games_modal(r, state, &edit);
  // While the row is edited its text is the typed buffer alone, without the active mark.
  EXPECT_EQ(text(r, "● Game 1"), nullptr);
  ASSERT_NE(text(r, "Renamed"), nullptr);
  EXPECT_TRUE(same_color(*testing::fill_of(r, l.row(1))->color, model::COL_BUTTON_HOT));
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_DOUBLE_EQ(*edit.session->anchor_center_x, l.row(1).x + l.row(1).w / 2.0);
  EXPECT_DOUBLE_EQ(edit.session->y, l.row(1).y + 16.0);
  EXPECT_EQ(edit.session->font_size, 14);
}

TEST_F(GamesModalTest, ClearedNewNameFieldStillShowsNewGame) {
  make_games(1);
  ChromeState state;
  scene::TextEditController edit([] { return 0.0; });
  edit.begin("games_new_name", "", {});
  ChromeDrawLists d;
  detail::draw_games_modal(d, state, &edit);
  const detail::GamesModalLayout l = detail::games_modal_layout(model::games_modal_rect());
  EXPECT_EQ(testing::text_in(d, l.new_name)->text, "New Game");
  EXPECT_TRUE(same_color(*testing::fill_of(d, l.new_name)->color, model::COL_BUTTON_HOT));
  // The field's target asks for 14 px, but drawing the running edit sets its session to 13.
  EXPECT_EQ(edit.session->font_size, 13);
  EXPECT_DOUBLE_EQ(*edit.session->anchor_center_y, l.new_name.y + 16.0);
}

TEST_F(GamesModalTest, EmptyLibraryPutsTheHintFourPixelsBelowTheListTop) {
  const detail::GamesModalLayout l = detail::games_modal_layout(model::games_modal_rect());
  EXPECT_EQ(l.rows_shown(0), 0);
  ChromeDrawLists d;
  // An explicit listing replaces the one read from the library, so this test needs no make_games.
  detail::draw_games_modal(d, ChromeState{}, nullptr, detail::GamesListing{});
  EXPECT_EQ(text(d, detail::GAMES_HINT)->options.position.y, l.list_top + 4);
  ChromeDrawLists h;
  detail::register_games_modal_hits(h, ChromeState{}, nullptr, detail::GamesListing{});
  EXPECT_TRUE(hits_of(h, "games_select").empty());
}

}  // namespace
}  // namespace morlo::chrome
