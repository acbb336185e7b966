// shell/services/tests/chat_test.cpp — chat threads: refusals and their messages, the filter in
// between, delivery into the other profile with its unread count, a stranger's message neither
// listed nor counted, friends who are friends only on the platform server, listing order, and two
// processes writing to each other at once.
#include "shell/services/chat.h"

#include <limits>
#include <set>

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/utf8.h"
#include "shell/services/tests/social_fixture.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/social_routes.h"

namespace morlo::services {
namespace {

using morlo::testing::read_text;
using test::DriverOptions;
using test::run_driver;
using test::SocialProfile;
using test::TestWorld;

// Two signed-up profiles in one world, made friends on both sides by a request and its acceptance,
// so a message can go either way.
class ChatTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared. The profiles need the world and the
  // codes come from signing up on the profiles, so this order must stay.
  TestWorld world;
  SocialProfile ann{world, "ann"};
  SocialProfile bob{world, "bob"};
  std::string ann_code = ann.sign_up("ann", "Ann");
  std::string bob_code = bob.sign_up("bob", "Bob");

  // The request has to be stored before Bob can accept it. If either step fails, GoogleTest skips
  // the test body.
  void SetUp() override {
    ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "bob").ok);
    ASSERT_TRUE(bob.friends.accept_incoming_request(ann_code).ok);
  }
};

// A text of exactly `length` code points whose only word is "hi" ("!" is no word).
std::string hi_of_length(std::size_t length) { return "hi" + std::string(length - 2, '!'); }

struct SendCase {
  const char* name;
  std::string text;
  // Bob's code exists only once the fixture has signed him up, later than the table of cases is
  // built, so the table cannot hold it.
  std::string code;  // empty: Bob
  const char* message;
};

// ChatTest already derives from ::testing::Test, so the parameter is added through
// WithParamInterface; TestWithParam would bring in a second Test base.
class ChatRefusalTest : public ChatTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(ChatRefusalTest, RefusedWithItsMessageAndNothingStored) {
  std::string code = GetParam().code.empty() ? bob_code : GetParam().code;
  OpResult result = ann.chat.send_message(code, GetParam().text);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, GetParam().message);
  // Bob's thread is checked on both sides whichever code was used, so a refused text must have
  // reached neither Ann's copy nor Bob's badge.
  EXPECT_TRUE(ann.chat.get_messages(bob_code).empty());
  EXPECT_EQ(bob.chat.unread_total(), 0);
}

