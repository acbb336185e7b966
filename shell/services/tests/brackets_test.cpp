// shell/services/tests/brackets_test.cpp — seeded brackets with byes, deadlines deciding matches,
// reported results, places and payouts, on stored tournament records.
#include "shell/services/brackets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/services/tests/tournament_fixture.h"

namespace morlo::services::test {
namespace {

// A fixed moment in seconds, passed in as the current time. The tests move time by adding to it,
// so a deadline can pass without waiting.
constexpr double T0 = 1'800'000'000.0;

// ---- Shapes of whole tournaments -------------------------------------------------------------

struct RoundShape {
  int matches;  // real matches (a bye is not counted)
  // A bye adds one entry to the round, so a round has 2 * matches players, plus one with a bye.
  // Two matches and a bye make five.
  bool bye;
};

struct BracketCase {
  const char* name;
  int players;
  // First round first; the number of shapes is also the number of rounds the tournament must have
  // when it ends.
  std::vector<RoundShape> rounds;
};

class BracketShapeTest : public ::testing::TestWithParam<BracketCase> {};

// Plays a whole tournament with nobody reporting: every round is decided by its deadline for the
// first player of each match, and the next round is built from the winners in match order with the
// bye's holder last.
TEST_P(BracketShapeTest, RoundsByesAndDeadlinesUntilTheFinal) {
  const BracketCase& c = GetParam();
  const long long grace = 45;
  Json t = tournament_with_players(c.players, grace);
  Json wallets = Json::object();
  // Seeding with the number of players gives each size its own shuffle, the same on every run.
  SeededRandom random(c.players);
  double now = T0;

  ASSERT_TRUE(begin_tournament(t, now, random));
  EXPECT_EQ(t["status"], STATUS_LIVE);

  // Filled at the end of each pass for the next one. The first round has no expectation because
  // the shuffle decides its order, so it is checked as a set: as many different ids as there are
  // players.
  std::vector<std::string> expected_players;  // players of the round about to be checked
  std::string bye_holder;
  for (std::size_t r = 0; r < c.rounds.size(); ++r) {
    SCOPED_TRACE("round " + std::to_string(r + 1));
    ASSERT_EQ(t["bracket"].size(), r + 1);
    const Json& round = t["bracket"][r];
    const RoundShape& shape = c.rounds[r];

    ASSERT_EQ(static_cast<int>(round.size()), shape.matches + (shape.bye ? 1 : 0));
    std::vector<std::string> players = round_players(round);
    if (r == 0) {
      std::set<std::string> everyone(players.begin(), players.end());
      EXPECT_EQ(static_cast<int>(everyone.size()), c.players) << "each player exactly once";
    } else {
      EXPECT_EQ(players, expected_players) << "winners in match order, the bye last";
    }
    for (const Json& match : round) {
      // The whole round shares one deadline, counted from the moment it was built. As `now` moves
      // by exactly one grace period per pass, round three, for example, is due at T0 + 135.
      EXPECT_DOUBLE_EQ(match["deadline"].get<double>(), now + grace);
    }
    // The bye is the round's last entry, already won by its player.
    if (shape.bye) {
      const Json& bye = round.back();
      EXPECT_EQ(bye["b"], "");
      EXPECT_EQ(bye["b_name"], BYE_NAME);
      EXPECT_EQ(bye["status"], MATCH_DONE);
      EXPECT_EQ(bye["winner"], bye["a"]);
      EXPECT_EQ(bye["id"], "bye-" + bye["a"].get<std::string>());
      EXPECT_EQ(t["matches"][bye["a"].get<std::string>()]["result"], "win");
      // The holder is placed last among the winners, and an odd count leaves the last one over
      // again. With nine players, the rounds hold 9, 5 and 3, so one player has three byes in a
      // row and first plays in the final.
      if (!bye_holder.empty()) {
        EXPECT_EQ(bye["a"], bye_holder) << "the bye stays with its holder";
      }
      bye_holder = bye["a"].get<std::string>();
    }
    // Every player of the round, and only they, has this round's entry.
    EXPECT_EQ(t["matches"].size(), players.size());
    for (int m = 0; m < shape.matches; ++m) {
      const Json& match = round[m];
      // The entries are keyed by player id and mirror the bracket: each of the two names the other
      // as opponent, both carry the match's id, and the result stays empty until the match is
      // decided.
      const Json& ea = t["matches"][match["a"].get<std::string>()];
      const Json& eb = t["matches"][match["b"].get<std::string>()];
      EXPECT_EQ(ea["opp_id"], match["b"]);
      EXPECT_EQ(eb["opp_id"], match["a"]);
      EXPECT_EQ(ea["match_id"], match["id"]);
      EXPECT_EQ(ea["result"], "");
      EXPECT_EQ(match["id"].get<std::string>().size(), 8u);
    }

    // A moment before the deadline nothing is decided.
    advance_bracket(t, wallets, now + grace - 0.5, random);
    ASSERT_EQ(t["bracket"].size(), r + 1);
    // Entry 0 is a real match in every round of the table, since a bye comes last and no round
    // consists of a bye alone.
    EXPECT_EQ(t["bracket"][r][0]["status"], MATCH_OPEN);

    expected_players.clear();
    // Taking the first player of each entry covers the bye as well: its holder is the first player
    // there, and the entry is already last.
    for (const Json& match : round) expected_players.push_back(match["a"].get<std::string>());
    // Time moves to exactly the deadline, which already counts as passed. That one call must both
    // decide the round and build the next, or finish the tournament after the final.
    now += grace;
    advance_bracket(t, wallets, now, random);
  }

  EXPECT_EQ(t["status"], STATUS_DONE);
  ASSERT_EQ(t["bracket"].size(), c.rounds.size());
  const Json& final_match = t["bracket"].back()[0];
  EXPECT_EQ(t["results"]["1"], final_match["a"]);
  EXPECT_EQ(t["results"]["2"], final_match["b"]);
  // Third place goes to the loser of the first match in the round before the final; with two
  // players there is no such round and the place is an empty text. The conditional yields a copy,
  // which the const reference keeps alive.
  const Json& semi = t["bracket"].size() >= 2 ? t["bracket"][t["bracket"].size() - 2] : Json::array();
  EXPECT_EQ(t["results"]["3"], semi.empty() ? Json("") : semi[0]["b"]);
}

// Each round's winners and its bye make up the next: nine players give 4 matches and a bye, then 5
// players give 2 and a bye, then 3 give 1 and a bye, then 2 play the final. Powers of two need no
// bye.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BracketShapeTest,
    ::testing::Values(BracketCase{"two", 2, {{1, false}}},
                    BracketCase{"three", 3, {{1, true}, {1, false}}},
                    BracketCase{"five", 5, {{2, true}, {1, true}, {1, false}}},
                    BracketCase{"eight", 8, {{4, false}, {2, false}, {1, false}}},
                    BracketCase{"nine", 9, {{4, true}, {2, true}, {1, true}, {1, false}}},
                    BracketCase{"sixteen", 16, {{8, false}, {4, false}, {2, false}, {1, false}}},
                    BracketCase{"one_twenty_eight", 128,
                                {{64, false}, {32, false}, {16, false}, {8, false}, {4, false}, {2, false}, {1, false}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Who plays and the seeding ---------------------------------------------------------------

TEST(BracketPlayersTest, TwoCheckedInLeaveOutThoseWhoOnlyJoined) {
  Json t = tournament_with_players(4);
  // Entries 1 and 3 are p2 and p4. The two who remain checked in are exactly enough for a match,
  // so the others are left out.
  t["roster"][1]["checked_in"] = false;
  t["roster"][3]["checked_in"] = false;
  std::vector<BracketPlayer> players = bracket_players(t);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[0].user_id, "p1");
  EXPECT_EQ(players[1].user_id, "p3");
}

TEST(BracketPlayersTest, FewerThanTwoCheckedInLetEveryoneWhoJoinedPlay) {
  Json t = tournament_with_players(4);
  // Only p1 stays checked in, which is one too few, so check-in is disregarded. The added ghost is
  // on the roster without having paid and must still be left out.
  for (int i : {1, 2, 3}) t["roster"][i]["checked_in"] = false;
  t["roster"].push_back(Json{{"user_id", "ghost"}, {"username", "Ghost"}, {"paid", false}, {"checked_in", false}});
  std::vector<BracketPlayer> players = bracket_players(t);
  std::vector<std::string> ids;
  for (const BracketPlayer& p : players) ids.push_back(p.user_id);
  EXPECT_EQ(ids, (std::vector<std::string>{"p1", "p2", "p3", "p4"}));
}

TEST(BeginTournamentTest, TooFewPlayersForTheMinimumStayUpcomingUntouched) {
  Json t = tournament_with_players(3);
  t["min_players"] = 4;
  // The status and bracket are given values the call could change: the status must go back to
  // upcoming, while the old bracket must survive the refusal.
  t["status"] = STATUS_LIVE;
  t["bracket"] = Json::array({Json::array({Json{{"id", "old"}}})});
  SeededRandom random(1);
  EXPECT_FALSE(begin_tournament(t, T0, random));
  EXPECT_EQ(t["status"], STATUS_UPCOMING);
  EXPECT_EQ(t["bracket"][0][0]["id"], "old");
}

TEST(BeginTournamentTest, NamelessPlayersShowAsPlayerAndMissingGraceGivesThreeMinutes) {
  Json t = tournament_with_players(2);
  t.erase("grace_sec");
  t["roster"][0]["username"] = "";
  SeededRandom random(3);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  const Json& match = t["bracket"][0][0];
  EXPECT_DOUBLE_EQ(match["deadline"].get<double>(), T0 + 180);
  // The shuffle may put p1 on either side of the match, so the name is read from the side where p1
  // ended up.
  const Json& nameless = match["a"] == "p1" ? match["a_name"] : match["b_name"];
  EXPECT_EQ(nameless, "Player");
}

// The seeding is a uniform shuffle: over many seeds each of four players starts in each position
// about equally often.
TEST(BeginTournamentTest, SeedingPutsEveryPlayerInEveryPositionEvenly) {
  std::map<std::string, std::array<int, 4>> positions;
  const int runs = 2000;
  for (int seed = 0; seed < runs; ++seed) {
    Json t = tournament_with_players(4);
    // Multiplying spreads the seeds apart, and adding one keeps the first from being zero. The
    // seeds are fixed, so the counts are the same on each run.
    SeededRandom random(static_cast<std::uint64_t>(seed) * 7919 + 1);
    ASSERT_TRUE(begin_tournament(t, T0, random));
    std::vector<std::string> order = round_players(t["bracket"][0]);
    // A player's first lookup creates four zero counters, because the map value-initializes the
    // array.
    for (int i = 0; i < 4; ++i) positions[order[i]][i] += 1;
  }
  for (const auto& [player, counts] : positions) {
    for (int i = 0; i < 4; ++i) {
      // An even shuffle gives about 500 of the 2000 runs per position, and 300 to 700 is accepted.
      // Random spread is around 19, so a count outside that range points to a biased shuffle.
      EXPECT_NEAR(counts[i], runs / 4, runs / 10) << player << " at position " << i;
    }
  }
}

// ---- Deadlines -------------------------------------------------------------------------------

TEST(DecideOverdueTest, DecidedForTheFirstPlayerOrTheSecondWhenThereIsNoFirst) {
  // The three matches are due exactly now, due now without a first player, and due one second
  // later. A deadline equal to the current time counts as passed, so the first two are decided and
  // the third stays open.
  Json round = Json::array({
      Json{{"id", "m1"}, {"a", "x"}, {"b", "y"}, {"winner", ""}, {"status", "open"}, {"deadline", T0}},
      Json{{"id", "m2"}, {"a", ""}, {"b", "z"}, {"winner", ""}, {"status", "open"}, {"deadline", T0}},
      Json{{"id", "m3"}, {"a", "u"}, {"b", "v"}, {"winner", ""}, {"status", "open"}, {"deadline", T0 + 1}},
  });
  // z is left out on purpose, so that deciding the second match meets a winner without an entry.
  Json matches = Json{{"x", Json{{"result", ""}}}, {"y", Json{{"result", ""}}}, {"u", Json{{"result", ""}}}};
  decide_overdue(round, matches, T0);
  EXPECT_EQ(round[0]["winner"], "x");
  EXPECT_EQ(round[0]["status"], "done");
  EXPECT_EQ(round[1]["winner"], "z");
  EXPECT_EQ(round[2]["status"], "open");
  EXPECT_EQ(matches["x"]["result"], "win");
  EXPECT_EQ(matches["y"]["result"], "loss");
  EXPECT_EQ(matches["u"]["result"], "");
  EXPECT_FALSE(matches.contains("z")) << "no entry is made up for a player who has none";
}

TEST(DecideOverdueTest, WithGraceThirtyTheWholeRoundIsDecidedThirtySecondsAfterItWasBuilt) {
  Json t = tournament_with_players(8, 30);
  Json wallets = Json::object();
  SeededRandom random(11);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  advance_bracket(t, wallets, T0 + 29.999, random);
  EXPECT_EQ(t["bracket"].size(), 1u);
  advance_bracket(t, wallets, T0 + 30, random);
  ASSERT_EQ(t["bracket"].size(), 2u);
  for (const Json& match : t["bracket"][0]) EXPECT_EQ(match["status"], "done");
  // The second round is built at T0 + 30 and gets its own 30 seconds from there.
  EXPECT_DOUBLE_EQ(t["bracket"][1][0]["deadline"].get<double>(), T0 + 60);
}

// ---- Reported results ------------------------------------------------------------------------

class ReportTest : public ::testing::Test {
 protected:
  // The members declared at the end of the class are initialized before this runs, so the
  // tournament, the wallets and the random source are ready here.
  void SetUp() override { ASSERT_TRUE(begin_tournament(t, T0, random)); }

  // The first match of the current round and its two players.
  const Json& first_match() { return t["bracket"].back()[0]; }
  std::string a() { return first_match()["a"].get<std::string>(); }
  std::string b() { return first_match()["b"].get<std::string>(); }

  // Without a named winner, the kind decides: a win goes to the reporter, a forfeit to the
  // opponent. T0 + 1 lies before the deadline, so a decided match is the work of the report and
  // not of time running out.
  OpResult report(const std::string& player, std::optional<std::string> winner, ReportKind kind = ReportKind::Win) {
    return record_result(t, wallets, player, winner, kind, T0 + 1, random);
  }

  Json t = tournament_with_players(4);
  Json wallets = Json::object();
  SeededRandom random{5};
};

TEST_F(ReportTest, AWinNamesTheReporterAndSetsBothEntries) {
  // The second player reports, because a deadline would have favoured the first; the result can
  // then only come from the report.
  std::string reporter = b();
  OpResult result = report(reporter, std::nullopt);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "Result recorded.");
  EXPECT_EQ(t["bracket"][0][0]["winner"], reporter);
  EXPECT_EQ(t["bracket"][0][0]["status"], "done");
  EXPECT_EQ(t["matches"][reporter]["result"], "win");
  EXPECT_EQ(t["matches"][t["bracket"][0][0]["a"].get<std::string>()]["result"], "loss");
}

TEST_F(ReportTest, AForfeitHandsTheMatchToTheOpponent) {
  // Both names are read before the report. The first player gives up, so the expected winner is
  // again not the one a deadline would choose.
  std::string quitter = a();
  std::string opponent = b();
  EXPECT_TRUE(report(quitter, std::nullopt, ReportKind::Forfeit).ok);
  EXPECT_EQ(t["bracket"][0][0]["winner"], opponent);
}

TEST_F(ReportTest, AWinnerOutsideTheMatchIsRefusedAndNothingChanges) {
  // A copy of the whole record is compared, which also catches a change made before the refusal.
  // The first name tried is a real player of the same round, so being in the tournament is not
  // enough.
  Json before = t;
  std::string stranger = t["bracket"][0][1]["a"].get<std::string>();  // plays the other match
  OpResult result = report(a(), stranger);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "The winner must be one of the match's two players.");
  EXPECT_EQ(t, before);
  EXPECT_FALSE(report(a(), "nobody-at-all").ok);
  EXPECT_EQ(t, before);
}

TEST_F(ReportTest, TheOpponentMayBeNamedAsWinner) {
  std::string opponent = b();
  EXPECT_TRUE(report(a(), opponent).ok);
  EXPECT_EQ(t["bracket"][0][0]["winner"], opponent);
}

TEST_F(ReportTest, ADecidedMatchIsNotDecidedAgain) {
  std::string first = a();
  ASSERT_TRUE(report(first, std::nullopt).ok);
  // The late report is still answered as a success, but the first winner stands.
  EXPECT_TRUE(report(b(), std::nullopt).ok);
  EXPECT_EQ(t["bracket"][0][0]["winner"], first);
}

TEST_F(ReportTest, BothMatchesReportedBuildTheFinalAtOnce) {
  ASSERT_TRUE(report(a(), std::nullopt).ok);
  // The second player of the other match reports its own win. The final then lists the winners in
  // match order, and its deadline runs from the report at T0 + 1 plus the fixture's 60 seconds,
  // not from the old deadline.
  std::string second_winner = t["bracket"][0][1]["b"].get<std::string>();
  ASSERT_TRUE(report(second_winner, std::nullopt).ok);
  ASSERT_EQ(t["bracket"].size(), 2u);
  EXPECT_EQ(round_players(t["bracket"][1]),
            (std::vector<std::string>{t["bracket"][0][0]["a"].get<std::string>(), second_winner}));
  EXPECT_DOUBLE_EQ(t["bracket"][1][0]["deadline"].get<double>(), T0 + 1 + 60);
}

TEST_F(ReportTest, NotLiveAnswersNoLiveMatch) {
  // Changed after the bracket was built, so a playable match is still there and the status alone
  // must cause the refusal.
  t["status"] = STATUS_UPCOMING;
  OpResult result = report(a(), std::nullopt);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "No live match.");
}

TEST(ReportByeTest, AForfeitWhileHoldingAByeChangesNoMatch) {
  Json t = tournament_with_players(3);
  Json wallets = Json::object();
  SeededRandom random(2);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  // Three players make one match and a bye, and the bye is the round's last entry. Its holder has
  // no opponent to hand a win to, so the bracket must stay the same although the report is
  // accepted.
  std::string holder = t["bracket"][0].back()["a"].get<std::string>();
  Json before = t["bracket"];
  OpResult result = record_result(t, wallets, holder, std::nullopt, ReportKind::Forfeit, T0 + 1, random);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "Result recorded.");
  EXPECT_EQ(t["bracket"], before);
}

