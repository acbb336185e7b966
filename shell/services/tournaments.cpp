// shell/services/tournaments.cpp — the shared tournament store and the tournament operations.
#include "shell/services/tournaments.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>

#include "common/log.h"
#include "common/loose.h"
#include "shell/services/money.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Keeps tournaments and wallets in one JSON file shared between windows, with a cached copy in
// memory. Reads go through refresh, which reloads when the file's stamp has changed. Edits go
// through change, which locks the file, rereads it, runs a mutator and writes only if something
// differs. tick starts due tournaments and moves live brackets on, and lookups by id run it first.
// The JSON is the working form; TournamentRecord is the typed copy given to callers. The functions
// at the end turn amounts and times into text.
void log_events(std::string_view message) { morlo::log_line("events", message); }

Json empty_store() { return Json{{"tournaments", Json::array()}, {"wallets", Json::object()}}; }

// Only the two known keys survive a read; a key of the wrong type reads as empty.
Json normalise_store(const Json& stored) {
  // Starting from the empty form guarantees both containers with the right types, so later code
  // can index "tournaments" and "wallets" without checking.
  Json store = empty_store();
  if (auto t = stored.find("tournaments"); t != stored.end() && t->is_array()) store["tournaments"] = *t;
  if (auto w = stored.find("wallets"); w != stored.end() && w->is_object()) store["wallets"] = *w;
  return store;
}

// A null result also serves as the test for "not a tournament game" in is_player_event and
// create_tournament.
const char* game_title(std::string_view product_id) {
  for (const TournamentGame& game : TOURNAMENT_GAMES) {
    if (product_id == game.id) return game.title;
  }
  return nullptr;
}

bool truthy_field(const Json& object, const char* key) {
  // The contains test must come before the indexing: a const object cannot gain the missing key.
  return object.is_object() && object.contains(key) && truthy(object[key]);
}

Json* find_in(Json& store, std::string_view id) {
  // Without this, an empty id could match a record whose own id reads as empty.
  if (id.empty()) return nullptr;
  for (Json& record : store["tournaments"]) {
    // The returned pointer leads into the store itself. It must not be kept past a refresh or an
    // insertion into the array.
    if (record.is_object() && field_text(record, "id") == id) return &record;
  }
  return nullptr;
}

Json* roster_entry(Json& record, std::string_view user_id) {
  // The contains test keeps a lookup from adding a null "roster" to the record, which change would
  // see as a difference and write out.
  if (!record.contains("roster") || !record["roster"].is_array()) return nullptr;
  for (Json& entry : record["roster"]) {
    if (entry.is_object() && field_text(entry, "user_id") == user_id) return &entry;
  }
  return nullptr;
}

const Json* roster_entry(const Json& record, std::string_view user_id) {
  auto roster = record.find("roster");
  if (roster == record.end() || !roster->is_array()) return nullptr;
  for (const Json& entry : *roster) {
    if (entry.is_object() && field_text(entry, "user_id") == user_id) return &entry;
  }
  return nullptr;
}

bool is_empty_container(const Json& record, const char* key) {
  // A missing key counts as empty, so records without a roster or bracket need no special case in
  // tick.
  if (!record.contains(key)) return true;
  const Json& value = record[key];
  return !truthy(value);
}

// Rejects NaN, infinities and huge values, for which the conversion to an integer time could be
// undefined.
bool time_convertible(double t) { return std::isfinite(t) && std::fabs(t) < 1e15; }

bool to_local(double t, std::tm& out) {
  if (!time_convertible(t)) return false;
  // Rounds down rather than towards zero, so times before 1970 stay in the right second: -0.5
  // becomes -1, not 0.
  std::time_t seconds = static_cast<std::time_t>(std::floor(t));
#ifdef _WIN32
  // The Windows function takes its arguments in the opposite order and returns 0 on success.
  return localtime_s(&out, &seconds) == 0;
#else
  return localtime_r(&seconds, &out) != nullptr;
#endif
}

}  // namespace

