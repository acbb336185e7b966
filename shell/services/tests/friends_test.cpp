// shell/services/tests/friends_test.cpp — friend requests between two profiles (in one process and
// as two real processes), the send checks, the check of a request against its sender's record,
// directory and friends search, removal on both sides, and the server's friends list.
#include "shell/services/friends.h"

#include <set>

#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/services/tests/social_fixture.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/held_route.h"
#include "tests/support/fake_server/social_routes.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::FakeAccount;
using morlo::testing::FakeServer;
using morlo::testing::read_text;
using morlo::testing::write_text;
using test::DriverOptions;
using test::run_driver;
using test::SocialProfile;
using test::TestWorld;

// A macro and not a function, because FAIL() returns from the function it stands in; inside a
// helper it would leave the test running without a driver.
#define REQUIRE_DRIVER() \
  if (!test::driver_available()) FAIL() << "the services driver is not built beside the tests"

// An entry without a code adds an empty string instead of being skipped, so it shows up as a
// difference when the list is compared.
std::vector<std::string> codes_of(const Json& list) {
  std::vector<std::string> codes;
  for (const Json& entry : list) codes.push_back(entry.value("friend_code", std::string()));
  return codes;
}

// The order of the records is kept, so comparing the result checks the order of a list as well as
// its members.
std::vector<std::string> codes_of(const std::vector<FriendRecord>& records) {
  std::vector<std::string> codes;
  for (const FriendRecord& record : records) codes.push_back(record.friend_code);
  return codes;
}

// Signs a driver profile up and answers its friend code.
std::string driver_sign_up(TestWorld& world, const std::string& profile) {
  test::DriverRun made = run_driver(world, {.profile = profile},
                                    {"register", profile, profile + "@example.com", "pass1", "The " + profile});
  EXPECT_EQ(made.exit_code, 0);
  EXPECT_EQ(made.answer.value("ok", false), true) << made.answer.dump();
  return run_driver(world, {.profile = profile}, {"whoami"}).answer.value("friend_code", std::string());
}

// A file that can't be read gives null. Asking null for "pending" gives null again, which counts
// as empty, so a check for no rows holds for a missing file too.
Json requests_file(TestWorld& world) {
  JsonFileRead read = read_json_file(world.shell_dir() / FRIEND_REQUESTS_FILE);
  return read.ok ? read.value : Json();
}

// ---- Two profiles as two processes -----------------------------------------------------------------

TEST(FriendsProcessTest, RequestThenAcceptPutsEachOnTheOthersList) {
  REQUIRE_DRIVER();
  TestWorld world;
  std::string ann = driver_sign_up(world, "ann");
  std::string bob = driver_sign_up(world, "bob");
  ASSERT_FALSE(ann.empty());
  ASSERT_FALSE(bob.empty());

  // Every command runs in a process of its own, so what Bob sees next was left by Ann's process in
  // the shared world and not held in memory.
  test::DriverRun sent = run_driver(world, {.profile = "ann"}, {"send-request", bob, "bob"});
  EXPECT_EQ(sent.answer["message"], "Request sent to bob.");
  test::DriverRun incoming = run_driver(world, {.profile = "bob"}, {"incoming"});
  ASSERT_EQ(incoming.answer.size(), 1u);
  EXPECT_EQ(incoming.answer[0]["from_friend_code"], ann);
  EXPECT_EQ(incoming.answer[0]["from_display_name"], "The ann");

  test::DriverRun accepted = run_driver(world, {.profile = "bob"}, {"accept", ann});
  EXPECT_EQ(accepted.answer["message"], "Accepted The ann.");
  EXPECT_EQ(codes_of(run_driver(world, {.profile = "bob"}, {"friends"}).answer), std::vector<std::string>{ann});
  // Ann has run nothing since she sent the request, yet Bob must now be on her list.
  Json ann_friends = run_driver(world, {.profile = "ann"}, {"friends"}).answer;
  EXPECT_EQ(codes_of(ann_friends), std::vector<std::string>{bob});
  // Ann typed "bob" when sending, but her record carries the display name Bob signed up with.
  EXPECT_EQ(ann_friends[0]["display_name"], "The bob");
  // The request is gone from the shared file and from the sender's outgoing list.
  EXPECT_TRUE(run_driver(world, {.profile = "bob"}, {"incoming"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "ann"}, {"outgoing"}).answer.empty());
  EXPECT_TRUE(requests_file(world)["pending"].empty());
}

