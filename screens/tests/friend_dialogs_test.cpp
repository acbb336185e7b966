// screens/tests/friend_dialogs_test.cpp — the removal confirmation, the incoming request popup with
// its chip, sending picked requests and the status line, over two real profiles.
#include <algorithm>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "designer/scene/list_layout.h"
#include "screens/tests/social_screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::SocialScreens;
using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// Returns the first overlay textbox whose text equals the given string exactly, or null. Tests use
// it both to prove that a line was drawn and to read its position, font and colour. Text drawn
// outside the overlay pass is not searched, so it also yields null.
const morlo::testing::TextboxCall* text_call(const RecordingRenderer& r, std::string_view text) {
  for (const auto* t : r.args_of<morlo::testing::TextboxCall>(DrawCall::OverlayTextbox))
    if (t->text == text) return t;
  return nullptr;
}

// Takes one dialog through its whole life: open, draw, a press outside, No, then Yes. All
// positions are checked as offsets from the centre of "Client", so the test holds wherever that
// object stands.
TEST(DeleteConfirmTest, OpensInTheAuthoredLayoutOnTheClientAndAnswersYesNoAndOutside) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  const EditorObject& client = s.named("Client");

  // The spaces around the code and the name are deliberate: the printed line below expects both
  // trimmed.
  s.friends.open_delete_confirm(*s.project, " " + s.bob_code + " ", " Bob B ");
  EXPECT_TRUE(s.friends.delete_confirm_open(*s.project));
  EXPECT_TRUE(s.printed("[client] delete confirm open 'Bob B' " + s.bob_code));
  const EditorObject& panel = s.named(OBJ_DELETE_PANEL);
  EXPECT_EQ(panel.x, client.x);
  EXPECT_EQ(panel.y, client.y);
  EXPECT_EQ(panel.rect_w, 440);
  EXPECT_EQ(panel.rect_h, 220);
  const EditorObject& yes = s.named(OBJ_DELETE_YES);
  // Positions are centres. Yes is 140 wide and sits 80 left of the middle, so it spans 150 to 10
  // left of it, well inside the panel's half width of 220.
  EXPECT_EQ(yes.x, client.x - 80);
  EXPECT_EQ(yes.y, client.y + 52);
  EXPECT_EQ(yes.box_width, 140);
  EXPECT_EQ(yes.box_height, 48);
  EXPECT_EQ(s.named(OBJ_DELETE_NO).x, client.x + 80);
  EXPECT_EQ(s.named(OBJ_DELETE_TITLE).y, client.y - 48);
  // The button carries no actions of its own; presses on it are answered from their coordinates by
  // handle_delete_confirm_click.
  EXPECT_TRUE(yes.hitbox_actions.empty());
  EXPECT_TRUE(yes.hitbox_defaults_seeded);
  EXPECT_EQ(s.named(OBJ_DELETE_TITLE).text, "Are you Sure?");
  // Under the title, above the buttons: whom Yes removes.
  RecordingRenderer drawn;
  // Drawn into a recorder because the sentence naming the friend is looked up among the draw
  // calls, while the authored subtitle supplies its place and font.
  s.friends.draw_delete_confirm(drawn, *s.project);
  const auto* who = text_call(drawn, "Remove Bob B from your friends?");
  ASSERT_NE(who, nullptr) << "the dialog does not say whom it removes";
  // At the authored subtitle's place and in its font, between the title and the buttons.
  const EditorObject& sub = s.named(OBJ_DELETE_SUB);
  EXPECT_EQ(who->options.position.x, sub.x);
  EXPECT_EQ(who->options.position.y, sub.y);
  EXPECT_EQ(who->options.font_type, sub.font_type);
  EXPECT_EQ(who->options.font_size, sub.font_size);
  EXPECT_GT(who->options.position.y, s.named(OBJ_DELETE_TITLE).y);
  // Compares the lower edge of the line with the upper edge of Yes. Yes is centred 52 below the
  // client's centre and is 48 high, so its upper edge is 28 below that centre.
  EXPECT_LT(who->options.position.y + sub.font_size / 2, yes.y - yes.box_height / 2);
  // The limit of 400 is 40 less than the panel's width of 440. The line is measured after
  // delete_confirm_line has fitted it to that limit.
  EXPECT_LE(scene::measure_text_width(delete_confirm_line(std::string(80, 'w'), 400), "arial", DELETE_LINE_FONT), 400)
      << "a long name leaves the panel";

  // Modal: a press elsewhere is taken and does nothing, through the list's own press too.
  EXPECT_TRUE(s.friends.handle_click(*s.project, list.x, list.y));
  EXPECT_TRUE(s.friends.delete_confirm_open(*s.project));

  // The same height as Yes but 80 to the right, which is No. The friendship must still be in the
  // service afterwards, not just in the list.
  EXPECT_TRUE(s.friends.handle_delete_confirm_click(*s.project, client.x + 80, client.y + 52));
  EXPECT_FALSE(s.friends.delete_confirm_open(*s.project));
  EXPECT_TRUE(s.printed("[client] delete confirm cancelled"));
  EXPECT_EQ(s.ann.friends.list_friends().size(), 1u);

  // Bob's chat is opened first so that the removal has an active chat to clear; otherwise the
  // empty active_code below would prove nothing.
  s.chat.open_friend(s.bob_code, "bob");
  s.friends.open_delete_confirm(*s.project, s.bob_code, "Bob B");
  EXPECT_TRUE(s.friends.handle_delete_confirm_click(*s.project, client.x - 80, client.y + 52));
  EXPECT_TRUE(s.printed("[client] delete friend 'Bob B' " + s.bob_code + ": Removed."));
  EXPECT_TRUE(s.ann.friends.list_friends().empty());
  // No apply call comes between the press and this check, so answering Yes must refresh the list's
  // rows itself.
  EXPECT_TRUE(list.list_items.empty());
  EXPECT_EQ(s.chat.active_code(), "");
  // Once closed, the dialog no longer takes presses, even at its former centre.
  EXPECT_FALSE(s.friends.handle_delete_confirm_click(*s.project, client.x, client.y));
}

