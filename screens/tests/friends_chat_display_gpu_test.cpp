// screens/tests/friends_chat_display_gpu_test.cpp — the Friends List, its dialogs and the chat drawn
// through the client's frame on the real renderer over two real profiles, read back from the X
// server, one picture per state, each checked by sampled pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <functional>

#include "designer/scene/list_layout.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/scene_hooks.h"
#include "screens/tests/social_screens_fixture.h"
#include "shared_engine/font_registry.h"
#include "screens/tests/display_capture.h"
#include "shared_engine/renderer.h"

namespace morlo::screens {
namespace {

using testing::SocialScreens;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int W = 1400;
constexpr int H = 1000;

// The client's frame draws the screens of these slots over the profile's project.
void wire(SocialScreens& s, runtime::ScreenSlots& slots) {
  slots.text_fields = &s.fields;
  slots.form_error = &s.fields;
  slots.friends = &s.friends;
  slots.chat = &s.chat;
  s.ctx.context.slots = &slots;
  s.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
}

class FriendsChatDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = testing::open_display_renderer(W, H, "Morlo friends and chat");
  }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  void SetUp() override { wire(s, slots); }

  morlo::testing::CapturedImage frame(const std::string& name) {
    return testing::capture_client_frame(*renderer_, *s.project, s.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "friends_chat" / (name + ".png"));
  }
  Pixel at(const morlo::testing::CapturedImage& img, double x, double y) {
    return img.pixel(static_cast<int>(std::lround(x - s.project->view.x0)),
                     static_cast<int>(std::lround(y - s.project->view.y0)));
  }
  // Pixels of a design box that pass the test.
  int count(const morlo::testing::CapturedImage& img, double x0, double y0, double x1, double y1,
            const std::function<bool(const Pixel&)>& test) {
    int n = 0;
    for (double y = y0; y <= y1; y += 1)
      for (double x = x0; x <= x1; x += 1) n += test(at(img, x, y));
    return n;
  }
  static Rgb fill_of(const EditorObject& o) {
    return o.rect_layer_colors.empty() || o.rect_layer_colors.back().stops.empty() ? DIALOG_FILL
                                                                                   : o.rect_layer_colors.back().stops.front();
  }
  static bool green(const Pixel& p) { return p[1] > 140 && p[0] < 90 && p[2] < 130; }
  static bool red(const Pixel& p) { return p[0] > 160 && p[1] < 110 && p[2] < 110; }
  static bool light(const Pixel& p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; }

  double list_top() {
    EditorObject& list = s.list();
    return list.y - scene::list_metrics(list).h / 2;
  }