// ---- Places and payouts ----------------------------------------------------------------------

TEST(FinishTest, TwoPlayersPayFirstAndSecondAndNobodyTheThirdShare) {
  Json t = tournament_with_players(2, 60, 1000);
  // p1 starts with 50 cents to show that a prize is added to what is there. The shuffle decides
  // whether p1 wins or loses, so both checks below take the 50 off where it applies.
  Json wallets = Json{{"p1", 50}};
  SeededRandom random(4);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  std::string winner = t["bracket"][0][0]["a"].get<std::string>();
  std::string loser = t["bracket"][0][0]["b"].get<std::string>();
  advance_bracket(t, wallets, T0 + 60, random);
  EXPECT_EQ(t["status"], STATUS_DONE);
  // The shares of 1000 are 600, 300 and 100. With nobody in third place, the last 100 go to
  // neither player.
  EXPECT_EQ(t["results"], (Json{{"1", winner}, {"2", loser}, {"3", ""}}));
  EXPECT_EQ(wallets[winner].get<long long>() - (winner == "p1" ? 50 : 0), 600);
  EXPECT_EQ(wallets[loser].get<long long>() - (loser == "p1" ? 50 : 0), 300);
  EXPECT_EQ(t["pot_cents"], 1000) << "the pot itself stays as it was";
}