// Links are recognised in any letter case and reported as links rather than as unknown words. "gg"
// is accepted elsewhere, but "gg2" is refused as a word of its own. "AB1" is too short to be a
// code, while "CLEO-0001" is well formed but belongs to no friend.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChatRefusalTest,
    ::testing::Values(
        SendCase{"blank", "  \t ", "", "Type a message first"},
        SendCase{"too_long", " " + hi_of_length(121) + " ", "", "Message too long (120 max)"},
        SendCase{"link", "hi www.Example.com", "", "Links are not allowed in chat"},
        SendCase{"link_scheme", "HTTPS://x", "", "Links are not allowed in chat"},
        SendCase{"unknown_word", "hi zorp", "", "\"zorp\" is not allowed (no profanity or misspellings)"},
        SendCase{"letters_and_digits", "gg2", "", "\"gg2\" is not allowed (no profanity or misspellings)"},
        SendCase{"not_a_friend", "hi", "CLEO-0001", "Can only chat with people on your friends list"},
        SendCase{"short_code", "hi", "AB1", "Invalid friend code"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ChatTest, MessageOf120CodePointsPassesTheLengthTest) {
  // "é" takes two bytes, so the text is 3 + 1 + 116 = 120 code points but 121 bytes. A limit
  // counted in bytes would refuse it as too long, and the message below would differ.
  std::string text = "hi " + std::string("\xc3\xa9") + std::string(116, '!');
  ASSERT_EQ(utf8_length(text), 120u);
  // The length test passes; the filter then looks at the words ("é" is not one of them).
  EXPECT_EQ(ann.chat.send_message(bob_code, text).message,
            "\"\xc3\xa9\" is not allowed (no profanity or misspellings)");
  EXPECT_TRUE(ann.chat.send_message(bob_code, hi_of_length(120)).ok);
}

TEST_F(ChatTest, DeliveredMessageRaisesTheOthersBadgeUntilOpened) {
  // A fixed time lets the stored timestamp be compared exactly further down.
  world.clock->set(1'800'000'000);
  OpResult sent = ann.chat.send_message(bob_code, "  hi u  ");
  ASSERT_TRUE(sent.ok) << sent.message;
  EXPECT_EQ(sent.message, "");

  std::vector<ChatMessage> mine = ann.chat.get_messages(bob_code);
  ASSERT_EQ(mine.size(), 1u);
  // Each side keeps its own copy, with "from" seen from the owner of the profile, while the name
  // is the writer's in both. The text is stored trimmed, and Ann's own message does not count as
  // unread for her.
  EXPECT_EQ(mine[0].from, "self");
  EXPECT_EQ(mine[0].username, "Ann");
  EXPECT_EQ(mine[0].text, "hi u");
  EXPECT_EQ(ann.chat.unread_total(), 0);

  std::vector<ChatMessage> theirs = bob.chat.get_messages(ann_code);
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].from, "other");
  EXPECT_EQ(theirs[0].username, "Ann");
  EXPECT_EQ(theirs[0].text, "hi u");
  EXPECT_DOUBLE_EQ(theirs[0].ts, 1'800'000'000);
  EXPECT_EQ(bob.chat.unread_total(), 1);
  ASSERT_TRUE(ann.chat.send_message(bob_code, "gg wp").ok);
  EXPECT_EQ(bob.chat.unread_total(), 2);

  // Threads are keyed by the other person's code, so Bob clears with Ann's. The stored count of
  // the thread is checked as well as the total, since the total is worked out for the caller.
  bob.chat.clear_unread(ann_code);
  EXPECT_EQ(bob.chat.unread_total(), 0);
  EXPECT_EQ(bob.services.store.load()["chat_threads"][ann_code]["unread"], 0);
}

// The sender cannot see whom the recipient counts as a friend, so the message is written; the
// recipient's window neither lists it nor counts it until the sender is a friend there too.
TEST_F(ChatTest, AMessageFromSomebodyWhoIsNoFriendIsNeitherListedNorCounted) {
  // Cleo is on Ann's list, but Ann is not on Cleo's.
  SocialProfile cleo(world, "cleo");
  std::string cleo_code = cleo.sign_up("cleo", "Cleo");
  // Adding by code is one-sided: it changes Ann's list and leaves Cleo's alone.
  ASSERT_TRUE(ann.friends.add_friend_by_code(cleo_code, "cleo").ok);
  EXPECT_TRUE(ann.chat.send_message(cleo_code, "hi").ok);
  EXPECT_EQ(ann.chat.get_messages(cleo_code).size(), 1u);
  EXPECT_TRUE(cleo.chat.list_threads().empty());
  EXPECT_EQ(cleo.chat.unread_total(), 0);
  EXPECT_FALSE(cleo.chat.has_friends());

  // Once Cleo adds Ann, nothing Ann wrote was lost.
  ASSERT_TRUE(cleo.friends.add_friend_by_code(ann_code, "ann").ok);
  // The message and its unread count were kept in the thread all along; the friend check is
  // applied when reading, so both appear as soon as Ann is on the list.
  ASSERT_EQ(cleo.chat.list_threads().size(), 1u);
  EXPECT_EQ(cleo.chat.list_threads()[0].messages.at(0).text, "hi");
  EXPECT_EQ(cleo.chat.unread_total(), 1);
}

TEST_F(ChatTest, SendingWhileTheRecipientHasNoProfileFileKeepsTheMessage) {
  ASSERT_TRUE(ann.friends.add_friend_by_code("NOBO-0001", "nobody").ok);
  // The code is given in lower case but must reach the same friend and the same thread as the
  // upper-case one read below. No profile owns this code, and the sender's copy is kept all the
  // same.
  EXPECT_TRUE(ann.chat.send_message("nobo-0001", "hello").ok);
  ASSERT_EQ(ann.chat.get_messages("NOBO-0001").size(), 1u);
}

TEST_F(ChatTest, DeliveryCreatesTheThreadUnderTheRecipientsNameForTheSender) {
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  // Read from the raw store, because the messages themselves carry the display name "Ann" while
  // the thread takes its name from Bob's friend record.
  Json thread = bob.services.store.load()["chat_threads"][ann_code];
  EXPECT_EQ(thread["friend_code"], ann_code);
  EXPECT_EQ(thread["username"], "ann");  // Bob's record of Ann holds her user name
}

// The stored -4 is taken as 0, so one new message gives 1; plain addition would give -3. The text
// count "lots" adds nothing, which leaves the total at 1 as well.
TEST_F(ChatTest, NegativeOrOddStoredUnreadCountsAsZeroBeforeTheNewMessage) {
  bob.services.store.update([&](Json& state) {
    state["chat_threads"][ann_code] = Json{{"friend_code", ann_code}, {"username", "Ann"},
                                           {"messages", Json::array()}, {"unread", -4}};
    state["chat_threads"]["ZZZZ-0009"] = Json{{"unread", "lots"}};
    state["chat_unread_total"] = 0;
  });
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  Json state = bob.services.store.load();
  EXPECT_EQ(state["chat_threads"][ann_code]["unread"], 1);
  EXPECT_EQ(state["chat_unread_total"], 1);
}

// Counts from a damaged or hand-edited file stay at the limit rather than wrap round.
TEST_F(ChatTest, UnreadCountsAtTheLimitStayThere) {
  // Adding one to this value would overflow a signed integer, which is undefined in C++. The
  // second thread at the same limit puts the sum of the threads under the same strain, so both the
  // count and the total must be capped.
  constexpr long long MOST = std::numeric_limits<long long>::max();
  bob.services.store.update([&](Json& state) {
    state["chat_threads"][ann_code] = Json{{"friend_code", ann_code}, {"username", "Ann"},
                                           {"messages", Json::array()}, {"unread", MOST}};
    state["chat_threads"]["ZZZZ-0009"] = Json{{"unread", MOST}};
  });
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  Json state = bob.services.store.load();
  EXPECT_EQ(state["chat_threads"][ann_code]["unread"], MOST);
  EXPECT_EQ(state["chat_unread_total"], MOST);
}

TEST_F(ChatTest, ThreadsListNewestFirstAndEmptyOnesLastNamesZToA) {
  ASSERT_TRUE(ann.friends.add_friend_by_code("AMY0-0001", "amy").ok);
  ASSERT_TRUE(ann.friends.add_friend_by_code("ZED0-0002", "zed").ok);
  ASSERT_TRUE(ann.friends.add_friend_by_code("KIM0-0003", "kim").ok);
  // Amy's and Zed's threads hold no messages, so they go last, and names decide between them from
  // Z to A.
  ASSERT_TRUE(ann.chat.open_or_create("AMY0-0001").ok);
  ASSERT_TRUE(ann.chat.open_or_create("ZED0-0002").ok);
  // The clock moves before each message so that Kim's and Bob's threads get different times; with
  // equal times newest-first could not decide between them.
  world.clock->advance(1);
  ASSERT_TRUE(ann.chat.send_message("KIM0-0003", "hi").ok);
  world.clock->advance(1);
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  std::vector<std::string> order;
  for (const ThreadSummary& summary : ann.chat.list_threads()) order.push_back(summary.friend_code);
  EXPECT_EQ(order, (std::vector<std::string>{bob_code, "KIM0-0003", "ZED0-0002", "AMY0-0001"}));
}

TEST_F(ChatTest, ThreadOfAFormerFriendIsHiddenAndClosed) {
  ASSERT_TRUE(ann.friends.add_friend_by_code("AMY0-0001", "amy").ok);
  ASSERT_TRUE(ann.chat.send_message("AMY0-0001", "hi").ok);
  // Amy disappears from the list without the thread going (as another window could leave it).
  ann.services.store.update([](Json& state) { state["friends_list"] = Json::array(); });
  // The update emptied the whole list, Bob included, so no thread may show.
  EXPECT_TRUE(ann.chat.list_threads().empty());
  EXPECT_EQ(ann.chat.open_or_create("AMY0-0001").message, "Can only chat with people on your friends list");
  // Losing the friend hides the thread but deletes nothing: get_messages still returns the history
  // by code, without asking about friendship.
  EXPECT_EQ(ann.chat.get_messages("AMY0-0001").size(), 1u);
}

TEST_F(ChatTest, OpeningTakesTheFriendsCurrentName) {
  // The name passed by the caller gives way to the one in the friend record.
  ASSERT_TRUE(ann.chat.open_or_create(bob_code, "typed").ok);
  EXPECT_EQ(ann.chat.ensure_thread(bob_code).username, "Bob");
  // Bob is Ann's only friend here, so he is entry 0. The thread already exists by now, which shows
  // that the name is refreshed each time it is ensured and not just when it is created.
  ann.services.store.update([&](Json& state) { state["friends_list"][0]["display_name"] = "Bobby"; });
  EXPECT_EQ(ann.chat.ensure_thread(bob_code).username, "Bobby");
  // A bad code is thrown as ChatRefusal here, whereas open_or_create and send_message report
  // refusals in their OpResult.
  EXPECT_THROW(ann.chat.ensure_thread("ab"), ChatRefusal);
}

TEST_F(ChatTest, ClearingWithoutACodeReadsEveryThread) {
  // Amy has to be Bob's friend for her planted 3 to count. With Ann's message the total is 3 + 1 =
  // 4, then 3 once Ann's thread is read, then 0 when no code is given.
  ASSERT_TRUE(bob.friends.add_friend_by_code("AMY0-0001", "amy").ok);
  bob.services.store.update([](Json& state) {
    state["chat_threads"]["AMY0-0001"] = Json{{"friend_code", "AMY0-0001"}, {"messages", Json::array()}, {"unread", 3}};
  });
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  EXPECT_EQ(bob.chat.unread_total(), 4);
  bob.chat.clear_unread(ann_code);
  EXPECT_EQ(bob.chat.unread_total(), 3);
  bob.chat.clear_unread();
  EXPECT_EQ(bob.chat.unread_total(), 0);
}

TEST_F(ChatTest, ThreadMapOfTheWrongShapeIsReplacedBeforeUse) {
  // The threads are an array where an object is expected, and the stored total of 5 has no thread
  // behind it.
  ann.services.store.update([](Json& state) {
    state["chat_threads"] = Json::array({1, 2});
    state["chat_unread_total"] = 5;
  });
  // A stored count that no friend's thread holds raises no badge.
  EXPECT_EQ(ann.chat.unread_total(), 0);
  // Clearing must cope with the wrong shape and also reset the stored total, which the reading
  // above ignored.
  ann.chat.clear_unread();
  EXPECT_EQ(ann.chat.unread_total(), 0);
  EXPECT_EQ(ann.services.store.load()["chat_unread_total"], 0);
  // Opening a thread turns the array into an object and gives the new thread an empty message
  // list, so later code can append to it.
  ASSERT_TRUE(ann.chat.open_or_create(bob_code).ok);
  Json threads = ann.services.store.load()["chat_threads"];
  ASSERT_TRUE(threads.is_object());
  EXPECT_EQ(threads[bob_code]["messages"], Json::array());
}

// The word after the colon is quoted in the message, apostrophe included. With no word to quote,
// as after "not_allowed:" or for "empty", the general wording is used.
TEST(FilterReasonTest, ReasonsBecomeMessages) {
  EXPECT_EQ(filter_reason_message("not_allowed:"), "Message not allowed (no profanity or misspellings)");
  EXPECT_EQ(filter_reason_message("empty"), "Message not allowed (no profanity or misspellings)");
  EXPECT_EQ(filter_reason_message("not_allowed:can't"), "\"can't\" is not allowed (no profanity or misspellings)");
}

// ---- Two processes ---------------------------------------------------------------------------------

class ChatProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Fails instead of skipping, so a build without the driver cannot look like a pass.
    if (!test::driver_available()) FAIL() << "the services driver is not built beside the tests";
    // Every run_driver call is a process of its own, so the account made here reaches the later
    // calls only through what was stored in the world.
    for (const char* name : {"ann", "bob"}) {
      test::DriverRun made = run_driver(world, {.profile = name},
                                        {"register", name, std::string(name) + "@example.com", "pass1", name});
      ASSERT_EQ(made.answer["ok"], true) << made.answer.dump();
    }
    ann = run_driver(world, {.profile = "ann"}, {"whoami"}).answer["friend_code"];
    bob = run_driver(world, {.profile = "bob"}, {"whoami"}).answer["friend_code"];
    // Ann needs Bob's code to ask and Bob needs Ann's to accept, so both are looked up first. The
    // request must be stored before the second process accepts it.
    ASSERT_EQ(run_driver(world, {.profile = "ann"}, {"send-request", bob, "bob"}).answer["ok"], true);
    ASSERT_EQ(run_driver(world, {.profile = "bob"}, {"accept", ann}).answer["ok"], true);
  }
  TestWorld world;
  std::string ann;
  std::string bob;
};

