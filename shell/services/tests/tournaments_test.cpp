// shell/services/tests/tournaments_test.cpp — the shared tournament store: creating, joining,
// checking in and out, the reset at start, the tick that begins and advances tournaments, prizes,
// launching the game, two windows on one file, and the time and money texts.
#include "shell/services/tournaments.h"

#include <cstdlib>
#include <ctime>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "shell/services/tests/tournament_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::services::test {
namespace {

constexpr double HOUR = 3600;
constexpr double DAY = 86400;

// Calls through `events` act as whichever user the window was last switched to, Alice at first.
// Time stands still unless a test moves the clock, so values computed from now() can be compared
// exactly.
class TournamentsTest : public ::testing::Test {
 protected:
  double now() { return world.clock->now(); }

  // A valid form for a Tavlo tournament an hour from now.
  NewTournament form() {
    // Starting an hour ahead keeps the event upcoming until a test moves the clock or starts it
    // early. The split is left at its default, which is stored as 60/30/10.
    return {.product_id = TAVLO, .start_at = now() + HOUR, .seed_cents = 1000, .cap = 8, .grace_sec = 60};
  }

  // A refusal is recorded as a failure and gives an empty id, so the optional record is not read
  // when it is absent.
  std::string create(NewTournament f) {
    CreateResult created = events.create_tournament(f);
    EXPECT_TRUE(created.ok) << created.message;
    return created.record ? created.record->id : std::string();
  }

  // Each named user joins (and, when asked, checks in) from this window, then the window plays as
  // Alice again.
  void join_all(const std::string& id, const std::vector<std::string>& users, bool check_in = true) {
    for (const std::string& user : users) {
      window.as("user:" + user, user);
      // A failed ASSERT leaves only this helper: the calling test goes on, with the window still
      // playing as that user.
      ASSERT_TRUE(events.join(id).ok) << user;
      if (check_in) {
        ASSERT_TRUE(events.check_in(id).ok) << user;
      }
    }
    window.as("user:alice", "Alice");
  }

  // Reads the file itself rather than asking the service, so a test sees what was written and not
  // what the service holds in memory.
  Json stored() {
    JsonFileRead read = read_json_file(events.store_path());
    EXPECT_TRUE(read.ok) << read.error;
    return read.value;
  }

  // Replaces the file behind the service's back, for states that its own methods would not
  // produce. The service has to notice the change on its next call.
  void store(const Json& document) { morlo::testing::write_text(events.store_path(), dump_json(document)); }