  SocialScreens s;
  runtime::ScreenSlots slots;
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> FriendsChatDisplayGpuTest::renderer_;

TEST_F(FriendsChatDisplayGpuTest, FriendsListModesRequestsAndTheRemoval) {
  s.bob.friends.heartbeat();
  s.show({"Home", COND_FRIENDS_LIST});

  // 1. The base list with its Status column: Bob's row shows.
  auto shot = frame("01_base_list_status");
  EditorObject& list = s.list();
  ASSERT_EQ(list.list_items.size(), 1u);
  EXPECT_EQ(list.list_items[0][2], "Online");
  const scene::ListMetrics m = scene::list_metrics(list);
  const double body = list_top() + m.bands_h();
  EXPECT_GT(count(shot, list.x - m.w / 2 + 10, body + 4, list.x + m.w / 2 - 20, body + m.unit_h - 4, light), 20)
      << "no row text";
  EXPECT_EQ(list.list_items[0][1], s.bob_code) << "the code as Bob's Profile shows it";
  // Every row ends at one right edge: the gutter beside the rows is one colour all the way down.
  const double gutter_x = list.x + m.w / 2 - std::max(6.0, m.scroll_gutter) / 2;
  const Pixel gutter = at(shot, gutter_x, body + m.unit_h / 2);
  for (int row = 1; row < 6; ++row)
    EXPECT_EQ(at(shot, gutter_x, body + (row + 0.5) * m.unit_h), gutter) << "row " << row << " sticks out";

  // 2. Add mode with a pick.
  scene::set_mode(list, MODE_ADD);
  const services::DirectoryUser& sample = services::sample_directory().front();
  for (char c : sample.username) ASSERT_TRUE(s.friends.handle_char(std::string(1, c), *s.project));
  s.friends.apply(*s.project);
  ASSERT_FALSE(list.list_items.empty());
  // "Add" with nothing picked says so in red above the list, where the eye is.
  ASSERT_TRUE(s.friends.handle_key("ENTER", *s.project));
  ASSERT_EQ(s.friends.active_status(), "Select someone first");
  shot = frame("02_add_mode_nothing_picked");
  EXPECT_GT(count(shot, list.x - 120, list_top() - 26, list.x + 120, list_top() - 10, red), 30);
  const double row0 = body + m.unit_h / 2;
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row0));
  shot = frame("02_add_mode_pick");
  EXPECT_EQ(list.extras.at(std::string(scene::FRIENDS_SELECTED_EXTRA)), Json::array({sample.friend_code}));
  // The pick shows in the client's green.
  const Pixel picked = at(shot, list.x - m.w / 2 + 4, row0);
  EXPECT_NEAR(picked[0], 255 * scene::FRIEND_PICKED_RGB[0], 12);
  EXPECT_NEAR(picked[1], 255 * scene::FRIEND_PICKED_RGB[1], 12);

  // 3. "Friend Request sent", on one line above the list.
  ASSERT_TRUE(s.friends.handle_key("ENTER", *s.project));
  shot = frame("03_request_sent");
  EXPECT_EQ(s.friends.active_status(), "Friend Request sent");
  const double status_y = list_top() - 18;
  EXPECT_GT(count(shot, list.x - 120, status_y - 8, list.x + 120, status_y + 8, green), 30);
  // Only one line: nothing green where the list's own line would be (16 above the top, 2 lower).
  EXPECT_EQ(count(shot, list.x - 150, list_top() - 5, list.x + 150, list_top() - 3, green), 0);

  // 11. The dimmed delete confirmation.
  ASSERT_TRUE(s.friends.handle_key("ESCAPE", *s.project));
  s.friends.apply(*s.project);
  // The probe: the fill of Home's "Browse Store" button, clear of its caption.
  const EditorObject& store = s.named("Store 2");
  const double probe_x = store.x - store.box_width / 2 + 12, probe_y = store.y;
  const Pixel before = at(frame("11_before_dim"), probe_x, probe_y);
  // A row press in delete mode, after the list was drawn, names Bob as the service knows him.
  scene::set_mode(list, MODE_DELETE);
  s.friends.apply(*s.project);
  frame("11_delete_mode");
  ASSERT_TRUE(s.friends.handle_click(*s.project, list.x, row0));
  ASSERT_EQ(s.friends.pending_removal_code(), s.bob_code);
  shot = frame("11_delete_confirm");
  // Darkened once to 45 %: a second dim would leave about 30 %.
  const Pixel dimmed = at(shot, probe_x, probe_y);
  ASSERT_GT(before[1], 120) << "the probe is not on the green button";
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(dimmed[c], 0.55 * before[c], 8) << "channel " << c;
  // The confirmation style's panel: 440 x 220 of its fill, the dim right outside it.
  const EditorObject& panel = s.named(OBJ_DELETE_PANEL);
  const Rgb fill = fill_of(panel);
  const auto is_fill = [&](const Pixel& p) {
    return std::abs(p[0] - 255 * fill[0]) < 12 && std::abs(p[1] - 255 * fill[1]) < 12 &&
           std::abs(p[2] - 255 * fill[2]) < 12;
  };
  EXPECT_EQ(panel.rect_w, 440);
  EXPECT_EQ(panel.rect_h, 220);
  EXPECT_TRUE(is_fill(at(shot, panel.x - 150, panel.y + 80)));
  EXPECT_TRUE(is_fill(at(shot, panel.x - 214, panel.y)));
  EXPECT_TRUE(is_fill(at(shot, panel.x, panel.y + 104)));
  EXPECT_FALSE(is_fill(at(shot, panel.x - 224, panel.y)));
  EXPECT_FALSE(is_fill(at(shot, panel.x, panel.y + 114)));
  // Rounded red Yes: its corner pixel is the panel's fill, its body red.
  const EditorObject& yes = s.named(OBJ_DELETE_YES);
  EXPECT_TRUE(red(at(shot, yes.x - yes.box_width / 2 + 8, yes.y)));
  EXPECT_TRUE(is_fill(at(shot, yes.x - yes.box_width / 2 + 1, yes.y - yes.box_height / 2 + 1))) << "a square corner";
  EXPECT_TRUE(s.printed("[client] delete confirm open 'Bob B' " + s.bob_code));
  // At the subtitle's place, the line that names whom Yes removes, drawn whole inside the panel.
  EXPECT_EQ(s.friends.pending_removal_line(), "Remove Bob B from your friends?");
  const EditorObject& sub = s.named(OBJ_DELETE_SUB);
  const auto line = testing::ink_span(shot, s.project->view, panel.x - 200, panel.x + 200, sub.y - 6, sub.y + 6,
                                      [](const Pixel& p) { return std::min({p[0], p[1], p[2]}) > 120; });
  ASSERT_TRUE(line) << "no line naming the friend";
  EXPECT_NEAR(line->second - line->first,
              scene::measure_text_width(s.friends.pending_removal_line(), sub.font_type, sub.font_size), 8);
}