TEST_F(ChatProcessTest, MessageFromOneProcessShowsInTheOthersThreadWithItsBadge) {
  EXPECT_EQ(run_driver(world, {.profile = "ann"}, {"chat-send", bob, "hello friend"}).answer["ok"], true);
  Json theirs = run_driver(world, {.profile = "bob"}, {"messages", ann}).answer;
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0]["from"], "other");
  EXPECT_EQ(theirs[0]["text"], "hello friend");
  // Listing the messages just before this did not mark them as read; the badge stays until
  // clear-unread runs.
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"unread"}).answer["unread"], 1);
  run_driver(world, {.profile = "bob"}, {"clear-unread", ann});
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"unread"}).answer["unread"], 0);
}

TEST_F(ChatProcessTest, BothSidesWritingAtOnceLoseNothing) {
  constexpr int COUNT = 60;
  // Sending writes the sender's copy and the recipient's, so the two processes keep changing both
  // profiles at the same time. If one wrote back a state it had read before the other's change,
  // messages would vanish.
  std::vector<test::DriverRun> runs = test::run_drivers_at_once(
      world, {{DriverOptions{.profile = "ann"}, {"chat-send", bob, "hi", std::to_string(COUNT)}},
              {DriverOptions{.profile = "bob"}, {"chat-send", ann, "hey", std::to_string(COUNT)}}});
  for (const test::DriverRun& run : runs) {
    ASSERT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.answer["sent"], COUNT) << run.answer.dump();
  }
  // Checks both profiles with the roles swapped: what is "mine" for Ann is "theirs" for Bob.
  for (const auto& [profile, other, mine, theirs] :
       {std::tuple{"ann", bob, "hi", "hey"}, std::tuple{"bob", ann, "hey", "hi"}}) {
    Json messages = run_driver(world, {.profile = profile}, {"messages", other}).answer;
    // The driver numbers its texts from 0 to COUNT - 1, so each one is different. Sets count
    // distinct texts, and a message stored twice cannot make up for a lost one.
    std::set<std::string> self_texts;
    std::set<std::string> other_texts;
    for (const Json& message : messages) {
      (message["from"] == "self" ? self_texts : other_texts).insert(message["text"].get<std::string>());
    }
    EXPECT_EQ(self_texts.size(), static_cast<std::size_t>(COUNT)) << profile;
    EXPECT_EQ(other_texts.size(), static_cast<std::size_t>(COUNT)) << profile;
    EXPECT_TRUE(self_texts.contains(std::string(mine) + " " + std::to_string(COUNT - 1)));
    EXPECT_TRUE(other_texts.contains(std::string(theirs) + " 0"));
    // Only the 60 received messages count as unread, not the 60 the profile sent itself.
    EXPECT_EQ(run_driver(world, {.profile = profile}, {"unread"}).answer["unread"], COUNT) << profile;
  }
}

