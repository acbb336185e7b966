// shell/services/tests/presence_test.cpp — the presence beat: online for 8 seconds after a beat
// made in another process, the 3-second throttle, stale entries (too old or too far ahead) dropped,
// sign-out, the file's form.
#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/services/friends.h"
#include "shell/services/text_rules.h"
#include "shell/services/tests/social_fixture.h"

namespace morlo::services {
namespace {

using morlo::testing::read_text;
using morlo::testing::write_text;
using test::SocialProfile;
using test::TestWorld;

// Gives a null Json when the read reports failure, so contains() on the result is simply false and
// the checks on absent entries still work.
Json presence_file(TestWorld& world) {
  JsonFileRead read = read_json_file(world.shell_dir() / PRESENCE_FILE);
  return read.ok ? read.value : Json();
}

// age is the number of seconds from the beat to the look. A negative age puts the reader's clock
// behind the stamp. The name becomes the suffix of the generated test.
struct AgeCase {
  const char* name;
  double age;
  bool online;
};

class PresenceAgeTest : public ::testing::TestWithParam<AgeCase> {};

// Bob's window beats in its own process at a fixed time; Ann's window looks some seconds later.
TEST_P(PresenceAgeTest, OnlineWithinEightSecondsOfABeatInAnotherProcess) {
  // FAIL instead of a skip, so a build without the driver shows up red. It also returns from the
  // test body.
  if (!test::driver_available()) FAIL() << "the services driver is not built beside the tests";
  TestWorld world;
  // The half second is exact in a double, so the eight-second case looks at 1800000008.5 and lands
  // right on the limit. It also guards the fraction in the file: a stamp cut to whole seconds
  // would make that case 8.5 seconds old and offline.
  const double beat_at = 1'800'000'000.5;
  test::DriverRun made =
      test::run_driver(world, {.profile = "bob"}, {"register", "bob", "bob@example.com", "pass1", "Bob"});
  ASSERT_EQ(made.answer["ok"], true);
  // This is a new process, so the sign-in made by the register run has to come back from Bob's
  // stored profile.
  std::string bob = test::run_driver(world, {.profile = "bob"}, {"whoami"}).answer["friend_code"];
  ASSERT_EQ(test::run_driver(world, {.profile = "bob", .now = beat_at}, {"heartbeat"}).exit_code, 0);

  SocialProfile ann(world, "ann");
  // Moves the world's clock instead of waiting. With an age of -0.5, for instance, Ann looks half
  // a second before the moment stamped in the file.
  world.clock->set(beat_at + GetParam().age);
  EXPECT_EQ(ann.friends.is_online(bob), GetParam().online);
  EXPECT_EQ(ann.friends.status_label(bob), GetParam().online ? "Online" : "Offline");
  // The display name goes in with blanks around it and must come out trimmed in column 0. Column 2
  // has to agree with status_label for the same moment.
  std::vector<std::array<std::string, 3>> rows =
      ann.friends.rows_for_display({FriendRecord{.username = "bob", .display_name = " Bob ", .friend_code = bob}});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0], "Bob");
  EXPECT_EQ(rows[0][2], GetParam().online ? "Online" : "Offline");
}