TEST(FriendsProcessTest, DeclineDropsTheRowAndTheSendersOutgoingRequest) {
  REQUIRE_DRIVER();
  TestWorld world;
  std::string ann = driver_sign_up(world, "ann");
  std::string bob = driver_sign_up(world, "bob");
  run_driver(world, {.profile = "ann"}, {"send-request", bob, "bob"});
  // Makes sure there is an outgoing request to lose; without this the empty list after the decline
  // would prove nothing.
  ASSERT_EQ(run_driver(world, {.profile = "ann"}, {"outgoing"}).answer.size(), 1u);

  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"decline", ann}).answer["message"], "Declined The ann.");
  EXPECT_TRUE(run_driver(world, {.profile = "ann"}, {"outgoing"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "bob"}, {"incoming"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "ann"}, {"friends"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "bob"}, {"friends"}).answer.empty());
  // The first decline used the row up, so a second one finds nothing and says so.
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"decline", ann}).answer["message"], "No pending request.");
}

TEST(FriendsProcessTest, RemoveEndsTheFriendshipAndTheChatOnBothSides) {
  REQUIRE_DRIVER();
  TestWorld world;
  std::string ann = driver_sign_up(world, "ann");
  std::string bob = driver_sign_up(world, "bob");
  run_driver(world, {.profile = "ann"}, {"send-request", bob, "bob"});
  run_driver(world, {.profile = "bob"}, {"accept", ann});
  EXPECT_EQ(run_driver(world, {.profile = "ann"}, {"chat-send", bob, "hi u"}).answer["ok"], true);
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"chat-send", ann, "hey"}).answer["ok"], true);
  // Bob holds one unread message from Ann before the removal. Without it the zero on the badge at
  // the end would be no evidence.
  ASSERT_EQ(run_driver(world, {.profile = "bob"}, {"unread"}).answer["unread"], 1);

  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"remove", ann}).answer["message"], "Removed.");
  EXPECT_TRUE(run_driver(world, {.profile = "ann"}, {"friends"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "bob"}, {"friends"}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "ann"}, {"messages", bob}).answer.empty());
  EXPECT_TRUE(run_driver(world, {.profile = "bob"}, {"messages", ann}).answer.empty());
  // The removed thread's unread messages no longer count on the badge.
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"unread"}).answer["unread"], 0);
  // The friendship is already gone, so removing it again is refused instead of reporting success
  // twice.
  EXPECT_EQ(run_driver(world, {.profile = "bob"}, {"remove", ann}).answer["message"], "Friend not found.");
}

TEST(FriendsProcessTest, RequestsSentAtOnceByManyWindowsAllArrive) {
  REQUIRE_DRIVER();
  TestWorld world;
  // Four senders with 40 requests each make 160 rows in the one shared file.
  constexpr int COUNT = 40;
  const std::vector<std::string> senders = {"sender1", "sender2", "sender3", "sender4"};
  for (const std::string& sender : senders) driver_sign_up(world, sender);

  // Each window sends COUNT requests to codes of its own while the others do the same.
  std::vector<std::pair<DriverOptions, std::vector<std::string>>> runs;
  for (std::size_t i = 0; i < senders.size(); ++i) {
    // The prefix R0 to R3 keeps the senders' target codes apart, so no two windows ask for the
    // same recipient and all 160 codes can be distinct.
    runs.push_back({{.profile = senders[i]}, {"send-many", "R" + std::to_string(i), std::to_string(COUNT)}});
  }
  for (const test::DriverRun& run : test::run_drivers_at_once(world, runs)) {
    EXPECT_EQ(run.answer.value("sent", 0), COUNT) << run.answer.dump();
  }
  Json rows = requests_file(world)["pending"];
  std::set<std::string> to;
  for (const Json& row : rows) to.insert(row["to_friend_code"].get<std::string>());
  // A write that overwrote another window's rows would leave fewer than 160 here. The set checks
  // separately that no row was doubled in place of a lost one.
  EXPECT_EQ(rows.size(), senders.size() * COUNT);
  EXPECT_EQ(to.size(), senders.size() * COUNT);
  for (const std::string& sender : senders) {
    // Each sender's own outgoing list must also hold all 40, so the shared file and the profiles'
    // records agree after the rush.
    EXPECT_EQ(run_driver(world, {.profile = sender}, {"outgoing"}).answer.size(), static_cast<std::size_t>(COUNT));
  }
}