  TestWorld world;
  // Built from `world`, so it has to be declared after it, and `events` after both.
  EventsWindow window{world};
  Tournaments& events = window.events;
};

// ---- Creating --------------------------------------------------------------------------------

struct RefusalCase {
  const char* name;
  // The window is passed along with the form because one case turns its flag off and another needs
  // its clock.
  std::function<void(NewTournament&, EventsWindow&)> change;
  const char* message;
};

// The fixture already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in that base a second time.
class CreateRefusalTest : public TournamentsTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(CreateRefusalTest, RefusesWithItsMessageAndStoresNothing) {
  NewTournament f = form();
  GetParam().change(f, window);
  CreateResult created = events.create_tournament(f);
  EXPECT_FALSE(created.ok);
  EXPECT_EQ(created.message, GetParam().message);
  EXPECT_FALSE(created.record.has_value());
  // The folder starts without a store file, so its absence shows that the refusal came before any
  // write.
  EXPECT_FALSE(std::filesystem::exists(events.store_path()));
}

// Each form is built to fail on one rule: 70 + 40 - 10 is 100, so only the sign check can refuse
// it, and 367 days lies beyond a year even when that year has a leap day.
INSTANTIATE_TEST_SUITE_P(
    Forms, CreateRefusalTest,
    ::testing::Values(
        RefusalCase{"paused", [](NewTournament&, EventsWindow& w) { w.enabled = false; }, "Tournaments are paused."},
        RefusalCase{"other_game", [](NewTournament& f, EventsWindow&) { f.product_id = "com.local.other"; },
                    "Pick 3D Tavlo or 3D Stakkor."},
        RefusalCase{"splits_not_100",
                    [](NewTournament& f, EventsWindow&) { f.split_1 = 50, f.split_2 = 30, f.split_3 = 10; },
                    "1st + 2nd + 3rd must add to 100%."},
        // Their sum would wrap round to exactly 100 in 64 bits.
        RefusalCase{"splits_past_the_limit",
                    [](NewTournament& f, EventsWindow&) {
                      // Twice the largest value is 2^64 - 2, and adding 102 gives 2^64 + 100,
                      // which wraps to 100. The splits therefore have to be bounded before they
                      // are added.
                      f.split_1 = std::numeric_limits<long long>::max();
                      f.split_2 = std::numeric_limits<long long>::max();
                      f.split_3 = 102;
                    },
                    "1st + 2nd + 3rd must add to 100%."},
        RefusalCase{"negative_split_summing_to_100",
                    [](NewTournament& f, EventsWindow&) { f.split_1 = 70, f.split_2 = 40, f.split_3 = -10; },
                    "Splits cannot be negative."},
        RefusalCase{"negative_seed", [](NewTournament& f, EventsWindow&) { f.seed_cents = -1; },
                    "Seed cannot be negative."},
        RefusalCase{"one_player", [](NewTournament& f, EventsWindow&) { f.min_players = 1; },
                    "Need at least 2 players."},
        RefusalCase{"cap_below_min", [](NewTournament& f, EventsWindow&) { f.cap = 10, f.min_players = 12; },
                    "Max players must be at least min players."},
        RefusalCase{"beyond_a_year",
                    [](NewTournament& f, EventsWindow& w) { f.start_at = w.context.clock->now() + 367 * DAY; },
                    "Can't schedule more than 1 year in advance."}),
    [](const auto& info) { return std::string(info.param.name); });

// Both functions are given the clock's time, so a case can state its start and the expected result
// relative to the same moment.
struct AdjustCase {
  const char* name;
  std::function<void(NewTournament&, double now)> change;
  std::function<void(const TournamentRecord&, double now)> check;
};

class CreateAdjustTest : public TournamentsTest, public ::testing::WithParamInterface<AdjustCase> {};

TEST_P(CreateAdjustTest, StoresTheAdjustedValue) {
  NewTournament f = form();
  GetParam().change(f, now());
  CreateResult created = events.create_tournament(f);
  ASSERT_TRUE(created.ok) << created.message;
  // The same check runs on the returned record and then on the one looked up again, so an
  // adjustment made only in the reply would fail. The lookup also runs a tick, which must leave
  // the adjusted values alone.
  GetParam().check(*created.record, now());
  std::optional<TournamentRecord> again = events.get_tournament(created.record->id);
  ASSERT_TRUE(again);
  GetParam().check(*again, now());
}

// These forms are accepted with a corrected value instead of being refused. The two can lie close
// together: a minimum of 0 becomes 2, while a minimum of 1 is refused above. A NaN start needs its
// own check, because every ordering comparison with NaN is false and a test for "too far in the
// past" would let it through.
INSTANTIATE_TEST_SUITE_P(
    Forms, CreateAdjustTest,
    ::testing::Values(
        AdjustCase{"start_10s_past_moves_a_minute_ahead", [](NewTournament& f, double now) { f.start_at = now - 10; },
                   [](const TournamentRecord& r, double now) {
                     EXPECT_DOUBLE_EQ(r.start_at, now + 60);
                     // With no end given, the end is an hour after the corrected start, now +
                     // 3660, and not an hour after the start that was asked for.
                     EXPECT_DOUBLE_EQ(r.end_at, now + 60 + 3600);
                   }},
        AdjustCase{"start_3s_past_is_kept", [](NewTournament& f, double now) { f.start_at = now - 3; },
                   [](const TournamentRecord& r, double now) { EXPECT_DOUBLE_EQ(r.start_at, now - 3); }},
        AdjustCase{"players_above_128", [](NewTournament& f, double) { f.cap = 200, f.min_players = 150; },
                   [](const TournamentRecord& r, double) {
                     // Both numbers are brought down to 128, so the minimum still does not exceed
                     // the cap.
                     EXPECT_EQ(r.cap, 128);
                     EXPECT_EQ(r.min_players, 128);
                   }},
        AdjustCase{"half_half_nothing", [](NewTournament& f, double) { f.split_1 = 50, f.split_2 = 50, f.split_3 = 0; },
                   [](const TournamentRecord& r, double) { EXPECT_EQ(r.split, (PrizeSplit{50, 50, 0})); }},
        AdjustCase{"grace_at_least_30", [](NewTournament& f, double) { f.grace_sec = 5; },
                   [](const TournamentRecord& r, double) { EXPECT_EQ(r.grace_sec, 30); }},
        AdjustCase{"entry_fees_are_off", [](NewTournament& f, double) { f.entry_cents = 500; },
                   [](const TournamentRecord& r, double) { EXPECT_EQ(r.entry_cents, 0); }},
        AdjustCase{"min_zero_counts_as_two", [](NewTournament& f, double) { f.min_players = 0; },
                   [](const TournamentRecord& r, double) { EXPECT_EQ(r.min_players, 2); }},
        AdjustCase{"product_trimmed", [](NewTournament& f, double) { f.product_id = "  com.local.3d-stakkor "; },
                   [](const TournamentRecord& r, double) {
                     // The title is looked up with the trimmed id; the untrimmed one would match
                     // no game.
                     EXPECT_EQ(r.product_id, STAKKOR);
                     EXPECT_EQ(r.title, "3D Stakkor");
                   }},
        AdjustCase{"given_end_kept", [](NewTournament& f, double now) { f.end_at = now + 5 * HOUR; },
                   [](const TournamentRecord& r, double now) { EXPECT_DOUBLE_EQ(r.end_at, now + 5 * HOUR); }},
        AdjustCase{"unusable_start_moves_a_minute_ahead",
                   [](NewTournament& f, double) { f.start_at = std::nan(""); },
                   [](const TournamentRecord& r, double now) { EXPECT_DOUBLE_EQ(r.start_at, now + 60); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TournamentsTest, ACreatedTournamentIsWrittenWithEveryFieldInOrder) {
  // Someone other than the default user creates it, so the creator fields must come from the
  // current identity.
  window.as("user:carol", "Carol");
  std::string id = create(form());
  Json file = stored();
  ASSERT_EQ(file["tournaments"].size(), 1u);
  const Json& t = file["tournaments"][0];
  std::vector<std::string> keys;
  for (const auto& [key, value] : t.items()) keys.push_back(key);
  // Comparing the key list as a vector fixes the order as well as the names: a field added,
  // dropped or moved in the file format fails here.
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "creator_id", "creator_name", "product_id", "title", "start_at",
                                            "end_at", "entry_cents", "seed_cents", "split", "cap", "min_players",
                                            "grace_sec", "status", "roster", "bracket", "matches", "results",
                                            "pot_cents", "created_at"}));
  EXPECT_EQ(id.size(), 10u);
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(t["creator_id"], "user:carol");
  EXPECT_EQ(t["creator_name"], "Carol");
  EXPECT_EQ(t["title"], "3D Tavlo");
  EXPECT_EQ(t["status"], "upcoming");
  EXPECT_EQ(t["split"], (Json{{"1", 60}, {"2", 30}, {"3", 10}}));
  // With nobody on the roster the pot is the seed alone.
  EXPECT_EQ(t["pot_cents"], 1000);
  EXPECT_EQ(t["results"], Json::object());
  EXPECT_DOUBLE_EQ(t["created_at"].get<double>(), now());
  EXPECT_EQ(file["wallets"], Json::object());
}

TEST(PlayerNameTest, DisplayNameThenUserNameThenPlayer) {
  // An empty, null or missing name counts as not given, and the next choice is tried.
  EXPECT_EQ(player_display_name(Json{{"display_name", "Ada"}, {"username", "ada"}}), "Ada");
  EXPECT_EQ(player_display_name(Json{{"display_name", ""}, {"username", "ada"}}), "ada");
  EXPECT_EQ(player_display_name(Json{{"display_name", nullptr}}), "Player");
}

// ---- Joining and checking in -----------------------------------------------------------------

TEST_F(TournamentsTest, JoiningAddsAPaidEntryThatIsNotCheckedIn) {
  std::string id = create(form());
  window.as("user:bob", "Bob");
  OpResult joined = events.join(id);
  EXPECT_TRUE(joined.ok);
  EXPECT_EQ(joined.message, "Joined. Check in before start.");
  // The entry is marked paid on joining, while checking in remains a separate step.
  EXPECT_EQ(stored()["tournaments"][0]["roster"],
            Json::array({Json{{"user_id", "user:bob"}, {"username", "Bob"}, {"paid", true}, {"checked_in", false}}}));
  EXPECT_TRUE(events.on_roster(id));
  EXPECT_FALSE(events.is_checked_in(id));
  // Alice created the event but is not on its roster: creating does not join.
  EXPECT_FALSE(events.on_roster(id, "user:alice"));

  OpResult again = events.join(id);
  EXPECT_FALSE(again.ok);
  EXPECT_EQ(again.message, "You already joined.");
}

TEST_F(TournamentsTest, JoinRefusals) {
  std::string id = create(form());
  EXPECT_EQ(events.join("nope").message, "Tournament not found.");
  window.owned = {STAKKOR};
  EXPECT_EQ(events.join(id).message, "Must Download Game.");
  // The right game is owned again, so the paused flag is the only reason left for the last
  // refusal.
  window.owned = {TAVLO};
  window.enabled = false;
  EXPECT_EQ(events.join(id).message, "Tournaments are paused.");
}

TEST_F(TournamentsTest, AFullTournamentTurnsTheNextPlayerAway) {
  NewTournament f = form();
  f.cap = 2;
  std::string id = create(f);
  // Nobody checks in, which shows that the cap counts joined players. With bob and carol in a cap
  // of 2, Alice is the third.
  join_all(id, {"bob", "carol"}, false);
  OpResult full = events.join(id);
  EXPECT_FALSE(full.ok);
  EXPECT_EQ(full.message, "This event is full. Join a later one.");
  EXPECT_EQ(stored()["tournaments"][0]["roster"].size(), 2u);
}

TEST_F(TournamentsTest, CheckingInNeedsTheRosterAndAnOpenTournament) {
  std::string id = create(form());
  EXPECT_EQ(events.check_in("nope").message, "Tournament not found.");
  EXPECT_EQ(events.check_in(id).message, "Join this event first.");
  ASSERT_TRUE(events.join(id).ok);
  OpResult checked = events.check_in(id);
  EXPECT_TRUE(checked.ok);
  EXPECT_EQ(checked.message, "Checked in.");
  EXPECT_TRUE(events.is_checked_in(id));
  EXPECT_TRUE(stored()["tournaments"][0]["roster"][0]["checked_in"].get<bool>());

  Json file = stored();
  // Alice is still on the roster, so the status alone must turn the check-in down.
  file["tournaments"][0]["status"] = "done";
  store(file);
  EXPECT_EQ(events.check_in(id).message, "Too late to check in.");
}

// ---- Two windows on one file -----------------------------------------------------------------

TEST_F(TournamentsTest, JoinsFromTwoWindowsAreBothKept) {
  std::string id = create(form());
  EventsWindow other(world, 99);
  other.as("user:bob", "Bob");
  ASSERT_TRUE(other.events.get_tournament(id));  // the other window holds the file as it was

  window.as("user:carol", "Carol");
  ASSERT_TRUE(events.join(id).ok);
  // This window's copy dates from before Carol joined. Writing that copy back with Bob added would
  // erase her entry, so the join must start from a fresh read.
  ASSERT_TRUE(other.events.join(id).ok);

  Json roster = stored()["tournaments"][0]["roster"];
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster[0]["user_id"], "user:carol");
  EXPECT_EQ(roster[1]["user_id"], "user:bob");
  EXPECT_TRUE(events.on_roster(id, "user:bob"));
}