TEST(FriendsChatEmptyDisplayGpuTest, AFriendlessListAndChatSayWhatToDo) {
  auto renderer = testing::open_display_renderer(W, H, "Morlo no friends");
  SocialScreens s(false);
  runtime::ScreenSlots slots;
  wire(s, slots);
  s.show({"Home", COND_FRIENDS_LIST, COND_CHAT_ON});
  s.chat.apply(*s.project);
  s.fields.set(FIELD_DRAFT, "anyone?");
  s.chat.send(*s.project);
  const auto shot = testing::capture_client_frame(*renderer, *s.project, s.ctx.context, W, H,
                                                  morlo::testing::test_output_dir() / "screens" / "friends_chat" /
                                                      "13_no_friends_no_chat.png");
  renderer->close();
  const auto at = [&](double x, double y) {
    return shot.pixel(static_cast<int>(std::lround(x - s.project->view.x0)),
                      static_cast<int>(std::lround(y - s.project->view.y0)));
  };
  const auto count = [&](double x0, double y0, double x1, double y1, auto test) {
    int n = 0;
    for (double y = y0; y <= y1; y += 1)
      for (double x = x0; x <= x1; x += 1) n += test(at(x, y));
    return n;
  };
  const auto light = [](const Pixel& p) { return p[0] > 170 && p[1] > 170 && p[2] > 170; };
  EditorObject& list = s.list();
  const scene::ListMetrics m = scene::list_metrics(list);
  const double body = list.y - m.h / 2 + m.bands_h();
  EXPECT_GT(count(list.x - m.w / 2 + 10, body + 4, list.x + m.w / 2 - 20, body + 2 * m.unit_h, light), 40)
      << "no line in the empty list";
  // No zebra rows: the body below the line is one colour.
  EXPECT_EQ(at(list.x, body + 5 * m.unit_h), at(list.x, body + 6.5 * m.unit_h));
  const EditorObject& guide = s.named(chat_variant_on().msg_panel);
  EXPECT_GT(count(guide.x - guide.rect_w / 2 + 14, guide.y - 12, guide.x + guide.rect_w / 2 - 14, guide.y + 12, light),
            40)
      << "no line in the empty chat";
  EXPECT_EQ(s.fields.get(FIELD_DRAFT), "anyone?");
}