// ---- The same in one process -------------------------------------------------------------------------

class FriendsTest : public ::testing::Test {
 protected:
  // The world comes first because both profiles are built on it. The two profiles share its
  // folder, which is how one sees the other's requests within a single process.
  TestWorld world;
  SocialProfile ann{world, "ann"};
  SocialProfile bob{world, "bob"};
  // The sign-ups run as member initialisers, after both profiles exist, so each test body starts
  // with two signed-in users and their codes.
  std::string ann_code = ann.sign_up("ann", "Ann");
  std::string bob_code = bob.sign_up("bob", "Bob");

  // Goes through a real request and its acceptance, which writes both lists. A failed ASSERT in
  // here ends only this helper, although the test is still marked as failed.
  void befriend() {
    ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "bob").ok);
    ASSERT_TRUE(bob.friends.accept_incoming_request(ann_code).ok);
  }
};

TEST_F(FriendsTest, PeekSeesARequestWrittenByAnotherWindow) {
  EXPECT_FALSE(bob.friends.peek_incoming_request().has_value());
  // The name is left empty on purpose: the row then gets "Friend_" and the first four characters
  // of the code as the recipient's username.
  ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "").ok);
  std::optional<FriendRequestRow> row = bob.friends.peek_incoming_request();
  ASSERT_TRUE(row.has_value());
  EXPECT_EQ(row->from_friend_code, ann_code);
  EXPECT_EQ(row->from_username, "ann");
  EXPECT_EQ(row->to_username, "Friend_" + bob_code.substr(0, 4));
}

// One attempt by Ann to send a request and the exact refusal she should read.
struct SendCase {
  const char* name;
  std::string code;  // "<bob>" and "<ann>" stand for the profiles' codes
  const char* message;
};

class SendRequestCheckTest : public FriendsTest, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendRequestCheckTest, RefusalsInOrder) {
  // Ann already has a friend (Cleo), an outgoing request (Dan), and a request from Bob.
  ASSERT_TRUE(ann.friends.add_friend_by_code("CLEO-0001", "cleo").ok);
  ASSERT_TRUE(ann.friends.send_friend_request("DAN0-0002", "dan").ok);
  // With Bob's request waiting, Ann's sending one back is refused; she is expected to answer his
  // instead.
  ASSERT_TRUE(bob.friends.send_friend_request(ann_code, "ann").ok);
  // The profiles' codes exist only once the fixture has signed them up, so the cases carry
  // placeholders that are swapped here.
  std::string code = GetParam().code;
  if (code == "<bob>") code = bob_code;
  if (code == "<ann>") code = ann_code;
  OpResult result = ann.friends.send_friend_request(code, "x");
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, GetParam().message);
}

// The codes are typed untidily to show that they are normalised before the comparison: "cleo-0001"
// meets the friend CLEO-0001, and " ab1 " has only three characters left without its blanks, too
// few for a code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendRequestCheckTest,
    ::testing::Values(SendCase{"short_code", " ab1 ", "Enter a friend code."},
                      SendCase{"already_friend", "cleo-0001", "Already on your friends list."},
                      SendCase{"already_sent", "dan0-0002", "Friend request already sent."},
                      SendCase{"self", "<ann>", "You can't friend yourself."},
                      SendCase{"they_sent_first", "<bob>", "They already sent you a request."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FriendsTest, SignedOutUserCannotSend) {
  ann.services.accounts.logout();
  EXPECT_EQ(ann.friends.send_friend_request(bob_code, "bob").message, "Log in to send friend requests.");
  // Bob has sent nothing, yet the answer is about logging in and not about a missing request, so
  // the sign-in is checked first.
  EXPECT_EQ(ann.friends.accept_incoming_request(bob_code).message, "Log in first.");
}

TEST_F(FriendsTest, RequestToAnUnknownCodeStaysPendingUnderADerivedName) {
  // Nobody has this code, and the request is still accepted. The stored code is in capitals, and
  // the name is built from its first four characters: ZZ99-0000 gives Friend_ZZ99.
  OpResult sent = ann.friends.send_friend_request("zz99-0000", "");
  EXPECT_TRUE(sent.ok);
  EXPECT_EQ(sent.message, "Request sent to Friend_ZZ99.");
  Json rows = requests_file(world)["pending"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["to_friend_code"], "ZZ99-0000");
  EXPECT_EQ(rows[0]["to_display_name"], "Friend_ZZ99");
  // The same code in capitals counts as the request already sent in small letters.
  EXPECT_EQ(ann.friends.send_friend_request("ZZ99-0000", "").message, "Friend request already sent.");
}

TEST_F(FriendsTest, DirectoryUserGivesTheRecipientItsNames) {
  const DirectoryUser& sample = sample_directory().front();
  // The name "typed" is dropped because the directory knows this code; its username and display
  // name are used in the message and in the outgoing record.
  EXPECT_EQ(ann.friends.send_friend_request(sample.friend_code, "typed").message,
            "Request sent to " + sample.display_name + ".");
  std::vector<OutgoingRequest> out = ann.friends.list_outgoing_requests();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].username, sample.username);
  EXPECT_EQ(out[0].display_name, sample.display_name);
}

