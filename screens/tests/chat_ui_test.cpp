// screens/tests/chat_ui_test.cpp — the chat panel over two real profiles and the generated project:
// layouts, partner slots and the sweep, the badge, the sidebar scrollbar, presses, wheel, sending
// and its refusals under the compose box.
#include "screens/chat_ui.h"

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include "screens/tests/social_screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::SocialScreens;
using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

// Ann with `n` partners whose threads exist, the newest message with friend 0.
struct ManyPartners {
  // Passing false starts Ann without bob as a friend, so the sidebar holds the pals added below
  // and the partner counts in the tests are exactly `n`.
  SocialScreens s{false};
  // Friend codes in the order the pals were added, so index 0 belongs to "pala"; the sidebar's own
  // order comes from threads_for_sidebar().
  std::vector<std::string> codes;
  // The checks here are EXPECT rather than ASSERT because a fatal gtest assertion returns from its
  // function, which a constructor does not allow.
  explicit ManyPartners(int n) {
    for (int i = 0; i < n; ++i) {
      // One letter per partner: i = 0 gives "pala" and i = 11 gives "pall". An `n` above 26 would
      // run past the letter z.
      const std::string name = "pal" + std::string(1, static_cast<char>('a' + i));
      codes.push_back(s.add_friend(name, name));
      EXPECT_TRUE(s.ann.chat.open_or_create(codes.back(), name).ok);
    }
  }
};

TEST(ChatScreenTest, TheActiveLayoutFollowsTheConditions) {
  SocialScreens s;
  s.show({});
  EXPECT_EQ(s.chat.active_variant(*s.project), nullptr);
  EXPECT_FALSE(s.chat.chat_open(*s.project));
  s.show({COND_CHAT_OFF});
  EXPECT_EQ(s.chat.active_variant(*s.project), &chat_variant_off());
  // With both conditions on, the "on" layout wins over the "off" one, so the result does not
  // depend on just one of them being set.
  s.show({COND_CHAT_OFF, COND_CHAT_ON});
  EXPECT_EQ(s.chat.active_variant(*s.project), &chat_variant_on());
  EXPECT_FALSE(s.chat.friends_list_open(*s.project));
}

// One thread exists, so apply() must fill slot 0 and blank every later one: text, visibility and
// the hitbox of its row together. A row that kept its hitbox would still take presses while
// looking empty.
TEST(ChatScreenTest, SlotsShowThePartnersAndTheRestIsHidden) {
  SocialScreens s;
  ASSERT_TRUE(s.ann.chat.open_or_create(s.bob_code, "bob").ok);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  const ChatVariant& v = chat_variant_off();
  EXPECT_EQ(s.chat.active_code(), s.bob_code);
  EXPECT_EQ(s.named(v.header).text, "bob");
  EXPECT_EQ(s.named(v.slots[0]).text, "bob");
  // Transparency works as opacity here: 1 is fully drawn and 0 is hidden.
  EXPECT_EQ(s.named(v.slots[0]).transparency, 1);
  EXPECT_TRUE(s.named(v.row_rects[0]).has_hitbox);
  for (int i = 1; i < CHAT_SLOTS; ++i) {
    EXPECT_EQ(s.named(v.slots[i]).transparency, 0) << i;
    EXPECT_EQ(s.named(v.slots[i]).text, "") << i;
    EXPECT_FALSE(s.named(v.row_rects[i]).has_hitbox) << i;
  }
  // Send carries no hitbox actions after apply(); a press on it is answered by handle_click()
  // instead.
  EXPECT_TRUE(s.named(v.send).hitbox_actions.empty());
  EXPECT_EQ(s.named("Chat Space 2").transparency, 0);
  EXPECT_EQ(s.named("Chat").transparency, 0);
  // Opaque panels: black then the panel fill.
  const EditorObject& panel = s.named("Rect 114");
  // The size is a fatal check because the next line indexes the list.
  ASSERT_EQ(panel.rect_layer_colors.size(), 2u);
  EXPECT_EQ(panel.rect_layer_colors[0], ColorSpec::solid({0, 0, 0}));
}