TEST_F(FriendsChatDisplayGpuTest, IncomingRequestPopupChipAcceptAndAFailedAccept) {
  // Cat and Dan ask Ann; Dan's own record of the request is lost afterwards.
  services::test::SocialProfile cat(s.world, "cat");
  cat.sign_up("cat", "Cat C");
  ASSERT_TRUE(cat.friends.send_friend_request(s.ann_code, "ann").ok);
  cat.friends.heartbeat();
  s.world.clock->advance(1);
  services::test::SocialProfile dan(s.world, "dan");
  dan.sign_up("dan", "Dan D");
  ASSERT_TRUE(dan.friends.send_friend_request(s.ann_code, "ann").ok);
  dan.services.store.update([](Json& state) { state["friend_requests_out"] = Json::array(); });
  s.show({"Home", COND_FRIENDS_LIST});

  // 4. The notice under the top bar, its chip inside its top right corner.
  auto shot = frame("04_incoming_popup");
  ASSERT_TRUE(s.friends.incoming_request_open(*s.project));
  const EditorObject& panel = s.named(OBJ_INCOMING_PANEL);
  EXPECT_NEAR(at(shot, panel.x - panel.rect_w / 2 + 12, panel.y)[0], 255 * fill_of(panel)[0], 12);
  EXPECT_GT(count(shot, panel.x - 150, panel.y - 32, panel.x + 150, panel.y - 16, light), 30) << "no title";
  const auto [cx, cy] = s.friends.chip_center();
  EXPECT_GT(count(shot, cx - 4, cy - 3, cx + 4, cy + 3, light), 5) << "no triangle in the chip";
  const double right = panel.x + panel.rect_w / 2, top = panel.y - panel.rect_h / 2;
  EXPECT_EQ(count(shot, right + 2, top - 6, right + 40, panel.y, light), 0) << "something pokes out of the notice";
  const EditorObject& accept = s.named(OBJ_INCOMING_ACCEPT);
  EXPECT_TRUE(green(at(shot, accept.x - accept.box_width / 2 + 8, accept.y)));

  // 5. Minimised to its chip: the page under the notice is the page as it is without it, "Browse
  // Store" whole in both.
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, cx, cy));
  const auto chip = frame("05_incoming_chip");
  EXPECT_GT(count(chip, cx - 4, cy - 3, cx + 4, cy + 3, light), 5) << "no triangle in the chip";
  EXPECT_FALSE(green(at(chip, accept.x - accept.box_width / 2 + 8, accept.y)));
  const EditorObject& store = s.named("Store 2");
  int changed = 0, store_green = 0;
  for (double y = store.y - store.box_height / 2; y <= store.y + store.box_height / 2; y += 1) {
    for (double x = store.x - store.box_width / 2; x <= store.x + store.box_width / 2; x += 1) {
      changed += at(shot, x, y) != at(chip, x, y);
      store_green += green(at(shot, x, y));
    }
  }
  EXPECT_EQ(changed, 0) << "the notice covers Browse Store";
  EXPECT_GT(store_green, 5000) << "no Browse Store under the probe";
  shot = chip;

  // 6. Accepted: "You and Cat C are now friends", Cat online.
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, cx, cy));
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, accept.x, accept.y));
  shot = frame("06_now_friends");
  EXPECT_EQ(s.friends.active_status(), "You and Cat C are now friends");
  const EditorObject& list = s.list();
  auto cat_row = std::find_if(list.list_items.begin(), list.list_items.end(),
                              [&](const std::vector<std::string>& row) { return row[0] == "cat"; });
  ASSERT_NE(cat_row, list.list_items.end()) << ::testing::PrintToString(list.list_items);
  EXPECT_EQ((*cat_row)[2], "Online");
  EXPECT_GT(count(shot, list.x - 120, list_top() - 26, list.x + 120, list_top() - 10, green), 30);

  // 12. Dan's request cannot be verified: the refusal in red.
  ASSERT_TRUE(s.friends.incoming_request_open(*s.project));
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, accept.x, accept.y));
  shot = frame("12_failed_accept");
  EXPECT_EQ(s.friends.active_status(), "That friend request could not be verified.");
  EXPECT_GT(count(shot, list.x - 150, list_top() - 26, list.x + 150, list_top() - 10, red), 30);
}