INSTANTIATE_TEST_SUITE_P(Ages, PresenceAgeTest,
                         ::testing::Values(AgeCase{"just_now", 0, true}, AgeCase{"seven_seconds", 7, true},
                                           AgeCase{"eight_seconds", 8, true}, AgeCase{"eight_and_a_half", 8.5, false},
                                           AgeCase{"a_minute", 60, false},
                                           // A beat stamped ahead of this clock: a bad writer, or a clock set back.
                                           AgeCase{"ahead_within_the_tolerance", -PRESENCE_FUTURE_TOLERANCE, true},
                                           AgeCase{"ahead_past_the_tolerance", -PRESENCE_FUTURE_TOLERANCE - 0.5, false},
                                           AgeCase{"a_year_ahead", -365 * 86'400.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every beat reads, changes and rewrites one shared map. If two processes could interleave those
// steps, the later writer would put back a map without the other's entry.
TEST(PresenceProcessTest, WindowsBeatingAtOnceKeepEachOthersEntries) {
  if (!test::driver_available()) FAIL() << "the services driver is not built beside the tests";
  TestWorld world;
  const std::vector<std::string> names = {"pia", "quinn", "rory", "sage"};
  std::vector<std::string> codes;
  for (const std::string& name : names) {
    test::DriverRun made =
        test::run_driver(world, {.profile = name}, {"register", name, name + "@example.com", "pass1", name});
    ASSERT_EQ(made.answer["ok"], true);
    codes.push_back(test::run_driver(world, {.profile = name}, {"whoami"}).answer["friend_code"]);
  }
  // All four processes get the same fixed time, so the expected stamp does not depend on which of
  // them finishes last.
  const double start = 1'800'000'000;
  std::vector<std::pair<test::DriverOptions, std::vector<std::string>>> runs;
  for (const std::string& name : names) runs.push_back({{.profile = name, .now = start}, {"beat-many", "60"}});
  // Exit codes are checked before the file, so a process that failed is not mistaken for a lost
  // entry.
  for (const test::DriverRun& run : test::run_drivers_at_once(world, runs)) ASSERT_EQ(run.exit_code, 0);
  Json map = presence_file(world);
  for (const std::string& code : codes) {
    // Must come before the indexing below: operator[] on a missing key would insert null, and
    // get<double>() would then throw instead of naming the lost code.
    ASSERT_TRUE(map.contains(code)) << code << " lost from " << map.dump();
    EXPECT_DOUBLE_EQ(map[code]["ts"].get<double>(), start);
  }
}

// Member order matters: world is built before the two profiles that use it, and the sign-ups run
// last. Signing up also beats, so Ann already has an entry when a test body starts.
class PresenceTest : public ::testing::Test {
 protected:
  TestWorld world;
  SocialProfile ann{world, "ann"};
  SocialProfile bob{world, "bob"};
  std::string ann_code = ann.sign_up("ann", "Ann");
  std::string bob_code = bob.sign_up("bob", "Bob");
};

TEST_F(PresenceTest, SignInBeatsAndSignOutRemovesTheEntryAtOnce) {
  ASSERT_TRUE(presence_file(world).contains(ann_code));
  EXPECT_TRUE(bob.friends.is_online(ann_code));
  ann.services.accounts.logout();
  EXPECT_FALSE(presence_file(world).contains(ann_code));
  EXPECT_FALSE(bob.friends.is_online(ann_code));
  // The next sign-in beats without waiting for the throttle.
  ASSERT_TRUE(ann.services.accounts.login("ann", "pass1").ok);
  // The clock has not moved since the sign-out, so this holds only if signing out also forgets the
  // time of the last beat. Otherwise the throttle would swallow the new one.
  EXPECT_TRUE(bob.friends.is_online(ann_code));
}

TEST_F(PresenceTest, BeatsAtMostEveryThreeSecondsAndLapseAfterEight) {
  double first = presence_file(world)[ann_code]["ts"];
  // 2.9 seconds is still inside the throttle, so the stamp must stay as it was. The 0.1 added
  // below reaches three seconds, and the sum may differ from 3.0 in the last bits, hence the
  // DOUBLE_EQ comparison.
  world.clock->advance(2.9);
  ann.friends.heartbeat();
  EXPECT_EQ(presence_file(world)[ann_code]["ts"], first);
  world.clock->advance(0.1);
  ann.friends.heartbeat();
  EXPECT_DOUBLE_EQ(presence_file(world)[ann_code]["ts"].get<double>(), first + 3.0);
  // Nothing beats or signs out in these 8.5 seconds. Going offline is decided from the stamp's age
  // at the time of reading and needs no write.
  world.clock->advance(8.5);
  EXPECT_FALSE(bob.friends.is_online(ann_code));
  ann.friends.heartbeat();
  EXPECT_TRUE(bob.friends.is_online(ann_code));
}

TEST_F(PresenceTest, AnyBeatDropsEntriesOlderThan32SecondsAndMalformedOnes) {
  // Steps past the throttle, since a skipped beat would not rewrite the file and nothing would be
  // dropped.
  world.clock->advance(PRESENCE_BEAT);
  double now = world.clock->now();
  Json map = presence_file(world);
  // Half a second on either side of the 32-second limit. KEEP-0002 is long past the eight seconds
  // for being online, yet stays in the file: being shown and being kept have separate limits.
  map["OLD0-0001"] = Json{{"username", "old"}, {"ts", now - 32.5}};
  map["KEEP-0002"] = Json{{"username", "keep"}, {"ts", now - 31.5}};
  // Three ways to be malformed: a value that is no object, an object without ts, and a ts that is
  // text. The text "1" is not converted to a number.
  map["BAD0-0003"] = "not an entry";
  map["NOTS-0004"] = Json{{"username", "no time"}};
  map["TEXT-0005"] = Json{{"username", "text time"}, {"ts", "1"}};
  write_json_atomic(world.shell_dir() / PRESENCE_FILE, map);
  bob.friends.heartbeat();
  Json after = presence_file(world);
  EXPECT_TRUE(after.contains("KEEP-0002"));
  EXPECT_TRUE(after.contains(ann_code));
  EXPECT_TRUE(after.contains(bob_code));
  for (const char* gone : {"OLD0-0001", "BAD0-0003", "NOTS-0004", "TEXT-0005"}) EXPECT_FALSE(after.contains(gone)) << gone;
}

TEST_F(PresenceTest, AnyBeatDropsEntriesFromTooFarAhead) {
  world.clock->advance(PRESENCE_BEAT);
  double now = world.clock->now();
  Json map = presence_file(world);
  // An entry exactly at the tolerance is kept and one half a second beyond it goes. Without this
  // upper limit, the entry a year ahead would not count as old until that year had passed.
  map["SOON-0001"] = Json{{"username", "soon"}, {"ts", now + PRESENCE_FUTURE_TOLERANCE}};
  map["LATE-0002"] = Json{{"username", "late"}, {"ts", now + PRESENCE_FUTURE_TOLERANCE + 0.5}};
  map["YEAR-0003"] = Json{{"username", "year"}, {"ts", now + 365 * 86'400.0}};
  write_json_atomic(world.shell_dir() / PRESENCE_FILE, map);
  bob.friends.heartbeat();
  Json after = presence_file(world);
  EXPECT_TRUE(after.contains("SOON-0001"));
  EXPECT_TRUE(after.contains(bob_code));
  EXPECT_FALSE(after.contains("LATE-0002"));
  EXPECT_FALSE(after.contains("YEAR-0003"));
}

TEST_F(PresenceTest, FileIsOneLineWithBlanksAfterCommasAndColons) {
  std::string text = read_text(world.shell_dir() / PRESENCE_FILE);
  EXPECT_EQ(text.find('\n'), std::string::npos);
  // Also pins the key order: username comes before display_name, as written, where sorted keys
  // would put display_name first.
  EXPECT_NE(text.find("\"username\": \"ann\", \"display_name\": \"Ann\""), std::string::npos) << text;
  EXPECT_EQ(dump_one_line(Json{{"a", Json::array({1, 2})}, {"b", Json::object()}}), "{\"a\": [1, 2], \"b\": {}}");
}

// A damaged presence file reads as nobody online; the next beat keeps it aside for a person to look
// at before it writes a fresh one.
TEST_F(PresenceTest, UnreadablePresenceFileReadsOfflineAndIsMovedAsideByTheNextBeat) {
  // The array is never closed, so the text cannot be parsed.
  write_text(world.shell_dir() / PRESENCE_FILE, "[1, 2");
  EXPECT_FALSE(bob.friends.is_online(ann_code));
  world.clock->advance(PRESENCE_BEAT);
  ann.friends.heartbeat();
  EXPECT_TRUE(bob.friends.is_online(ann_code));
  std::vector<std::string> kept;
  for (const auto& entry : std::filesystem::directory_iterator(world.shell_dir())) {
    // Only the fixed part of the name is matched. The comparison below then asks for exactly one
    // such file, holding the damaged text unchanged.
    if (entry.path().filename().string().starts_with(std::string(PRESENCE_FILE) + ".corrupt-")) {
      kept.push_back(read_text(entry.path()));
    }
  }
  EXPECT_EQ(kept, std::vector<std::string>{"[1, 2"});
}

// A file system that refuses to write the presence file.
class PresenceWriteFails : public FileOps {
 public:
  void write_atomic(const std::filesystem::path& path, std::string_view bytes) override {
    // Throws for the presence file alone. Other writes pass through, so signing out can still save
    // its own state.
    if (path.filename() == PRESENCE_FILE) throw std::runtime_error("disk full");
    FileOps::write_atomic(path, bytes);
  }
};

TEST_F(PresenceTest, FailedPresenceWriteIsIgnored) {
  // Swapped in after the sign-ups, whose own writes therefore succeeded.
  ann.services.context.files = std::make_shared<PresenceWriteFails>();
  // Without this step the throttle would skip the beat, and the check below would pass without any
  // write being tried.
  world.clock->advance(PRESENCE_BEAT);
  EXPECT_NO_THROW(ann.friends.heartbeat());
  EXPECT_NO_THROW(ann.friends.mark_offline());
  EXPECT_NO_THROW(ann.services.accounts.logout());
  EXPECT_FALSE(ann.services.accounts.is_logged_in());
}

TEST_F(PresenceTest, NoCodeIsNeverOnline) {
  EXPECT_FALSE(bob.friends.is_online("----"));
  EXPECT_FALSE(bob.friends.is_online("  "));
  // The code is matched after trimming and without regard to case, so one typed by hand still
  // finds its entry.
  EXPECT_TRUE(bob.friends.is_online(" " + to_lower(ann_code) + " "));
}

TEST_F(PresenceTest, SignedOutWindowDoesNotBeat) {
  bob.services.accounts.logout();
  // Past the throttle, so a missing entry can only mean that a signed-out window stays silent.
  world.clock->advance(PRESENCE_BEAT);
  bob.friends.heartbeat();
  EXPECT_FALSE(presence_file(world).contains(bob_code));
}

}  // namespace
}  // namespace morlo::services