TEST(DeleteConfirmTest, WithoutAClientItCentresOnTheDesignSpace) {
  SocialScreens s;
  s.named("Client").name = "Not the client";
  // The rename changes just the object's field. The project's names have to be rebuilt before a
  // lookup of "Client" fails and the dialog falls back to 750, 750.
  s.project->rebuild_names();
  s.friends.open_delete_confirm(*s.project, s.bob_code, "Bob B");
  EXPECT_EQ(s.named(OBJ_DELETE_PANEL).x, 750);
  EXPECT_EQ(s.named(OBJ_DELETE_PANEL).y, 750);
}

TEST(DeleteConfirmTest, DeleteWithASelectedRowAsksFirstAndEscapeCloses) {
  SocialScreens s;
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  // The selected row decides the path: with one selected, the toolbar's Delete asks about that
  // friend at once, and the list stays in MODE_BASE.
  list.list_selected_row = 0;
  // Takes the left and right ends of the third toolbar button, index 2, measured from the list's
  // left edge. The press below lands midway between them, and halfway down the toolbar band that
  // follows the title.
  const auto [x0, x1] = scene::base_toolbar_btn_xs(list.x - scene::list_metrics(list).w / 2,
                                                   scene::list_metrics(list).w, 16, {.pad = 8, .gap = 8})[2];
  const scene::ListMetrics m = scene::list_metrics(list);
  ASSERT_TRUE(s.friends.handle_click(*s.project, (x0 + x1) / 2, list.y - m.h / 2 + m.title_h + m.toolbar_h / 2));
  EXPECT_TRUE(s.friends.delete_confirm_open(*s.project));
  EXPECT_EQ(s.friends.pending_removal_code(), s.bob_code);
  EXPECT_EQ(list.list_friends_mode, MODE_BASE);
  EXPECT_TRUE(s.friends.handle_key("ESCAPE", *s.project));
  EXPECT_FALSE(s.friends.delete_confirm_open(*s.project));
  // Closing also forgets the pending code, so no removal stays behind for a later answer.
  EXPECT_EQ(s.friends.pending_removal_code(), "");
}