TEST_F(FriendsChatDisplayGpuTest, ChatBubblesHistoryBadgeAndARefusal) {
  for (int i = 0; i < 12; ++i) {
    ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "hello " + std::to_string(i)).ok);
    ASSERT_TRUE(s.ann.chat.send_message(s.bob_code, "gg wp").ok);
  }
  // 9. The badge on "Chat 2" while the chat is closed.
  ASSERT_TRUE(s.bob.chat.send_message(s.ann_code, "hi").ok);
  s.show({"Home", "Friends, Chat closed"});
  auto shot = frame("09_badge_on_chat_2");
  const EditorObject& badge = s.named(BADGE_NAME);
  EXPECT_EQ(badge.text, "9");
  EXPECT_GT(count(shot, badge.x - 10, badge.y - 10, badge.x + 10, badge.y + 10, green), 60);

  // 7. Bubbles from both sides.
  s.show({"Home", COND_CHAT_OFF});
  s.chat.apply(*s.project);
  shot = frame("07_chat_bubbles");
  ASSERT_EQ(s.chat.active_code(), s.bob_code);
  const EditorObject& guide = s.named("Chat Space 2");
  const MsgArea area{guide.x - guide.rect_w / 2, guide.y - guide.rect_h / 2, guide.rect_w, guide.rect_h};
  const MsgWidths w = msg_widths(area);
  auto bubble = [](const Pixel& p) { return p[0] > 165 && p[0] < 215 && std::abs(p[0] - p[2]) < 12; };
  const double band_bottom = area.y0 + area.h - 14;
  EXPECT_GT(count(shot, w.inner_right - 30, area.y0 + 20, w.inner_right - 5, band_bottom - 15, bubble), 100)
      << "no own bubble at the right";
  EXPECT_GT(count(shot, w.inner_left + 5, area.y0 + 20, w.inner_left + 30, band_bottom - 15, bubble), 100)
      << "no partner bubble at the left";
  // Their corners are rounded: just inside a partner bubble's top-left corner the panel shows, a
  // little along the top edge the bubble.
  const double column = w.inner_left + 20;
  double edge = -1;
  for (double y = area.y0 + 12; y < band_bottom && edge < 0; y += 1) {
    if (!bubble(at(shot, column, y - 1)) && bubble(at(shot, column, y))) edge = y;
  }
  ASSERT_GE(edge, 0) << "no partner bubble's top edge";
  EXPECT_TRUE(bubble(at(shot, w.inner_left + 16, edge + 1)));
  EXPECT_FALSE(bubble(at(shot, w.inner_left + 1, edge + 1))) << "a square corner";

  // 8. A scrolled history: the thumb at the track's top.
  ASSERT_TRUE(s.chat.msg_scroll_geom());
  const MsgScrollGeom g = *s.chat.msg_scroll_geom();
  ASSERT_GT(g.max_scroll, 0);
  ASSERT_TRUE(s.chat.handle_click(*s.project, g.track_x, g.track_y0));
  shot = frame("08_scrolled_history");
  const MsgScrollGeom top = *s.chat.msg_scroll_geom();
  auto thumb = [](const Pixel& p) { return p[0] < 30 && p[1] < 30 && p[2] < 40; };
  EXPECT_GT(count(shot, top.track_x - 3, top.track_y0 + 4, top.track_x + 3, top.track_y0 + 30, thumb), 40);
  EXPECT_LT(top.thumb_cy, g.thumb_cy);

  // 10. A link is refused under the compose box.
  s.fields.set(FIELD_DRAFT, "see www.example.com");
  s.chat.send(*s.project);
  shot = frame("10_link_refused");
  EXPECT_EQ(s.chat.status(), "Links are not allowed in chat");
  const EditorObject& input = s.named("Rect 113");
  // Between the bubbles' band and the compose box, inside the panel.
  const double input_top = input.y - input.rect_h / 2;
  const double band_end = area.y0 + area.h - 14;
  EXPECT_GT(count(shot, input.x - 100, band_end, input.x + 100, input_top - 1, red), 30);
  EXPECT_EQ(count(shot, input.x - 150, input.y + input.rect_h / 2 + 2, input.x + 150, input.y + input.rect_h / 2 + 24,
                  red),
            0)
      << "the refusal still stands below the compose box";
}

}  // namespace
}  // namespace morlo::screens