bool is_player_event(const Json& record) {
  if (!record.is_object()) return false;
  std::string id = field_text(record, "id");
  // The reserved ids are ruled out first, so such a record is no player event even when its game
  // is a known one.
  for (const char* reserved : INVITATIONAL_IDS) {
    if (id == reserved) return false;
  }
  return game_title(field_text(record, "product_id")) != nullptr;
}

std::string player_display_name(const Json& session) {
  // The display name wins over the username, and the default is used only when both are empty.
  for (const char* key : {"display_name", "username"}) {
    std::string name = field_text(session, key);
    if (!name.empty()) return name;
  }
  return DEFAULT_PLAYER_NAME;
}

// ---- Records ---------------------------------------------------------------------------------

TournamentRecord TournamentRecord::from_json(const Json& stored) {
  TournamentRecord record{.id = field_text(stored, "id"),
                          .creator_id = field_text(stored, "creator_id"),
                          .creator_name = field_text(stored, "creator_name"),
                          .product_id = field_text(stored, "product_id"),
                          .title = field_text(stored, "title"),
                          .start_at = field_number(stored, "start_at"),
                          .end_at = field_number(stored, "end_at"),
                          .entry_cents = field_whole(stored, "entry_cents"),
                          .seed_cents = field_whole(stored, "seed_cents"),
                          .split = {},
                          .cap = field_whole(stored, "cap"),
                          .min_players = field_whole(stored, "min_players"),
                          .grace_sec = field_whole(stored, "grace_sec"),
                          .status = field_text(stored, "status"),
                          .roster = {},
                          .bracket = {},
                          .matches = {},
                          .results = {},
                          .pot_cents = field_whole(stored, "pot_cents"),
                          .created_at = field_number(stored, "created_at")};
  // Anything but an object stops here, with the split, roster, bracket, matches and results left
  // empty.
  if (!stored.is_object()) return record;
  if (auto split = stored.find("split"); split != stored.end() && split->is_object()) {
    record.split = {.first = field_whole(*split, "1"),
                    .second = field_whole(*split, "2"),
                    .third = field_whole(*split, "3")};
  }
  if (auto roster = stored.find("roster"); roster != stored.end() && roster->is_array()) {
    for (const Json& entry : *roster) {
      // Entries that are not objects are dropped, so the typed roster can be shorter than the
      // stored one.
      if (!entry.is_object()) continue;
      record.roster.push_back({.user_id = field_text(entry, "user_id"),
                               .username = field_text(entry, "username"),
                               .paid = truthy_field(entry, "paid"),
                               .checked_in = truthy_field(entry, "checked_in")});
    }
  }
  if (auto bracket = stored.find("bracket"); bracket != stored.end() && bracket->is_array()) {
    for (const Json& round : *bracket) {
      // The round is added before its type is checked. In [[m], 5, [m]] the 5 becomes an empty
      // second round, and the third round keeps its index.
      std::vector<BracketMatch>& matches = record.bracket.emplace_back();
      if (!round.is_array()) continue;
      for (const Json& match : round) {
        if (match.is_object()) matches.push_back(BracketMatch::from_json(match));
      }
    }
  }
  if (auto matches = stored.find("matches"); matches != stored.end() && matches->is_object()) {
    for (const auto& [user, entry] : matches->items()) {
      if (entry.is_object()) record.matches[user] = MatchEntry::from_json(entry);
    }
  }
  if (auto results = stored.find("results"); results != stored.end() && results->is_object()) {
    record.results = {.first = field_text(*results, "1"),
                      .second = field_text(*results, "2"),
                      .third = field_text(*results, "3")};
  }
  return record;
}