TEST(DeleteConfirmTest, DrawsOneDimThenThePanelTitleAndRoundedButtons) {
  SocialScreens s;
  RecordingRenderer r;
  s.friends.draw_delete_confirm(r, *s.project);
  // Drawing while the dialog is closed must record nothing at all; this also leaves the recorder
  // empty for the checks that follow.
  EXPECT_TRUE(r.calls.empty());
  s.friends.open_delete_confirm(*s.project, s.bob_code, "Bob B");
  s.friends.draw_delete_confirm(r, *s.project);
  const auto rects = r.args_of<engine::RectangleOptions>(DrawCall::OverlayRectangle);
  ASSERT_FALSE(rects.empty());
  // The dim has to be the first rectangle, since whatever is drawn before it would be darkened
  // along with the page.
  EXPECT_EQ(rects[0]->transparency, 0.45);
  EXPECT_EQ(rects[0]->color, (engine::Color{0, 0, 0, 1}));
  // A second translucent layer would darken the page twice.
  EXPECT_EQ(std::count_if(rects.begin(), rects.end(), [](const auto* o) { return o->transparency < 1; }), 1);
  // The buttons are rounded plates of their authored fill.
  const EditorObject& yes = s.named(OBJ_DELETE_YES);
  const auto plate = std::find_if(rects.begin(), rects.end(), [&](const auto* o) {
    // Finds the plate by its left and bottom edges, as y grows downwards. The corners are tested
    // before they are read because a rectangle may come without them.
    return o->fill && o->corner_0 && o->corner_3 && o->corner_0->x == yes.x - yes.box_width / 2 &&
           o->corner_3->y == yes.y + yes.box_height / 2;
  });
  ASSERT_NE(plate, rects.end()) << "no plate under Yes";
  EXPECT_EQ((*plate)->corner_radius, yes.corner_radius);
  EXPECT_GT(yes.corner_radius, 0);
  EXPECT_TRUE(text_call(r, "Are you Sure?"));
  EXPECT_TRUE(text_call(r, "Yes"));
  EXPECT_TRUE(text_call(r, "No"));
  EXPECT_EQ(r.count(DrawCall::Rectangle), 0u);  // everything in the overlay pass
}

TEST(SendRequestsTest, PairsGoInRowOrderThenThePicksWithoutARow) {
  // Passing false starts Ann and Bob without a friendship, so the lists of friends and requests
  // begin empty.
  SocialScreens s(false);
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  scene::set_mode(list, MODE_ADD);
  const services::DirectoryUser& sample = services::sample_directory().front();
  // Searching for the sample's username leaves one row, so one of the two picks below has a row
  // and the other has none.
  scene::set_query(list, sample.username);
  s.friends.apply(*s.project);
  ASSERT_EQ(list.list_items.size(), 1u);
  // The code without a row is stored first on purpose. If requests went out in the stored order,
  // the sample would come second and the checks on out[0] and out[1] would fail.
  list.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = Json::array({"nobody-code", sample.friend_code});
  s.friends.send_selected_requests(*s.project, list);
  const auto out = s.ann.friends.list_outgoing_requests();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].friend_code, sample.friend_code);
  EXPECT_EQ(out[0].username, sample.username);
  // A pick without a row is still sent, with its code in upper case.
  EXPECT_EQ(out[1].friend_code, "NOBODY-CODE");
  // Sending empties the picks, so another ENTER would not send the same requests again.
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_SELECTED_EXTRA)), Json::array());
  EXPECT_EQ(s.friends.active_status(), "Friend Request(s) sent");
  EXPECT_FALSE(s.friends.status_is_refusal());
  EXPECT_TRUE(s.printed("[client] friend requests: Friend Request(s) sent"));
}

TEST(SendRequestsTest, NoPicksAsksForOneAndEnterSends) {
  SocialScreens s(false);
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  EditorObject& list = s.list();
  scene::set_mode(list, MODE_ADD);
  // ENTER counts as handled even with no picks: it sets a refusal and leaves the outgoing requests
  // empty.
  EXPECT_TRUE(s.friends.handle_key("ENTER", *s.project));
  EXPECT_EQ(s.friends.active_status(), "Select someone first");
  EXPECT_TRUE(s.friends.status_is_refusal());
  EXPECT_TRUE(s.ann.friends.list_outgoing_requests().empty());
  list.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = Json::array({s.bob_code});
  EXPECT_TRUE(s.friends.handle_key("ENTER", *s.project));
  // One request gives the singular wording; two in the test above give "Friend Request(s) sent".
  EXPECT_EQ(s.friends.active_status(), "Friend Request sent");
}