// Two windows joining at the same moment, over and over: the lock and the fresh read under it keep
// every join.
TEST_F(TournamentsTest, JoinsRacingFromTwoWindowsAreNeverLost) {
  NewTournament f = form();
  // Room for all 50 joins, so that none is refused for being full.
  f.cap = 128;
  std::string id = create(f);
  EventsWindow other(world, 42);
  // Each thread uses a window of its own, since `as` changes plain fields without a lock; the file
  // is what the two threads contend for. The prefixes keep all user ids distinct, so no join
  // counts as a repeat.
  auto join_many = [&id](EventsWindow& w, const std::string& prefix) {
    for (int i = 0; i < 25; ++i) {
      w.as(prefix + std::to_string(i), prefix);
      EXPECT_TRUE(w.events.join(id).ok);
    }
  };
  std::thread a([&] { join_many(window, "user:a"); });
  std::thread b([&] { join_many(other, "user:b"); });
  a.join();
  b.join();
  // 2 x 25 joins. A single lost update would leave fewer entries even though each join had
  // reported success.
  EXPECT_EQ(stored()["tournaments"][0]["roster"].size(), 50u);
}

TEST_F(TournamentsTest, TheFileIsReadAgainOnlyWhenItChanged) {
  std::string id = create(form());
  EventsWindow other(world, 3);
  ASSERT_TRUE(other.events.get_tournament(id));
  // Counted after the first lookup, which has to read the file.
  std::size_t reads = other.events.file_reads();
  for (int i = 0; i < 20; ++i) {
    // Steps of 0.3 s are longer than the quarter second between ticks, so the tick runs in these
    // rounds and still must not read the unchanged file.
    world.clock->advance(0.3);
    other.events.list_tournaments();
    other.events.get_tournament(id);
  }
  EXPECT_EQ(other.events.file_reads(), reads);
  ASSERT_TRUE(events.join(id).ok);
  EXPECT_TRUE(other.events.on_roster(id, "user:alice"));
  // The join made in the first window costs this one exactly one more read.
  EXPECT_EQ(other.events.file_reads(), reads + 1);
}

TEST_F(TournamentsTest, ADamagedStoreIsMovedAsideAndReadsAsEmpty) {
  // JSON that breaks off in the middle, as after an interrupted write.
  morlo::testing::write_text(events.store_path(), "{\"tournaments\": [");
  EXPECT_FALSE(events.get_tournament("x"));
  EXPECT_FALSE(std::filesystem::exists(events.store_path()));
  int moved = 0;
  for (const auto& entry : std::filesystem::directory_iterator(events.store_path().parent_path())) {
    // Matched by prefix, as the rest of the name is not fixed by this test.
    if (entry.path().filename().string().starts_with("events_local.json.corrupt-")) ++moved;
  }
  EXPECT_EQ(moved, 1);
  // The damaged file is out of the way, so the new store holds this one record.
  create(form());
  EXPECT_EQ(stored()["tournaments"].size(), 1u);
}

TEST_F(TournamentsTest, UnknownTopLevelKeysAreDroppedAndOtherRecordsKept) {
  // The first record lacks nearly all the usual fields and the second is not even an object. Both
  // must come through the rewrite unchanged and in place, with the new tournament placed after
  // them.
  store(Json{{"tournaments", Json::array({Json{{"id", "ai-invitational"}, {"custom", 1}}, 42})},
             {"wallets", Json{{"u", 5}}},
             {"extra", true}});
  create(form());
  Json file = stored();
  EXPECT_FALSE(file.contains("extra"));
  EXPECT_EQ(file["tournaments"][0], (Json{{"id", "ai-invitational"}, {"custom", 1}}));
  EXPECT_EQ(file["tournaments"][1], 42);
  EXPECT_EQ(file["wallets"], (Json{{"u", 5}}));
}