TEST_F(FriendsTest, SendingSeveralCountsOnlyThoseSent) {
  ASSERT_TRUE(ann.friends.add_friend_by_code("CLEO-0001", "cleo").ok);
  // Cleo is already a friend, so two of the three go out. One refusal does not stop those after
  // it: BBBB-0002 comes later in the list and is still counted.
  SendCount two = ann.friends.send_friend_requests({{"AAAA-0001", "a"}, {"CLEO-0001", "cleo"}, {"BBBB-0002", "b"}});
  EXPECT_EQ(two.sent, 2);
  EXPECT_EQ(two.message, "Friend Request(s) sent");
  // AAAA-0001 is pending from the call before, so only CCCC-0003 is new and the message takes its
  // singular form.
  SendCount one = ann.friends.send_friend_requests({{"CCCC-0003", "c"}, {"AAAA-0001", "a"}});
  EXPECT_EQ(one.sent, 1);
  EXPECT_EQ(one.message, "Friend Request sent");
  SendCount none = ann.friends.send_friend_requests({{"AAAA-0001", "a"}});
  EXPECT_EQ(none.sent, 0);
  EXPECT_EQ(none.message, "No new friend requests sent.");
}

TEST_F(FriendsTest, ARowItsSenderNeverSentIsRefusedWithoutWritingAFriendship) {
  // Somebody writes a row claiming to come from Bob; Bob's own state holds no such request.
  FriendRequestRow forged{.from_friend_code = bob_code, .from_username = "bob", .from_display_name = "Bob",
                          .to_friend_code = ann_code, .ts = 1};
  write_json_atomic(world.shell_dir() / FRIEND_REQUESTS_FILE, Json{{"pending", Json::array({to_json(forged)})}});
  // Both state files are kept as text and compared whole afterwards, so any write that changes
  // either profile is noticed, not only one to the friends list.
  std::string bob_before = read_text(bob.services.store.state_path());
  std::string ann_before = read_text(ann.services.store.state_path());

  // Bob's profile is on this machine, so the row can be held against his own outgoing requests.
  // There is no match, and the request is refused.
  OpResult result = ann.friends.accept_incoming_request(bob_code);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "That friend request could not be verified.");
  EXPECT_EQ(read_text(bob.services.store.state_path()), bob_before);
  EXPECT_EQ(read_text(ann.services.store.state_path()), ann_before);
  EXPECT_TRUE(ann.friends.list_friends().empty());
  // The row is gone, so the dialog does not offer it again.
  EXPECT_FALSE(ann.friends.peek_incoming_request().has_value());
}

TEST_F(FriendsTest, AcceptingARequestFromSomeoneNotOnThisMachineAddsOnlyLocally) {
  // No profile here has Erin's code, so there is no sender's record to check the row against and
  // it is taken as it stands.
  FriendRequestRow row{.from_friend_code = "EEEE-0005", .from_username = "erin", .from_display_name = "Erin",
                       .to_friend_code = ann_code, .ts = 1};
  write_json_atomic(world.shell_dir() / FRIEND_REQUESTS_FILE, Json{{"pending", Json::array({to_json(row)})}});
  std::string bob_before = read_text(bob.services.store.state_path());
  EXPECT_EQ(ann.friends.accept_incoming_request("eeee-0005").message, "Accepted Erin.");
  EXPECT_EQ(codes_of(ann.friends.list_friends()), std::vector<std::string>{"EEEE-0005"});
  // The sender could not be found here, so only Ann's list changes. Bob's file is compared to show
  // that an unrelated profile is left alone.
  EXPECT_EQ(read_text(bob.services.store.state_path()), bob_before);
}