// Bob is already a friend here, but friendship alone opens no thread. The active code therefore
// stays empty and the header falls back to a fixed word.
TEST(ChatScreenTest, WithoutThreadsTheHeaderSaysChat) {
  SocialScreens s;
  s.show({COND_CHAT_ON});
  s.chat.apply(*s.project);
  EXPECT_EQ(s.chat.active_code(), "");
  EXPECT_EQ(s.named(chat_variant_on().header).text, "Chat");
}

// One extra rectangle and whether the sweep should hide it. `dx` is the distance from the sidebar
// track's centre, `w` and `h` are the rectangle's size.
struct SweepCase {
  const char* name;
  double dx, w, h;
  bool hidden;
};
class SweepTest : public ::testing::TestWithParam<SweepCase> {};
TEST_P(SweepTest, SpareRowsNearTheTrackAreHidden) {
  SocialScreens s;
  const ChatVariant& v = chat_variant_off();
  const double track_x = s.named(v.side_track).x;
  auto extra = std::make_unique<EditorObject>(EditorObject{.name = "Rect 990", .kind = std::string(model::KIND_RECTANGLE)});
  extra->condition_tags = {COND_CHAT_OFF};
  extra->x = track_x + GetParam().dx;
  extra->y = 700;
  extra->rect_w = GetParam().w;
  extra->rect_h = GetParam().h;
  extra->rect_layer_colors = {ColorSpec::solid({0.5, 0.5, 0.5})};
  // The rectangle has to be in the state before the names are rebuilt and before apply() runs, or
  // the lookup and the sweep would not meet it.
  s.project->model->states.front()->objects.push_back(std::move(extra));
  s.project->rebuild_names();
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  // Comparing two booleans checks both directions: a rectangle that must go is hidden, and one
  // that must stay is left visible.
  EXPECT_EQ(s.named("Rect 990").transparency == 0, GetParam().hidden);
}
// The cases sit on both sides of each limit. Width counts from 140 (139 stays), height from 40 to
// 90 inclusive (39 and 91 stay), and the distance from the track up to 120 inclusive (121 stays).
// Each staying case breaks one limit only, so a failure points at the limit that moved.
INSTANTIATE_TEST_SUITE_P(Cases, SweepTest,
                         ::testing::Values(SweepCase{"row", 0, 140, 40, true}, SweepCase{"tall", 0, 140, 90, true},
                                           SweepCase{"narrow", 0, 139, 60, false},
                                           SweepCase{"short", 0, 160, 39, false},
                                           SweepCase{"too_tall", 0, 160, 91, false},
                                           SweepCase{"near", 120, 160, 60, true},
                                           SweepCase{"far", 121, 160, 60, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChatScreenTest, TheBadgeCountsUnreadOnTheChatButtonWhileClosed) {
  SocialScreens s;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "hello " + std::to_string(i)).ok);
  s.show({"Friends, Chat closed"});
  s.chat.apply(*s.project);
  // These references are held across several apply() calls, so apply() has to change the objects
  // in place rather than replace them.
  const EditorObject& badge = s.named(BADGE_NAME);
  const EditorObject& button = s.named("Chat 2");
  // Ten messages are unread, yet the badge shows a single digit: the count stops at 9.
  EXPECT_EQ(badge.text, "9");
  EXPECT_EQ(badge.transparency, 1);
  EXPECT_FALSE(badge.has_hitbox);
  // The badge's centre lies 6.5 in from the button's right edge and 6.5 down from its top, with y
  // growing downwards. For a button 100 wide centred at x = 200 that is 200 + 50 - 6.5 = 243.5.
  EXPECT_EQ(badge.x, button.x + button.box_width / 2 - 6.5);
  EXPECT_EQ(badge.y, button.y - button.box_height / 2 + 6.5);
  EXPECT_EQ(badge.rect_layer_colors, (model::ColorList{ColorSpec::solid(BADGE_GREEN)}));
  // Opening the chat hides it and reads the shown thread.
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  EXPECT_EQ(badge.transparency, 0);
  s.chat.apply(*s.project);  // the partner chosen on the first frame is read from the next one
  EXPECT_EQ(s.ann.chat.unread_total(), 0);
  s.show({"Friends, Chat closed"});
  s.chat.apply(*s.project);
  // Closing the chat again must not bring the old count back, since the thread was read while it
  // was open.
  EXPECT_EQ(badge.text, "");
  EXPECT_EQ(badge.transparency, 0);
}