// Only the atomic write fails; reading and the other file operations still work, so a join gets as
// far as saving.
class FailingWrites : public FileOps {
 public:
  void write_atomic(const std::filesystem::path&, std::string_view) override {
    throw std::runtime_error("disk full");
  }
};

TEST_F(TournamentsTest, AFailedWriteLeavesMemoryAsTheFileIs) {
  std::string id = create(form());
  // Swapped in after the tournament has been written, so the join is the first write to fail.
  window.context.files = std::make_shared<FailingWrites>();
  window.as("user:bob", "Bob");
  EXPECT_THROW(events.join(id), std::runtime_error);
  // Asks about Bob, the current player. Had the change stayed in memory, he would look joined here
  // until the file was next read, though no other window could see him.
  EXPECT_FALSE(events.on_roster(id));
  EXPECT_TRUE(stored()["tournaments"][0]["roster"].empty());
}

// ---- Listing ---------------------------------------------------------------------------------

TEST_F(TournamentsTest, ListsOpenPlayerEventsSoonestFirst) {
  double t = now();
  // A minimal record with just the fields that filtering and sorting need, so the service must
  // cope with the rest being absent.
  auto record = [](const char* id, const char* product, const char* status, double start) {
    return Json{{"id", id}, {"product_id", product}, {"status", status}, {"start_at", start}, {"roster", Json::array()}};
  };
  store(Json{{"tournaments", Json::array({
                                 record("late", TAVLO, "upcoming", t + 2 * HOUR),
                                 record("ai-invitational", TAVLO, "upcoming", t + HOUR),
                                 record("stakkor-invitational-history", STAKKOR, "upcoming", t + HOUR),
                                 record("foreign", "com.local.other", "upcoming", t + HOUR),
                                 record("finished", TAVLO, "done", t + HOUR),
                                 record("soon_a", STAKKOR, "upcoming", t + HOUR),
                                 record("playing", TAVLO, "live", t - HOUR),
                                 record("soon_b", TAVLO, "upcoming", t + HOUR),
                                 Json{{"id", "no_start"}, {"product_id", TAVLO}, {"status", "upcoming"}},
                             })}});
  std::vector<std::string> ids;
  for (const TournamentRecord& r : events.list_tournaments()) ids.push_back(r.id);
  // The two invitational ids, the foreign game and the finished event are left out. A record
  // without a start sorts first, the live one follows with its start an hour ago, and soon_a and
  // soon_b share a start and keep their order in the file.
  EXPECT_EQ(ids, (std::vector<std::string>{"no_start", "playing", "soon_a", "soon_b", "late"}));

  window.enabled = false;
  EXPECT_TRUE(events.list_tournaments().empty());
}

TEST_F(TournamentsTest, AStartedEventWithoutEnoughPlayersShowsThirtySecondsThenKeepsWaiting) {
  NewTournament f = form();
  f.start_at = now() + 10;
  std::string id = create(f);
  // One player is below the minimum of two, so the event cannot begin when its time comes.
  join_all(id, {"bob"});
  world.clock->advance(30);  // 20 seconds past the start
  ASSERT_EQ(events.list_tournaments().size(), 1u);
  EXPECT_EQ(events.get_tournament(id)->status, "upcoming");
  // Now 29.5 s past the start and still listed; the next step makes it 30.5 s, which hides the
  // event without changing its status.
  world.clock->advance(9.5);
  EXPECT_EQ(events.list_tournaments().size(), 1u);
  world.clock->advance(1);
  EXPECT_TRUE(events.list_tournaments().empty());

  // Still upcoming, so a second player may join; the next tick begins it.
  join_all(id, {"carol"});
  // The listing above already ticked at this clock time, so the clock has to move before another
  // tick can run.
  world.clock->advance(1);
  std::optional<TournamentRecord> t = events.get_tournament(id);
  EXPECT_EQ(t->status, "live");
  EXPECT_EQ(t->bracket.size(), 1u);
  EXPECT_EQ(stored()["tournaments"][0]["status"], "live");
}

TEST_F(TournamentsTest, AnEventNobodyJoinedIsGivenUpAnHourAfterItsStart) {
  NewTournament f = form();
  f.start_at = now() + 10;
  std::string id = create(f);
  // Exactly one hour past the start is still waiting; the event is given up only once more than an
  // hour has gone by.
  world.clock->advance(10 + HOUR);
  EXPECT_EQ(events.get_tournament(id)->status, "upcoming");
  world.clock->advance(1);
  EXPECT_EQ(events.get_tournament(id)->status, "done");
  EXPECT_EQ(stored()["tournaments"][0]["status"], "done");
}

// ---- The tick --------------------------------------------------------------------------------

TEST_F(TournamentsTest, BeginsOnTimeWithASeededBracketByesAndDeadlines) {
  NewTournament f = form();
  f.start_at = now() + 120;
  f.grace_sec = 90;
  std::string id = create(f);
  join_all(id, {"bob", "carol", "dave", "erin", "fay"});

  // One second short of the start, to show that the event does not begin early.
  world.clock->advance(119);
  EXPECT_EQ(events.get_tournament(id)->status, "upcoming");
  world.clock->advance(1);
  const double start = now();
  std::optional<TournamentRecord> t = events.get_tournament(id);
  ASSERT_EQ(t->status, "live");
  ASSERT_EQ(t->bracket.size(), 1u);
  const std::vector<BracketMatch>& round = t->bracket[0];
  // Five players make two full matches and one bye, and the bye is finished as soon as the round
  // is drawn.
  ASSERT_EQ(round.size(), 3u);
  EXPECT_EQ(round[2].b_name, "(bye)");
  EXPECT_EQ(round[2].status, "done");
  // The deadline is the moment of beginning plus the grace period, and the bye carries it as well.
  for (const BracketMatch& match : round) EXPECT_DOUBLE_EQ(match.deadline, start + 90);
  // One entry for each player, including the one with the bye.
  EXPECT_EQ(t->matches.size(), 5u);

  // The same seed gives the same bracket in another run.
  TestWorld world2;
  // The first world has moved on by 120 s since the form was made; going back by that much puts
  // the same start_at two minutes ahead again.
  world2.clock->set(world.clock->now() - 120);
  // Uses the default seed, as the first window does. The random draws must also happen in the same
  // order, so this run repeats the same create, joins and check-ins with the users in the same
  // sequence.
  EventsWindow replay(world2);
  CreateResult again = replay.events.create_tournament(f);
  ASSERT_TRUE(again.ok);
  for (const char* user : {"bob", "carol", "dave", "erin", "fay"}) {
    replay.as(std::string("user:") + user, user);
    ASSERT_TRUE(replay.events.join(again.record->id).ok);
    ASSERT_TRUE(replay.events.check_in(again.record->id).ok);
  }
  world2.clock->advance(120);
  std::optional<TournamentRecord> replayed = replay.events.get_tournament(again.record->id);
  ASSERT_EQ(replayed->bracket.size(), 1u);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(replayed->bracket[0][i].a, round[i].a);
    EXPECT_EQ(replayed->bracket[0][i].b, round[i].b);
  }
}