TEST_F(FriendsTest, AcceptWhenAlreadyFriendsStillMirrorsAndClearsTheRow) {
  ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "bob").ok);
  // Bob adds Ann by code while her request is still waiting, so he has her as a friend before he
  // accepts and she does not yet have him.
  ASSERT_TRUE(bob.friends.add_friend_by_code(ann_code, "ann").ok);
  EXPECT_TRUE(bob.friends.accept_incoming_request(ann_code).ok);
  // Accepting still has to give Ann her side of the friendship, while Bob's list keeps a single
  // entry for her.
  EXPECT_EQ(codes_of(ann.friends.list_friends()), std::vector<std::string>{bob_code});
  EXPECT_EQ(codes_of(bob.friends.list_friends()), std::vector<std::string>{ann_code});
  EXPECT_EQ(bob.friends.accept_incoming_request(ann_code).message, "No pending request.");
}

TEST_F(FriendsTest, RemoveDropsPendingRowsBetweenTheTwo) {
  befriend();
  // A request from Ann to somebody else. It has to survive the removal, which may drop only rows
  // between Ann and Bob.
  ASSERT_TRUE(ann.friends.send_friend_request("FFFF-0006", "f").ok);
  // A stale row between the two, as an older client could leave it.
  Json doc = requests_file(world);
  doc["pending"].push_back(to_json(FriendRequestRow{.from_friend_code = ann_code, .to_friend_code = bob_code}));
  write_json_atomic(world.shell_dir() / FRIEND_REQUESTS_FILE, doc);
  EXPECT_EQ(ann.friends.remove_friend(bob_code).message, "Removed.");
  Json rows = requests_file(world)["pending"];
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["to_friend_code"], "FFFF-0006");
}

TEST_F(FriendsTest, AddDirectlyRefusesDuplicatesAndDropsTheOutgoingRequest) {
  ASSERT_TRUE(ann.friends.send_friend_request("GGGG-0007", "gus").ok);
  // The blanks and small letters are normalised before the code is looked up, so this matches the
  // outgoing request to GGGG-0007 and clears it.
  EXPECT_EQ(ann.friends.add_friend_by_code(" gggg-0007 ", "gus").message, "Added gus (GGGG-0007).");
  EXPECT_TRUE(ann.friends.list_outgoing_requests().empty());
  EXPECT_EQ(ann.friends.add_friend_by_code("GGGG-0007", "gus").message, "Already on your friends list.");
  EXPECT_EQ(ann.friends.add_friend_by_code("GG", "gus").message, "Enter a friend code.");
}

TEST_F(FriendsTest, NamesInRecordsAreCutTo20And24CodePoints) {
  // The first character takes two bytes but is one code point, so a cut by bytes would differ from
  // a cut by code points. The whole name is 31 code points long.
  std::string long_name = "\xc3\xa9" + std::string(30, 'x');
  ASSERT_TRUE(ann.friends.add_friend_by_code("HHHH-0008", long_name).ok);
  FriendRecord record = ann.friends.list_friends().at(0);
  // Twenty code points are the accented letter and 19 x, 21 bytes in all; the display name keeps
  // 24, the letter and 23 x. A cut at 20 bytes would leave only 18 x.
  EXPECT_EQ(record.username, "\xc3\xa9" + std::string(19, 'x'));
  EXPECT_EQ(record.display_name, "\xc3\xa9" + std::string(23, 'x'));
}

TEST_F(FriendsTest, UnreadableRequestFileCountsAsEmptyAndIsReplacedOnSend) {
  write_text(world.shell_dir() / FRIEND_REQUESTS_FILE, "{not json");
  // Reading a broken file is not an error for the reader; it finds no requests, and the next send
  // makes the file usable again.
  EXPECT_TRUE(bob.friends.list_incoming_requests().empty());
  ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "bob").ok);
  EXPECT_EQ(bob.friends.list_incoming_requests().size(), 1u);
}

// The name labels the case, and the text is the complete content of the damaged file.
struct DamagedFileCase {
  const char* name;
  const char* text;
};

class DamagedRequestFileTest : public FriendsTest, public ::testing::WithParamInterface<DamagedFileCase> {};