Json TournamentRecord::to_json() const {
  Json roster_json = Json::array();
  for (const RosterEntry& entry : roster) {
    roster_json.push_back(Json{{"user_id", entry.user_id},
                               {"username", entry.username},
                               {"paid", entry.paid},
                               {"checked_in", entry.checked_in}});
  }
  Json bracket_json = Json::array();
  for (const auto& round : bracket) {
    Json round_json = Json::array();
    for (const BracketMatch& match : round) round_json.push_back(match.to_json());
    bracket_json.push_back(std::move(round_json));
  }
  Json matches_json = Json::object();
  for (const auto& [user, entry] : matches) matches_json[user] = entry.to_json();
  Json results_json = Json::object();
  // While no placing is set, results stay an empty object instead of three empty names, the same
  // form clear_joins_on_launch writes.
  if (results != Placings{}) {
    results_json = Json{{"1", results.first}, {"2", results.second}, {"3", results.third}};
  }
  return Json{{"id", id},
              {"creator_id", creator_id},
              {"creator_name", creator_name},
              {"product_id", product_id},
              {"title", title},
              {"start_at", start_at},
              {"end_at", end_at},
              {"entry_cents", entry_cents},
              {"seed_cents", seed_cents},
              {"split", Json{{"1", split.first}, {"2", split.second}, {"3", split.third}}},
              {"cap", cap},
              {"min_players", min_players},
              {"grace_sec", grace_sec},
              {"status", status},
              {"roster", std::move(roster_json)},
              {"bracket", std::move(bracket_json)},
              {"matches", std::move(matches_json)},
              {"results", std::move(results_json)},
              {"pot_cents", pot_cents},
              {"created_at", created_at}};
}

// ---- The store -------------------------------------------------------------------------------

Tournaments::Tournaments(Context& context, TournamentLinks links)
    : context_(context), links_(std::move(links)), store_(empty_store()) {
  // An empty std::function would throw only when first called, perhaps in the middle of an
  // operation. Checking all five here lets the other methods call them without a test.
  if (!links_.user_id || !links_.player_name || !links_.tournaments_enabled || !links_.owned_ids ||
      !links_.launch_by_id) {
    throw std::invalid_argument("Tournaments: every link must be installed");
  }
}

// The file sits in the shell folder, not under the per-user root.
fs::path Tournaments::store_path() const { return context_.paths.shell_dir / EVENTS_FILE_NAME; }

void Tournaments::refresh(bool file_locked) {
  const fs::path path = store_path();
  // The stamp is taken before the read. If the file is replaced in between, the cache holds new
  // content under the old stamp, and the next refresh simply reads again.
  std::optional<FileStamp> stamp = context_.files->stamp(path);
  if (!stamp) {
    store_ = empty_store();
    // With no stamp kept, a file that appears later cannot compare equal, so it is read at the
    // next refresh.
    stamp_.reset();
    cached_ = true;
    return;
  }
  // Under the lock a change starts from the file itself: a stamp can look unchanged after another
  // window's rename (a reused inode, the same size, a coarse modification time).
  if (!file_locked && cached_ && stamp_ == stamp) return;

  std::optional<std::string> text = context_.files->read(path);
  // Counts attempts to read the content, including those that fail; answers from the cache are not
  // counted.
  ++file_reads_;
  if (!text) {
    // Unreadable for now (permissions, a passing sharing violation): empty until it reads again.
    store_ = empty_store();
    stamp_.reset();
    cached_ = true;
    return;
  }
  JsonParse parsed = parse_json(*text);
  if (parsed.ok && parsed.value.is_object()) {
    // Well-formed JSON is accepted even when its keys are missing or of the wrong type, since
    // normalise_store fills the gaps. Only text that is not a JSON object goes on to be moved
    // aside.
    store_ = normalise_store(parsed.value);
    stamp_ = stamp;
    cached_ = true;
    return;
  }
  if (!file_locked) {
    // Another window may be replacing the file right now; look again under the lock before
    // moving anything aside.
    auto lock = context_.files->lock(path);
    // Recurses only once: with file_locked set, the call ends in a successful read, an empty store
    // or the move below.
    refresh(true);
    return;
  }
  // Reached only with the lock held, so no window that respects the lock can be in the middle of a
  // write.
  std::optional<fs::path> moved = context_.files->move_aside(path);
  log_events("could not read " + path.filename().string() +
             (moved ? "; moved it aside to " + moved->filename().string() : "") + ", starting empty");
  store_ = empty_store();
  stamp_.reset();
  cached_ = true;
}

// The reference is to the cache itself, and a later refresh or change can replace what it refers
// to.
const Json& Tournaments::current() {
  refresh(false);
  return store_;
}

