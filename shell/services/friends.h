// shell/services/friends.h — the friends list, the directory of people to befriend, friend requests
// passed between client windows through a shared file, and presence (who is online) through a
// second shared file. Accepting or removing a friend also changes the other profile's state file so
// both sides agree. With a platform server configured the friends list comes from the server and
// each presence beat is reported to it.
#pragma once

#include <array>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"

namespace morlo::services {

// A presence entry counts as online for this long after its beat.
inline constexpr double PRESENCE_TTL = 8;
// Beats are sent at most this often.
inline constexpr double PRESENCE_BEAT = 3;
// Entries older than this are dropped by any writer.
inline constexpr double PRESENCE_DROP = 4 * PRESENCE_TTL;
// Every window stamps beats with the same machine clock, so an entry further ahead than this comes
// from a bad writer or a clock set back: it reads offline and any writer drops it, or it would
// show its user online for as long as it is ahead.
inline constexpr double PRESENCE_FUTURE_TOLERANCE = 5;
// With a platform server the friends list is fetched in the background when the last one is older
// than this; every read answers the last list at once.
inline constexpr double SERVER_FRIENDS_REFRESH = 2;
inline constexpr double SERVER_FRIENDS_TIMEOUT = 4;
inline constexpr std::size_t FRIEND_USERNAME_MAX = 20;
inline constexpr std::size_t FRIEND_DISPLAY_MAX = 24;

inline constexpr const char* FRIEND_REQUESTS_FILE = "friend_requests_shared.json";
inline constexpr const char* PRESENCE_FILE = "presence_shared.json";

struct FriendRecord {
  std::string username = {};
  std::string display_name = {};
  std::string friend_code = {};
  std::string status = "offline";
};

// An outgoing request, kept in the sender's state ("friend_requests_out").
struct OutgoingRequest {
  std::string username = {};
  std::string display_name = {};
  std::string friend_code = {};
  double ts = 0;
};

// A pending request in the shared file.
struct FriendRequestRow {
  std::string from_friend_code = {};
  std::string from_username = {};
  std::string from_display_name = {};
  std::string to_friend_code = {};
  std::string to_username = {};
  std::string to_display_name = {};
  double ts = 0;
};

struct DirectoryUser {
  std::string username = {};
  std::string display_name = {};
  std::string friend_code = {};
  std::string status = "offline";
};

struct SendCount {
  int sent = 0;
  std::string message = {};
};

Json to_json(const FriendRecord& record);
Json to_json(const OutgoingRequest& request);
Json to_json(const FriendRequestRow& row);
// Lenient readers of stored records: missing or odd values read as empty text or 0.
FriendRecord friend_record_from(const Json& value);
OutgoingRequest outgoing_request_from(const Json& value);
FriendRequestRow request_row_from(const Json& value);

// Codes are compared and stored trimmed and in capitals.
std::string normalise_friend_code(std::string_view code);
// The same into `out`, reusing its storage: a plain ASCII code (every stored one) costs no
// allocation, so per-frame readers can normalise what they compare.
void normalise_friend_code_into(std::string& out, std::string_view code);
// Empty and "----" count as no code.
bool is_no_code(std::string_view code);
// A query (trimmed, lower-cased) inside the user name, display name and code joined by blanks.
bool matches_query(std::string_view query, std::string_view username, std::string_view display_name,
                   std::string_view friend_code);

// The presence file's form: one line with a blank after each comma and colon.
std::string dump_one_line(const Json& value);

// The built-in sample users searched along with the local accounts.
const std::vector<DirectoryUser>& sample_directory();

class Friends {
 public:
  Friends(Context& context, LocalStateStore& store, ApiClient& api);
  ~Friends();  // waits for a running list fetch (it ends within its time-out)
  Friends(const Friends&) = delete;
  Friends& operator=(const Friends&) = delete;

