// screens/tests/friends_chat_process_test.cpp — the Friends List and the chat with the other window
// in its own process (the services driver) on the same folders: its request pops up, the accept
// reaches it, its presence shows and its message raises the badge.
#include <gtest/gtest.h>

#include "screens/tests/social_screens_fixture.h"

namespace morlo::screens {
namespace {

using testing::SocialScreens;

TEST(FriendsChatProcessTest, ARequestPresenceAndAMessageFromAnotherProcess) {
  ASSERT_TRUE(services::test::driver_available());
  SocialScreens s(false);
  const services::test::DriverOptions eve{.profile = "eve", .now = s.world.clock->now()};
  ASSERT_EQ(services::test::run_driver(s.world, eve, {"register", "eve", "eve@example.com", "pass1", "Eve E"})
                .answer["ok"],
            true);
  const std::string eve_code = services::test::run_driver(s.world, eve, {"whoami"}).answer["friend_code"];
  ASSERT_EQ(services::test::run_driver(s.world, eve, {"send-request", s.ann_code, "ann"}).answer["ok"], true);

  s.show({"Home", COND_FRIENDS_LIST});
  s.friends.apply(*s.project);
  ASSERT_TRUE(s.friends.incoming_request_open(*s.project));
  EXPECT_EQ(s.named(OBJ_INCOMING_TITLE).text, "Eve E sent you a Friend Request");
  const EditorObject& accept = s.named(OBJ_INCOMING_ACCEPT);
  ASSERT_TRUE(s.friends.handle_incoming_request_click(*s.project, accept.x, accept.y));
  EXPECT_EQ(s.friends.active_status(), "You and Eve E are now friends");
  const Json theirs = services::test::run_driver(s.world, eve, {"friends"}).answer;
  ASSERT_TRUE(theirs.is_array());
  ASSERT_EQ(theirs.size(), 1u);

  ASSERT_EQ(services::test::run_driver(s.world, eve, {"heartbeat"}).exit_code, 0);
  s.friends.apply(*s.project);
  ASSERT_EQ(s.list().list_items.size(), 1u);
  EXPECT_EQ(s.list().list_items[0][2], "Online");

  ASSERT_EQ(services::test::run_driver(s.world, eve, {"chat-send", s.ann_code, "gg wp"}).answer["ok"], true);
  s.show({"Home", "Friends, Chat closed"});
  s.chat.apply(*s.project);
  EXPECT_EQ(s.named(BADGE_NAME).text, "1");
  EXPECT_EQ(s.named(BADGE_NAME).transparency, 1);
}

}  // namespace
}  // namespace morlo::screens