TEST_F(ChatTest, TheThreadKeyChangesWithEveryDeliveredMessageOnly) {
  // A thread without messages has the same key as a default-built one.
  EXPECT_EQ(ann.chat.thread_key(bob_code), ThreadKey{});
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hi").ok);
  const ThreadKey one = ann.chat.thread_key(bob_code);
  EXPECT_EQ(one.count, 1u);
  EXPECT_EQ(one.last_text, "hi");
  // Neither reading the key again nor clearing the unread count may change it, so a caller
  // comparing keys sees a difference only when there is a new message.
  EXPECT_EQ(ann.chat.thread_key(bob_code), one);
  ann.chat.clear_unread(bob_code);
  EXPECT_EQ(ann.chat.thread_key(bob_code), one);
  // A message from the other window changes it.
  ASSERT_TRUE(bob.chat.send_message(ann_code, "gg").ok);
  // The count covers both directions: one message sent and one received make 2. Spaces around the
  // code are ignored, as the last check shows.
  const ThreadKey two = ann.chat.thread_key(bob_code);
  EXPECT_EQ(two.count, 2u);
  EXPECT_EQ(two.last_text, "gg");
  EXPECT_EQ(ann.chat.thread_key(" " + bob_code + " "), two);
}

// ---- Friends on the platform server ---------------------------------------------------------------

