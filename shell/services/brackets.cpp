// shell/services/brackets.cpp — brackets, match results, places and payouts of live tournaments.
#include "shell/services/brackets.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <utility>

#include "common/log.h"
#include "common/loose.h"
#include "common/numbers.h"
#include "shell/services/money.h"

namespace morlo::services {

namespace {

// Runs a knockout tournament held as a JSON record, from seeding to payout. begin_tournament picks
// and shuffles the players and build_round stores round 1. From then on record_result settles a
// reported match, and advance_bracket settles overdue ones, then builds the next round from the
// winners or calls finish_tournament. Each match lives twice: in the `bracket` rounds, which keep
// the history, and as one entry per player under `matches`, which covers the current round, so
// settle updates both. Code that holds a reference into the record must create missing keys first,
// because adding a key can move its values.
const Json* find_field(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

// Gives nameless players a display name before it is stored in a match, so opponents do not see a
// blank.
std::string name_or_player(std::string name) { return name.empty() ? std::string(DEFAULT_PLAYER_NAME) : name; }

// The list under `key`, made one when it is missing or of another type.
Json& list_field(Json& object, const char* key) {
  // The returned reference points into `object`, so do not keep it across the adding of another
  // key there.
  Json& value = object[key];
  if (!value.is_array()) value = Json::array();
  return value;
}

// The object under `key`, made one when it is missing or of another type.
Json& object_field(Json& object, const char* key) {
  Json& value = object[key];
  if (!value.is_object()) value = Json::object();
  return value;
}

// Any other status, a missing one included, counts as open, so a damaged match still gets decided
// at its deadline instead of blocking the round.
bool match_is_done(const Json& match) { return field_text(match, "status") == MATCH_DONE; }

// Settles one match and the MatchEntry of each of its players that has one.
void settle(Json& match, Json& matches, const std::string& winner) {
  // The bracket is updated before the entries are looked at, so the match is settled even when
  // `matches` is unusable or a player has no entry.
  match["winner"] = winner;
  match["status"] = MATCH_DONE;
  if (!matches.is_object()) return;
  for (const char* side : {"a", "b"}) {
    std::string player = field_text(match, side);
    // A bye has no second player, so that side has no entry to update.
    if (player.empty()) continue;
    auto entry = matches.find(player);
    if (entry == matches.end() || !entry->is_object()) continue;
    (*entry)["result"] = player == winner ? "win" : "loss";
  }
}

// The last round of the bracket as a list (a damaged round reads as an empty one).
const Json& last_round(const Json& tournament) {
  // Static because the function returns a reference: a local empty list would be gone by the time
  // the caller reads it.
  static const Json empty = Json::array();
  const Json* bracket = find_field(tournament, "bracket");
  if (!bracket || !bracket->is_array() || bracket->empty() || !bracket->back().is_array()) return empty;
  return bracket->back();
}

// Collects the winners in match order, which becomes the pairing order of the next round. Matches
// without a winner are passed over, so the list can be shorter than the round, or empty.
std::vector<BracketPlayer> round_winners(const Json& round) {
  std::vector<BracketPlayer> winners;
  for (const Json& match : round) {
    std::string winner = field_text(match, "winner");
    if (winner.empty()) continue;
    // The match stores names by side, so the winner's id is compared with `a` to choose which name
    // goes on to the next round.
    std::string name = winner == field_text(match, "a") ? field_text(match, "a_name") : field_text(match, "b_name");
    winners.push_back({.user_id = winner, .username = name_or_player(std::move(name))});
  }
  return winners;
}

// Walks from the back and swaps each position with one picked from those not yet fixed, itself
// included. With 4 players it draws for i = 4, 3 and 2. The index from uniform(i) must be below i.
void shuffle(std::vector<BracketPlayer>& players, RandomSource& random) {
  for (std::size_t i = players.size(); i > 1; --i) {
    std::size_t j = random.uniform(static_cast<std::uint32_t>(i));
    std::swap(players[i - 1], players[j]);
  }
}

}  // namespace

std::string field_text(const Json& object, std::string_view key) {
  const Json* value = find_field(object, key);
  if (!value || value->is_null()) return {};
  // Ids stored as numbers are turned into text too, so they can be compared with the text ids used
  // elsewhere here.
  return value->is_string() ? value->get<std::string>() : to_text(*value);
}

double field_number(const Json& object, std::string_view key, double fallback) {
  const Json* value = find_field(object, key);
  if (!value) return fallback;
  std::optional<double> number = to_number(*value);
  return number && std::isfinite(*number) ? *number : fallback;
}

long long field_whole(const Json& object, std::string_view key, long long fallback) {
  const Json* value = find_field(object, key);
  if (!value) return fallback;
  return to_whole(*value).value_or(fallback);
}

// A missing status reads as empty text, not as the struct's default "open"; match_is_done treats
// both alike.
BracketMatch BracketMatch::from_json(const Json& stored) {
  return {.id = field_text(stored, "id"),
          .a = field_text(stored, "a"),
          .b = field_text(stored, "b"),
          .a_name = field_text(stored, "a_name"),
          .b_name = field_text(stored, "b_name"),
          .winner = field_text(stored, "winner"),
          .status = field_text(stored, "status"),
          .deadline = field_number(stored, "deadline")};
}

Json BracketMatch::to_json() const {
  return Json{{"id", id},         {"a", a},           {"b", b},           {"a_name", a_name},
              {"b_name", b_name}, {"winner", winner}, {"status", status}, {"deadline", deadline}};
}

MatchEntry MatchEntry::from_json(const Json& stored) {
  return {.opp_id = field_text(stored, "opp_id"),
          .opp_name = field_text(stored, "opp_name"),
          .match_id = field_text(stored, "match_id"),
          .deadline = field_number(stored, "deadline"),
          .result = field_text(stored, "result")};
}

Json MatchEntry::to_json() const {
  return Json{{"opp_id", opp_id}, {"opp_name", opp_name}, {"match_id", match_id}, {"deadline", deadline},
              {"result", result}};
}

// Works in whole cents. For 1234 cents at 30 percent, whole is 12 and rest 34; 34 * 30 = 1020
// gives 10 cents with 20 left over, so the share is 360 + 10 = 370.
long long share_cents(long long pot_cents, long long percent) {
  // pot = 100 * whole + rest keeps the product small: the share never exceeds the pot for
  // percentages up to 100, so nothing overflows on the way.
  long long whole = floor_div(pot_cents, 100);
  long long rest = floor_mod(pot_cents, 100);
  long long scaled_rest = rest * percent;
  long long share = whole * percent + floor_div(scaled_rest, 100);
  long long remainder = floor_mod(scaled_rest, 100);
  // A half goes to the even cent: 15 cents at 50 percent gives 7 with remainder 50, and 7 is odd,
  // so the result is 8. For 25 cents it gives 12 with remainder 50, which stays 12.
  if (remainder > 50 || (remainder == 50 && floor_mod(share, 2) == 1)) ++share;
  return share;
}

// Pays in place order, because each amount depends on what the earlier places left. With 105 cents
// at 60/30/10, first gets 63, second gets 32 (31.5 rounded to even) and third the remaining 10, so
// rounding neither loses nor creates a cent.
std::vector<Payout> payouts(long long pot_cents, const PrizeSplit& split, const Placings& places) {
  // An empty or overdrawn pot has nothing to share (and a share of it could pass the 64-bit limit).
  if (pot_cents <= 0) return {};
  const std::pair<const std::string*, long long> ranked[3] = {
      {&places.first, split.first}, {&places.second, split.second}, {&places.third, split.third}};
  std::vector<Payout> paid;
  long long remaining = pot_cents;
  for (int place = 0; place < 3; ++place) {
    const auto& [user, percent] = ranked[place];
    // A skipped place leaves `remaining` untouched, so its share is still there when third place
    // is reached.
    if (user->empty() || percent <= 0) continue;
    // A share never takes more than is left: two shares that both round up (7.5 and 7.5 cents of
    // a 15-cent pot) would otherwise pay out more than the pot holds.
    long long amount = place < 2 ? std::min(share_cents(pot_cents, percent), std::max(0LL, remaining)) : remaining;
    // Third place takes all of `remaining` and is the last one handled, so there is nothing to
    // subtract after it.
    if (place < 2) remaining -= amount;
    if (amount > 0) paid.push_back({.user_id = *user, .cents = amount});
  }
  return paid;
}

PrizeSplit payout_split(const Json& tournament) {
  const Json* split = find_field(tournament, "split");
  // The default applies only when there is no usable split at all. A split that names only place 1
  // is kept, and places 2 and 3 then read as 0.
  if (!split || !split->is_object() || split->empty()) {
    return {.first = DEFAULT_SPLIT[0], .second = DEFAULT_SPLIT[1], .third = DEFAULT_SPLIT[2]};
  }
  // The file is shared and may be edited by hand: a percentage outside 0 to 100 would pay a place
  // more than the whole pot (and take the share's arithmetic past the 64-bit limit).
  auto percent = [&](std::string_view place) { return std::clamp(field_whole(*split, place), 0LL, 100LL); };
  // Each percentage is limited on its own, and their sum may still pass 100. payouts handles that:
  // 80/50/10 of 100 cents pays 80, then the 20 left, then nothing.
  return {.first = percent("1"), .second = percent("2"), .third = percent("3")};
}

// Works in two passes, since whether paid players without a check-in may play depends on how many
// checked in overall. With three paid players of whom one checked in, all three play; once two
// have checked in, only those two do.
std::vector<BracketPlayer> bracket_players(const Json& tournament) {
  struct Candidate {
    BracketPlayer player;
    bool checked_in = false;
  };
  std::vector<Candidate> candidates;
  const Json* roster = find_field(tournament, "roster");
  if (roster && roster->is_array()) {
    for (const Json& entry : *roster) {
      if (!entry.is_object()) continue;
      bool checked_in = entry.contains("checked_in") && truthy(entry["checked_in"]);
      bool paid = entry.contains("paid") && truthy(entry["paid"]);
      if (!checked_in && !paid) continue;
      candidates.push_back(
          {.player = {.user_id = field_text(entry, "user_id"), .username = field_text(entry, "username")},
           .checked_in = checked_in});
    }
  }
  auto checked = std::count_if(candidates.begin(), candidates.end(), [](const Candidate& c) { return c.checked_in; });
  std::vector<BracketPlayer> players;
  for (Candidate& candidate : candidates) {
    // Below two check-ins there could be no match among them alone, so the paid players stay in.
    if (checked >= 2 && !candidate.checked_in) continue;
    players.push_back(std::move(candidate.player));
  }
  return players;
}

bool begin_tournament(Json& tournament, double now, RandomSource& random) {
  std::vector<BracketPlayer> players = bracket_players(tournament);
  // A stored minimum below 2 is raised to 2, since a bracket needs at least one real pairing.
  long long needed = std::max<long long>(2, field_whole(tournament, "min_players", 2));
  if (static_cast<long long>(players.size()) < needed) {
    tournament["status"] = STATUS_UPCOMING;
    return false;
  }
  shuffle(players, random);
  tournament["status"] = STATUS_LIVE;
  // Both are reset before build_round, which only appends to the bracket and adds to the entries,
  // so nothing of an earlier run remains.
  tournament["bracket"] = Json::array();
  tournament["matches"] = Json::object();
  build_round(tournament, players, now, random);
  return true;
}

// With five players it makes two matches and a bye, so three winners go on. The entries and the
// stored match share one id, which is how record_result later finds the match from the player's
// entry.
void build_round(Json& tournament, const std::vector<BracketPlayer>& players, double now, RandomSource& random) {
  long long grace = field_whole(tournament, "grace_sec", 0);
  // A missing, unreadable or zero grace period all read as 0 and take the default.
  if (grace == 0) grace = DEFAULT_ROUND_GRACE_SEC;
  const double deadline = now + static_cast<double>(grace);

  std::vector<BracketPlayer> paired = players;
  std::optional<BracketPlayer> bye;
  if (paired.size() % 2 == 1) {
    // Taken off the list before pairing, so the loop sees an even number of players. Its match is
    // appended last, which puts this player at the end of the next round's winners.
    bye = paired.back();
    paired.pop_back();
  }

  Json& matches = object_field(tournament, "matches");
  Json round = Json::array();
  for (std::size_t i = 0; i + 1 < paired.size(); i += 2) {
    const BracketPlayer& a = paired[i];
    const BracketPlayer& b = paired[i + 1];
    BracketMatch match{.id = random.hex(4),
                       .a = a.user_id,
                       .b = b.user_id,
                       .a_name = name_or_player(a.username),
                       .b_name = name_or_player(b.username),
                       .winner = "",
                       .status = MATCH_OPEN,
                       .deadline = deadline};
    matches[a.user_id] = MatchEntry{.opp_id = b.user_id, .opp_name = match.b_name, .match_id = match.id,
                                    .deadline = deadline, .result = ""}
                             .to_json();
    matches[b.user_id] = MatchEntry{.opp_id = a.user_id, .opp_name = match.a_name, .match_id = match.id,
                                    .deadline = deadline, .result = ""}
                             .to_json();
    round.push_back(match.to_json());
  }
  if (bye) {
    // Stored as a win with no match id. The empty id makes record_result search by the player
    // instead.
    matches[bye->user_id] =
        MatchEntry{.opp_id = "", .opp_name = BYE_NAME, .match_id = "", .deadline = deadline, .result = "win"}
            .to_json();
    round.push_back(BracketMatch{.id = BYE_ID_PREFIX + bye->user_id,
                                 .a = bye->user_id,
                                 .b = "",
                                 .a_name = name_or_player(bye->username),
                                 .b_name = BYE_NAME,
                                 .winner = bye->user_id,
                                 .status = MATCH_DONE,
                                 .deadline = deadline}
                        .to_json());
  }
  // Comes last because it may add the `bracket` key, which could move the object `matches` refers
  // to; that reference is not used after this point.
  list_field(tournament, "bracket").push_back(std::move(round));
}

// Can be run again without harm, as finished matches are skipped. It does not advance the bracket;
// advance_bracket does that.
void decide_overdue(Json& round, Json& matches, double now) {
  if (!round.is_array()) return;
  for (Json& match : round) {
    if (!match.is_object() || match_is_done(match)) continue;
    // A deadline equal to `now` has come. A missing one reads as 0 and so counts as long past.
    if (field_number(match, "deadline", 0) > now) continue;
    std::string a = field_text(match, "a");
    settle(match, matches, a.empty() ? field_text(match, "b") : a);
  }
}

// Does not look at the tournament's status, so callers must pass one that is still live: on a
// finished bracket it would reach finish_tournament again and credit the prizes a second time.
void advance_bracket(Json& tournament, Json& wallets, double now, RandomSource& random) {
  if (!tournament.is_object()) return;
  auto bracket = tournament.find("bracket");
  if (bracket == tournament.end() || !bracket->is_array() || bracket->empty()) return;
  // Adding a key to a stored object may move the values already in it, so the matches object is
  // made before any reference into the record is held.
  object_field(tournament, "matches");
  Json& round = tournament["bracket"].back();
  if (round.is_array()) {
    auto open = [&] {
      return std::any_of(round.begin(), round.end(), [](const Json& m) { return m.is_object() && !match_is_done(m); });
    };
    if (open()) {
      decide_overdue(round, tournament["matches"], now);
      // Some matches still have time left, so the round stays as it is until a later call.
      if (open()) return;
    }
  }
  // A damaged last round reads as empty here, which gives no winners and ends the tournament
  // instead of leaving it stuck.
  std::vector<BracketPlayer> winners = round_winners(last_round(tournament));
  if (winners.size() <= 1) {
    finish_tournament(tournament, wallets);
    return;
  }
  // The entries describe the current round only, so players who were knocked out lose theirs. The
  // winners were copied out beforehand and do not depend on it.
  tournament["matches"] = Json::object();
  build_round(tournament, winners, now, random);
}

// Reads the places from the last two rounds, then pays. It keeps no mark against a second payout,
// so it must run once per tournament.
Placings finish_tournament(Json& tournament, Json& wallets) {
  // Set before any reference into the record is taken, since it may add a key.
  tournament["status"] = STATUS_DONE;
  const Json& last = last_round(tournament);
  std::vector<BracketPlayer> winners = round_winners(last);

  Placings places;
  // Without exactly one winner, first place stays empty and payouts skips it.
  if (winners.size() == 1) places.first = winners.front().user_id;
  if (!last.empty() && last.front().is_object()) {
    const Json& final_match = last.front();
    std::string a = field_text(final_match, "a");
    // Second is the side of the final that did not win. When the bracket ends on a bye, `b` is
    // empty and so is second place.
    places.second = field_text(final_match, "winner") == a ? field_text(final_match, "b") : a;
  }
  // There is no match for third place, so it goes to the first loser found in the round before the
  // final, in match order. A bye there has no loser and is passed over. A bracket of one round has
  // no third.
  const Json* bracket = find_field(tournament, "bracket");
  if (bracket && bracket->is_array() && bracket->size() >= 2 && (*bracket)[bracket->size() - 2].is_array()) {
    for (const Json& match : (*bracket)[bracket->size() - 2]) {
      std::string winner = field_text(match, "winner");
      for (const char* side : {"a", "b"}) {
        std::string player = field_text(match, side);
        if (!player.empty() && player != winner && places.third.empty()) places.third = player;
      }
      if (!places.third.empty()) break;
    }
  }
  // Written only after the rounds have been read, because the new key could move what `last` and
  // `bracket` refer to.
  tournament["results"] = Json{{"1", places.first}, {"2", places.second}, {"3", places.third}};

  if (!wallets.is_object()) wallets = Json::object();
  for (const Payout& payout :
       payouts(field_whole(tournament, "pot_cents", 0), payout_split(tournament), places)) {
    add_to_wallet(wallets, payout.user_id, payout.cents);
  }
  return places;
}

void add_to_wallet(Json& wallets, const std::string& user_id, long long cents) {
  if (!wallets.is_object()) wallets = Json::object();
  long long before = field_whole(wallets, user_id, 0);
  // Gives no value when the sum does not fit in 64 bits, which leads to the limit below.
  std::optional<long long> after = checked_add(before, cents);
  if (!after) {
    // Prizes are paid once, when a tournament finishes, so a credit cannot be refused and tried
    // again later: the wallet keeps the most it can hold rather than wrap round to a debt.
    after = cents > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    log_line("events", "wallet of " + user_id + " is at its limit; " + std::to_string(cents) +
                           " cents were not added in full");
  }
  wallets[user_id] = *after;
}

// Checks the whole report before changing anything, so a refused one leaves the record as it was.
// A report on a match already done changes no winner, yet still advances the bracket and returns
// success.
OpResult record_result(Json& tournament, Json& wallets, const std::string& player,
                       const std::optional<std::string>& winner, ReportKind kind, double now,
                       RandomSource& random) {
  if (field_text(tournament, "status") != STATUS_LIVE) return {false, "No live match."};

  const Json* matches = find_field(tournament, "matches");
  const Json* entry = matches ? find_field(*matches, player) : nullptr;
  std::string match_id = entry ? field_text(*entry, "match_id") : "";
  std::string opponent = entry ? field_text(*entry, "opp_id") : "";

  std::string chosen;
  if (kind == ReportKind::Forfeit) {
    // On a forfeit the `winner` argument is ignored.
    chosen = opponent.empty() ? player : opponent;
  } else {
    // A win report that names nobody counts for the reporter.
    chosen = winner && !winner->empty() ? *winner : player;
  }

  // The open matches the report settles, as (round, match) positions: per round, the one with the
  // entry's match id, or for an entry without one (a bye), the first whose first player is the
  // reporter. Positions rather than references: the record gains keys before they are settled.
  std::vector<std::pair<std::size_t, std::size_t>> targets;
  const Json* bracket = find_field(tournament, "bracket");
  if (bracket && bracket->is_array()) {
    for (std::size_t r = 0; r < bracket->size(); ++r) {
      const Json& round = (*bracket)[r];
      if (!round.is_array()) continue;
      for (std::size_t m = 0; m < round.size(); ++m) {
        const Json& match = round[m];
        if (!match.is_object()) continue;
        bool found = match_id.empty() ? field_text(match, "a") == player : field_text(match, "id") == match_id;
        if (!found) continue;
        if (!match_is_done(match)) {
          if (chosen.empty() || (chosen != field_text(match, "a") && chosen != field_text(match, "b"))) {
            return {false, "The winner must be one of the match's two players."};
          }
          targets.emplace_back(r, m);
        }
        // Leaves only this round's list; the search goes on with the next round.
        break;
      }
    }
  }
  // Done before settling, so that adding the key cannot move the bracket while a match in it is
  // being passed to settle.
  object_field(tournament, "matches");
  for (auto [r, m] : targets) settle(tournament["bracket"][r][m], tournament["matches"], chosen);

  advance_bracket(tournament, wallets, now, random);
  return {true, "Result recorded."};
}

}  // namespace morlo::services
