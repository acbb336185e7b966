// shell/services/brackets.h — the inside of a live tournament: the seeded single-elimination
// bracket with byes and round deadlines, deciding matches by report or by deadline, the first three
// places and the payout of the pot into the wallets. The routines work on the stored tournament
// record (JSON) in place, so fields they do not know survive, and read every stored value leniently:
// a missing or unreadable value reads as an empty text, 0 or the default named here.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/context.h"

namespace morlo::services {

inline constexpr const char* STATUS_UPCOMING = "upcoming";
inline constexpr const char* STATUS_LIVE = "live";
inline constexpr const char* STATUS_DONE = "done";
inline constexpr const char* MATCH_OPEN = "open";
inline constexpr const char* MATCH_DONE = "done";
inline constexpr const char* BYE_NAME = "(bye)";
inline constexpr const char* BYE_ID_PREFIX = "bye-";
inline constexpr const char* DEFAULT_PLAYER_NAME = "Player";

// A round's deadline when the tournament has no grace period of its own.
inline constexpr long long DEFAULT_ROUND_GRACE_SEC = 180;
// The prize split of a tournament that has none, in percent for places 1, 2 and 3.
inline constexpr long long DEFAULT_SPLIT[3] = {60, 30, 10};

// ---- Lenient reads of stored values ----------------------------------------------------------

// The value under `key` as text: missing or null give "", texts stay as they are, other values in
// their text form. Anything but an object gives "".
std::string field_text(const Json& object, std::string_view key);
// The value under `key` as a number; missing, unreadable and non-finite values give `fallback`.
double field_number(const Json& object, std::string_view key, double fallback = 0);
// The value under `key` as a whole number (floats truncated); missing or unreadable give `fallback`.
long long field_whole(const Json& object, std::string_view key, long long fallback = 0);

// ---- Records ---------------------------------------------------------------------------------

// One match of a round. A bye has an empty `b`, is "done" from the start and its player wins.
struct BracketMatch {
  std::string id = {};
  std::string a = {};
  std::string b = {};
  std::string a_name = {};
  std::string b_name = {};
  std::string winner = {};
  std::string status = MATCH_OPEN;
  double deadline = 0;

  static BracketMatch from_json(const Json& stored);
  Json to_json() const;
  bool operator==(const BracketMatch&) const = default;
};

// A player's view of the current round. A bye has no opponent id, no match id and is a win.
struct MatchEntry {
  std::string opp_id = {};
  std::string opp_name = {};
  std::string match_id = {};
  double deadline = 0;
  std::string result = {};  // "" while open, then "win" or "loss"

  static MatchEntry from_json(const Json& stored);
  Json to_json() const;
  bool operator==(const MatchEntry&) const = default;
};

// Someone handed to the round builder.
struct BracketPlayer {
  std::string user_id = {};
  std::string username = {};
  bool operator==(const BracketPlayer&) const = default;
};

// User ids of the first three places; empty where nobody placed.
struct Placings {
  std::string first = {};
  std::string second = {};
  std::string third = {};
  bool operator==(const Placings&) const = default;
};

// Percentages of the pot for places 1, 2 and 3.
struct PrizeSplit {
  long long first = 0;
  long long second = 0;
  long long third = 0;
  bool operator==(const PrizeSplit&) const = default;
};

struct Payout {
  std::string user_id = {};
  long long cents = 0;
  bool operator==(const Payout&) const = default;
};

// ---- Pure rules ------------------------------------------------------------------------------

// The pot times the percentage divided by 100, to the nearest cent, an exact half to the even
// cent. Exact for any pot of 0 or more and a percentage of 0 to 100 (no floating point on the way;
// the share then never exceeds the pot).
long long share_cents(long long pot_cents, long long percent);

// What each place receives, in place order, positive amounts only. First and second place get
// their share (never more than is left of the pot); third gets whatever is left. A place without a player or with a
// percentage of 0 or less receives nothing, and that money goes to nobody (unless it is second's
// and third is there: third takes what is left). A pot of 0 or less pays nobody. Percentages must
// lie between 0 and 100 (payout_split keeps them there).
std::vector<Payout> payouts(long long pot_cents, const PrizeSplit& split, const Placings& places);

// The tournament's split, or the default 60/30/10 when it has none; missing or unreadable
// percentages are 0, and each is held between 0 and 100.
PrizeSplit payout_split(const Json& tournament);

// The roster entries that play: those checked in or paid, narrowed to the checked-in ones when at
// least two of them are checked in. In roster order.
std::vector<BracketPlayer> bracket_players(const Json& tournament);

// ---- Steps on a stored tournament ------------------------------------------------------------

// Begins the tournament at `now`: with enough players (at least 2 and at least `min_players`) it
// shuffles them (the seeding), turns "live" and gets round 1 in place of any bracket and matches it
// had; with fewer the status becomes "upcoming" and nothing else changes. True when it turned live.
bool begin_tournament(Json& tournament, double now, RandomSource& random);

// Appends a round built from the players in this order: pairs first with second, third with
// fourth, ..., the last player of an odd list taking the bye; every match gets the deadline
// now + grace. Gives each player a MatchEntry in `matches` (entries already there are kept).
void build_round(Json& tournament, const std::vector<BracketPlayer>& players, double now, RandomSource& random);

// Decides every open match of the round whose deadline has come for its `a` player (`b` when `a`
// is empty), updating the players' MatchEntry in `matches`.
void decide_overdue(Json& round, Json& matches, double now);

// One step of a live bracket: decides the overdue matches of the last round; once all of them are
// done, either builds the next round from the winners in match order or, with one winner or none,
// finishes the tournament (places, payout into `wallets`).
void advance_bracket(Json& tournament, Json& wallets, double now, RandomSource& random);

// Marks the tournament "done", stores `results` and credits the payout into `wallets`. The pot
// itself is left as it is. Returns the places.
Placings finish_tournament(Json& tournament, Json& wallets);

// Adds cents to a user's wallet entry (a missing or unreadable entry counts as 0). A sum past the
// 64-bit limit leaves the wallet at the limit, with a console line, instead of wrapping.
void add_to_wallet(Json& wallets, const std::string& user_id, long long cents);

// Who won a reported match.
enum class ReportKind { Win, Forfeit };

// Records a reported result for `player` in a live tournament and advances the bracket. `winner`
// (when given and not empty) names the winner of a win report; it must be one of the match's two
// players. A forfeit makes the opponent the winner (the player, when there is no opponent).
OpResult record_result(Json& tournament, Json& wallets, const std::string& player,
                       const std::optional<std::string>& winner, ReportKind kind, double now,
                       RandomSource& random);

}  // namespace morlo::services