TEST(FinishTest, ThreePlayersWithAnOddPot) {
  Json t = tournament_with_players(3, 60, 1001);
  Json wallets = Json::object();
  SeededRandom random(9);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  // The loser of the only real match in the first round takes third place, as the holder of the
  // bye goes straight to the final.
  std::string third = t["bracket"][0][0]["b"].get<std::string>();
  advance_bracket(t, wallets, T0 + 60, random);
  // The first call decides the opening round and builds the final, due 60 seconds later, so a
  // second call is needed to finish.
  advance_bracket(t, wallets, T0 + 120, random);
  ASSERT_EQ(t["status"], STATUS_DONE);
  EXPECT_EQ(t["results"]["3"], third);
  // The exact shares of 1001 are 600.6, 300.3 and 100.1. Rounded to the nearest cent they are 601,
  // 300 and 100, which add up to the pot again.
  EXPECT_EQ(wallets[t["results"]["1"].get<std::string>()], 601);
  EXPECT_EQ(wallets[t["results"]["2"].get<std::string>()], 300);
  EXPECT_EQ(wallets[third], 100);
}

struct ShareCase {
  long long pot;
  long long percent;
  long long expected;
};

class ShareTest : public ::testing::TestWithParam<ShareCase> {};

TEST_P(ShareTest, NearestCentHalvesToEven) {
  EXPECT_EQ(share_cents(GetParam().pot, GetParam().percent), GetParam().expected);
}