TEST(ChatScreenTest, TheBadgeShowsTheCountBelowTen) {
  SocialScreens s;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "hi").ok);
  s.show({"Friends, Chat closed"});
  s.chat.apply(*s.project);
  EXPECT_EQ(s.named(BADGE_NAME).text, "3");
}

// Nine partners fill the nine rows exactly, so there is nothing to scroll: the thumb is hidden and
// a wheel turn over the track leaves the scroll at 0.
TEST(ChatScreenTest, TheSidebarThumbIsHiddenForNinePartners) {
  ManyPartners p(9);
  p.s.show({COND_CHAT_OFF});
  p.s.chat.apply(*p.s.project);
  EXPECT_EQ(p.s.named(chat_variant_off().side_thumb).transparency, 0);
  p.s.chat.handle_wheel(*p.s.project, p.s.named(chat_variant_off().side_track).x, p.s.named(chat_variant_off().side_track).y, -1);
  EXPECT_EQ(p.s.chat.sidebar_scroll(), 0);
}

TEST(ChatScreenTest, SidebarThumbMathsPressAndDrag) {
  ManyPartners p(12);
  SocialScreens& s = p.s;
  const ChatVariant& v = chat_variant_off();
  s.show({COND_CHAT_OFF});
  // The scroll is set before apply() because apply() is what places the thumb.
  s.chat.set_sidebar_scroll(2);
  s.chat.apply(*s.project);
  const EditorObject& track = s.named(v.side_track);
  const EditorObject& thumb = s.named(v.side_thumb);
  const double th = track.rect_h;
  // The thumb covers the share of partners in view, 9 of 12, but is never shorter than 40.
  const double h = std::max(40.0, th * 9 / 12);
  EXPECT_EQ(thumb.transparency, 1);
  EXPECT_DOUBLE_EQ(thumb.rect_h, h);
  // Twelve partners in nine rows leave three scroll steps, so scroll 2 puts the thumb two thirds
  // down its free travel. On a track 400 high the thumb is 300, the travel 100, and the centre
  // lies at track.y - 200 + 150 + 66.7, or 16.7 below the track's middle.
  EXPECT_DOUBLE_EQ(thumb.y, track.y - th / 2 + h / 2 + (2.0 / 3) * (th - h));
  EXPECT_EQ(thumb.x, track.x);
  // A press on the track's top jumps to the first page and starts a drag.
  ASSERT_TRUE(s.chat.handle_click(*s.project, track.x, track.y - th / 2 + 1));
  EXPECT_EQ(s.chat.sidebar_scroll(), 0);
  EXPECT_TRUE(s.chat.dragging());
  // The pointer is half a track beyond the lower end, so the result must clamp to the last page,
  // 12 - 9 = 3.
  s.chat.handle_drag(*s.project, track.x, track.y + th);
  EXPECT_EQ(s.chat.sidebar_scroll(), 3);
  s.chat.handle_release();
  EXPECT_FALSE(s.chat.dragging());
  // The slots show the page.
  s.chat.apply(*s.project);
  const auto threads = s.chat.threads_for_sidebar();
  EXPECT_EQ(s.named(v.slots[0]).text, threads[3].username);
}