void Tournaments::change(const std::function<void(Json& store)>& mutator) {
  const fs::path path = store_path();
  // The lock is held from the reread to the new stamp, so edits from two windows follow one
  // another instead of overwriting each other.
  auto lock = context_.files->lock(path);
  refresh(true);
  // The copy serves twice: to detect whether the mutator changed anything, and to undo its work on
  // failure.
  Json before = store_;
  try {
    mutator(store_);
    // A mutator that refuses a request just returns without editing, and the file is then left
    // untouched.
    if (store_ == before) return;
    context_.files->write_atomic(path, dump_json(store_, 2));
  } catch (...) {
    // If the mutator or the write throws, the cache goes back to what was read, so memory never
    // shows a change that was not saved.
    store_ = std::move(before);
    throw;
  }
  // Takes the stamp of our own write while still locked, so the next plain refresh does not reread
  // it.
  stamp_ = context_.files->stamp(path);
}

const Json* Tournaments::find(std::string_view id) {
  // Runs first so that the record is seen with due starts and bracket moves applied. The pointer
  // is good only until the store is next refreshed or changed.
  tick();
  return find_in(store_, id);
}

void Tournaments::tick() {
  // Read once, so all records in this pass are judged against the same moment.
  const double now = context_.clock->now();
  // A clock set back must not stop the tick for the length of the jump.
  if (last_tick_ && now >= *last_tick_ && now - *last_tick_ < TICK_INTERVAL_SEC) {
    // Between ticks the store is still brought up to date, because find and list_tournaments read
    // store_ directly afterwards.
    refresh(false);
    return;
  }
  last_tick_ = now;

  auto due = [now](const Json& record) {
    if (!record.is_object()) return false;
    std::string status = field_text(record, "status");
    // An upcoming record without a start time reads as 0 and is therefore due at once.
    if (status == STATUS_UPCOMING) return field_number(record, "start_at", 0) <= now;
    return status == STATUS_LIVE && !is_empty_container(record, "bracket");
  };
  const Json& records = current()["tournaments"];
  // This look at the cache avoids taking the file lock when nothing is due.
  if (std::none_of(records.begin(), records.end(), due)) return;

  // The conditions are tested again inside, because change rereads the file and another window may
  // already have started or finished a tournament.
  change([&](Json& store) {
    for (Json& record : store["tournaments"]) {
      if (!record.is_object()) continue;
      std::string status = field_text(record, "status");
      if (status == STATUS_UPCOMING) {
        double start = field_number(record, "start_at", 0);
        if (start <= now) {
          // Only a known start that is long past and an empty roster close the event unplayed. A
          // start of 0 means unknown and never counts as abandoned.
          if (start != 0 && start < now - ABANDON_AFTER_SEC && is_empty_container(record, "roster")) {
            record["status"] = STATUS_DONE;
          } else if (begin_tournament(record, now, *context_.random)) {
            log_events(field_text(record, "title") + " " + field_text(record, "id") + " is live");
          }
        }
      }
      // The status is read again rather than taken from the variable above, so a tournament
      // started a moment ago also has its bracket advanced in this pass.
      if (field_text(record, "status") == STATUS_LIVE && !is_empty_container(record, "bracket")) {
        // Record and wallets are passed from the same store, so bracket progress and any credits
        // are saved in one write or not at all.
        advance_bracket(record, store["wallets"], now, *context_.random);
        if (field_text(record, "status") == STATUS_DONE) {
          log_events(field_text(record, "title") + " " + field_text(record, "id") + " is finished");
        }
      }
    }
  });
}

// ---- Start and close -------------------------------------------------------------------------

void Tournaments::clear_joins_on_launch() {
  const double now = context_.clock->now();
  change([now](Json& store) {
    for (Json& record : store["tournaments"]) {
      if (!record.is_object()) continue;
      long long seed = field_whole(record, "seed_cents", 0);
      double start = field_number(record, "start_at", 0);
      // Applies to each stored record whatever its status, so live events lose their bracket and
      // matches as well.
      record["roster"] = Json::array();
      record["bracket"] = Json::array();
      record["matches"] = Json::object();
      // The pot falls back to the creator's seed, the value it had when the event was created.
      record["pot_cents"] = seed;
      // An event past the listing window is closed and keeps its results. Others, including those
      // with no start time, become upcoming again with their results cleared.
      if (start != 0 && start < now - LIST_AFTER_START_SEC) {
        record["status"] = STATUS_DONE;
        if (!record.contains("results") || !truthy(record["results"])) record["results"] = Json::object();
      } else {
        record["status"] = STATUS_UPCOMING;
        record["results"] = Json::object();
      }
    }
  });
}

