// screens/tests/friends_list_ui_test.cpp — the Friends List over two real profiles and the generated
// project: rows per mode, the toolbar hit where it is drawn, rows, query, wheel, scrollbar, status.
#include "screens/friends_list_ui.h"

#include <map>

#include <gtest/gtest.h>

#include "designer/scene/list_widget.h"
#include "shell/services/friends.h"
#include "screens/tests/social_screens_fixture.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/held_route.h"
#include "tests/support/fake_server/social_routes.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::SocialScreens;
using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// The x range of every toolbar button as the list drawing puts it, by label.
std::map<std::string, scene::XRange> drawn_buttons(EditorObject& list) {
  RecordingRenderer r;
  scene::draw_list(r, list, {.now_seconds = 0, .caret_on = false});
  std::map<std::string, scene::XRange> out;
  // A button has no call of its own in the recording, so each label is paired with the rectangle
  // drawn most recently before it.
  const engine::RectangleOptions* last = nullptr;
  for (const auto& call : r.calls) {
    if (call.call == DrawCall::Rectangle) last = &std::get<engine::RectangleOptions>(call.args);
    // A text with no rectangle before it, or after one without centre and lengths, is skipped
    // because no x range could be worked out for it.
    if (call.call != DrawCall::Textbox || !last || !last->center || !last->lengths) continue;
    const auto& text = std::get<morlo::testing::TextboxCall>(call.args).text;
    // Titles and cells are texts too, so only the five toolbar labels are kept. A rectangle
    // centred at 100 and 40 wide gives the range 80 to 120; a label drawn twice keeps its last
    // range.
    if (text == "Add +" || text == "Search" || text == "Delete" || text == "Back" || text == "Add")
      out[text] = {last->center->x - last->lengths->width / 2, last->center->x + last->lengths->width / 2};
  }
  return out;
}

// Gives the middle of the toolbar band. The object's y is its centre, so half the height is taken
// off to reach the top edge: with y 500, h 400, a title of 30 and a toolbar of 40 the result is
// 500 - 200 + 30 + 20 = 350.
double toolbar_y(EditorObject& list) {
  const scene::ListMetrics m = scene::list_metrics(list);
  return list.y - m.h / 2 + m.title_h + m.toolbar_h / 2;
}

// Gives the middle of a row counted from the start of the data, not from the top of the view. With
// a scroll of 2, row 3 lies 1.5 row heights below the bands; a row above the scroll position would
// land over them.
double row_y(EditorObject& list, int row) {
  const scene::ListMetrics m = scene::list_metrics(list);
  return list.y - m.h / 2 + m.bands_h() + (row - list.list_scroll + 0.5) * m.unit_h;
}

TEST(FriendsListTest, BaseRowsCarryTheStatusColumnAndPresence) {
  SocialScreens s;
  // The heartbeat has to come before apply, which copies the presence into the row; the "Online"
  // below rests on it.
  s.bob.friends.heartbeat();
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  EXPECT_EQ(list.list_columns, (std::vector<std::string>{"Username", "Friend Code", "Status"}));
  ASSERT_EQ(list.list_items.size(), 1u);
  EXPECT_EQ(list.list_items[0], (std::vector<std::string>{"Bob B", s.bob_code, "Online"}));
  EXPECT_EQ(list.list_title, "Friends List");
  // The list's own status line stays empty: the status has one line of its own.
  s.friends.set_status("Friend Request sent");
  s.friends.apply(*s.project);
  // at() throws for a missing key, so this also demands that apply writes the entry, even when it
  // is empty.
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_STATUS_EXTRA)), "");
}