// Halves go to the even neighbour: half of 5 is 2.5 and gives 2, half of 7 is 3.5 and gives 4. In
// the last case, multiplying the pot by 50 first would overflow a long long, and a double could
// not hold the odd cent that makes it a half.
INSTANTIATE_TEST_SUITE_P(Pots, ShareTest,
                         ::testing::Values(ShareCase{5, 50, 2}, ShareCase{7, 50, 4}, ShareCase{1001, 60, 601},
                                         ShareCase{1001, 30, 300}, ShareCase{250, 1, 2}, ShareCase{350, 1, 4},
                                         ShareCase{0, 60, 0}, ShareCase{1000, 100, 1000},
                                         ShareCase{4'000'000'000'000'000'001LL, 50, 2'000'000'000'000'000'000LL}));

struct PayoutCase {
  const char* name;
  long long pot;
  PrizeSplit split;
  // An empty text means that nobody took the place.
  Placings places;
  std::vector<Payout> expected;
};

class PayoutTest : public ::testing::TestWithParam<PayoutCase> {};

TEST_P(PayoutTest, PaysThePlacesFromThePot) {
  const PayoutCase& c = GetParam();
  // The order counts as well: payments are listed from first place down, and a place that gets
  // nothing has no entry at all.
  EXPECT_EQ(payouts(c.pot, c.split, c.places), c.expected);
}

