// screens/tests/events_rules_test.cpp — the Events texts and rules that need no project: card texts
// in two time zones, the clock normalisation, the bracket's slot keys and the form's defaults.
#include <ctime>

#include <gtest/gtest.h>

#include "designer/scene/list_layout.h"
#include "screens/events_ui.h"
#include "screens/tests/events_fixture.h"

namespace morlo::screens {
namespace {

using testing::ZoneScope;

// Reads the fields as wall-clock time in the zone in force at the call, so a test must set its
// ZoneScope first. Years count from 1900 and months from 0 in std::tm: 9/8/2026 is stored as 126,
// 8, 8.
double local_time(int y, int mo, int d, int h, int mi) {
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  // -1 makes mktime work out daylight saving itself. With the zero left by the initialiser, noon
  // on 1 July in New York would be taken as standard time and come back as 1:00 pm.
  tm.tm_isdst = -1;
  return static_cast<double>(std::mktime(&tm));
}

// The parameter is only a zone name; each TEST_P body has to install it with ZoneScope before it
// converts a time.
class InZone : public ::testing::TestWithParam<const char*> {};
INSTANTIATE_TEST_SUITE_P(Zones, InZone, ::testing::Values("UTC", "America/New_York"));

TEST_P(InZone, CardTextsOfEveryRole) {
  ZoneScope zone(GetParam());
  // Five past midnight is hour 0, which has to read as 12 am. Zero cents is the free entry.
  services::TournamentRecord t{.title = "3D Stakkor", .start_at = local_time(2026, 9, 8, 0, 5), .entry_cents = 0};
  struct Case {
    const char* role;
    const char* text;
  };
  // The spacing is part of each text: "when" joins date and time with four blanks, and "home_fee"
  // has two after the colon where "fee" has one. An unknown empty role gives an empty text.
  const Case cases[] = {{"game", "3D Stakkor"},     {"title", "Tournament: 3D Stakkor"}, {"date", "9/8/2026"},
                        {"time", "12:05 am"},       {"when", "9/8/2026    12:05 am"},    {"fee", "Entry: Free"},
                        {"home_fee", "Entry:  Free"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(card_text(t, c.role, 0), c.text) << c.role;
  // A tournament without a title falls back to "Game" in the "game" role.
  t.title.clear();
  t.entry_cents = 500;
  t.start_at = local_time(2026, 3, 29, 19, 30);
  EXPECT_EQ(card_text(t, "game", 0), "Game");
  EXPECT_EQ(card_text(t, "time", 0), "7:30 pm");
  EXPECT_EQ(card_text(t, "fee", 0), "Entry: $5.00");
  // Noon is the other edge of the twelve-hour clock: hour 12 stays 12 and turns to pm.
  EXPECT_EQ(card_time(local_time(2026, 7, 1, 12, 0)), "12:00 pm");
  // No start: the texts of the current time.
  t.start_at = 0;
  // The last argument is the current time and counts only when start_at is 0, which is why the
  // calls above can pass 0 for it.
  EXPECT_EQ(card_text(t, "date", local_time(2026, 1, 2, 3, 4)), "1/2/2026");
}

TEST(EventsTexts, TheJoinConfirmationNamesTheTournamentAndItsEntryWithinTheRoom) {
  services::TournamentRecord t{.title = "3D Stakkor", .entry_cents = 0};
  EXPECT_EQ(join_confirm_line(t), "Join the 3D Stakkor tournament? Entry is free.");
  t.entry_cents = 500;
  EXPECT_EQ(join_confirm_line(t), "Join the 3D Stakkor tournament? Entry: $5.00.");
  // Eighty wide letters cannot fit in 392, so the title has to be shortened while the question and
  // the entry text after it stay whole.
  t.title = std::string(80, 'w');
  t.entry_cents = 0;
  const std::string cut = join_confirm_line(t, 392);
  EXPECT_TRUE(cut.starts_with("Join the www")) << cut;
  EXPECT_TRUE(cut.ends_with("... tournament? Entry is free.")) << cut;
  EXPECT_LE(scene::measure_text_width(cut, "arial", 14), 392);
}

TEST(EventsTexts, TheCreateConfirmationNamesTheGameAndTheStartWithinThePanel) {
  ZoneScope zone("UTC");
  // Month, day and hour all have two digits here, which makes the date and time as long as they
  // get. The room, 440 - 48, is the same 392 as in the join test.
  const std::string line = create_confirm_line("3D Stakkor", local_time(2026, 12, 28, 22, 45));
  EXPECT_EQ(line, "New 3D Stakkor tournament on 12/28/2026, 10:45 pm?");
  EXPECT_LE(scene::measure_text_width(line, "arial", 14), 440 - 48) << "the longest line leaves the panel";
}

TEST_P(InZone, FormDefaultsFollowTheLocalClock) {
  ZoneScope zone(GetParam());
  // The start is the time passed in and the end is one hour later. From 23:40 that crosses
  // midnight, so the end reads 12:40 am while the day field still holds the start's day.
  const EventForm f = default_form(local_time(2026, 3, 8, 23, 40));
  EXPECT_EQ(f.at("month"), "3");
  EXPECT_EQ(f.at("day"), "8");
  EXPECT_EQ(f.at("year"), "2026");
  EXPECT_EQ(f.at("start"), "11:40");
  EXPECT_EQ(f.at("ampm"), "pm");
  EXPECT_EQ(f.at("end"), "12:40");
  EXPECT_EQ(f.at("ampm2"), "am");
  EXPECT_EQ(f.at("product"), "com.local.3d-tavlo");
  EXPECT_EQ(f.at("min"), "2");
  EXPECT_EQ(f.at("cap"), "16");
}

TEST(EventsClock, Normalisation) {
  struct Case {
    const char* typed;
    std::optional<std::string> shown;
  };
  // Without a colon the last two of three or four digits are minutes, so "930" is 9:30. Hours
  // above 12 become 12, hour 0 becomes 12, and minutes stop at 59. Two colons, a missing hour, a
  // letter or an empty text give no value.
  const Case cases[] = {{"930", "9:30"},  {"9", "9:00"},       {"0", "12:00"},      {"1345", "12:45"},
                        {"7:", "7:00"},   {"7:5", "7:05"},     {"1:2:3", std::nullopt}, {":30", std::nullopt},
                        {"25", "12:00"},  {"", std::nullopt},  {"9:75", "9:59"},    {"12a", std::nullopt},
                        {" 4 : 15 ", "4:15"}};
  for (const auto& c : cases) EXPECT_EQ(normalize_clock(c.typed), c.shown) << c.typed;
  // Anything that does not read as pm becomes am, even the meaningless "m", so this function
  // cannot be used to tell valid input from invalid.
  EXPECT_EQ(norm_ampm(" P"), "pm");
  EXPECT_EQ(norm_ampm(""), "am");
  EXPECT_EQ(norm_ampm("m"), "am");
}

TEST(EventsBracket, ConditionByCap) {
  // A cap takes the smallest page that holds it: 9 moves up to the 16 page and 65 to the 128 page,
  // while caps up to 8 share the results page.
  const std::pair<long long, const char*> cases[] = {{2, COND_RESULTS},  {8, COND_RESULTS}, {9, COND_B16},
                                                     {16, COND_B16},     {17, COND_B32},    {64, COND_B64},
                                                     {65, COND_B128},    {128, COND_B128}};
  for (const auto& [cap, cond] : cases) EXPECT_STREQ(bracket_condition(cap), cond) << cap;
  // A small bracket's title gives the size it is drawn at.
  const std::pair<long long, int> sizes[] = {{0, 2}, {2, 2}, {3, 4}, {4, 4}, {5, 8}, {8, 8}};
  for (const auto& [cap, size] : sizes) EXPECT_EQ(small_bracket_size(cap), size) << cap;
}

using Rounds = std::vector<std::vector<services::BracketMatch>>;

// A bracket of `players` (byes padded up to a power of two), played through `played` rounds.
Rounds bracket(int players, int played) {
  int size = 1;
  while (size < players) size *= 2;
  Rounds rounds;
  std::vector<std::string> alive;
  // Five players give size 8: p1 to p5, then three empty names that stand for byes.
  for (int i = 1; i <= size; ++i) alive.push_back(i <= players ? "p" + std::to_string(i) : "");
  // One round more than `played` is produced, the open one, unless the bracket has already come
  // down to a single name. bracket(16, 3) therefore holds 8, 4, 2 and 1 matches with the final
  // undecided.
  for (int r = 0; alive.size() > 1 && r <= played; ++r) {
    std::vector<services::BracketMatch> round;
    std::vector<std::string> next;
    for (std::size_t i = 0; i + 1 < alive.size(); i += 2) {
      services::BracketMatch m{.a = alive[i], .b = alive[i + 1]};
      // The next line gives a match without a b to a, so a lone name must stand in a.
      if (m.a.empty()) std::swap(m.a, m.b);
      // Side a wins each played match, and a bye is decided even in the open round. This makes the
      // results predictable: of four players, p1 and p3 go on.
      if (r < played || m.b.empty()) m.winner = m.a;
      round.push_back(m);
      next.push_back(m.winner);
    }
    rounds.push_back(round);
    alive = next;
  }
  return rounds;
}

// Keeps the slots' order, so comparing the keys also checks the order in which they are produced.
std::vector<std::string> keys(const std::vector<BracketSlot>& slots) {
  std::vector<std::string> out;
  for (const auto& s : slots) out.push_back(s.key);
  return out;
}

TEST(EventsBracket, SmallBracketsPutTheirFinalInPairSeven) {
  using V = std::vector<std::string>;
  struct Case {
    int players, played;
    V keys;
  };
  // First-round matches of five to eight players take pairs 1 to 4, the semifinals 5 and 6, the
  // final 7. A round that has not been reached yields no slots, so {4, 0} stops at pair 6.
  const Case cases[] = {
      {2, 0, {"7"}},
      {3, 1, {"5", "6", "7"}},
      {4, 0, {"5", "6"}},
      {4, 1, {"5", "6", "7"}},
      {5, 2, {"1", "2", "3", "4", "5", "6", "7"}},
      {6, 0, {"1", "2", "3", "4"}},
      {7, 1, {"1", "2", "3", "4", "5", "6"}},
      {8, 2, {"1", "2", "3", "4", "5", "6", "7"}},
  };
  for (const auto& c : cases) {
    const auto slots = bracket_slots(c.players, bracket(c.players, c.played));
    EXPECT_EQ(keys(slots), c.keys) << c.players << " players, " << c.played << " played";
  }
  // The four-player final is the last round's match, in pair 7.
  const auto four = bracket_slots(4, bracket(4, 1));
  EXPECT_EQ(four.back().match.a, "p1");
  EXPECT_EQ(four.back().match.b, "p3");
}

TEST(EventsBracket, LargeBracketsKeyTheirSidesAndOnlyTheLastRoundIsTheFinal) {
  // Cap 12: 16 slots, the first round 8 matches; in play after one round the second round's four
  // matches take L1/R1 and the final stays empty.
  const auto twelve = keys(bracket_slots(12, bracket(12, 1)));
  // Within a round the left half comes before the right half: eight matches split into L0-0 to
  // L0-3 and R0-0 to R0-3, the next four into two and two.
  const std::vector<std::string> twelve_keys = {"L0-0", "L0-1", "L0-2", "L0-3", "R0-0", "R0-1", "R0-2", "R0-3",
                                                "L1-0", "L1-1", "R1-0", "R1-1"};
  EXPECT_EQ(twelve, twelve_keys);
  // Sixteen players with the first round done: the open second round fills L1/R1, "F" stays empty.
  const auto open16 = keys(bracket_slots(16, bracket(16, 1)));
  // Eight first-round slots and four second-round slots. It is an ASSERT because the iterator
  // arithmetic below needs at least eight entries.
  ASSERT_EQ(open16.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(open16.begin() + 8, open16.end()),
            (std::vector<std::string>{"L1-0", "L1-1", "R1-0", "R1-1"}));
  EXPECT_EQ(std::count(open16.begin(), open16.end(), "F"), 0);
  const auto done16 = keys(bracket_slots(16, bracket(16, 3)));
  ASSERT_EQ(done16.size(), 8u + 4 + 2 + 1);
  // Indices 0 to 11 belong to the first two rounds, so the two semifinals stand at 12 and 13 and
  // the final at 14.
  EXPECT_EQ(done16[12], "L2-0");
  EXPECT_EQ(done16[13], "R2-0");
  EXPECT_EQ(done16.back(), "F");
  EXPECT_EQ(std::count(done16.begin(), done16.end(), "F"), 1);
  const auto big = keys(bracket_slots(128, bracket(128, 6)));
  // 64 + 32 + 16 + 8 + 4 + 2 + 1 slots. The first round ends at index 63, the last match of its
  // right half.
  EXPECT_EQ(big.size(), 127u);
  EXPECT_EQ(big.front(), "L0-0");
  EXPECT_EQ(big[63], "R0-31");
  EXPECT_EQ(big.back(), "F");
  // Without rounds there is nothing to place, whatever the cap says.
  EXPECT_TRUE(bracket_slots(16, {}).empty());
}

}  // namespace
}  // namespace morlo::screens