TEST(ChatScreenTest, WheelChainSidebarThenMessagesThenChrome) {
  ManyPartners p(12);
  SocialScreens& s = p.s;
  const ChatVariant& v = chat_variant_off();
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  // Over a hidden partner row too: one row per turn, clamped.
  EditorObject& row8 = s.named(v.row_rects[8]);
  // A negative turn moves down the list and a positive one moves up. Zero also counts as down, as
  // the second call checks.
  EXPECT_TRUE(s.chat.handle_wheel(*s.project, row8.x, row8.y, -1));
  EXPECT_EQ(s.chat.sidebar_scroll(), 1);
  EXPECT_TRUE(s.chat.handle_wheel(*s.project, row8.x, row8.y, 0));
  EXPECT_EQ(s.chat.sidebar_scroll(), 2);
  // Five more turns from scroll 2 would reach 7, but the last page starts at 3.
  for (int i = 0; i < 5; ++i) s.chat.handle_wheel(*s.project, row8.x, row8.y, -1);
  EXPECT_EQ(s.chat.sidebar_scroll(), 3);
  EXPECT_TRUE(s.chat.handle_wheel(*s.project, row8.x, row8.y, 1));
  EXPECT_EQ(s.chat.sidebar_scroll(), 2);
  // Over the messages without a drawn history nothing moves but the turn is taken.
  const EditorObject& guide = s.named(v.msg_panel);
  EXPECT_TRUE(s.chat.handle_wheel(*s.project, guide.x, guide.y, 1));
  EXPECT_EQ(s.chat.msg_scroll(), 0);
  EXPECT_FALSE(s.chat.handle_wheel(*s.project, 5, 5, 1));
  s.show({});
  // The same point was taken a moment ago; without a chat condition the panel is closed and must
  // let the wheel through.
  EXPECT_FALSE(s.chat.handle_wheel(*s.project, guide.x, guide.y, 1));
}

TEST(ChatScreenTest, PressChain) {
  ManyPartners p(2);
  SocialScreens& s = p.s;
  const ChatVariant& v = chat_variant_off();
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  // A row picks its partner.
  const EditorObject& row1 = s.named(v.row_rects[1]);
  ASSERT_TRUE(s.chat.handle_click(*s.project, row1.x, row1.y));
  // The list is fetched after the press, so this also requires that picking a partner does not
  // move its thread to another row.
  EXPECT_EQ(s.chat.active_code(), s.chat.threads_for_sidebar()[1].friend_code);
  // The compose box focuses the draft.
  const EditorObject& input = s.named(v.input);
  ASSERT_TRUE(s.chat.handle_click(*s.project, input.x, input.y));
  EXPECT_EQ(s.fields.focused(), std::optional<std::string>(FIELD_DRAFT));
  // The close toggle is not taken even though it lies on the chrome.
  const EditorObject& close = s.named(v.close_rect);
  // False tells the caller the press is still free, which the toggle needs. The check for it
  // therefore has to come before the panel swallows whatever lands on it.
  EXPECT_FALSE(s.chat.handle_click(*s.project, close.x, close.y));
  // The panel swallows; outside it nothing is taken; a closed chat takes nothing.
  const EditorObject& panel = s.named("Rect 114");
  // A point 3 inside the lower left corner of the panel, away from the rows and the compose box.
  EXPECT_TRUE(s.chat.handle_click(*s.project, panel.x - panel.rect_w / 2 + 3, panel.y + panel.rect_h / 2 - 3));
  EXPECT_FALSE(s.chat.handle_click(*s.project, 5, 5));
  s.show({});
  EXPECT_FALSE(s.chat.handle_click(*s.project, input.x, input.y));
}

