// shell/services/tournaments.h — local tournaments ("Events"): player-created tournaments for the
// two games in one file beside the program ("events_local.json"), shared by every client window on
// the machine, with the prize wallets. Creating, joining, checking in and out, the reset at client
// start, the tick that begins and advances tournaments, the lists the Events screens read, starting
// a live tournament's game, and the time and money texts. The bracket itself is brackets.h.
//
// The store is changed only under the file's cross-process lock, starting from the latest file on
// disk, and every change is written at once (through a temporary file and a rename), so windows
// never overwrite each other's joins, results or wallet credits.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/brackets.h"
#include "shell/services/context.h"

namespace morlo::services {

// The games tournaments can be held for, in the order the Events screens offer them.
struct TournamentGame {
  const char* id;
  const char* title;
};
inline constexpr TournamentGame TOURNAMENT_GAMES[] = {
    {"com.local.3d-tavlo", "3D Tavlo"},
    {"com.local.3d-stakkor", "3D Stakkor"},
};

inline constexpr const char* EVENTS_FILE_NAME = "events_local.json";
// Records the client keeps in the file but never lists.
inline constexpr const char* INVITATIONAL_IDS[] = {"ai-invitational", "stakkor-invitational",
                                                   "ai-invitational-history", "stakkor-invitational-history"};

inline constexpr long long MAX_TOURNAMENT_PLAYERS = 128;
inline constexpr long long MIN_PLAYERS = 2;
inline constexpr long long MIN_GRACE_SEC = 30;
inline constexpr long long DEFAULT_CAP = 16;
inline constexpr double DEFAULT_LENGTH_SEC = 3600;
// How long a started tournament still shows in the list, and after how long an upcoming one that
// nobody joined is given up.
inline constexpr double LIST_AFTER_START_SEC = 30;
inline constexpr double ABANDON_AFTER_SEC = 3600;
// Start times this far in the past are taken as typed a moment ago; older ones are moved ahead.
inline constexpr double START_SLACK_SEC = 5;
inline constexpr double RESCHEDULE_AHEAD_SEC = 60;
// The screens read the lists many times a frame; the tick runs at most this often.
inline constexpr double TICK_INTERVAL_SEC = 0.25;

// True for a record the Events screens list: an object, not one of the invitational ids, for one
// of the tournament games.
bool is_player_event(const Json& record);

// The session's display name, else its user name, else "Player": how a player is named in rosters
// and as a creator.
std::string player_display_name(const Json& session);

// ---- Records as the screens read them --------------------------------------------------------

struct RosterEntry {
  std::string user_id = {};
  std::string username = {};
  bool paid = false;
  bool checked_in = false;
  bool operator==(const RosterEntry&) const = default;
};

// A copy of a stored tournament, read leniently.
struct TournamentRecord {
  std::string id = {};
  std::string creator_id = {};
  std::string creator_name = {};
  std::string product_id = {};
  std::string title = {};
  double start_at = 0;
  double end_at = 0;
  long long entry_cents = 0;
  long long seed_cents = 0;
  PrizeSplit split = {};
  long long cap = 0;
  long long min_players = 0;
  long long grace_sec = 0;
  std::string status = {};
  std::vector<RosterEntry> roster = {};
  std::vector<std::vector<BracketMatch>> bracket = {};
  std::map<std::string, MatchEntry> matches = {};
  Placings results = {};
  long long pot_cents = 0;
  double created_at = 0;