TEST(FriendsListTest, AFriendlessUserSeesNoRowsAndAddModeWaitsForAQuery) {
  // Built with false, the world starts without the friendship to Bob that the default one has,
  // which is what makes the base list empty.
  SocialScreens s(false);
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EXPECT_TRUE(s.list().list_items.empty());
  // Read through a lambda because each apply may replace the line, so a copy taken once would go
  // stale.
  const auto empty_line = [&] { return s.list().extras.at(std::string(scene::FRIENDS_EMPTY_EXTRA)); };
  EXPECT_EQ(empty_line(), NO_FRIENDS_LINE);
  scene::set_mode(s.list(), MODE_ADD);
  s.friends.apply(*s.project);
  // Add mode with an empty query offers nobody rather than the whole directory; the line then asks
  // for a query instead of reporting no match.
  EXPECT_TRUE(s.list().list_items.empty());
  EXPECT_EQ(empty_line(), ADD_EMPTY_QUERY_LINE);
  scene::set_query(s.list(), "nobody-by-this-name");
  s.friends.apply(*s.project);
  EXPECT_EQ(empty_line(), ADD_NO_MATCH_LINE);
  // The name comes from the directory itself, so the test follows changes to the sample data, as
  // long as the first user's name matches exactly one entry.
  const services::DirectoryUser& sample = services::sample_directory().front();
  scene::set_query(s.list(), sample.username);
  s.friends.apply(*s.project);
  ASSERT_EQ(s.list().list_items.size(), 1u);
  EXPECT_EQ(s.list().list_items[0][1], sample.friend_code);
  // Add mode has no presence to tell, yet the row keeps three cells to fit the three columns.
  EXPECT_EQ(s.list().list_items[0].size(), 3u);
}