// A missing second place passes its share on, so third gets 300 + 100 = 400, while a missing third
// share stays unpaid. Rounding can also leave money over: half of 5 cents is 2.5, each player gets
// 2, and one cent remains.
INSTANTIATE_TEST_SUITE_P(
    Pots, PayoutTest,
    ::testing::Values(
        PayoutCase{"two_players", 1000, {60, 30, 10}, {"a", "b", ""}, {{"a", 600}, {"b", 300}}},
        PayoutCase{"three_players_odd_pot", 1001, {60, 30, 10}, {"a", "b", "c"}, {{"a", 601}, {"b", 300}, {"c", 100}}},
        PayoutCase{"five_cents_half_half", 5, {50, 50, 0}, {"a", "b", ""}, {{"a", 2}, {"b", 2}}},
        PayoutCase{"third_takes_a_missing_second_share", 1000, {60, 30, 10}, {"a", "", "c"}, {{"a", 600}, {"c", 400}}},
        PayoutCase{"zero_percent_place_gets_nothing", 1000, {50, 50, 0}, {"a", "b", "c"}, {{"a", 500}, {"b", 500}}},
        PayoutCase{"first_at_zero_leaves_its_share_to_third", 1000, {0, 50, 50}, {"a", "b", "c"}, {{"b", 500}, {"c", 500}}},
        PayoutCase{"empty_pot_pays_nobody", 0, {60, 30, 10}, {"a", "b", "c"}, {}},
        // Two halves rounding up would be 16 cents from a 15-cent pot; second gets what is left.
        PayoutCase{"never_more_than_the_pot", 15, {50, 50, 0}, {"a", "b", ""}, {{"a", 8}, {"b", 7}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PayoutSplitTest, ATournamentWithoutASplitPaysSixtyThirtyTen) {
  EXPECT_EQ(payout_split(Json{{"id", "x"}}), (PrizeSplit{60, 30, 10}));
  EXPECT_EQ(payout_split(Json{{"split", Json::object()}}), (PrizeSplit{60, 30, 10}));
  // The default applies to a split that is absent or empty. Once one place is given, the places
  // left out count as zero instead of falling back to 30 and 10.
  EXPECT_EQ(payout_split(Json{{"split", Json{{"1", 100}}}}), (PrizeSplit{100, 0, 0}));
}

struct StoredSplitCase {
  const char* name;
  Json split;
  PrizeSplit expected;
};

class StoredSplitTest : public ::testing::TestWithParam<StoredSplitCase> {};

// The events file is shared and hand-editable: whatever it holds, no place is paid more than the
// whole pot.
TEST_P(StoredSplitTest, EachPercentageIsHeldBetweenNoneAndTheWholePot) {
  EXPECT_EQ(payout_split(Json{{"split", GetParam().split}}), GetParam().expected);
}

// Each percentage is limited by itself and the others are not scaled to fit, so 150, 30 and 10
// become 100, 30 and 10 although that makes 140. The text "250" is read as a number before it is
// limited, and NaN counts as zero.
INSTANTIATE_TEST_SUITE_P(
    Files, StoredSplitTest,
    ::testing::Values(
        StoredSplitCase{"well_formed", Json{{"1", 50}, {"2", 30}, {"3", 20}}, {50, 30, 20}},
        StoredSplitCase{"over_a_hundred", Json{{"1", 150}, {"2", 30}, {"3", 10}}, {100, 30, 10}},
        StoredSplitCase{"text_over_a_hundred", Json{{"1", "250"}, {"2", 0}, {"3", 0}}, {100, 0, 0}},
        StoredSplitCase{"largest_whole", Json{{"1", std::numeric_limits<long long>::max()}}, {100, 0, 0}},
        StoredSplitCase{"negative", Json{{"1", -20}, {"2", 60}, {"3", 60}}, {0, 60, 60}},
        StoredSplitCase{"most_negative", Json{{"1", std::numeric_limits<long long>::min()}}, {0, 0, 0}},
        StoredSplitCase{"not_a_number", Json{{"1", std::nan("")}, {"2", 100}}, {0, 100, 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FinishTest, ASplitOfMoreThanTheWholePotPaysThePotOnce) {
  const long long pot = 4'000'000'000'000'000'000LL;
  Json t = tournament_with_players(2, 60, pot);
  // Both 300s are held to 100, so first place takes the whole pot and nothing is left for second.
  // Unlimited, the first share would be 12 * 10^18 cents, past the long long maximum of about 9.2
  // * 10^18.
  t["split"] = Json{{"1", 300}, {"2", 300}, {"3", 0}};
  Json wallets = Json::object();
  SeededRandom random(4);
  ASSERT_TRUE(begin_tournament(t, T0, random));
  advance_bracket(t, wallets, T0 + 60, random);
  ASSERT_EQ(t["status"], STATUS_DONE);
  // Comparing the whole object also shows that the loser gets no wallet entry, not even one of
  // zero.
  EXPECT_EQ(wallets, (Json{{t["results"]["1"].get<std::string>(), pot}}));
}

TEST(OverdrawnPotTest, PaysNobody) {
  const Placings all = {"a", "b", "c"};
  EXPECT_TRUE(payouts(-1000, {60, 30, 10}, all).empty());
  // The most negative value has no positive counterpart in a long long, so code that negated the
  // pot would overflow here.
  EXPECT_TRUE(payouts(std::numeric_limits<long long>::min(), {100, 0, 0}, all).empty());
}

struct WalletCase {
  const char* name;
  Json before;
  long long cents;
  long long expected;
};

class WalletTest : public ::testing::TestWithParam<WalletCase> {};

TEST_P(WalletTest, CreditsAddUpAndStopAtTheLimitRatherThanWrap) {
  Json wallets = GetParam().before;
  add_to_wallet(wallets, "u", GetParam().cents);
  EXPECT_EQ(wallets["u"], GetParam().expected);
}

// Signed overflow is undefined in C++, so the credit has to be limited before the addition;
// checking the sum afterwards would be too late.
constexpr long long MOST_CENTS = std::numeric_limits<long long>::max();

// From 10 cents below the limit, a credit of 10 lands exactly on it, and a credit of 11 stops
// there too. Text in place of a balance counts as zero and is replaced by the credit, while a debt
// is kept and set off: -40 and 50 make 10.
INSTANTIATE_TEST_SUITE_P(
    Credits, WalletTest,
    ::testing::Values(WalletCase{"new_wallet", Json::object(), 250, 250},
                      WalletCase{"grows", Json{{"u", 100}}, 50, 150},
                      WalletCase{"damaged_entry_counts_as_none", Json{{"u", "lots"}}, 7, 7},
                      WalletCase{"overdrawn_wallet_recovers", Json{{"u", -40}}, 50, 10},
                      WalletCase{"reaches_the_limit_exactly", Json{{"u", MOST_CENTS - 10}}, 10, MOST_CENTS},
                      WalletCase{"one_cent_past_the_limit", Json{{"u", MOST_CENTS - 10}}, 11, MOST_CENTS},
                      WalletCase{"full_wallet_stays_full", Json{{"u", MOST_CENTS}}, MOST_CENTS, MOST_CENTS}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Lenient reads ---------------------------------------------------------------------------

TEST(FieldReadTest, MissingAndDamagedValuesReadAsDefaults) {
  // The record mixes null, numbers stored as text, a fraction and a list. The readers convert what
  // they can, so 5 reads as "5" and 7.9 as the whole number 7, and fall back to the default for
  // the list.
  Json record = Json{{"a", nullptr}, {"n", "12.5"}, {"w", 7.9}, {"x", Json::array()}, {"s", 5}};
  EXPECT_EQ(field_text(record, "a"), "");
  EXPECT_EQ(field_text(record, "missing"), "");
  EXPECT_EQ(field_text(record, "s"), "5");
  EXPECT_DOUBLE_EQ(field_number(record, "n"), 12.5);
  EXPECT_DOUBLE_EQ(field_number(record, "x", 3), 3);
  EXPECT_EQ(field_whole(record, "w"), 7);
  EXPECT_EQ(field_whole(record, "x", 16), 16);
  // A record that is not an object at all reads like one with the field missing.
  EXPECT_EQ(field_text(Json::array(), "a"), "");
}

TEST(AdvanceTest, ARecordWithMissingFieldsDoesNotFail) {
  // The single match has neither opponent, status nor deadline. It must count as open and overdue,
  // go to x, and, being alone in its round, end the tournament.
  Json t = Json{{"status", STATUS_LIVE}, {"bracket", Json::array({Json::array({Json{{"a", "x"}}})})}};
  Json wallets = Json::object();
  SeededRandom random(1);
  advance_bracket(t, wallets, T0, random);
  EXPECT_EQ(t["status"], STATUS_DONE);
  EXPECT_EQ(t["results"]["1"], "x");
  EXPECT_EQ(wallets, Json::object()) << "no pot, nothing paid";
}

}  // namespace
}  // namespace morlo::services::test