TEST_F(TournamentsTest, TwoWindowsBeginningTheSameTournamentShareOneBracket) {
  NewTournament f = form();
  f.start_at = now() + 10;
  std::string id = create(f);
  join_all(id, {"bob", "carol", "dave", "erin", "fay", "gus"});
  EventsWindow other(world, 1234);  // another seed: its own shuffle would differ
  // Leaves an upcoming copy in the second window's memory, from which it might draw a bracket of
  // its own.
  ASSERT_EQ(other.events.get_tournament(id)->status, "upcoming");

  world.clock->advance(10);
  std::optional<TournamentRecord> first = events.get_tournament(id);
  // The first window has already saved its bracket. This one must find that under the lock and
  // adopt it, or players would see different opponents depending on their window.
  std::optional<TournamentRecord> second = other.events.get_tournament(id);
  ASSERT_EQ(first->status, "live");
  ASSERT_EQ(second->status, "live");
  ASSERT_EQ(first->bracket.size(), 1u);
  EXPECT_EQ(second->bracket, first->bracket);
}

TEST_F(TournamentsTest, AWaitingTournamentIsNotRewrittenByEveryTick) {
  NewTournament f = form();
  f.start_at = now() + 10;
  std::string id = create(f);
  join_all(id, {"bob"});
  world.clock->advance(11);
  // This tick comes after the start and may still write, so the stamp is taken only after it.
  events.get_tournament(id);
  std::optional<FileStamp> before = window.context.files->stamp(events.store_path());
  // Each step is long enough for a new tick. The event stays one player short, so there is nothing
  // to save, and the unchanged stamp shows that no identical copy was written either.
  for (int i = 0; i < 5; ++i) {
    world.clock->advance(1);
    EXPECT_EQ(events.get_tournament(id)->status, "upcoming");
  }
  EXPECT_EQ(window.context.files->stamp(events.store_path()), before);
}

TEST_F(TournamentsTest, TheTickRunsAtMostFourTimesASecond) {
  NewTournament f = form();
  f.start_at = now() + 10;
  f.grace_sec = 30;
  std::string id = create(f);
  join_all(id, {"bob", "carol"});
  world.clock->advance(10);
  ASSERT_EQ(events.get_tournament(id)->status, "live");
  // The deadline is 30 s after the beginning, so at 29.9 s this tick leaves the match open.
  world.clock->advance(29.9);
  ASSERT_EQ(events.get_tournament(id)->bracket[0][0].status, "open");
  world.clock->advance(0.2);  // past the deadline, but the last tick was 0.2 s ago
  EXPECT_EQ(events.get_tournament(id)->bracket[0][0].status, "open");
  // Now 30.2 s after the beginning and 0.3 s after the last tick, so a tick is due again. It
  // settles the only match, which ends the tournament.
  world.clock->advance(0.1);
  EXPECT_EQ(events.get_tournament(id)->status, "done");
}

TEST_F(TournamentsTest, AClockSetBackDoesNotStopTheTick) {
  NewTournament f = form();
  f.start_at = now() + 10;
  std::string id = create(f);
  join_all(id, {"bob", "carol"});
  world.clock->advance(HOUR);
  events.get_tournament(id);  // a tick an hour ahead, which begins it
  // The clock now reads 5 s after creation, almost an hour before the last tick.
  world.clock->advance(-HOUR + 5);
  Json file = stored();
  // The event is made upcoming again by hand, so that only a new tick can begin it.
  file["tournaments"][0]["status"] = "upcoming";
  file["tournaments"][0]["bracket"] = Json::array();
  store(file);
  world.clock->advance(5);  // start time has come
  // If the time since the last tick were only compared with a quarter second, the negative
  // difference would hold back every tick for nearly an hour.
  EXPECT_EQ(events.get_tournament(id)->status, "live");
}

TEST_F(TournamentsTest, TheTickWritesAMatchDecidedByItsDeadline) {
  NewTournament f = form();
  f.start_at = now() + 10;
  f.grace_sec = 30;
  std::string id = create(f);
  join_all(id, {"bob", "carol", "dave", "erin"});
  world.clock->advance(10);
  ASSERT_EQ(events.get_tournament(id)->status, "live");
  // Exactly the grace period: the match is settled at its deadline, not only after it.
  world.clock->advance(30);
  std::optional<TournamentRecord> t = events.get_tournament(id);
  // Four players have two matches, and settling both adds the final as a second round.
  ASSERT_EQ(t->bracket.size(), 2u);
  ASSERT_EQ(t->status, "live");
  Json file = stored()["tournaments"][0];
  EXPECT_EQ(file["bracket"].size(), 2u);
  EXPECT_EQ(file["bracket"][0][0]["status"], "done");
  // Nobody reported a result, so the first-named player of the match wins.
  EXPECT_EQ(file["bracket"][0][0]["winner"], file["bracket"][0][0]["a"]);
}

// ---- Matches, results, prizes ----------------------------------------------------------------