void Tournaments::check_out_on_close(const std::optional<std::string>& user_id) {
  // Only a missing argument falls back to the current user; an empty id passed in stays empty and
  // ends the call below.
  const std::string user = user_id ? *user_id : links_.user_id();
  if (user.empty()) return;
  change([&](Json& store) {
    for (Json& record : store["tournaments"]) {
      if (!record.is_object()) continue;
      std::string status = field_text(record, "status");
      if (status != STATUS_UPCOMING && status != STATUS_LIVE) continue;
      if (!record.contains("roster") || !record["roster"].is_array()) continue;
      for (Json& entry : record["roster"]) {
        if (entry.is_object() && field_text(entry, "user_id") == user && truthy_field(entry, "checked_in")) {
          // Only the flag is cleared; the player stays on the roster and can check in again. With
          // nobody checked in the store is unchanged and nothing is written.
          entry["checked_in"] = false;
        }
      }
    }
  });
}

// ---- Reading ---------------------------------------------------------------------------------

std::vector<TournamentRecord> Tournaments::list_tournaments() {
  if (!links_.tournaments_enabled()) return {};
  tick();
  const double now = context_.clock->now();
  std::vector<const Json*> open;
  for (const Json& record : store_["tournaments"]) {
    if (!is_player_event(record)) continue;
    std::string status = field_text(record, "status");
    if (status == STATUS_DONE) continue;
    double start = field_number(record, "start_at", 0);
    // Such a record is only hidden, not removed, and get_tournament still finds it by id.
    if (status == STATUS_UPCOMING && start != 0 && start < now - LIST_AFTER_START_SEC) continue;
    open.push_back(&record);
  }
  // A stable sort keeps events with the same start in their stored order, so the list does not
  // jump between calls.
  std::stable_sort(open.begin(), open.end(), [](const Json* a, const Json* b) {
    return field_number(*a, "start_at", 0) < field_number(*b, "start_at", 0);
  });
  std::vector<TournamentRecord> listed;
  listed.reserve(open.size());
  // The pointers lead into store_, so the records are copied out before anything can refresh it.
  for (const Json* record : open) listed.push_back(TournamentRecord::from_json(*record));
  return listed;
}

std::optional<TournamentRecord> Tournaments::get_tournament(std::string_view id) {
  const Json* record = find(id);
  if (!record) return std::nullopt;
  return TournamentRecord::from_json(*record);
}

bool Tournaments::on_roster(std::string_view id, const std::optional<std::string>& user_id) {
  const Json* record = find(id);
  return record && roster_entry(*record, user_id ? *user_id : links_.user_id());
}

bool Tournaments::is_checked_in(std::string_view id, const std::optional<std::string>& user_id) {
  const Json* record = find(id);
  if (!record) return false;
  const Json* entry = roster_entry(*record, user_id ? *user_id : links_.user_id());
  return entry && truthy_field(*entry, "checked_in");
}

long long Tournaments::wallet_cents(const std::optional<std::string>& user_id) {
  // Reads the current file content without running tick, so prizes from a bracket still waiting to
  // advance are not included yet.
  return field_whole(current()["wallets"], user_id ? *user_id : links_.user_id(), 0);
}

std::optional<MatchEntry> Tournaments::my_match(std::string_view id) {
  const Json* record = find(id);
  if (!record || !record->contains("matches")) return std::nullopt;
  const Json& matches = (*record)["matches"];
  if (!matches.is_object()) return std::nullopt;
  // Matches are keyed by user id, so a user has at most one entry per tournament.
  auto entry = matches.find(links_.user_id());
  if (entry == matches.end() || !entry->is_object()) return std::nullopt;
  return MatchEntry::from_json(*entry);
}