// Ann and Bob are friends on the server only (their local lists are empty), each signed in on a
// profile of this machine; Cleo has an account too but is nobody's friend.
class ChatServerFriendsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    using morlo::testing::FakeAccount;
    // The routes must be in place before the profiles sign in and ask for their friends.
    morlo::testing::install_social_routes(server);
    const auto entry = [](const FakeAccount& account) {
      return Json{{"username", account.username}, {"display_name", account.display_name},
                  {"friend_code", account.friend_code}};
    };
    const FakeAccount a = server.add_account({.username = "ann", .email = "ann@example.com", .password = "pass1",
                                              .display_name = "Ann"});
    const FakeAccount b = server.add_account({.username = "bob", .email = "bob@example.com", .password = "pass2",
                                              .display_name = "Bob"});
    // Friendship is published for each account separately, so both directions have to be set for
    // messages to show on both sides.
    morlo::testing::set_server_friends(server, "ann", Json::array({entry(b)}));
    morlo::testing::set_server_friends(server, "bob", Json::array({entry(a)}));
    // Set before the logins, which have to reach the fake server and its accounts.
    world.env->set("MORLO_API_URL", server.base_url());
    ASSERT_TRUE(ann.services.accounts.login("ann", "pass1").ok);
    ASSERT_TRUE(bob.services.accounts.login("bob", "pass2").ok);
    // Asking for the list starts a background fetch, and waiting lets it finish. Without this a
    // test could send before the friend is known and be refused.
    for (SocialProfile* p : {&ann, &bob}) {
      p->friends.list_friends();
      p->friends.wait_idle();
    }
    ann_code = ann.code();
    bob_code = bob.code();
    // Signing in must have taken over the codes the server assigned, since the friend lists
    // published above refer to those.
    ASSERT_EQ(ann_code, a.friend_code);
    ASSERT_EQ(bob_code, b.friend_code);
    // With the local list empty, chat can accept Bob only because of the server's list, and that
    // is what these tests are about.
    ASSERT_TRUE(ann.services.store.load()["friends_list"].empty());
  }

  // Members are destroyed in reverse order, so the server declared first outlives the profiles
  // that talk to it.
  morlo::testing::FakeServer server;
  TestWorld world;
  SocialProfile ann{world, "ann"};
  SocialProfile bob{world, "bob"};
  std::string ann_code, bob_code;
};