TEST(ChatScreenTest, EnterSendsOnlyFromTheDraftAndSendEmptiesIt) {
  SocialScreens s;
  ASSERT_TRUE(s.ann.chat.open_or_create(s.bob_code, "bob").ok);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  s.fields.set(FIELD_DRAFT, "gg wp");
  EXPECT_FALSE(s.chat.handle_key("ENTER", *s.project));  // another field (none) has the focus
  s.fields.focus_field(FIELD_DRAFT);
  // A scroll other than 0 is set first so that the return to the newest message after sending can
  // be seen.
  s.chat.set_msg_scroll(4);
  EXPECT_TRUE(s.chat.handle_key("ENTER", *s.project));
  EXPECT_EQ(s.fields.get(FIELD_DRAFT), "");
  EXPECT_EQ(s.fields.caret(), 0);
  EXPECT_EQ(s.chat.msg_scroll(), 0);
  // Exactly one message also proves that the earlier ENTER, pressed without focus on the draft,
  // sent nothing.
  ASSERT_EQ(s.ann.chat.get_messages(s.bob_code).size(), 1u);
  EXPECT_EQ(s.bob.chat.get_messages(s.ann_code).back().text, "gg wp");
  EXPECT_FALSE(s.chat.handle_key("TAB", *s.project));
}

TEST(ChatScreenTest, SendWithoutAPartnerKeepsTheDraft) {
  SocialScreens s(false);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  s.fields.set(FIELD_DRAFT, "anyone?");
  const EditorObject& send = s.named(chat_variant_off().send);
  // The press counts as taken even though the send is refused; the reason goes to the status and
  // the draft stays for another try.
  ASSERT_TRUE(s.chat.handle_click(*s.project, send.x, send.y));
  EXPECT_EQ(s.chat.status(), "Pick someone to chat with");
  EXPECT_EQ(s.fields.get(FIELD_DRAFT), "anyone?");
  // The message area says who there is to pick: nobody yet, so a friend first.
  RecordingRenderer r;
  s.chat.draw(r, *s.project);
  const auto texts = r.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(CHAT_NO_PARTNER_LINE)), texts.end());
}

// With nobody to chat with, the way to a friend; with friends and no chat opened, the way to open one.
TEST(ChatScreenTest, WithoutAnOpenChatTheAreaSaysWhatToDoNext) {
  // A fresh fixture is built for each case, and each case checks that its own line is drawn and
  // that the other one is not.
  for (const bool befriended : {false, true}) {
    SocialScreens s(befriended);
    s.show({COND_CHAT_OFF});
    s.chat.apply(*s.project);
    ASSERT_EQ(s.chat.active_code(), "");
    RecordingRenderer r;
    s.chat.draw(r, *s.project);
    const auto texts = r.texts();
    const std::string wanted(befriended ? CHAT_PICK_FRIEND_LINE : CHAT_NO_PARTNER_LINE);
    const std::string other(befriended ? CHAT_NO_PARTNER_LINE : CHAT_PICK_FRIEND_LINE);
    EXPECT_NE(std::find(texts.begin(), texts.end(), wanted), texts.end()) << "befriended " << befriended;
    EXPECT_EQ(std::find(texts.begin(), texts.end(), other), texts.end()) << "befriended " << befriended;
  }
}

TEST(ChatScreenTest, AThreadWithoutMessagesSaysSoAndOneWithMessagesDoesNot) {
  SocialScreens s;
  ASSERT_TRUE(s.ann.chat.open_or_create(s.bob_code, "bob").ok);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  // Every call records into a new renderer, so text from an earlier frame cannot satisfy the
  // search.
  const auto line_drawn = [&] {
    RecordingRenderer r;
    s.chat.draw(r, *s.project);
    const auto texts = r.texts();
    return std::find(texts.begin(), texts.end(), std::string(CHAT_NO_MESSAGES_LINE)) != texts.end();
  };
  EXPECT_TRUE(line_drawn());
  ASSERT_TRUE(s.ann.chat.send_message(s.bob_code, "hi").ok);
  // There is no apply() after the message, so draw() itself has to pick up the changed history.
  EXPECT_FALSE(line_drawn());
}