// ---- Changing --------------------------------------------------------------------------------

CreateResult Tournaments::create_tournament(const NewTournament& form) {
  if (!links_.tournaments_enabled()) return {.ok = false, .message = "Tournaments are paused."};
  const std::string product_id = trim(form.product_id);
  const char* title = game_title(product_id);
  if (!title) return {.ok = false, .message = "Pick 3D Tavlo or 3D Stakkor."};
  // Typed splits can be any whole number; a sum that would pass the 64-bit limit adds to no 100.
  std::optional<long long> split_sum = checked_add(form.split_1, form.split_2);
  // The second addition runs only if the first fitted. An overflow leaves the optional empty,
  // which compares unequal to 100 and gets the same message.
  if (split_sum) split_sum = checked_add(*split_sum, form.split_3);
  if (split_sum != 100) {
    return {.ok = false, .message = "1st + 2nd + 3rd must add to 100%."};
  }
  // The sum alone is not enough: 60, 50 and -10 add to 100 and are refused here.
  if (form.split_1 < 0 || form.split_2 < 0 || form.split_3 < 0) {
    return {.ok = false, .message = "Splits cannot be negative."};
  }
  if (form.seed_cents < 0) return {.ok = false, .message = "Seed cannot be negative."};
  // Zero stands for "not given" and takes the minimum; 1 or a negative number is refused below.
  long long min_players = form.min_players == 0 ? MIN_PLAYERS : form.min_players;
  if (min_players < MIN_PLAYERS) return {.ok = false, .message = "Need at least 2 players."};
  min_players = std::min(min_players, MAX_TOURNAMENT_PLAYERS);
  long long cap = std::min(form.cap, MAX_TOURNAMENT_PLAYERS);
  // Both numbers are already limited to the maximum, so the comparison uses the values that will
  // be stored.
  if (cap < min_players) return {.ok = false, .message = "Max players must be at least min players."};
  // A grace period that is too short is raised without a message, unlike the limits above.
  long long grace = std::max(form.grace_sec, MIN_GRACE_SEC);

  const double now = context_.clock->now();
  double start = form.start_at;
  // A start that cannot be stored (not a number) is treated like one typed in the past.
  if (std::isnan(start) || start < now - START_SLACK_SEC) start = now + RESCHEDULE_AHEAD_SEC;
  // Checked after a past start has been moved, so it judges the time that will be stored. Positive
  // infinity is refused here too.
  if (start > one_year_from(now)) return {.ok = false, .message = "Can't schedule more than 1 year in advance."};
  // A missing, NaN or infinite end falls back to the default length, counted from the possibly
  // moved start.
  double end = form.end_at && std::isfinite(*form.end_at) ? *form.end_at : start + DEFAULT_LENGTH_SEC;

  TournamentRecord record{.id = context_.random->hex(5),
                          .creator_id = links_.user_id(),
                          .creator_name = links_.player_name(),
                          .product_id = product_id,
                          .title = title,
                          .start_at = start,
                          .end_at = end,
                          .entry_cents = 0,
                          .seed_cents = form.seed_cents,
                          .split = {.first = form.split_1, .second = form.split_2, .third = form.split_3},
                          .cap = cap,
                          .min_players = min_players,
                          .grace_sec = grace,
                          .status = STATUS_UPCOMING,
                          .pot_cents = form.seed_cents,
                          .created_at = now};
  if (record.creator_name.empty()) record.creator_name = DEFAULT_PLAYER_NAME;
  // The JSON is made before the lock is taken, and the record itself stays free to be moved into
  // the result. If the write throws, no success is returned.
  Json stored = record.to_json();
  change([&](Json& store) { store["tournaments"].push_back(stored); });
  return {.ok = true, .message = "Tournament created.", .record = std::move(record)};
}