TEST_F(TournamentsTest, APlayedTournamentPaysItsPlacesIntoTheWallets) {
  NewTournament f = form();
  // An amount that the split does not divide evenly. The shares of 1001 are 600.6, 300.3 and 100.1
  // cents; they are paid as 601, 300 and 100, which add up to the whole pot.
  f.seed_cents = 1001;
  std::string id = create(f);
  join_all(id, {"bob", "carol", "dave"});
  // join_all has left the window playing as Alice, the creator, who may start the event without
  // being in it.
  OpResult started = events.start_now(id);
  ASSERT_TRUE(started.ok) << started.message;
  EXPECT_EQ(started.message, "Bracket started.");

  // Every player reports a win whenever they have an open match; the first report of a match counts.
  for (int turn = 0; turn < 10 && events.get_tournament(id)->status == "live"; ++turn) {
    for (const char* user : {"bob", "carol", "dave"}) {
      window.as(std::string("user:") + user, user);
      std::optional<MatchEntry> mine = events.my_match(id);
      // An empty result means the match has not been reported yet. Checking it keeps the opponent
      // from reporting a match that is already decided.
      if (mine && mine->result.empty()) {
        ASSERT_TRUE(events.report_result(id).ok);
      }
      // Enough for the next call to tick. Even 30 such steps take only 9 s, well inside the 60 s
      // grace period, so reports and not deadlines decide the matches.
      world.clock->advance(0.3);
    }
  }
  window.as("user:alice", "Alice");
  std::optional<TournamentRecord> t = events.get_tournament(id);
  ASSERT_EQ(t->status, "done");
  // Three players need two rounds: one match with a bye, then the final.
  EXPECT_EQ(t->bracket.size(), 2u);
  EXPECT_EQ(events.wallet_cents(t->results.first), 601);
  EXPECT_EQ(events.wallet_cents(t->results.second), 300);
  EXPECT_EQ(events.wallet_cents(t->results.third), 100);
  EXPECT_EQ(t->pot_cents, 1001);

  // Another window reads the same wallets; a finished tournament is never paid again.
  EventsWindow other(world, 5);
  EXPECT_EQ(other.events.wallet_cents(t->results.first), 601);
  world.clock->advance(HOUR);
  // A tick long after the end, which must pass over the finished event without crediting its
  // prizes again.
  events.list_tournaments();
  EXPECT_EQ(stored()["wallets"][t->results.first], 601);
}

TEST_F(TournamentsTest, MyMatchNamesTheOpponent) {
  std::string id = create(form());
  join_all(id, {"bob", "carol"});
  // Being on the roster is not enough: there is no match until the bracket is drawn.
  EXPECT_FALSE(events.my_match(id));
  ASSERT_TRUE(events.start_now(id).ok);
  window.as("user:bob", "Bob");
  std::optional<MatchEntry> mine = events.my_match(id);
  ASSERT_TRUE(mine);
  EXPECT_EQ(mine->opp_id, "user:carol");
  EXPECT_EQ(mine->opp_name, "carol");
  EXPECT_EQ(mine->result, "");
  // The grace period runs from the early start, not from the start_at an hour ahead.
  EXPECT_DOUBLE_EQ(mine->deadline, now() + 60);
}

TEST_F(TournamentsTest, AReportedWinnerMustPlayTheMatch) {
  std::string id = create(form());
  join_all(id, {"bob", "carol"});
  ASSERT_TRUE(events.start_now(id).ok);
  window.as("user:bob", "Bob");
  // The named winner is not in Bob's match, so the report is refused and the tournament stays
  // live.
  OpResult wrong = events.report_result(id, "user:mallory");
  EXPECT_FALSE(wrong.ok);
  EXPECT_EQ(events.get_tournament(id)->status, "live");
  // No winner is named: with a forfeit the match goes to the reporter's opponent, which here also
  // decides the tournament for Carol.
  OpResult forfeit = events.report_result(id, std::nullopt, ReportKind::Forfeit);
  EXPECT_TRUE(forfeit.ok);
  std::optional<TournamentRecord> t = events.get_tournament(id);
  EXPECT_EQ(t->status, "done");
  EXPECT_EQ(t->results.first, "user:carol");
}

TEST_F(TournamentsTest, ReportingOnAnUpcomingTournamentFindsNoLiveMatch) {
  std::string id = create(form());
  EXPECT_EQ(events.report_result(id).message, "No live match.");
  // An unknown id gets the same answer as an event that has not begun, unlike joining or checking
  // in.
  EXPECT_EQ(events.report_result("nope").message, "No live match.");
}

TEST_F(TournamentsTest, OnlyTheCreatorStartsEarlyAndOnlyWithTwoPlayers) {
  std::string id = create(form());
  EXPECT_EQ(events.start_now("nope").message, "Tournament not found.");
  // Nobody has joined yet, and the creator does not count as a player.
  OpResult alone = events.start_now(id);
  EXPECT_FALSE(alone.ok);
  EXPECT_EQ(alone.message, "Need at least 2 players checked in (or joined).");

  // Joined but not checked in, which is enough for an early start.
  join_all(id, {"bob", "carol"}, false);
  window.as("user:bob", "Bob");
  // There are enough players now, so the refusal can only be due to Bob not being the creator.
  OpResult not_creator = events.start_now(id);
  EXPECT_FALSE(not_creator.ok);
  EXPECT_EQ(events.get_tournament(id)->status, "upcoming");

  window.as("user:alice", "Alice");
  ASSERT_TRUE(events.start_now(id).ok);
  EXPECT_EQ(events.get_tournament(id)->status, "live");
  events.report_result(id, "user:bob");  // Alice plays no match: nothing to settle
  EXPECT_EQ(events.get_tournament(id)->status, "live");
  window.as("user:bob", "Bob");
  // Two players make a single match, so Bob's reported win finishes the tournament.
  ASSERT_TRUE(events.report_result(id).ok);
  window.as("user:alice", "Alice");
  EXPECT_EQ(events.start_now(id).message, "Already finished.");
}

TEST_F(TournamentsTest, CreditingAWalletAddsPositiveAmountsOnly) {
  events.credit_wallet("user:bob", 250);
  events.credit_wallet("user:bob", 0);
  events.credit_wallet("user:bob", -40);
  events.credit_wallet("", 99);
  events.credit_wallet("user:bob", 5);
  // Only 250 and 5 count: the zero, the negative amount and the empty user change nothing.
  EXPECT_EQ(events.wallet_cents("user:bob"), 255);
  EXPECT_EQ(stored()["wallets"], (Json{{"user:bob", 255}}));
  // Without an argument the current player's wallet is read; Alice has none, which counts as 0.
  EXPECT_EQ(events.wallet_cents(), 0);

  // A balance that is not a number also reads as 0 rather than throwing. The document has no
  // "tournaments" key either.
  store(Json{{"wallets", Json{{"user:alice", "lots"}}}});
  EXPECT_EQ(events.wallet_cents(), 0);
}

TEST_F(TournamentsTest, AWalletAtTheLimitStaysThereAndIsStillWritten) {
  const long long most = std::numeric_limits<long long>::max();
  // Three cents below the limit, so adding 5 would overflow, which is undefined for signed
  // integers. The balance has to stop at the largest value and still be saved.
  store(Json{{"tournaments", Json::array()}, {"wallets", Json{{"user:bob", most - 3}}}});
  events.credit_wallet("user:bob", 5);
  EXPECT_EQ(events.wallet_cents("user:bob"), most);
  EXPECT_EQ(stored()["wallets"]["user:bob"], most);
  events.credit_wallet("user:bob", 5);
  EXPECT_EQ(events.wallet_cents("user:bob"), most);
}