// A draft and partner that send() must refuse, with the exact status expected.
struct RefusalCase {
  const char* name;
  std::string draft;
  std::string partner;  // empty: bob
  std::string expected;
};
class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};
TEST_P(RefusalTest, TheRefusalIsDrawnInsideThePanelAboveTheComposeBox) {
  SocialScreens s;
  ASSERT_TRUE(s.ann.chat.open_or_create(s.bob_code, "bob").ok);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  // Setting the code directly goes round open_friend(), which already rejects a code such as "AB",
  // so the check inside send() is the one exercised.
  if (!GetParam().partner.empty()) s.chat.set_active_code(GetParam().partner);
  s.fields.set(FIELD_DRAFT, GetParam().draft);
  s.chat.send(*s.project);
  EXPECT_EQ(s.chat.status(), GetParam().expected);
  EXPECT_EQ(s.fields.get(FIELD_DRAFT), GetParam().draft);
  EXPECT_TRUE(s.printed("[chat] send: " + GetParam().expected));
  RecordingRenderer r;
  s.chat.draw(r, *s.project);
  const EditorObject& input = s.named(chat_variant_off().input);
  const EditorObject& guide = s.named(chat_variant_off().msg_panel);
  // Without this flag the test would pass when no status text is drawn at all, because the loop
  // skips every text of another colour.
  bool drawn = false;
  for (const auto* t : r.textboxes()) {
    if (t->options.color != engine::color_from_rgb(CHAT_STATUS_RED)) continue;
    drawn = true;
    EXPECT_EQ(t->options.position.x, input.x);
    // Between the bubbles' band and the compose box, so no panel edge cuts it.
    EXPECT_GE(t->options.position.y - 6.5, guide.y + guide.rect_h / 2 - 14);
    EXPECT_LE(t->options.position.y + 6.5, input.y - input.rect_h / 2);
    EXPECT_EQ(t->options.font_size, 13);
    EXPECT_LE(scene::measure_text_width(t->text, "arial", 13), input.rect_w + 1);
    // Only the friends list refusal, at 46 characters, is too long for this comparison; for it the
    // width limit above is what counts.
    if (GetParam().expected.size() < 40) {
      EXPECT_EQ(t->text, GetParam().expected);
    }
  }
  EXPECT_TRUE(drawn);
}
// The long draft is one character over the limit of 120. The last two cases separate a malformed
// code from a well-formed one that belongs to no friend, as each has its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusalTest,
    ::testing::Values(RefusalCase{"blank", "   ", "", "Type a message first"},
                      RefusalCase{"too_long", std::string(121, 'a'), "", "Message too long (120 max)"},
                      RefusalCase{"link", "see www.example.com now", "", "Links are not allowed in chat"},
                      RefusalCase{"short_code", "hi", "AB", "Invalid friend code"},
                      RefusalCase{"not_a_friend", "hi", "ZZZZ-9999", "Can only chat with people on your friends list"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChatScreenTest, AWordOffTheAllowListIsNamed) {
  SocialScreens s;
  ASSERT_TRUE(s.ann.chat.open_or_create(s.bob_code, "bob").ok);
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  s.fields.set(FIELD_DRAFT, "hello qzxqzxq");
  s.chat.send(*s.project);
  EXPECT_EQ(s.chat.status().front(), '"');
  // The status opens with a quote, then the refused word, then this fixed ending.
  EXPECT_TRUE(s.chat.status().ends_with("\" is not allowed (no profanity or misspellings)")) << s.chat.status();
  // A good send clears it.
  s.fields.set(FIELD_DRAFT, "hello");
  s.chat.send(*s.project);
  EXPECT_EQ(s.chat.status(), "");
}

TEST(ChatScreenTest, OpenFriendScrollsTheSidebarUpToThePartner) {
  ManyPartners p(12);
  SocialScreens& s = p.s;
  s.show({COND_FRIENDS_LIST, COND_CHAT_ON});
  s.chat.apply(*s.project);
  const auto threads = s.chat.threads_for_sidebar();
  // Scroll 3 shows threads 3 to 11, so thread 1 lies above the first row. Opening it must bring
  // the scroll to 1, which makes it the first row shown.
  s.chat.set_sidebar_scroll(3);
  ASSERT_TRUE(s.chat.open_friend(threads[1].friend_code, threads[1].username));
  EXPECT_EQ(s.chat.sidebar_scroll(), 1);
  EXPECT_TRUE(s.printed("[chat] open " + threads[1].username));
  // A partner below the first shown row leaves the sidebar where it is.
  ASSERT_TRUE(s.chat.open_friend(threads[10].friend_code, ""));
  EXPECT_EQ(s.chat.sidebar_scroll(), 1);
  EXPECT_TRUE(s.printed("[chat] open " + threads[10].friend_code));
  EXPECT_FALSE(s.chat.open_friend("AB", "x"));
  EXPECT_EQ(s.chat.status(), "Invalid friend code");
  // A refused open leaves the previous partner active.
  EXPECT_EQ(s.chat.active_code(), threads[10].friend_code);
}

TEST(ChatScreenTest, MessagesFromBothSidesAndTheMessageScrollbarPress) {
  SocialScreens s;
  for (int i = 0; i < 20; ++i) {
    ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "hello " + std::to_string(i)).ok);
    ASSERT_TRUE(s.ann.chat.send_message(s.bob_code, "gg wp").ok);
  }
  s.show({COND_CHAT_OFF});
  s.chat.apply(*s.project);
  RecordingRenderer r;
  s.chat.draw(r, *s.project);
  // The geometry is read after a draw(), which lays out the bubbles and the scrollbar; the presses
  // below depend on it.
  ASSERT_TRUE(s.chat.msg_scroll_geom());
  // A copy, so these numbers stay those of the first frame when a later draw() moves the thumb.
  const MsgScrollGeom g = *s.chat.msg_scroll_geom();
  EXPECT_GT(g.max_scroll, 0);
  // A press on the track's top shows the oldest; a grab on the thumb drags.
  ASSERT_TRUE(s.chat.handle_click(*s.project, g.track_x, g.track_y0));
  // This bar runs opposite to the sidebar's: 0 is the newest message at the bottom, and the
  // largest scroll is at the top.
  EXPECT_EQ(s.chat.msg_scroll(), g.max_scroll);
  r.reset();
  s.chat.draw(r, *s.project);
  // The thumb has moved to the top, so its centre must be taken from the new frame; the one in `g`
  // still describes the bottom position.
  const MsgScrollGeom top = *s.chat.msg_scroll_geom();
  ASSERT_TRUE(s.chat.handle_click(*s.project, top.track_x, top.thumb_cy));
  EXPECT_TRUE(s.chat.dragging());
  s.chat.handle_drag(*s.project, top.track_x, top.track_y1 + 100);
  EXPECT_EQ(s.chat.msg_scroll(), 0);
  s.chat.handle_release();
  // The compose box and Send are drawn again over the bubbles.
  const auto texts = r.texts();
  // The recorder was reset before the second draw, so these texts belong to that one frame and the
  // last of them is what was painted on top.
  EXPECT_EQ(texts.back(), "Send");
  // A message another window delivers shows on the next frame.
  ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "gg").ok);
  r.reset();
  s.chat.draw(r, *s.project);
  const auto after = r.texts();
  ASSERT_GE(after.size(), 2u);
  // The drag left the scroll at 0, so the newest bubble is in view. Its text is the last before
  // "Send", hence the second from the end.
  EXPECT_EQ(after[after.size() - 2], "gg");
}

}  // namespace
}  // namespace morlo::screens