TEST_F(ChatServerFriendsTest, MessagesReachTheOtherProfileBothWays) {
  ASSERT_TRUE(ann.chat.send_message(bob_code, "hello good game").ok);
  const std::vector<ThreadSummary> bobs = bob.chat.list_threads();
  // On failure the whole stored state is printed, which tells a message that was never written
  // from one that was written but hidden.
  ASSERT_EQ(bobs.size(), 1u) << bob.services.store.load().dump();
  EXPECT_EQ(bobs[0].friend_code, ann_code);
  EXPECT_EQ(bobs[0].username, "Ann");
  ASSERT_EQ(bobs[0].messages.size(), 1u);
  EXPECT_EQ(bobs[0].messages[0].from, "other");
  EXPECT_EQ(bobs[0].messages[0].text, "hello good game");
  EXPECT_EQ(bob.chat.unread_total(), 1);

  ASSERT_TRUE(bob.chat.send_message(ann_code, "gg wp").ok);
  EXPECT_EQ(ann.chat.unread_total(), 1);
  const std::vector<ChatMessage> anns = ann.chat.get_messages(bob_code);
  // Ann's thread holds her own message first and Bob's reply after it, so the reply is at index 1.
  ASSERT_EQ(anns.size(), 2u);
  EXPECT_EQ(anns[1].from, "other");
  EXPECT_EQ(anns[1].text, "gg wp");
}