OpResult Tournaments::join(std::string_view id) {
  if (!links_.tournaments_enabled()) return {false, "Tournaments are paused."};
  // The links are asked before change, so no callback into another service runs while the file is
  // locked.
  const std::set<std::string> owned = links_.owned_ids();
  const std::string user = links_.user_id();
  std::string name = links_.player_name();
  if (name.empty()) name = DEFAULT_PLAYER_NAME;
  OpResult result;
  // change runs the mutator before it returns, so capturing result by reference is sound. The
  // checks run on the freshly read file, so a place or a start taken by another window counts.
  change([&](Json& store) {
    Json* record = find_in(store, id);
    if (!record) {
      result = {false, "Tournament not found."};
    } else if (field_text(*record, "status") != STATUS_UPCOMING) {
      result = {false, "This event already started."};
    } else if (!owned.contains(field_text(*record, "product_id"))) {
      result = {false, "Must Download Game."};
    } else if (roster_entry(*record, user)) {
      result = {false, "You already joined."};
    } else {
      long long cap = field_whole(*record, "cap", 0);
      // A cap that is missing or 0 means the default, not an event without places.
      if (cap == 0) cap = DEFAULT_CAP;
      // Indexing adds a null "roster" when the key is missing; the next line turns that, or any
      // other type, into an array.
      Json& roster = (*record)["roster"];
      if (!roster.is_array()) roster = Json::array();
      if (static_cast<long long>(roster.size()) >= cap) {
        result = {false, "This event is full. Join a later one."};
        return;
      }
      // Joining does not check the player in; that takes a separate call to check_in. No wallet is
      // touched here.
      roster.push_back(Json{{"user_id", user}, {"username", name}, {"paid", true}, {"checked_in", false}});
      result = {true, "Joined. Check in before start."};
    }
  });
  return result;
}

OpResult Tournaments::check_in(std::string_view id) {
  const std::string user = links_.user_id();
  OpResult result;
  change([&](Json& store) {
    Json* record = find_in(store, id);
    if (!record) {
      result = {false, "Tournament not found."};
      return;
    }
    std::string status = field_text(*record, "status");
    // Checking in is still accepted while the event is live, although joining is not.
    if (status != STATUS_UPCOMING && status != STATUS_LIVE) {
      result = {false, "Too late to check in."};
      return;
    }
    // The pointer leads into the store being changed, so setting the flag through it is what gets
    // saved.
    Json* entry = roster_entry(*record, user);
    if (!entry) {
      result = {false, "Join this event first."};
      return;
    }
    (*entry)["checked_in"] = true;
    result = {true, "Checked in."};
  });
  return result;
}

OpResult Tournaments::launch_game(std::string_view id) {
  const Json* record = find(id);
  if (!record) return {false, "Tournament not found."};
  std::string status = field_text(*record, "status");
  // Tested apart from the next line only for the message: both lines refuse, and just a live event
  // goes on to launch.
  if (status == STATUS_DONE) return {false, "This tournament is over."};
  if (status != STATUS_LIVE) return {false, "The tournament hasn't started yet."};
  // The launch service may take its time (a package address request); hand it a copy of the id.
  std::string product_id = field_text(*record, "product_id");
  return links_.launch_by_id(product_id);
}

double Tournaments::one_year_from(std::optional<double> time) {
  // The qualification is needed: inside the class the plain name finds this member, not the free
  // function that does the calendar work.
  return services::one_year_from(time ? *time : context_.clock->now());
}

OpResult Tournaments::report_result(std::string_view id, const std::optional<std::string>& winner, ReportKind kind) {
  const std::string user = links_.user_id();
  const double now = context_.clock->now();
  OpResult result;
  change([&](Json& store) {
    Json* record = find_in(store, id);
    if (!record) {
      result = {false, "No live match."};
      return;
    }
    // The match rules live in record_result. Record and wallets come from one store, so a result
    // and the credits it causes are saved together.
    result = record_result(*record, store["wallets"], user, winner, kind, now, *context_.random);
  });
  return result;
}

OpResult Tournaments::start_now(std::string_view id) {
  const std::string user = links_.user_id();
  const double now = context_.clock->now();
  OpResult result;
  change([&](Json& store) {
    Json* record = find_in(store, id);
    if (!record) {
      result = {false, "Tournament not found."};
    } else if (field_text(*record, "status") == STATUS_DONE) {
      result = {false, "Already finished."};
    } else if (field_text(*record, "creator_id") != user || user.empty()) {
      result = {false, "Only the tournament's creator can start it early."};
    } else if (begin_tournament(*record, now, *context_.random)) {
      log_events(field_text(*record, "title") + " " + field_text(*record, "id") + " was started early");
      result = {true, "Bracket started."};
    } else {
      result = {false, "Need at least 2 players checked in (or joined)."};
    }
  });
  return result;
}