struct StatusColumnCase {
  const char* name;
  std::vector<std::string> columns;
  std::vector<std::string> expected;
};
class StatusColumnTest : public ::testing::TestWithParam<StatusColumnCase> {};
// An empty list gets all three default columns, and a list without a status column gets one
// appended. " STATUS " counts as one already, since case and outer blanks are ignored, and it
// keeps its spelling.
TEST_P(StatusColumnTest, KeepsOneStatusColumn) {
  EditorObject list{.kind = std::string(model::KIND_LIST)};
  list.list_columns = GetParam().columns;
  ensure_status_column(list);
  EXPECT_EQ(list.list_columns, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, StatusColumnTest,
                         ::testing::Values(StatusColumnCase{"none", {}, {"Username", "Friend Code", "Status"}},
                                           StatusColumnCase{"appended", {"Name", "Code"}, {"Name", "Code", "Status"}},
                                           StatusColumnCase{"any_case", {"Name", " STATUS "}, {"Name", " STATUS "}}),
                         [](const auto& info) { return std::string(info.param.name); });

struct ZebraCase {
  const char* name;
  Rgb a, b, expected_a, expected_b;
};
class ZebraTest : public ::testing::TestWithParam<ZebraCase> {};
// The cases bracket the tolerance per channel: 0.224 against 0.2 is off by 0.024 and still lifted,
// 0.226 is off by 0.026 and kept. One channel outside it leaves both rows as they were, so the
// pair is changed together or not at all.
TEST_P(ZebraTest, OldPairLiftedWithinTolerance) {
  EditorObject list{.kind = std::string(model::KIND_LIST)};
  list.list_bg_row_a = GetParam().a;
  list.list_bg_row_b = GetParam().b;
  lighten_friends_row_colors(list);
  EXPECT_EQ(list.list_bg_row_a, GetParam().expected_a);
  EXPECT_EQ(list.list_bg_row_b, GetParam().expected_b);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, ZebraTest,
    ::testing::Values(ZebraCase{"old_pair", {0.2, 0.2, 0.22}, {0.15, 0.15, 0.17}, ZEBRA_ROW_A, ZEBRA_ROW_B},
                      ZebraCase{"old_within", {0.224, 0.2, 0.22}, {0.15, 0.126, 0.17}, ZEBRA_ROW_A, ZEBRA_ROW_B},
                      ZebraCase{"old_outside", {0.226, 0.2, 0.22}, {0.15, 0.15, 0.17}, {0.226, 0.2, 0.22},
                                {0.15, 0.15, 0.17}},
                      ZebraCase{"current_near", {0.43, 0.42, 0.45}, {0.33, 0.34, 0.36}, {0.43, 0.42, 0.45},
                                {0.33, 0.34, 0.36}},
                      ZebraCase{"other", {0.9, 0.1, 0.1}, {0.1, 0.9, 0.1}, {0.9, 0.1, 0.1}, {0.1, 0.9, 0.1}}),
    [](const auto& info) { return std::string(info.param.name); });

// The right edge starts at 1000 + 100 / 2 = 1050. When the width grows, the centre has to move
// left by half the growth for that edge to stay.
TEST(FriendsListTest, AGrowingListKeepsItsRightEdge) {
  EditorObject list{.kind = std::string(model::KIND_LIST)};
  list.list_type = "friends_search";
  list.x = 1000;
  list.list_w = 100;  // narrower than its columns need
  list.list_columns = {"Username", "Friend Code"};
  fit_friends_list_width(list);
  // Proves that the width really grew; without growth the edge check below would pass with nothing
  // done.
  ASSERT_GT(list.list_w, 100.5);
  EXPECT_NEAR(list.x + list.list_w / 2, 1050, 1e-9);
  // A noted width of 1 or less grows around the centre.
  EditorObject tiny = list;
  // The copy carries the moved centre and the grown width of the first fit, so the centre and both
  // width fields are set again before the second one.
  tiny.x = 1000;
  tiny.list_w = 1;
  tiny.rect_w = 1;
  fit_friends_list_width(tiny);
  EXPECT_EQ(tiny.x, 1000);
}

struct ToolbarCase {
  const char* name;
  const char* mode;
  const char* button;
  const char* after_mode;  // the mode after a press on the button's edge
};
class ToolbarEdgeTest : public ::testing::TestWithParam<ToolbarCase> {};
TEST_P(ToolbarEdgeTest, BothEdgesOfTheDrawnButtonHit) {
  // Each edge gets a fresh world, because the first press may change the mode and with it the
  // buttons that are drawn.
  for (double side : {0.0, 1.0}) {
    SocialScreens s;
    s.show({COND_FRIENDS_LIST});
    s.friends.apply(*s.project);
    EditorObject& list = s.list();
    // A base case leaves the mode alone and relies on the fixture's list starting there. Wrapping
    // the name in a string compares the text, not the pointers.
    if (std::string(GetParam().mode) != MODE_BASE) scene::set_mode(list, GetParam().mode);
    // Applied again so that the rows and the toolbar belong to the new mode before the buttons are
    // measured.
    s.friends.apply(*s.project);
    const auto buttons = drawn_buttons(list);
    ASSERT_TRUE(buttons.count(GetParam().button)) << GetParam().button;
    const scene::XRange r = buttons.at(GetParam().button);
    // The press lands 0.01 inside the drawn edge, so a hit area narrower than the drawing fails on
    // one side or the other.
    const double x = side == 0 ? r.x0 + 0.01 : r.x1 - 0.01;
    ASSERT_TRUE(s.friends.handle_click(*s.project, x, toolbar_y(list)));
    EXPECT_EQ(scene::normalize_mode(list.list_friends_mode), GetParam().after_mode) << "edge " << side;
    // Each mode other than base has a query, and entering or staying in it by a button must leave
    // that query ready for typing.
    if (std::string(GetParam().after_mode) != MODE_BASE) {
      EXPECT_TRUE(list.list_friends_query_focus);
    }
  }
}
INSTANTIATE_TEST_SUITE_P(Cases, ToolbarEdgeTest,
                         ::testing::Values(ToolbarCase{"base_add", MODE_BASE, "Add +", MODE_ADD},
                                           ToolbarCase{"base_search", MODE_BASE, "Search", MODE_SEARCH},
                                           ToolbarCase{"base_delete", MODE_BASE, "Delete", MODE_DELETE},
                                           ToolbarCase{"add_back", MODE_ADD, "Back", MODE_BASE},
                                           ToolbarCase{"add_add", MODE_ADD, "Add", MODE_ADD},
                                           ToolbarCase{"search_back", MODE_SEARCH, "Back", MODE_BASE},
                                           ToolbarCase{"delete_back", MODE_DELETE, "Back", MODE_BASE}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FriendsListTest, PressesJustOutsideTheDrawnBackButtonDoNotGoBack) {
  for (const char* mode : {MODE_ADD, MODE_SEARCH, MODE_DELETE}) {
    SocialScreens s;
    s.show({COND_FRIENDS_LIST});
    s.friends.apply(*s.project);
    EditorObject& list = s.list();
    scene::set_mode(list, mode);
    s.friends.apply(*s.project);
    const scene::XRange back = drawn_buttons(list).at("Back");
    // The toolbar takes a press that misses its buttons, so true is expected here although nothing
    // happens. The mode check after it also keeps the second press meaningful, as Back must still
    // be drawn.
    EXPECT_TRUE(s.friends.handle_click(*s.project, back.x1 + 1, toolbar_y(list)));
    EXPECT_EQ(list.list_friends_mode, mode);
    EXPECT_TRUE(s.friends.handle_click(*s.project, back.x0 - 1, toolbar_y(list)));
    EXPECT_EQ(list.list_friends_mode, mode) << mode;
  }
}

TEST(FriendsListTest, AddModeRowsPickCodesInOrderAndToggle) {
  SocialScreens s(false);
  const std::string cat = s.add_friend("cat", "cat");  // a friend, so not offered again
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  scene::set_mode(list, MODE_ADD);
  scene::set_query(list, "a");  // matches the directory's sample users
  s.friends.apply(*s.project);
  // Two rows are needed, because the picks below use rows 0 and 1.
  ASSERT_GE(list.list_items.size(), 2u);
  for (const auto& row : list.list_items) EXPECT_NE(row[1], cat);
  // Row 1 is pressed before row 0, so the order of picking differs from the order on screen; a
  // selection sorted by row would fail the check.
  const std::string first = list.list_items[1][1];
  const std::string second = list.list_items[0][1];
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 1)));
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 0)));
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_SELECTED_EXTRA)), (Json::array({first, second})));
  // The highlighted row follows the latest press, apart from the list of picked codes.
  EXPECT_EQ(list.list_selected_row, 0);
  EXPECT_TRUE(s.printed("[client] add select toggle '" + list.list_items[0][0] + "' \u2192 ['" + first + "', '" +
                        second + "']"));
  // A second press on a picked row takes out just its code and leaves the other pick in place.
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 1)));
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_SELECTED_EXTRA)), (Json::array({second})));
  // Title and header are taken and change nothing; so is a press below the last row.
  const scene::ListMetrics m = scene::list_metrics(list);
  EXPECT_TRUE(s.friends.handle_click(*s.project, list.x, list.y - m.h / 2 + 2));
  EXPECT_TRUE(s.friends.handle_click(*s.project, list.x, list.y + m.h / 2 - 1));
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_SELECTED_EXTRA)), (Json::array({second})));
}