  static TournamentRecord from_json(const Json& stored);
  // The stored form, fields in their stored order.
  Json to_json() const;
};

// ---- What the service needs from the rest of the client --------------------------------------

// Installed by whoever builds the services: the identity service's user id and the player's name,
// the feature flag, the catalog's owned games and the launch service. Every one is required.
struct TournamentLinks {
  std::function<std::string()> user_id = {};
  std::function<std::string()> player_name = {};
  std::function<bool()> tournaments_enabled = {};
  std::function<std::set<std::string>()> owned_ids = {};
  std::function<OpResult(const std::string& product_id)> launch_by_id = {};
};

// A new tournament as the Create form hands it over.
struct NewTournament {
  std::string product_id = {};
  double start_at = 0;
  long long entry_cents = 0;  // entry fees are off: always stored as 0
  long long seed_cents = 0;
  long long split_1 = DEFAULT_SPLIT[0];
  long long split_2 = DEFAULT_SPLIT[1];
  long long split_3 = DEFAULT_SPLIT[2];
  long long cap = DEFAULT_CAP;
  long long grace_sec = DEFAULT_ROUND_GRACE_SEC;
  long long min_players = MIN_PLAYERS;  // 0 counts as 2
  std::optional<double> end_at = {};    // absent: an hour after the start
};

struct CreateResult {
  bool ok = false;
  std::string message = {};
  std::optional<TournamentRecord> record = {};
};

class Tournaments {
 public:
  // Throws std::invalid_argument when a link is missing.
  Tournaments(Context& context, TournamentLinks links);
  Tournaments(const Tournaments&) = delete;
  Tournaments& operator=(const Tournaments&) = delete;

  // The reset at client start: past tournaments end, every other one waits for players again;
  // nobody stays joined or checked in anywhere. Results and wallets stay.
  void clear_joins_on_launch();
  // Clears the user's check-ins (default: the player) in upcoming and live tournaments.
  void check_out_on_close(const std::optional<std::string>& user_id = std::nullopt);

  // The open player events, soonest start first (empty while tournaments are disabled).
  std::vector<TournamentRecord> list_tournaments();
  std::optional<TournamentRecord> get_tournament(std::string_view id);

  CreateResult create_tournament(const NewTournament& form);
  OpResult join(std::string_view id);
  OpResult check_in(std::string_view id);
  bool on_roster(std::string_view id, const std::optional<std::string>& user_id = std::nullopt);
  bool is_checked_in(std::string_view id, const std::optional<std::string>& user_id = std::nullopt);
  long long wallet_cents(const std::optional<std::string>& user_id = std::nullopt);
  // Starts a live tournament's game through the launch service.
  OpResult launch_game(std::string_view id);
  // The latest allowed start time: a calendar year after the given time (default: now).
  double one_year_from(std::optional<double> time = std::nullopt);

  // ---- Matches ----
  // The player's match in the current round (after a tick), or absent.
  std::optional<MatchEntry> my_match(std::string_view id);
  // A reported win (naming the player as winner unless a winner is given) or a forfeit.
  OpResult report_result(std::string_view id, const std::optional<std::string>& winner = std::nullopt,
                         ReportKind kind = ReportKind::Win);
  // Begins the tournament at once; only its creator may.
  OpResult start_now(std::string_view id);
  void credit_wallet(const std::string& user_id, long long cents);
  // Replaces the store file with an empty store.
  void reset_store();

  std::filesystem::path store_path() const;
  // How many times the file has been read and parsed; lets tests see that the cache held.
  std::size_t file_reads() const { return file_reads_; }

 private:
  const Json& current();
  void refresh(bool file_locked);
  // Runs the change on the latest stored document under the file's lock and writes it when it
  // changed anything. An exception leaves file and memory as they were.
  void change(const std::function<void(Json& store)>& mutator);
  void tick();
  const Json* find(std::string_view id);

  Context& context_;
  TournamentLinks links_;
  Json store_;
  std::optional<FileStamp> stamp_;
  bool cached_ = false;
  std::optional<double> last_tick_;
  std::size_t file_reads_ = 0;
};

// ---- Texts -----------------------------------------------------------------------------------

// "Free" for 0 or less, else format_money.
std::string format_entry(long long cents);
// "$12.34"; a negative amount keeps its sign after the "$" ("$-0.05").
std::string format_money(long long cents);
// Local date and time "YYYY-MM-DD HH:MM"; "—" for an unusable time.
std::string format_when(double time);
// The same local date and time a calendar year later, the system deciding daylight saving time
// (29 February becomes 1 March); the time plus 365 days when the conversion fails.
double one_year_from(double time);
// "H:MM:SS" under a day, then whole days, weeks and 30-day months ("1 day", "3 weeks").
std::string format_starts_in(double seconds);

}  // namespace morlo::services