TEST(StatusLineTest, DrawnOnceAboveTheListOrTheDefaultAnchor) {
  SocialScreens s;
  // The second argument marks the message as a refusal, which is drawn in red. Left out, as
  // further down, the message is drawn in green.
  s.friends.set_status("That friend request could not be verified.", true);
  RecordingRenderer r;
  s.friends.draw_friends_status(r, *s.project);  // no list shown
  const auto* t = text_call(r, "That friend request could not be verified.");
  ASSERT_TRUE(t);
  EXPECT_EQ(t->options.position.x, DEFAULT_ANCHOR_X);
  // The line stands 18 above the top edge, whether that is the default anchor or the top of a
  // shown list, which is list.y minus half of list_h.
  EXPECT_EQ(t->options.position.y, DEFAULT_ANCHOR_TOP - 18);
  EXPECT_EQ(t->options.color, engine::color_from_rgb(STATUS_RED));
  EXPECT_TRUE(t->options.bold);

  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  s.friends.set_status("Friend Request sent");
  // Dropping the earlier calls lets the comparison of all texts prove that the new line is drawn
  // exactly once and the old one is gone.
  r.reset();
  s.friends.draw_friends_status(r, *s.project);
  EXPECT_EQ(r.texts(), std::vector<std::string>{"Friend Request sent"});
  const EditorObject& list = s.list();
  t = text_call(r, "Friend Request sent");
  EXPECT_EQ(t->options.position.x, list.x);
  EXPECT_EQ(t->options.position.y, list.y - list.list_h / 2 - 18);
  EXPECT_EQ(t->options.color, engine::color_from_rgb(STATUS_GREEN));
}

// ---- the incoming request popup ----------------------------------------------------------------

struct Requests {
  // Sets up two requests waiting for Ann, Cat's first and then Bob's, with no friendships yet.
  // Tests rely on that order.
  SocialScreens s{false};
  std::string cat_code, dan_code;
  Requests() {
    services::test::SocialProfile cat(s.world, "cat");
    cat_code = cat.sign_up("cat", "Cat C");
    // EXPECT is used because the ASSERT macros return from the function, which a constructor does
    // not allow.
    EXPECT_TRUE(cat.friends.send_friend_request(s.ann_code, "ann").ok);
    // Moves the clock between the two requests so their times differ; with equal times, oldest
    // first would not be decided.
    s.world.clock->advance(1);
    EXPECT_TRUE(s.bob.friends.send_friend_request(s.ann_code, "ann").ok);
  }
};

TEST(IncomingRequestTest, PopupIsTheAuthoredNoticeWithItsChipInsideWhateverIsOpen) {
  Requests q;
  SocialScreens& s = q.s;
  s.friends.apply(*s.project);  // Friends List closed: still synced
  EXPECT_TRUE(s.friends.incoming_request_open(*s.project));
  EXPECT_EQ(s.friends.incoming_code(), q.cat_code);
  EXPECT_EQ(s.named(OBJ_INCOMING_TITLE).text, "Cat C sent you a Friend Request");
  EXPECT_TRUE(s.printed("[client] incoming request from 'Cat C' " + q.cat_code));
  const EditorObject& panel = s.named(OBJ_INCOMING_PANEL);
  // Run twice, with the Friends List closed and then open, to show that the popup does not move
  // with the page beneath it.
  const auto check_place = [&] {
    // Centred under the top bar, its buttons and chip inside it.
    EXPECT_EQ(panel.x, 750);
    // The panel spans 550 to 950 across and 146 to 242 down. The chip must therefore lie right of
    // 850 and above 194, in the top right corner, while the buttons sit 70 either side of the
    // centre and 24 below it.
    EXPECT_EQ(panel.y, 194);
    EXPECT_EQ(panel.rect_w, 400);
    EXPECT_EQ(panel.rect_h, 96);
    EXPECT_EQ(s.named(OBJ_INCOMING_ACCEPT).x, 680);
    EXPECT_EQ(s.named(OBJ_INCOMING_DECLINE).x, 820);
    EXPECT_EQ(s.named(OBJ_INCOMING_ACCEPT).y, 218);
    const auto [cx, cy] = s.friends.chip_center();
    EXPECT_LE(cx + CHIP_W / 2, panel.x + panel.rect_w / 2);
    EXPECT_GE(cy - CHIP_H / 2, panel.y - panel.rect_h / 2);
    EXPECT_GT(cx - CHIP_W / 2, panel.x + panel.rect_w / 4);
    EXPECT_LT(cy + CHIP_H / 2, panel.y);
  };
  check_place();
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  check_place();
}