TEST(FriendsListTest, BaseRowOpensTheChatOnlyWhileItIsOpen) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 0)));
  EXPECT_EQ(list.list_selected_row, 0);
  // With the chat closed the press still selects the row, but no conversation becomes active.
  EXPECT_EQ(s.chat.active_code(), "");
  s.show({COND_FRIENDS_LIST, COND_CHAT_ON});
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 0)));
  EXPECT_EQ(s.chat.active_code(), s.bob_code);
  EXPECT_TRUE(s.printed("[chat] open Bob B"));
}

TEST(FriendsListTest, ARowPressAfterTheListIsDrawnNamesTheFriendTheServiceKnows) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  RecordingRenderer r;
  // Drawn before anything is pressed, so that a change the drawing made to the row's code would
  // show up in the presses below, which look the friend up by it.
  scene::draw_list(r, list, {.now_seconds = 0, .caret_on = false});
  // The list shows the code as Bob's Profile does ("5777-D220"), not a ten-digit rewrite of it.
  ASSERT_EQ(list.list_items[0][1], s.bob_code);
  // In base mode Delete acts on the selected row, so one is selected by hand before the button is
  // pressed at its middle.
  list.list_selected_row = 0;
  const auto buttons = drawn_buttons(list);
  ASSERT_TRUE(s.friends.handle_click(*s.project, (buttons.at("Delete").x0 + buttons.at("Delete").x1) / 2,
                                     toolbar_y(list)));
  EXPECT_EQ(s.friends.pending_removal_code(), s.bob_code);
  s.friends.close_delete_confirm(*s.project);
  s.show({COND_FRIENDS_LIST, COND_CHAT_ON});
  // Drawn once more, so the chat path is also tested on rows that have just been through the
  // drawing.
  scene::draw_list(r, list, {.now_seconds = 0, .caret_on = false});
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row_y(list, 0)));
  EXPECT_EQ(s.chat.active_code(), s.bob_code);
}