// Whatever another window or a damaged disk left in the shared file is kept for a person to look
// at; the send then starts a fresh file.
TEST_P(DamagedRequestFileTest, IsMovedAsideBeforeTheNextSendWhichThenWorks) {
  const fs::path file = world.shell_dir() / FRIEND_REQUESTS_FILE;
  write_text(file, GetParam().text);
  ASSERT_TRUE(ann.friends.send_friend_request(bob_code, "bob").ok);
  std::vector<fs::path> kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(world.shell_dir())) {
    // The end of the name is not fixed, so the kept file is found by its beginning.
    if (entry.path().filename().string().starts_with(std::string(FRIEND_REQUESTS_FILE) + ".corrupt-")) {
      kept.push_back(entry.path());
    }
  }
  ASSERT_EQ(kept.size(), 1u);
  // The kept copy has to match byte for byte, including parts the service has no use for, such as
  // the "note" in one of the cases.
  EXPECT_EQ(read_text(kept[0]), GetParam().text);
  EXPECT_EQ(requests_file(world)["pending"].size(), 1u);
  EXPECT_EQ(bob.friends.list_incoming_requests().size(), 1u);
  // A readable file is never moved.
  ASSERT_TRUE(bob.friends.send_friend_request("ZED0-0001", "zed").ok);
  // Bob's request joins Ann's row in the same file. Had the readable file been moved aside as
  // well, only one row would be left.
  EXPECT_EQ(requests_file(world)["pending"].size(), 2u);
}