  // With a platform server: the server's last list (the local list until the first one came), and
  // a background fetch started when that list is older than SERVER_FRIENDS_REFRESH. Never waits on
  // the network, so the screens may call it every frame.
  std::vector<FriendRecord> list_friends();
  // The codes of the friends list_friends() answers (normalised), written into `out` so that a
  // caller that asks every frame reuses its storage and allocates nothing in a steady state; same
  // source and refresh as list_friends().
  void friend_codes(std::vector<std::string>& out);
  // Blocks until no list fetch is running (tests).
  void wait_idle();
  std::vector<FriendRecord> search_friends(std::string_view query);
  std::vector<DirectoryUser> search_directory(std::string_view query);
  std::vector<DirectoryUser> directory_users();
  // Name, code and "Online"/"Offline" per record; presence is read once for all rows.
  std::vector<std::array<std::string, 3>> rows_for_display(const std::vector<FriendRecord>& records);

  bool is_online(std::string_view friend_code);
  std::string status_label(std::string_view friend_code);
  // Called every frame; does work at most every PRESENCE_BEAT seconds.
  void heartbeat();
  void mark_offline();

  std::vector<OutgoingRequest> list_outgoing_requests();
  std::vector<FriendRequestRow> list_incoming_requests();
  std::optional<FriendRequestRow> peek_incoming_request();

  OpResult send_friend_request(std::string_view code, std::string_view username);
  SendCount send_friend_requests(const std::vector<std::pair<std::string, std::string>>& rows);
  OpResult accept_incoming_request(std::string_view from_friend_code);
  OpResult accept_friend_request(std::string_view friend_code) { return accept_incoming_request(friend_code); }
  OpResult decline_incoming_request(std::string_view from_friend_code);
  OpResult add_friend_by_code(std::string_view code, std::string_view username);
  OpResult add_friend_record(const DirectoryUser& record);
  OpResult remove_friend(std::string_view friend_code);

  // What sign-in and sign-out call: a beat after every sign-in, the presence entry removed before
  // sign-out. Install with accounts.set_hooks(...) (keeping any library hook already set).
  void install_account_hooks(Accounts& accounts);

  std::filesystem::path requests_path() const;
  std::filesystem::path presence_path() const;
  // The other profiles' state files (this profile's own file left out).
  std::vector<std::filesystem::path> other_profile_files();

 private:
  struct SharedFile {
    std::optional<FileStamp> stamp;
    Json value;
    bool valid = false;
    bool damaged = false;  // read, but not JSON of the file's shape
  };
  struct Me {
    bool signed_in = false;
    std::string code;  // empty when the user has none
    std::string username;
    std::string display_name;
  };

  Me me();
  // The shared files, from the cache unless they changed on disk; an empty value when missing,
  // unreadable or of the wrong shape.
  Json presence_map();
  Json pending_rows();
  // For a change, under the file's lock: the rows or map of the file itself. A damaged file is
  // moved aside first (throws when it cannot be), so the write that follows never replaces it.
  Json pending_rows_for_change();
  Json presence_map_for_change();
  void keep_damaged_aside(const std::filesystem::path& path, SharedFile& cache, std::string_view file_name);
  Json read_shared(const std::filesystem::path& path, SharedFile& cache, bool (*shape_ok)(const Json&),
                   const Json& empty);
  void write_presence(const Json& map);
  void write_requests(const Json& rows);
  // Picks the names a recipient is known by: the typed name, else "Friend_" and the code's start;
  // a directory user with the code wins.
  std::pair<std::string, std::string> recipient_names(const std::string& code, std::string_view username);
  bool presence_online(const Json& map, const std::string& code, double now) const;

  std::vector<FriendRecord> local_friends();
  void refresh_server_list(const std::string& token);

  Context& context_;
  LocalStateStore& store_;
  ApiClient& api_;
  std::optional<double> last_beat_attempt_;
  // The server's friends list, handed over from the fetch thread.
  std::mutex server_mutex_;
  std::condition_variable server_idle_;
  std::optional<std::vector<FriendRecord>> server_friends_;
  std::string server_token_;        // the session the list was fetched for
  std::string server_fetch_token_;  // the session of the last fetch started
  std::optional<double> server_fetch_done_;  // when the last fetch ended, success or not
  bool server_fetching_ = false;
  std::thread server_worker_;
  std::string token_scratch_;  // friend_codes()' copy of the session token, kept for its storage
  SharedFile presence_cache_;
  SharedFile requests_cache_;
};

}  // namespace morlo::services