TEST(FriendsListTest, TheQueryTakesFortyEightCharactersAndTheKeys) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  EXPECT_FALSE(s.friends.handle_char("a", *s.project));  // no focused query
  // Setting the mode also focuses the query, which is why the characters below are taken while the
  // "a" above was not.
  scene::set_mode(list, MODE_SEARCH);
  for (int i = 0; i < 48; ++i) ASSERT_TRUE(s.friends.handle_char("x", *s.project));
  // The 49th character is taken but dropped: true means the key press was used up, not that the
  // text grew.
  EXPECT_TRUE(s.friends.handle_char("y", *s.project));
  EXPECT_EQ(list.list_friends_query, std::string(48, 'x'));
  // Input of more than one character is refused outright, whereas a single one is taken even when
  // the query is full.
  EXPECT_FALSE(s.friends.handle_char("ab", *s.project));
  EXPECT_TRUE(s.friends.handle_key("BACKSPACE", *s.project));
  EXPECT_EQ(list.list_friends_query.size(), 47u);
  // DELETE empties the whole query, here 47 characters at once, while BACKSPACE removes one.
  EXPECT_TRUE(s.friends.handle_key("DELETE", *s.project));
  EXPECT_EQ(list.list_friends_query, "");
  EXPECT_FALSE(s.friends.handle_key("ENTER", *s.project));  // only add mode sends
  EXPECT_TRUE(s.friends.handle_key("ESCAPE", *s.project));
  EXPECT_EQ(list.list_friends_mode, MODE_BASE);
  EXPECT_FALSE(list.list_friends_query_focus);
  // The first ESCAPE went back to base mode, so there is nothing left to leave and the key is
  // passed on.
  EXPECT_FALSE(s.friends.handle_key("ESCAPE", *s.project));
}