// The three texts fail at different depths: the first does not parse, the second parses but is not
// an object, and the third is an object whose "pending" is not a list.
INSTANTIATE_TEST_SUITE_P(Files, DamagedRequestFileTest,
                         ::testing::Values(DamagedFileCase{"cut_short", "{\"pending\": [{\"from_friend_code\": \"AB"},
                                           DamagedFileCase{"not_an_object", "[1, 2]"},
                                           DamagedFileCase{"pending_not_a_list", "{\"pending\": 5, \"note\": \"x\"}"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Searching ---------------------------------------------------------------------------------------

TEST_F(FriendsTest, FriendsSearchEmptyQueryKeepsListOrderOtherwiseSortsByName) {
  ASSERT_TRUE(ann.friends.add_friend_by_code("ZED0-0001", "zed").ok);
  ASSERT_TRUE(ann.friends.add_friend_by_code("AMY0-0002", "Amy").ok);
  ASSERT_TRUE(ann.friends.add_friend_by_code("BOZ0-0003", "boz").ok);
  // A query of blanks counts as empty, so the friends come back in the order they were added.
  EXPECT_EQ(codes_of(ann.friends.search_friends("  ")),
            (std::vector<std::string>{"ZED0-0001", "AMY0-0002", "BOZ0-0003"}));
  // "0-000" occurs in all three codes, so nothing is filtered out and only the order changes: Amy,
  // boz, zed.
  EXPECT_EQ(codes_of(ann.friends.search_friends("0-000")),
            (std::vector<std::string>{"AMY0-0002", "BOZ0-0003", "ZED0-0001"}));
  EXPECT_EQ(codes_of(ann.friends.search_friends("ZE")), std::vector<std::string>{"ZED0-0001"});
}

// The allocation-free form takes the quick way only for plain ASCII codes; every other code gives
// what the full rules give, and what the storage held before never shows through.
TEST(FriendCodeTest, NormalisingIntoAStringAgreesWithTheFullRules) {
  // Some literals are split in two because a hex escape takes in every hex digit after it; written
  // in one piece, the b and c of "bc-1" would become part of the escape.
  for (const std::string code : {"ab12-cd34", "AB12-CD34", "  ab12 ", "\tkim0-0001\n", "", "   ", "----",
                                 "x\x1f", "\xc3\xa4" "bc-1", "ab\xc2\xa0", "\xe3\x80\x80" "abc", "mIxEd Case"}) {
    // The old value is longer than any of the codes, so a tail that was not cleared would show in
    // the comparison.
    std::string into = "a longer value that was there before";
    normalise_friend_code_into(into, code);
    EXPECT_EQ(into, normalise_friend_code(code)) << "[" << code << "]";
  }
}

TEST_F(FriendsTest, QueryMaySpanTheBlankBetweenFields) {
  // The fields are searched as one text with a blank between them, here "ann Ann X" with case
  // ignored. "ann ann" therefore runs from the username into the display name, while "annann"
  // finds nothing because the blank is in the way.
  EXPECT_TRUE(matches_query("ann ann", "ann", "Ann", "X"));
  EXPECT_TRUE(matches_query("ie x", "ann", "Ann Marie", "X"));
  EXPECT_FALSE(matches_query("annann", "ann", "Ann", "X"));
}

TEST_F(FriendsTest, DirectorySearchSkipsFriendsTheUserAndEmptyQueries) {
  // Ann's profile also holds a second local account, found by the directory.
  ann.services.store.update([](Json& state) {
    // The code is stored in small letters and has to come out of the search as C1E0-0009.
    state["_local_users"]["cleo"] = Json{{"username", "cleo"}, {"display_name", "Cleo"}, {"friend_code", "c1e0-0009"}};
    // This account's code consists of dashes alone, and the search is expected to leave the
    // account out although its username matches.
    state["_local_users"]["ghost"] = Json{{"username", "ghost"}, {"friend_code", "----"}};
  });
  EXPECT_TRUE(ann.friends.search_directory(" ").empty());
  std::vector<DirectoryUser> found = ann.friends.search_directory("cleo");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].friend_code, "C1E0-0009");
  EXPECT_TRUE(ann.friends.search_directory("ann").empty());  // the user herself
  EXPECT_TRUE(ann.friends.search_directory("ghost").empty());
  // The same query that found Cleo a moment ago must find nobody once she is a friend.
  ASSERT_TRUE(ann.friends.add_friend_by_code("C1E0-0009", "cleo").ok);
  EXPECT_TRUE(ann.friends.search_directory("cleo").empty());
}

TEST_F(FriendsTest, DirectoryHoldsTheTwelveSamplesFirst) {
  std::vector<DirectoryUser> users = ann.friends.directory_users();
  // Ann is signed in with a local account of her own, and the count is still twelve, so she is not
  // listed in her own directory.
  ASSERT_EQ(users.size(), 12u);
  for (std::size_t i = 0; i < users.size(); ++i) {
    EXPECT_EQ(users[i].friend_code, sample_directory()[i].friend_code);
    EXPECT_EQ(users[i].friend_code.size(), 10u);
  }
}

// ---- With a platform server ---------------------------------------------------------------------------

TEST(FriendsServerTest, ServerListWinsOnceFetchedAndAFailedFetchKeepsIt) {
  TestWorld world;
  FakeServer server;
  morlo::testing::install_social_routes(server);
  server.add_account(FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  morlo::testing::set_server_friends(
      server, "sam", Json::array({Json{{"username", "kim"}, {"display_name", "Kim"}, {"friend_code", "KIM0-0001"}}}));
  world.env->set("MORLO_API_URL", server.base_url());
  SocialProfile sam(world, "sam");
  ASSERT_TRUE(sam.services.accounts.login("sam", "pass1").ok);
  // The local list holds a different friend from the server's, so the code that comes back tells
  // which of the two lists was answered.
  sam.services.store.update([](Json& state) {
    state["friends_list"] = Json::array({Json{{"username", "loc"}, {"friend_code", "LOC0-0002"}}});
  });

  // The first read answers the local list and starts the fetch.
  EXPECT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"LOC0-0002"});
  // The fetch runs in the background. Without waiting for it, the next read could still see the
  // local list.
  sam.friends.wait_idle();
  EXPECT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"KIM0-0001"});
  EXPECT_EQ(server.requests_to("/v1/friends").back().bearer(), server.account("sam")->token);
  // The count so far is the baseline for the checks below, which look only at how many requests
  // are added.
  const std::size_t fetched = server.requests_to("/v1/friends").size();

  // A fresh list is not fetched again; an old one is, and a failing fetch keeps it.
  sam.friends.list_friends();
  sam.friends.wait_idle();
  EXPECT_EQ(server.requests_to("/v1/friends").size(), fetched);
  server.fail_with_status(500, "", "/v1/friends");
  // A step of 0.1 past the refresh age makes the list clearly old, so the test does not depend on
  // what happens at the exact limit.
  world.clock->advance(SERVER_FRIENDS_REFRESH + 0.1);
  sam.friends.list_friends();
  sam.friends.wait_idle();
  // Exactly one more request proves that the failing fetch was really tried; the kept list alone
  // would look the same without it.
  EXPECT_EQ(server.requests_to("/v1/friends").size(), fetched + 1);
  EXPECT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"KIM0-0001"});
  // Only a local friend can be removed.
  server.clear_faults();
  // Kim is known only from the server's list, while the local list holds LOC0-0002, so there is
  // nothing here to remove.
  EXPECT_EQ(sam.friends.remove_friend("KIM0-0001").message, "Friend not found.");
}