void Tournaments::credit_wallet(const std::string& user_id, long long cents) {
  // Amounts of zero or less are ignored, so this call can only add to a wallet.
  if (cents <= 0 || user_id.empty()) return;
  change([&](Json& store) { add_to_wallet(store["wallets"], user_id, cents); });
}

void Tournaments::reset_store() {
  const fs::path path = store_path();
  auto lock = context_.files->lock(path);
  Json empty = empty_store();
  // The file is written before the cache is replaced, so if the write throws, the old data stays
  // in memory. The old content is not read first, so this also works on a damaged file.
  context_.files->write_atomic(path, dump_json(empty, 2));
  store_ = std::move(empty);
  stamp_ = context_.files->stamp(path);
  cached_ = true;
}

// ---- Texts -----------------------------------------------------------------------------------

std::string format_entry(long long cents) { return cents <= 0 ? "Free" : format_money(cents); }

std::string format_money(long long cents) {
  // The sign is removed in unsigned arithmetic, because negating the smallest 64-bit value as a
  // signed number would overflow.
  unsigned long long magnitude =
      cents < 0 ? 0ULL - static_cast<unsigned long long>(cents) : static_cast<unsigned long long>(cents);
  char text[48];
  // The sign follows the dollar sign and cents always have two digits: -1234 gives "$-12.34" and 5
  // gives "$0.05".
  std::snprintf(text, sizeof text, "$%s%llu.%02llu", cents < 0 ? "-" : "", magnitude / 100, magnitude % 100);
  return text;
}

std::string format_when(double time) {
  std::tm local{};
  // Times that cannot be converted show as a dash instead of a made-up date.
  if (!to_local(time, local)) return "—";
  char text[64];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local) == 0) return "—";
  return text;
}

double one_year_from(double time) {
  constexpr double FALLBACK_YEAR_SEC = 31'536'000;
  std::tm local{};
  if (!to_local(time, local)) return time + FALLBACK_YEAR_SEC;
  // Steps the calendar year instead of adding seconds, so the local date and time stay the same
  // across leap years. mktime settles dates that do not exist: 29 February 2028 becomes 1 March
  // 2029.
  local.tm_year += 1;
  local.tm_isdst = -1;  // the system decides whether daylight saving time holds on that day
  std::time_t later = std::mktime(&local);
  // mktime reports failure as -1; the fixed 365 days then serve as the year.
  if (later == static_cast<std::time_t>(-1)) return time + FALLBACK_YEAR_SEC;
  return static_cast<double>(later);
}

std::string format_starts_in(double seconds) {
  constexpr long long DAY = 86'400;
  constexpr double LONGEST = 1e15;  // far beyond any schedule; keeps the conversion defined
  long long whole = 0;
  // Negative values and NaN fail the test and leave 0, shown as "0:00:00". Fractions are cut off,
  // so 3725.9 counts as 3725 and shows as "1:02:05".
  if (seconds > 0) whole = static_cast<long long>(std::min(std::trunc(seconds), LONGEST));
  char text[64];
  if (whole < DAY) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
  }
  long long count = 0;
  const char* unit = nullptr;
  // Longer waits show only the largest whole unit, rounded down: 10 days read "1 week", 29 days "4
  // weeks" and 65 days "2 months", with a month taken as 30 days.
  if (whole < 7 * DAY) {
    count = whole / DAY;
    unit = "day";
  } else if (whole < 30 * DAY) {
    count = whole / (7 * DAY);
    unit = "week";
  } else {
    count = std::max(1LL, whole / (30 * DAY));
    unit = "month";
  }
  std::snprintf(text, sizeof text, "%lld %s%s", count, unit, count == 1 ? "" : "s");
  return text;
}

}  // namespace morlo::services