struct WheelCase {
  const char* name;
  double yoff;
  int start;
  int expected;
};
class WheelTest : public ::testing::TestWithParam<WheelCase> {};
// A positive offset moves one row up, and zero or a negative one moves one row down. At the top
// the scroll stays at 0 instead of going negative.
TEST_P(WheelTest, OneRowPerTurn) {
  SocialScreens s(false);
  s.show({COND_FRIENDS_LIST});
  EditorObject& list = s.list();
  // The rows are put in directly and apply is not called afterwards, since it would rebuild them
  // from a user who has no friends.
  list.list_items.assign(40, {"someone", "CODE", "Offline"});
  list.list_scroll = GetParam().start;
  EXPECT_TRUE(s.friends.handle_wheel(*s.project, list.x, list.y, GetParam().yoff));
  EXPECT_EQ(list.list_scroll, GetParam().expected);
}
INSTANTIATE_TEST_SUITE_P(Cases, WheelTest,
                         ::testing::Values(WheelCase{"up", 1, 5, 4}, WheelCase{"down", -1, 5, 6},
                                           WheelCase{"zero_goes_down", 0, 5, 6}, WheelCase{"up_at_top", 2, 0, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FriendsListTest, WheelOutsideEveryListIsNotTaken) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  EXPECT_FALSE(s.friends.handle_wheel(*s.project, 10, 10, 1));
}

TEST(FriendsListTest, ScrollbarJumpsThenDrags) {
  SocialScreens s(false);
  s.show({COND_FRIENDS_LIST});
  EditorObject& list = s.list();
  list.list_items.assign(60, {"someone", "CODE", "Offline"});
  // The geometry depends on the number of rows, so it is taken after the 60 rows are in; with too
  // few there would be no scrollbar to press.
  auto g = scene::list_scrollbar_geom(&list);
  ASSERT_TRUE(g);
  // A press at the track's bottom jumps to the last row and starts a drag.
  ASSERT_TRUE(s.friends.handle_click(*s.project, g->track_x, g->track_y1));
  EXPECT_EQ(list.list_scroll, g->max_scroll);
  EXPECT_TRUE(s.friends.scrollbar_dragging());
  // The drag ends 50 above the track, so the position has to be clamped to the first row.
  s.friends.scrollbar_drag(*s.project, g->track_x, g->track_y0 - 50);
  EXPECT_EQ(list.list_scroll, 0);
  s.friends.scrollbar_release();
  EXPECT_FALSE(s.friends.scrollbar_dragging());
  // Grabbing the thumb keeps its offset: a drag by a quarter of the travel moves a quarter.
  g = scene::list_scrollbar_geom(&list);
  // Pressed 3 below the thumb's top. A press on the thumb must not jump, unlike one on the bare
  // track.
  ASSERT_TRUE(s.friends.handle_click(*s.project, g->track_x, g->thumb_y0 + 3));
  EXPECT_EQ(list.list_scroll, 0);
  // The thumb can travel track_h - thumb_h. With a track of 400 and a thumb of 100 a quarter is
  // 75, which should scroll a quarter of max_scroll; the tolerance of one row allows for rounding
  // to whole rows.
  s.friends.scrollbar_drag(*s.project, g->track_x, g->thumb_y0 + 3 + (g->track_h - g->thumb_h) / 4);
  EXPECT_NEAR(list.list_scroll, g->max_scroll / 4.0, 1.0);
}

TEST(FriendsListTest, TheStatusExpiresAfterThreeAndAHalfSeconds) {
  SocialScreens s;
  s.friends.set_status("  Friend Request sent ");
  // The clock is moved by hand, so no real time passes. At 3.49 seconds the text is still shown,
  // trimmed of its outer blanks, and at 3.5 it is gone.
  s.mono += 3.49;
  EXPECT_EQ(s.friends.active_status(), "Friend Request sent");
  s.mono += 0.01;
  EXPECT_EQ(s.friends.active_status(), "");
  s.friends.set_status("x");
  // An empty status clears the current one at once, without the clock moving.
  s.friends.set_status("");
  EXPECT_EQ(s.friends.active_status(), "");
}

TEST(FriendsListTest, ASlowServerFreezesNoFrameAndItsRowsFollowTheAnswer) {
  SocialScreens s(false);
  morlo::testing::FakeServer server;
  morlo::testing::install_social_routes(server);
  server.add_account(morlo::testing::FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  // The address has to be set before the login, so that the account is looked up on the fake
  // server.
  s.world.env->set("MORLO_API_URL", server.base_url());
  ASSERT_TRUE(s.ann.services.accounts.login("sam", "pass1").ok);
  // The server holds its answer until the frames are done: a frame that waited on it would only
  // go on once the hang guard let the answer out.
  morlo::testing::HeldRoute held(server, "GET", "/v1/friends", [](const morlo::testing::FakeRequest&) {
    return morlo::testing::FakeResponse::json(
        Json{{"friends", Json::array({Json{{"username", "kim"}, {"display_name", "Kim"}, {"friend_code", "KIM0-0001"}}})}});
  });
  s.show({COND_FRIENDS_LIST, COND_CHAT_ON});
  RecordingRenderer r;
  for (int frame = 0; frame < 3; ++frame) {
    s.friends.apply(*s.project);
    s.chat.apply(*s.project);
    s.chat.draw(r, *s.project);
    s.friends.draw_friends_status(r, *s.project);
    // Waiting for the request once makes sure it is under way, so the remaining frames run while
    // the answer is still held.
    if (frame == 0) {
      ASSERT_TRUE(held.wait_arrived()) << "the first frame asks the server";
    }
  }
  EXPECT_EQ(held.answered(), 0) << "a frame waited for the server's answer";
  EXPECT_TRUE(s.list().list_items.empty());
  held.release();
  // The order matters: the answer is let out, the background work finishes, and only the next
  // apply puts the row into the list.
  s.ann.friends.wait_idle();
  s.friends.apply(*s.project);
  ASSERT_EQ(s.list().list_items.size(), 1u);
  EXPECT_EQ(s.list().list_items[0][1], "KIM0-0001");
  // Four applies of the list and three of the chat share one request; a frame that asked again
  // while one was pending would raise the count.
  EXPECT_EQ(server.requests_to("/v1/friends").size(), 1u);
}

}  // namespace
}  // namespace morlo::screens