// A stranger's own client can put anybody on its local list and send: the message is written into
// Ann's profile, but Ann's window lists no thread of the stranger's and counts none of it.
TEST_F(ChatServerFriendsTest, AStrangersClientRaisesNoThreadAndNoBadge) {
  ASSERT_TRUE(test::driver_available());
  // Gives Ann one genuine thread and one unread message, so the checks below show that Cleo's are
  // filtered out and not merely that the list is empty.
  ASSERT_TRUE(bob.chat.send_message(ann_code, "hi").ok);
  const test::DriverOptions cleo{.profile = "cleo"};
  ASSERT_EQ(run_driver(world, cleo, {"register", "cleo", "cleo@example.com", "pass3", "Cleo"}).answer["ok"], true);
  const std::string cleo_code = run_driver(world, cleo, {"whoami"}).answer["friend_code"];
  ASSERT_EQ(run_driver(world, cleo, {"add-friend", ann_code, "ann"}).answer["ok"], true);
  ASSERT_EQ(run_driver(world, cleo, {"chat-send", ann_code, "hi u"}).answer["ok"], true);
  // Makes sure the message really is in Ann's profile; otherwise the checks below would pass
  // simply because nothing had been sent.
  ASSERT_TRUE(ann.services.store.load()["chat_threads"].contains(cleo_code)) << "the stranger's client did not write";

  const std::vector<ThreadSummary> threads = ann.chat.list_threads();
  ASSERT_EQ(threads.size(), 1u);
  EXPECT_EQ(threads[0].friend_code, bob_code);
  // Two messages are stored as unread in Ann's profile, but only Bob's counts. Opening Cleo's
  // thread is refused too, even though it exists in the store.
  EXPECT_EQ(ann.chat.unread_total(), 1);
  EXPECT_EQ(ann.chat.open_or_create(cleo_code).message, "Can only chat with people on your friends list");
}

}  // namespace
}  // namespace morlo::services