TEST(FriendsServerTest, AnotherSignInNeverSeesTheLastSessionsList) {
  TestWorld world;
  FakeServer server;
  morlo::testing::install_social_routes(server);
  server.add_account(FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  server.add_account(FakeAccount{.username = "uma", .email = "uma@example.com", .password = "pass1"});
  morlo::testing::set_server_friends(
      server, "sam", Json::array({Json{{"username", "kim"}, {"friend_code", "KIM0-0001"}}}));
  morlo::testing::set_server_friends(
      server, "uma", Json::array({Json{{"username", "lea"}, {"friend_code", "LEA0-0003"}}}));
  world.env->set("MORLO_API_URL", server.base_url());
  SocialProfile sam(world, "sam");
  ASSERT_TRUE(sam.services.accounts.login("sam", "pass1").ok);
  sam.friends.list_friends();
  sam.friends.wait_idle();
  // Sam's list has to be in place before the sign-in changes, or there would be nothing that could
  // leak into the next session.
  ASSERT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"KIM0-0001"});

  sam.services.accounts.logout();
  ASSERT_TRUE(sam.services.accounts.login("uma", "pass1").ok);
  // At once, and without waiting for the list's age: not Sam's friends.
  EXPECT_TRUE(sam.friends.list_friends().empty());
  sam.friends.wait_idle();
  EXPECT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"LEA0-0003"});
}

TEST(FriendsServerTest, ASlowServerNeverHoldsTheReader) {
  TestWorld world;
  FakeServer server;
  morlo::testing::install_social_routes(server);
  server.add_account(FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  world.env->set("MORLO_API_URL", server.base_url());
  SocialProfile sam(world, "sam");
  ASSERT_TRUE(sam.services.accounts.login("sam", "pass1").ok);
  // The route keeps the request waiting until release() is called, which holds the server "slow"
  // for as long as the test needs, without sleeping.
  morlo::testing::HeldRoute held(server, "GET", "/v1/friends", [](const morlo::testing::FakeRequest&) {
    return morlo::testing::FakeResponse::json(
        Json{{"friends", Json::array({Json{{"username", "kim"}, {"friend_code", "KIM0-0001"}}})}});
  });

  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(sam.friends.list_friends().empty());
    // After the first read the test waits until the request has reached the server, so the second
    // and third reads surely happen while the fetch is under way.
    if (i == 0) {
      ASSERT_TRUE(held.wait_arrived());
    }
  }
  // Three reads have returned and the server has still answered nothing, so none of them can have
  // waited for it.
  EXPECT_EQ(held.answered(), 0) << "a read waited for the server";
  held.release();
  sam.friends.wait_idle();
  EXPECT_EQ(codes_of(sam.friends.list_friends()), std::vector<std::string>{"KIM0-0001"});
  // One fetch at a time.
  EXPECT_EQ(server.requests_to("/v1/friends").size(), 1u);
}

TEST(FriendsServerTest, EachBeatIsReportedToTheServer) {
  TestWorld world;
  FakeServer server;
  morlo::testing::install_social_routes(server);
  server.add_account(FakeAccount{.username = "sam", .email = "sam@example.com", .password = "pass1"});
  world.env->set("MORLO_API_URL", server.base_url());
  SocialProfile sam(world, "sam");
  ASSERT_TRUE(sam.services.accounts.login("sam", "pass1").ok);  // the sign-in beat
  EXPECT_EQ(morlo::testing::presence_reports(server, "sam"), 1);
  // The clock has not moved since the sign-in. If this beat were reported too, the count at the
  // end would be 3 and not 2.
  sam.friends.heartbeat();  // too soon
  // Moving the clock by exactly PRESENCE_BEAT is enough for the next beat to go out; the limit
  // itself counts as due.
  world.clock->advance(PRESENCE_BEAT);
  sam.friends.heartbeat();
  EXPECT_EQ(morlo::testing::presence_reports(server, "sam"), 2);
  EXPECT_TRUE(sam.friends.is_online(sam.code()));
}

}  // namespace
}  // namespace morlo::services