TEST_F(TournamentsTest, ResetStoreEmptiesTheFile) {
  create(form());
  events.credit_wallet("user:bob", 5);
  events.reset_store();
  // The wallets are emptied along with the tournaments, and both keys stay in the file as an empty
  // array and an empty object.
  EXPECT_EQ(stored(), (Json{{"tournaments", Json::array()}, {"wallets", Json::object()}}));
  EXPECT_TRUE(events.list_tournaments().empty());
}

// ---- Launching -------------------------------------------------------------------------------

TEST_F(TournamentsTest, OnlyALiveTournamentLaunchesItsGame) {
  NewTournament f = form();
  f.product_id = STAKKOR;
  std::string id = create(f);
  EXPECT_EQ(events.launch_game("nope").message, "Tournament not found.");
  EXPECT_EQ(events.launch_game(id).message, "The tournament hasn't started yet.");
  join_all(id, {"bob", "carol"});
  ASSERT_TRUE(events.start_now(id).ok);

  // A refusal from the launch link must reach the caller with its own message.
  window.launch_answer = {false, "You can have 4 game windows open at once."};
  OpResult launched = events.launch_game(id);
  EXPECT_FALSE(launched.ok);
  EXPECT_EQ(launched.message, "You can have 4 game windows open at once.");
  // Exactly one entry: the two calls above were turned down before the link was asked. The id is
  // that of the tournament's own game.
  EXPECT_EQ(window.launched, (std::vector<std::string>{STAKKOR}));

  window.as("user:bob", "Bob");
  ASSERT_TRUE(events.report_result(id).ok);
  EXPECT_EQ(events.launch_game(id).message, "This tournament is over.");
  // The launch attempted after the end did not reach the link either.
  EXPECT_EQ(window.launched.size(), 1u);
}

// ---- Start and close -------------------------------------------------------------------------

TEST_F(TournamentsTest, TheResetAtStartEndsPastEventsAndEmptiesTheRest) {
  const double t = now();
  // The same players and results go into the first two records, so their different outcomes depend
  // on the records' own fields, above all the start time.
  Json roster = Json::array({Json{{"user_id", "u1"}, {"username", "U"}, {"paid", true}, {"checked_in", true}}});
  Json results = Json{{"1", "u1"}, {"2", "u2"}, {"3", ""}};
  store(Json{{"tournaments",
              Json::array({
                  Json{{"id", "past"}, {"product_id", TAVLO}, {"status", "live"}, {"start_at", t - 40},
                       {"seed_cents", 300}, {"pot_cents", 900}, {"roster", roster},
                       {"bracket", Json::array({Json::array()})}, {"matches", Json{{"u1", Json::object()}}},
                       {"results", results}},
                  Json{{"id", "soon"}, {"product_id", TAVLO}, {"status", "live"}, {"start_at", t + 60},
                       {"seed_cents", 200}, {"pot_cents", 0}, {"roster", roster}, {"results", results}},
                  Json{{"id", "ai-invitational"}, {"status", "live"}, {"start_at", t - 20}},
                  Json{{"id", "old_no_results"}, {"product_id", TAVLO}, {"status", "done"}, {"start_at", t - DAY},
                       {"results", Json::array()}},
              })},
             {"wallets", Json{{"u1", 600}}}});
  // The first record started 40 s ago and is closed; the second starts in 60 s and is put back to
  // upcoming. Entries, brackets and matches from the last run are cleared in both.
  events.clear_joins_on_launch();
  Json file = stored();
  const Json& past = file["tournaments"][0];
  EXPECT_EQ(past["status"], "done");
  EXPECT_EQ(past["roster"], Json::array());
  EXPECT_EQ(past["bracket"], Json::array());
  EXPECT_EQ(past["matches"], Json::object());
  // The ended event keeps its results even though its players are gone, while the upcoming one
  // below loses them because it is still to be played.
  EXPECT_EQ(past["results"], results);
  // The pot falls back from 900 to the seed of 300, as the entries that went with it are gone.
  EXPECT_EQ(past["pot_cents"], 300);
  const Json& soon = file["tournaments"][1];
  EXPECT_EQ(soon["status"], "upcoming");
  EXPECT_EQ(soon["roster"], Json::array());
  EXPECT_EQ(soon["results"], Json::object());
  EXPECT_EQ(soon["pot_cents"], 200);
  EXPECT_EQ(file["tournaments"][2]["status"], "upcoming");
  // This record has neither a seed nor a pot, so the pot is written as 0.
  EXPECT_EQ(file["tournaments"][2]["pot_cents"], 0);
  // The results were stored as an array; the reset replaces them with an empty object, the type
  // used elsewhere.
  EXPECT_EQ(file["tournaments"][3]["results"], Json::object());
  // Prizes already paid stay with the players.
  EXPECT_EQ(file["wallets"], (Json{{"u1", 600}}));
  EXPECT_FALSE(events.on_roster("soon", "u1"));
}

TEST_F(TournamentsTest, ClosingChecksThePlayerOutOfOpenEventsOnly) {
  std::string open_id = create(form());
  std::string other_id = create(form());
  join_all(open_id, {"bob"});
  join_all(other_id, {"bob"});
  Json file = stored();
  // Bob is checked in to both events; finishing one by hand leaves the status as the only
  // difference between them.
  file["tournaments"][1]["status"] = "done";
  store(file);

  window.as("user:bob", "Bob");
  events.check_out_on_close();
  Json after = stored();
  EXPECT_FALSE(after["tournaments"][0]["roster"][0]["checked_in"].get<bool>());
  // Closing undoes only the check-in: Bob keeps his paid place and can check in again.
  EXPECT_TRUE(after["tournaments"][0]["roster"][0]["paid"].get<bool>());
  EXPECT_TRUE(after["tournaments"][1]["roster"][0]["checked_in"].get<bool>());

  events.check_out_on_close(std::string());  // an empty user changes nothing
  // Compares the whole document, so a change anywhere in it would show.
  EXPECT_EQ(stored(), after);
}

TEST(TournamentLinksTest, EveryLinkIsRequired) {
  TestWorld world;
  Context context = world.context();
  TournamentLinks links{.user_id = [] { return std::string("u"); },
                        .player_name = [] { return std::string("U"); },
                        .tournaments_enabled = [] { return true; },
                        .owned_ids = [] { return std::set<std::string>(); },
                        .launch_by_id = {}};
  // An empty std::function throws only when it is called, so the constructor checks the links;
  // otherwise a missing one would surface at the first launch.
  EXPECT_THROW(Tournaments(context, links), std::invalid_argument);
}