TEST(IncomingRequestTest, ALongNameIsCutSoTheTitleKeepsClearOfTheChip) {
  SocialScreens s(false);
  services::test::SocialProfile wil(s.world, "wil");
  wil.sign_up("wil", std::string(40, 'W'));
  ASSERT_TRUE(wil.friends.send_friend_request(s.ann_code, "ann").ok);
  s.friends.apply(*s.project);
  ASSERT_TRUE(s.friends.incoming_request_open(*s.project));
  const EditorObject& title = s.named(OBJ_INCOMING_TITLE);
  const EditorObject& panel = s.named(OBJ_INCOMING_PANEL);
  EXPECT_TRUE(title.text.ends_with("... sent you a Friend Request")) << title.text;
  // The title is centred on its x, so half the measured width gives both ends: the right one must
  // stop before the chip and the left one must stay inside the panel.
  const double half = scene::measure_text_width(title.text, title.font_type, title.font_size, title.bold) / 2;
  EXPECT_LT(title.x + half, s.friends.chip_center().first - CHIP_W / 2);
  EXPECT_GT(title.x - half, panel.x - panel.rect_w / 2);
}

TEST(IncomingRequestTest, TheChipMinimisesAndOnlyItTakesPressesThen) {
  Requests q;
  SocialScreens& s = q.s;
  s.friends.apply(*s.project);
  const auto [cx, cy] = s.friends.chip_center();
  const EditorObject& panel = s.named(OBJ_INCOMING_PANEL);
  // Copied as numbers because panel is a reference to the live object, which minimising changes.
  const double px = panel.x, py = panel.y;
  EXPECT_TRUE(s.friends.handle_incoming_request_click(*s.project, px, py));  // the panel swallows
  // 150 below the centre is outside the panel, whose half height is 48. Unlike the removal
  // confirmation, this popup lets such a press through.
  EXPECT_FALSE(s.friends.handle_incoming_request_click(*s.project, px, py + 150));
  // Pressed off centre on purpose: the whole chip has to respond, not just its middle.
  EXPECT_TRUE(s.friends.handle_incoming_request_click(*s.project, cx + 13, cy - 10));
  EXPECT_TRUE(s.friends.incoming_minimized());
  EXPECT_TRUE(s.printed("[client] incoming request minimized"));
  EXPECT_EQ(panel.transparency, 0);
  EXPECT_FALSE(panel.has_hitbox);
  // The point that was swallowed a moment ago must now pass through to the page.
  EXPECT_FALSE(s.friends.handle_incoming_request_click(*s.project, px, py));
  RecordingRenderer r;
  s.friends.draw_incoming_request(r, *s.project);
  EXPECT_EQ(r.count(DrawCall::OverlayTriangle), 1u);
  EXPECT_TRUE(r.texts().empty());
  // ESCAPE minimises only an expanded popup.
  EXPECT_FALSE(s.friends.handle_key("ESCAPE", *s.project));
  // The same chip works both ways, and it keeps its place, so the centre read before minimising is
  // still valid.
  EXPECT_TRUE(s.friends.handle_incoming_request_click(*s.project, cx, cy));
  EXPECT_FALSE(s.friends.incoming_minimized());
  EXPECT_TRUE(s.friends.handle_key("ESCAPE", *s.project));
  EXPECT_TRUE(s.friends.incoming_minimized());
}

TEST(IncomingRequestTest, ANewSenderKeepsThePopupMinimised) {
  Requests q;
  SocialScreens& s = q.s;
  s.friends.apply(*s.project);
  const auto [cx, cy] = s.friends.chip_center();
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, cx, cy));
  ASSERT_TRUE(s.friends.incoming_minimized());
  // Cat withdraws: another window removes the request.
  services::test::SocialProfile cat(s.world, "cat");
  // Declining through the service bypasses the popup, which learns of the change at the next apply
  // and moves on to Bob's request.
  ASSERT_TRUE(s.ann.friends.decline_incoming_request(q.cat_code).ok);
  s.friends.apply(*s.project);
  EXPECT_EQ(s.friends.incoming_code(), s.bob_code);
  EXPECT_TRUE(s.friends.incoming_minimized());
}