// ---- Texts -----------------------------------------------------------------------------------

struct StartsInCase {
  double seconds;
  const char* text;
};

class StartsInTest : public ::testing::TestWithParam<StartsInCase> {};

TEST_P(StartsInTest, CountdownText) { EXPECT_EQ(format_starts_in(GetParam().seconds), GetParam().text); }

// Each unit is cut off, not rounded: 59.9 s shows 59, two days and 5 s show "2 days", and 29 days
// are 4 whole weeks. 3725 s is 3600 + 2 x 60 + 5. Days take over at exactly 24 hours, weeks at 7
// days and months at 30, and a time already past shows zero.
INSTANTIATE_TEST_SUITE_P(Counts, StartsInTest,
                         ::testing::Values(StartsInCase{59, "0:00:59"}, StartsInCase{59.9, "0:00:59"},
                                         StartsInCase{3725, "1:02:05"}, StartsInCase{DAY - 1, "23:59:59"},
                                         StartsInCase{DAY, "1 day"}, StartsInCase{2 * DAY + 5, "2 days"},
                                         StartsInCase{7 * DAY, "1 week"}, StartsInCase{29 * DAY, "4 weeks"},
                                         StartsInCase{30 * DAY, "1 month"}, StartsInCase{60 * DAY, "2 months"},
                                         StartsInCase{-5, "0:00:00"}));

// The same amount has two texts, since an entry price of zero or less reads "Free" while a plain
// amount is written out.
struct MoneyCase {
  long long cents;
  const char* money;
  const char* entry;
};

class MoneyTest : public ::testing::TestWithParam<MoneyCase> {};

TEST_P(MoneyTest, DollarsWithTwoDecimals) {
  EXPECT_EQ(format_money(GetParam().cents), GetParam().money);
  EXPECT_EQ(format_entry(GetParam().cents), GetParam().entry);
}

// The minus sign comes after the dollar sign, and the cents are padded to two digits: -5 has no
// whole dollars, and the sign must survive that.
INSTANTIATE_TEST_SUITE_P(Amounts, MoneyTest,
                         ::testing::Values(MoneyCase{0, "$0.00", "Free"}, MoneyCase{1234, "$12.34", "$12.34"},
                                         MoneyCase{-5, "$-0.05", "Free"}, MoneyCase{500, "$5.00", "$5.00"},
                                         MoneyCase{7, "$0.07", "$0.07"}, MoneyCase{-123456, "$-1234.56", "Free"}));

// Local time under a fixed zone: US Eastern, daylight saving from the second Sunday of March to the
// first Sunday of November (a rule string, so no zone database is needed).
class LocalTimeTest : public ::testing::Test {
 protected:
  // The member below has already set TZ by now; tzset makes the C library take it over.
  void SetUp() override { tzset(); }
  void TearDown() override {
    // The old value has to be back before tzset runs again. Left to the destructor, which runs
    // after TearDown, the C library would keep the test zone for later tests.
    tz.reset();
    tzset();
  }
  // Optional, so that TearDown can end it early; built in place from the variable's name and
  // value.
  std::optional<morlo::testing::ScopedEnv> tz{std::in_place, "TZ", "EST5EDT,M3.2.0,M11.1.0"};
};

TEST_F(LocalTimeTest, DatesAndTimesInTheLocalZone) {
  EXPECT_EQ(format_when(1773158400), "2026-03-10 12:00");  // 16:00 UTC, daylight saving time
  EXPECT_EQ(format_when(1782878700), "2026-07-01 00:05");  // 04:05 UTC
  // Seconds are dropped, not rounded up to the next minute.
  EXPECT_EQ(format_when(1773158400 + 59.9), "2026-03-10 12:00");
  EXPECT_EQ(format_when(std::nan("")), "—");
  // Far beyond what a calendar time can hold, so it has to be caught before it is converted to an
  // integer type, which would be undefined.
  EXPECT_EQ(format_when(1e300), "—");
}

TEST_F(LocalTimeTest, AYearLaterKeepsTheLocalClockAcrossDaylightSaving) {
  // 10 March 2026 is in summer time, 10 March 2027 not yet: the same local noon is an hour later in UTC.
  EXPECT_DOUBLE_EQ(one_year_from(1773158400.0), 1804698000.0);
  // No 29 February lies between the two dates, so the span is 365 days plus the hour that comes
  // from daylight saving starting on 8 March in 2026 but on 14 March in 2027.
  EXPECT_DOUBLE_EQ(one_year_from(1773158400.0) - 1773158400.0, 365 * DAY + HOUR);
}

TEST_F(LocalTimeTest, TheTwentyNinthOfFebruaryBecomesTheFirstOfMarch) {
  // 2029 has no 29 February, so the date rolls over to the next day, 366 days later, at the same
  // local hour.
  EXPECT_DOUBLE_EQ(one_year_from(1835449200.0), 1867071600.0);  // 2028-02-29 10:00 -> 2029-03-01 10:00
  EXPECT_EQ(format_when(one_year_from(1835449200.0)), "2029-03-01 10:00");
}

TEST_F(LocalTimeTest, AnUnusableTimeFallsBackTo365Days) {
  // No calendar date can be formed from this value, so the days are simply added. A double this
  // large absorbs them, and the expected result equals 1e300.
  EXPECT_EQ(one_year_from(1e300), 1e300 + 365 * DAY);
}

TEST_F(LocalTimeTest, TheServiceMeasuresAYearFromItsClock) {
  TestWorld world;
  world.clock->set(1773158400.0);
  EventsWindow window(world);
  // Without an argument the year is counted from the world's clock; the next line counts it from a
  // given time instead.
  EXPECT_DOUBLE_EQ(window.events.one_year_from(), 1804698000.0);
  EXPECT_DOUBLE_EQ(window.events.one_year_from(1835449200.0), 1867071600.0);
  // The limit of a new tournament follows the calendar, not 365 days.
  CreateResult at_limit = window.events.create_tournament(
      {.product_id = TAVLO, .start_at = 1804698000.0, .cap = 4, .grace_sec = 60});
  // The limit itself is still allowed, and one second later is refused. Counting 365 days would
  // put the limit at 1804694400, an hour too early for this start.
  EXPECT_TRUE(at_limit.ok) << at_limit.message;
  CreateResult past_limit = window.events.create_tournament(
      {.product_id = TAVLO, .start_at = 1804698001.0, .cap = 4, .grace_sec = 60});
  EXPECT_EQ(past_limit.message, "Can't schedule more than 1 year in advance.");
}

}  // namespace
}  // namespace morlo::services::test