TEST(IncomingRequestTest, AcceptAndDeclineStepOldestFirstThenClose) {
  Requests q;
  SocialScreens& s = q.s;
  // Bob's heartbeat is what makes his row read "Online" once he becomes a friend.
  s.bob.friends.heartbeat();
  s.show({COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  ASSERT_EQ(s.friends.incoming_code(), q.cat_code);
  const EditorObject& accept = s.named(OBJ_INCOMING_ACCEPT);
  const EditorObject& decline = s.named(OBJ_INCOMING_DECLINE);
  // There is no apply between the two presses: each answer must itself bring up the next request,
  // or close the popup after the last one.
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, decline.x, decline.y));
  EXPECT_TRUE(s.printed("[client] decline request 'Cat C': Declined Cat C."));
  EXPECT_EQ(s.friends.incoming_code(), s.bob_code);
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, accept.x, accept.y));
  EXPECT_EQ(s.friends.active_status(), "You and Bob B are now friends");
  EXPECT_FALSE(s.friends.status_is_refusal());
  EXPECT_FALSE(s.friends.incoming_request_open(*s.project));
  const EditorObject& list = s.list();
  ASSERT_EQ(list.list_items.size(), 1u);
  EXPECT_EQ(list.list_items[0][2], "Online");
}

TEST(IncomingRequestTest, SyncIsFrozenWhileTheDeleteConfirmationIsOpen) {
  Requests q;
  SocialScreens& s = q.s;
  // The code belongs to nobody; an open confirmation is enough to hold back the popup. After
  // closing, another apply brings up the waiting request.
  s.friends.open_delete_confirm(*s.project, "SOME-CODE", "x");
  s.friends.apply(*s.project);
  EXPECT_FALSE(s.friends.incoming_request_open(*s.project));
  s.friends.close_delete_confirm(*s.project);
  s.friends.apply(*s.project);
  EXPECT_TRUE(s.friends.incoming_request_open(*s.project));
}

TEST(IncomingRequestTest, AFailedAcceptShowsTheServiceMessageInRed) {
  Requests q;
  SocialScreens& s = q.s;
  // Cat's own record of the request is lost: the request cannot be verified.
  services::test::SocialProfile cat(s.world, "cat");
  // Ann's side still holds the request, so the popup opens as usual, and the failure appears when
  // she accepts.
  cat.services.store.update([](Json& state) { state["friend_requests_out"] = Json::array(); });
  s.friends.apply(*s.project);
  ASSERT_EQ(s.friends.incoming_code(), q.cat_code);
  const EditorObject& accept = s.named(OBJ_INCOMING_ACCEPT);
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, accept.x, accept.y));
  EXPECT_EQ(s.friends.active_status(), "That friend request could not be verified.");
  EXPECT_TRUE(s.friends.status_is_refusal());
  RecordingRenderer r;
  s.friends.draw_friends_status(r, *s.project);
  ASSERT_EQ(r.texts(), std::vector<std::string>{"That friend request could not be verified."});
  EXPECT_EQ(r.args_of<morlo::testing::TextboxCall>(DrawCall::OverlayTextbox)[0]->options.color,
            engine::color_from_rgb(STATUS_RED));
}

TEST(IncomingRequestTest, ASenderWithoutNamesIsSomeone) {
  SocialScreens s(false);
  s.ann.friends.list_incoming_requests();
  // A request row written by another window with no names.
  const auto path = s.ann.friends.requests_path();
  // The row has the two codes and a time but no name for the sender, which is what forces the
  // fallback to "Someone".
  Json doc = {{"pending", Json::array({Json{{"from_friend_code", "zzzz-0001"},
                                            {"to_friend_code", s.ann_code},
                                            {"ts", 1}}})}};
  std::filesystem::create_directories(path.parent_path());
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before apply reads it.
  std::ofstream(path) << doc.dump();
  s.friends.apply(*s.project);
  EXPECT_EQ(s.friends.incoming_name(), "Someone");
  // The code was written in lower case, so this also shows that incoming codes are put into upper
  // case.
  EXPECT_EQ(s.friends.incoming_code(), "ZZZZ-0001");
  EXPECT_EQ(s.named(OBJ_INCOMING_TITLE).text, "Someone sent you a Friend Request");
}

}  // namespace
}  // namespace morlo::screens
