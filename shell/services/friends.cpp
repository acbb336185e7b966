// shell/services/friends.cpp — friends list, directory, friend requests and presence.
//
// The shared files and the other profiles' state files are changed by several client windows at
// once, so every read-change-write of them happens under that file's cross-process lock and is
// written through a uniquely named temporary file and a rename: nobody's change is lost and no
// reader ever sees half a file.
#include "shell/services/friends.h"
#include "shell/services/money.h"

#include <algorithm>
#include <stdexcept>
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "common/loose.h"
#include "common/utf8.h"
#include "shell/services/catalog.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Reads a field of loosely shaped JSON without throwing on its shape: a non-object, a missing key
// and a null all give an empty string. Other values that are not strings go through to_text, so a
// friend code stored as a number can still be compared as text.
std::string text_value(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

// Works like text_value for numbers: whatever cannot be read as one counts as 0, so a request row
// without a time sorts as the oldest.
double number_value(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto found = object.find(key);
  if (found == object.end()) return 0;
  return to_number(*found).value_or(0);
}

std::string cut(std::string_view text, std::size_t count) { return utf8_substr(text, 0, count); }

// Picks the first text that has any characters; blanks count as characters here. The callers list
// their fallbacks in order of preference.
std::string first_non_empty(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    if (!text.empty()) return text;
  }
  return {};
}

// These two checks are handed to read_shared, which treats a file that parses but fails its check
// as damaged.
bool presence_shape(const Json& value) { return value.is_object(); }
bool requests_shape(const Json& value) {
  // The contains test has to come first, because indexing a const object with a missing key is
  // undefined.
  return value.is_object() && value.contains("pending") && value["pending"].is_array();
}

// True for a presence entry whose beat lies at most `max_age` seconds behind `now` and no further
// ahead of it than the tolerance; entries without a numeric time never are.
bool beat_within(const Json& entry, double now, double max_age) {
  if (!entry.is_object()) return false;
  auto ts = entry.find("ts");
  // Only a real JSON number counts; a time stored as text is not converted.
  if (ts == entry.end() || !ts->is_number()) return false;
  double age = now - ts->get<double>();
  // A beat from the future has a negative age. With now at 100 and ts at 103 the age is -3, which
  // passes only if the tolerance is at least 3; this allows for small clock differences.
  return age <= max_age && age >= -PRESENCE_FUTURE_TOLERANCE;
}

// The session's friend code of a profile state, normalised; empty when none.
std::string session_code(const Json& state) {
  auto session = state.find("session");
  if (session == state.end()) return {};
  std::string code = normalise_friend_code(text_value(*session, "friend_code"));
  return is_no_code(code) ? std::string() : code;
}

// Only the entry's side is normalised, so `code` must already be. An entry without a code reads as
// empty, so callers should pass a real code.
bool list_holds_code(const Json& list, const std::string& code) {
  if (!list.is_array()) return false;
  for (const Json& entry : list) {
    if (normalise_friend_code(text_value(entry, "friend_code")) == code) return true;
  }
  return false;
}

// Drops the entries of a list whose code is `code`; true when something went.
bool drop_code(Json& list, const std::string& code) {
  if (!list.is_array()) return false;
  // Rebuilding the list removes every entry with the code, duplicates included, and keeps the
  // order of the rest.
  Json kept = Json::array();
  for (const Json& entry : list) {
    if (normalise_friend_code(text_value(entry, "friend_code")) != code) kept.push_back(entry);
  }
  // The sizes must be compared before the move below replaces the list.
  bool changed = kept.size() != list.size();
  list = std::move(kept);
  return changed;
}

// The unread total follows the threads that remain, so a removed thread takes its badge count along.
void recompute_unread_total(Json& state) {
  long long total = 0;
  const Json& threads = state["chat_threads"];
  if (threads.is_object()) {
    for (const auto& [code, thread] : threads.items()) {
      if (!thread.is_object()) continue;
      auto unread = thread.find("unread");
      if (unread == thread.end() || !unread->is_number()) continue;
      // A negative count adds nothing and the sum stops at the limit instead of overflowing.
      // Threads with unread 3, -2 and "x" give a total of 3.
      total = saturating_add(total, std::max<long long>(0, to_whole(*unread).value_or(0)));
    }
  }
  state["chat_unread_total"] = total;
}

// Appends the value to `out` on one line with a blank after each comma and colon, which the
// library's own compact form leaves out: {"a":[1,2]} becomes {"a": [1, 2]}. It calls itself for
// nested objects and arrays.
void dump_one_line_into(const Json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, item] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // Keys are dumped as JSON strings to get their quotes and escapes. The replace handler
      // substitutes invalid UTF-8 where the default handler would throw, and non-ASCII text is
      // left unescaped.
      out += Json(key).dump(-1, ' ', false, Json::error_handler_t::replace);
      out += ": ";
      dump_one_line_into(item, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Json& item : value) {
      if (!first) out += ", ";
      first = false;
      dump_one_line_into(item, out);
    }
    out += ']';
  } else {
    out += value.dump(-1, ' ', false, Json::error_handler_t::replace);
  }
}

void log_friends(std::string_view message) { log_services(message); }

}  // namespace

// ---- Records ------------------------------------------------------------------------------------

Json to_json(const FriendRecord& record) {
  // The keys written by the three to_json functions are the ones that the matching readers below
  // look up, so a renamed key has to change on both sides.
  return Json{{"username", record.username},
              {"display_name", record.display_name},
              {"friend_code", record.friend_code},
              {"status", record.status}};
}

Json to_json(const OutgoingRequest& request) {
  return Json{{"username", request.username},
              {"display_name", request.display_name},
              {"friend_code", request.friend_code},
              {"ts", request.ts}};
}

Json to_json(const FriendRequestRow& row) {
  return Json{{"from_friend_code", row.from_friend_code}, {"from_username", row.from_username},
              {"from_display_name", row.from_display_name}, {"to_friend_code", row.to_friend_code},
              {"to_username", row.to_username},         {"to_display_name", row.to_display_name},
              {"ts", row.ts}};
}

FriendRecord friend_record_from(const Json& value) {
  FriendRecord record{.username = text_value(value, "username"),
                      .display_name = text_value(value, "display_name"),
                      .friend_code = text_value(value, "friend_code"),
                      .status = text_value(value, "status")};
  // A record without a status is taken as offline, so callers get a non-empty status.
  if (record.status.empty()) record.status = "offline";
  return record;
}

OutgoingRequest outgoing_request_from(const Json& value) {
  return OutgoingRequest{.username = text_value(value, "username"),
                         .display_name = text_value(value, "display_name"),
                         .friend_code = text_value(value, "friend_code"),
                         .ts = number_value(value, "ts")};
}

// A row with missing fields still converts, with empty texts and a time of 0. Callers that need a
// code must compare it themselves.
FriendRequestRow request_row_from(const Json& value) {
  return FriendRequestRow{.from_friend_code = text_value(value, "from_friend_code"),
                          .from_username = text_value(value, "from_username"),
                          .from_display_name = text_value(value, "from_display_name"),
                          .to_friend_code = text_value(value, "to_friend_code"),
                          .to_username = text_value(value, "to_username"),
                          .to_display_name = text_value(value, "to_display_name"),
                          .ts = number_value(value, "ts")};
}

// This is the form in which codes are compared and used as presence keys. Both sides of a
// comparison need it, since stored codes may have blanks or lower case: " ab12 " becomes "AB12".
std::string normalise_friend_code(std::string_view code) { return to_upper(trim(code)); }

// Gives the same result as normalise_friend_code but writes into `out`, whose memory is reused
// when it is large enough. Plain ASCII without outer blanks takes the short path, so "ab12"
// becomes "AB12" in place; anything else goes through the general function.
void normalise_friend_code_into(std::string& out, std::string_view code) {
  // Unicode white space within ASCII: tab to carriage return, and the blank.
  const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  // The cast matters where char is signed: bytes from 0x80 up would be negative and would pass as
  // ASCII.
  const bool ascii = std::all_of(code.begin(), code.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii || (!code.empty() && (blank(code.front()) || blank(code.back())))) {
    out = normalise_friend_code(code);
    return;
  }
  out.assign(code);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
}

// Four dashes stand for "no code" just as an empty text does, so a stored "----" is not used as
// somebody's code.
bool is_no_code(std::string_view code) {
  std::string trimmed = trim(code);
  return trimmed.empty() || trimmed == "----";
}

bool matches_query(std::string_view query, std::string_view username, std::string_view display_name,
                   std::string_view friend_code) {
  std::string wanted = to_lower(trim(query));
  // A blank query matches everything. Callers that want no results for it, such as
  // search_directory, check for it beforehand.
  if (wanted.empty()) return true;
  // The three fields are searched as one text joined by blanks, so a query may run from one field
  // into the next: "pia pia" finds "pixel_pia" followed by "Pia Pixel".
  std::string haystack =
      to_lower(std::string(username) + " " + std::string(display_name) + " " + std::string(friend_code));
  return haystack.find(wanted) != std::string::npos;
}

std::string dump_one_line(const Json& value) {
  // The library would write NaN and infinity as null, silently changing the value, so they are
  // refused before any output is made.
  if (!json_all_finite(value)) throw std::invalid_argument("value holds a number that is not finite");
  std::string out;
  dump_one_line_into(value, out);
  return out;
}

const std::vector<DirectoryUser>& sample_directory() {
  // Built once on first use and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<DirectoryUser> users = {
      {.username = "pixel_pia", .display_name = "Pia Pixel", .friend_code = "4825017736"},
      {.username = "dunerider", .display_name = "Dune Rider", .friend_code = "1190348822"},
      {.username = "mossbyte", .display_name = "Moss Byte", .friend_code = "5573920114"},
      {.username = "kettle_kai", .display_name = "Kai", .friend_code = "3061187459"},
      {.username = "orbit_ola", .display_name = "Ola Orbit", .friend_code = "7734502268"},
      {.username = "tinsel", .display_name = "Tinsel", .friend_code = "2208816630"},
      {.username = "brightfern", .display_name = "Bright Fern", .friend_code = "9147205583"},
      {.username = "quillon", .display_name = "Quillon", .friend_code = "6402938157"},
      {.username = "marlow_m", .display_name = "Marlow", .friend_code = "8815047392"},
      {.username = "sunny_sol", .display_name = "Sol", .friend_code = "1376629048"},
      {.username = "graniteowl", .display_name = "Granite Owl", .friend_code = "5049183726"},
      {.username = "vela_v", .display_name = "Vela", .friend_code = "2683071945"},
  };
  return users;
}

// ---- The service --------------------------------------------------------------------------------

Friends::Friends(Context& context, LocalStateStore& store, ApiClient& api)
    : context_(context), store_(store), api_(api) {}

// The worker uses this object, so it has to end before the members go away. The thread is taken
// out under the mutex but joined after releasing it, because the worker needs the same mutex to
// store its result.
Friends::~Friends() {
  std::thread worker;
  {
    std::lock_guard guard(server_mutex_);
    worker = std::move(server_worker_);
  }
  if (worker.joinable()) worker.join();
}

void Friends::wait_idle() {
  std::unique_lock lock(server_mutex_);
  // Returns at once when no fetch is running. The condition is tested again on each wake-up, so a
  // spurious one does no harm.
  server_idle_.wait(lock, [this] { return !server_fetching_; });
}

fs::path Friends::requests_path() const { return context_.paths.shell_dir / FRIEND_REQUESTS_FILE; }
fs::path Friends::presence_path() const { return context_.paths.shell_dir / PRESENCE_FILE; }

// Takes a fresh snapshot of the session for the caller. An empty `code` means there is no usable
// friend code, which is a separate matter from `signed_in`; most callers test only the code.
Friends::Me Friends::me() {
  Me me;
  Json session = store_.session();
  if (!session.is_object()) return me;
  me.signed_in = truthy(session.value("logged_in", Json(false)));
  me.username = text_value(session, "username");
  me.display_name = text_value(session, "display_name");
  std::string code = normalise_friend_code(text_value(session, "friend_code"));
  if (!is_no_code(code)) me.code = code;
  return me;
}

// Lists the state files of the other profiles on this machine. The own file is left out because
// its changes go through store_, and a second writer beside it could undo them.
std::vector<fs::path> Friends::other_profile_files() {
  fs::path own = store_.state_path();
  std::error_code ec;
  // Paths are resolved before comparing, so two spellings of the same file count as equal. If
  // resolving fails, the comparison falls back to the cleaned-up path text.
  fs::path own_resolved = fs::weakly_canonical(own, ec);
  if (ec) own_resolved = own.lexically_normal();
  std::vector<fs::path> others;
  for (const fs::path& file : profile_state_files(context_.paths)) {
    std::error_code check;
    fs::path resolved = fs::weakly_canonical(file, check);
    if (check) resolved = file.lexically_normal();
    if (resolved != own_resolved) others.push_back(file);
  }
  return others;
}

// Reads a shared file through a cache keyed on its stamp, so an unchanged file is not parsed
// again. The caller gets a copy of the value, or `empty` when the file is missing, unreadable or
// of the wrong shape.
Json Friends::read_shared(const fs::path& path, SharedFile& cache, bool (*shape_ok)(const Json&),
                          const Json& empty) {
  // The stamp is taken before the content. If another window writes in between, the cached stamp
  // is the older one and the next call reads again, instead of taking old content for new.
  std::optional<FileStamp> stamp = context_.files->stamp(path);
  if (!stamp) {
    // A file that is gone also clears the damaged mark, as there is nothing left to move aside.
    cache = SharedFile{};
    return empty;
  }
  if (cache.stamp && *cache.stamp == *stamp) return cache.valid ? cache.value : empty;
  // The stamp is stored with an empty, invalid value first, so a failure below is remembered and
  // not retried until the file changes.
  cache.stamp = stamp;
  cache.valid = false;
  cache.value = empty;
  std::optional<std::string> text = context_.files->read(path);
  // A failed read does not set the damaged mark. Only content that was read and did not make sense
  // is moved aside later.
  if (!text) return empty;
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !shape_ok(parsed.value)) {
    cache.damaged = true;
    return empty;
  }
  cache.value = std::move(parsed.value);
  cache.valid = true;
  return cache.value;
}

Json Friends::presence_map() {
  return read_shared(presence_path(), presence_cache_, presence_shape, Json::object());
}

Json Friends::pending_rows() {
  // The fallback carries an empty "pending" array, so the loop below has a list to walk even
  // without a file.
  Json document = read_shared(requests_path(), requests_cache_, requests_shape, Json{{"pending", Json::array()}});
  Json rows = Json::array();
  for (const Json& row : document["pending"]) {
    // Rows that are not objects are left out here, so they also vanish from the file at the next
    // write of the returned rows.
    if (row.is_object()) rows.push_back(row);
  }
  return rows;
}

// Must run under the file's lock, after a read that started from an empty cache and before the
// write, since `damaged` tells what that read found.
void Friends::keep_damaged_aside(const fs::path& path, SharedFile& cache, std::string_view file_name) {
  if (!cache.damaged) return;
  // Written in place by every window, a shared file is the only copy of what it holds: keep what does
  // not read for a person to look at before anything replaces it.
  std::optional<fs::path> aside = context_.files->move_aside(path);
  // Throwing stops the caller before its write, which would otherwise replace the only copy.
  if (!aside) throw std::runtime_error("could not move the unreadable " + std::string(file_name) + " aside");
  log_friends(std::string(file_name) + " could not be read; kept as " + aside->filename().string() +
              ", starting empty");
  cache = SharedFile{};
}

// First step of a change to the request rows. The caller must hold the lock of requests_path()
// from before this call until write_requests is done, or a row added by another window in between
// would be lost.
Json Friends::pending_rows_for_change() {
  requests_cache_ = SharedFile{};  // under the lock, start from the file itself
  Json rows = pending_rows();
  keep_damaged_aside(requests_path(), requests_cache_, FRIEND_REQUESTS_FILE);
  return rows;
}

// The presence counterpart of pending_rows_for_change: the caller holds the lock of
// presence_path() until write_presence is done.
Json Friends::presence_map_for_change() {
  presence_cache_ = SharedFile{};  // under the lock, start from the file itself
  Json map = presence_map();
  keep_damaged_aside(presence_path(), presence_cache_, PRESENCE_FILE);
  return map;
}

void Friends::write_presence(const Json& map) {
  context_.files->write_atomic(presence_path(), dump_one_line(map));
  // The cache takes over what was just written, so the next read need not parse it. The stamp is
  // taken after the write and while the caller still holds the lock, so it belongs to this
  // content.
  presence_cache_ = SharedFile{.stamp = context_.files->stamp(presence_path()), .value = map, .valid = true};
}

// Needs the lock of requests_path(), like the read that came before it.
void Friends::write_requests(const Json& rows) {
  // Only "pending" is replaced; other top-level keys of the document are read back and kept. If
  // there is no readable document, a new one is started.
  Json document = read_shared(requests_path(), requests_cache_, requests_shape, Json::object());
  if (!document.is_object()) document = Json::object();
  document["pending"] = rows;
  context_.files->write_atomic(requests_path(), dump_json(document, 2));
  requests_cache_ =
      SharedFile{.stamp = context_.files->stamp(requests_path()), .value = document, .valid = true};
}

// ---- Friends and directory -----------------------------------------------------------------------

std::vector<FriendRecord> Friends::list_friends() {
  if (api_.configured()) {
    // The list belongs to the session it was fetched for: another sign-in never sees it.
    const std::string token = api_.token();
    // This may start a fetch but does not wait for its result, so a new list shows up in a later
    // call.
    refresh_server_list(token);
    std::lock_guard guard(server_mutex_);
    if (server_friends_ && server_token_ == token) return *server_friends_;
  }
  return local_friends();
}

// Gives the normalised codes from the same source as list_friends, without building records. The
// strings already in `out` are overwritten and reused, which saves allocations when the same
// vector is passed again and again.
void Friends::friend_codes(std::vector<std::string>& out) {
  std::size_t n = 0;
  const auto put = [&](std::string_view code) {
    // The vector grows only once its existing strings are used up.
    if (n == out.size()) out.emplace_back();
    normalise_friend_code_into(out[n++], code);
  };
  bool from_server = false;
  if (api_.configured()) {
    // The token goes into a member to reuse its memory. No lock covers that member, so this method
    // must not run on two threads at once.
    api_.token_into(token_scratch_);
    refresh_server_list(token_scratch_);
    std::lock_guard guard(server_mutex_);
    if (server_friends_ && server_token_ == token_scratch_) {
      from_server = true;
      for (const FriendRecord& record : *server_friends_) put(record.friend_code);
    }
  }
  if (!from_server) {
    store_.read([&](const Json& state) {
      auto list = state.find("friends_list");
      if (list == state.end() || !list->is_array()) return;
      for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        auto code = entry.find("friend_code");
        // A code that is a string is read by reference to avoid a copy; other types need the
        // conversion in text_value.
        if (code != entry.end() && code->is_string()) put(code->get_ref<const std::string&>());
        else put(text_value(entry, "friend_code"));
      }
    });
  }
  // Strings left over from a longer earlier result are removed: with 5 on entry and 3 codes found,
  // the last 2 go.
  out.resize(n);
}

std::vector<FriendRecord> Friends::local_friends() {
  std::vector<FriendRecord> records;
  // The entries are copied into records inside the callback, so nothing refers to the state after
  // the read.
  store_.read([&](const Json& state) {
    auto list = state.find("friends_list");
    if (list == state.end() || !list->is_array()) return;
    for (const Json& entry : *list) {
      if (entry.is_object()) records.push_back(friend_record_from(entry));
    }
  });
  return records;
}

// Starts a background fetch unless one is running or the last one for this token ended less than
// SERVER_FRIENDS_REFRESH ago. At most one worker fetches at a time, and its result is published
// under server_mutex_.
void Friends::refresh_server_list(const std::string& token) {
  std::thread finished;
  {
    std::lock_guard guard(server_mutex_);
    // A request for a new token is not queued behind a running fetch; a later call starts it.
    if (server_fetching_) return;
    const double now = context_.clock->now();
    const bool same_session = server_fetch_token_ == token;
    // The waiting time holds only within one session, so another token is fetched without delay.
    if (same_session && server_fetch_done_ && now - *server_fetch_done_ < SERVER_FRIENDS_REFRESH) return;
    server_fetching_ = true;
    server_fetch_token_ = token;
    // The old thread must be moved out before the assignment, because assigning to a std::thread
    // that is still joinable ends the program.
    finished = std::move(server_worker_);
    // The token is captured by value, as the caller's string may be gone or changed before the
    // request is sent. The request runs without the mutex, so readers are not held up by the
    // network.
    server_worker_ = std::thread([this, token] {
      name_this_thread("morlo-friends");
      std::optional<std::vector<FriendRecord>> fetched;
      try {
        ApiResult result =
            api_.request("GET", "/v1/friends", {.auth = true, .timeout_seconds = SERVER_FRIENDS_TIMEOUT});
        auto list = result.body.find("friends");
        if (result.status == 200 && list != result.body.end() && list->is_array()) {
          // Set even when the list turns out empty, so that "no friends" can be told from a failed
          // fetch.
          fetched.emplace();
          for (const Json& entry : *list) {
            if (entry.is_object()) fetched->push_back(friend_record_from(entry));
          }
        }
      } catch (...) {
        // A failed fetch keeps the last list.
      }
      std::lock_guard done(server_mutex_);
      if (fetched) {
        // List and token change together under the mutex; list_friends relies on this to tell
        // whose list it holds.
        server_friends_ = std::move(fetched);
        server_token_ = token;
      }
      // A failed fetch sets the time as well, so a server that does not answer is retried only
      // after the usual interval.
      server_fetch_done_ = context_.clock->now();
      server_fetching_ = false;
      server_idle_.notify_all();
    });
  }
  // The previous fetch has cleared its running mark, so it has ended or is about to.
  if (finished.joinable()) finished.join();
}

std::vector<FriendRecord> Friends::search_friends(std::string_view query) {
  std::vector<FriendRecord> all = list_friends();
  // Without a query the list keeps its stored order; only search results are sorted.
  if (trim(query).empty()) return all;
  std::vector<FriendRecord> found;
  for (FriendRecord& record : all) {
    if (matches_query(query, record.username, record.display_name, record.friend_code)) {
      found.push_back(std::move(record));
    }
  }
  // Names that differ only in case compare as equal, and the stable sort keeps those in list
  // order.
  std::stable_sort(found.begin(), found.end(), [](const FriendRecord& a, const FriendRecord& b) {
    return to_lower(a.username) < to_lower(b.username);
  });
  return found;
}

// Builds the directory from the sample users and then the accounts kept in the local state. Every
// code in the result is normalised, unique and not the own one, and search_directory and
// recipient_names compare against it directly.
std::vector<DirectoryUser> Friends::directory_users() {
  Me self = me();
  std::vector<DirectoryUser> users;
  auto add = [&](const std::string& username, const std::string& display_name, const std::string& raw_code,
                 const std::string& status) {
    std::string code = normalise_friend_code(raw_code);
    if (is_no_code(code)) return;
    if (!self.code.empty() && code == self.code) return;
    // The own account is also recognised by its name, which covers an entry whose code differs
    // from the session's.
    if (!username.empty() && !self.username.empty() && equals_ignore_case(username, self.username)) return;
    // Missing names are filled from each other: an entry with only the display name "Kai" gets
    // "Kai" as its username too, and one with neither shows its code as the display name.
    DirectoryUser user{.username = first_non_empty({username, display_name}),
                       .display_name = first_non_empty({display_name, username, code}),
                       .friend_code = code,
                       .status = status.empty() ? std::string("offline") : status};
    // A later entry replaces an earlier one with the same code but keeps its place, so a local
    // account wins over a sample user.
    for (DirectoryUser& existing : users) {
      if (existing.friend_code == code) {
        existing = std::move(user);
        return;
      }
    }
    users.push_back(std::move(user));
  };
  for (const DirectoryUser& sample : sample_directory()) {
    add(sample.username, sample.display_name, sample.friend_code, sample.status);
  }
  Json accounts = Json::object();
  // The accounts are copied out, so the loop below works on its own data after the read has ended.
  store_.read([&](const Json& state) {
    auto found = state.find("_local_users");
    if (found != state.end() && found->is_object()) accounts = *found;
  });
  for (const auto& [key, account] : accounts.items()) {
    if (!account.is_object()) continue;
    add(text_value(account, "username"), text_value(account, "display_name"), text_value(account, "friend_code"),
        text_value(account, "status"));
  }
  return users;
}

std::vector<DirectoryUser> Friends::search_directory(std::string_view query) {
  // A blank query gives nothing here, unlike in search_friends, so the whole directory is not
  // listed unasked.
  if (trim(query).empty()) return {};
  std::vector<std::string> friend_codes;
  // Friend records may hold codes as they were stored, so they are normalised to match the
  // directory's.
  for (const FriendRecord& record : list_friends()) friend_codes.push_back(normalise_friend_code(record.friend_code));
  std::vector<DirectoryUser> found;
  for (DirectoryUser& user : directory_users()) {
    if (std::find(friend_codes.begin(), friend_codes.end(), user.friend_code) != friend_codes.end()) continue;
    if (matches_query(query, user.username, user.display_name, user.friend_code)) found.push_back(std::move(user));
  }
  std::stable_sort(found.begin(), found.end(), [](const DirectoryUser& a, const DirectoryUser& b) {
    return to_lower(a.username) < to_lower(b.username);
  });
  return found;
}

std::vector<std::array<std::string, 3>> Friends::rows_for_display(const std::vector<FriendRecord>& records) {
  // One map and one time serve all rows, so the file is looked at once and the rows agree with
  // each other.
  Json map = presence_map();
  double now = context_.clock->now();
  std::vector<std::array<std::string, 3>> rows;
  rows.reserve(records.size());
  for (const FriendRecord& record : records) {
    std::string name = trim(first_non_empty({record.display_name, record.username, "?"}));
    // Online or offline comes from the presence beats; the status stored in the record is not
    // used.
    bool online = presence_online(map, normalise_friend_code(record.friend_code), now);
    rows.push_back({name, trim(record.friend_code), online ? "Online" : "Offline"});
  }
  return rows;
}

// ---- Presence ------------------------------------------------------------------------------------

bool Friends::presence_online(const Json& map, const std::string& code, double now) const {
  if (is_no_code(code) || !map.is_object()) return false;
  auto entry = map.find(code);
  return entry != map.end() && beat_within(*entry, now, PRESENCE_TTL);
}

bool Friends::is_online(std::string_view friend_code) {
  std::string code = normalise_friend_code(friend_code);
  // Without a code the answer is known, so the presence file need not be looked at.
  if (is_no_code(code)) return false;
  return presence_online(presence_map(), code, context_.clock->now());
}

std::string Friends::status_label(std::string_view friend_code) {
  return is_online(friend_code) ? "Online" : "Offline";
}

// Meant to be called often: calls less than PRESENCE_BEAT after the last attempt return at once.
// Otherwise it renews the own entry in the shared file, drops old ones and then tells the server
// if one is configured.
void Friends::heartbeat() {
  double now = context_.clock->now();
  if (last_beat_attempt_ && now - *last_beat_attempt_ < PRESENCE_BEAT) return;
  // Noted before the checks and the write, so a failed or signed-out attempt also waits for the
  // full interval instead of being repeated on every call.
  last_beat_attempt_ = now;
  Me self = me();
  if (!self.signed_in || self.code.empty()) return;
  try {
    // Held until the end of the try block, across reading and writing, so beats of other windows
    // are not lost. It is released before the server request below.
    auto lock = context_.files->lock(presence_path());
    Json map = presence_map_for_change();
    map[self.code] = Json{{"username", self.username}, {"display_name", self.display_name}, {"ts", now}};
    Json kept = Json::object();
    for (const auto& [code, entry] : map.items()) {
      // This is where entries of clients that stopped without signing off leave the file. Entries
      // too far in the future go as well, while the own one has an age of 0.
      if (beat_within(entry, now, PRESENCE_DROP)) kept[code] = entry;
    }
    write_presence(kept);
  } catch (const std::exception& error) {
    // A presence file that cannot be written is only logged, and the server is still told.
    log_friends(std::string("presence not written: ") + error.what());
  }
  if (api_.configured()) {
    api_.request("POST", "/v1/presence", {.body = Json::object(), .auth = true, .timeout_seconds = 3});
  }
}

// Takes the own entry out at once instead of letting it expire. It needs the session's code, so it
// has to run while the session still holds one.
void Friends::mark_offline() {
  Me self = me();
  if (self.code.empty()) return;
  try {
    auto lock = context_.files->lock(presence_path());
    Json map = presence_map_for_change();
    // Without an own entry nothing changes, so the file is not rewritten.
    if (map.is_object() && map.contains(self.code)) {
      map.erase(self.code);
      write_presence(map);
    }
  } catch (const std::exception& error) {
    log_friends(std::string("presence not written: ") + error.what());
  }
  // The next heartbeat may then write straight away, for example after signing in again.
  last_beat_attempt_.reset();
}

// ---- Requests ------------------------------------------------------------------------------------

std::vector<OutgoingRequest> Friends::list_outgoing_requests() {
  std::vector<OutgoingRequest> requests;
  store_.read([&](const Json& state) {
    auto list = state.find("friend_requests_out");
    if (list == state.end() || !list->is_array()) return;
    for (const Json& entry : *list) {
      if (entry.is_object()) requests.push_back(outgoing_request_from(entry));
    }
  });
  return requests;
}

// Picks the rows addressed to the own code out of the shared file, oldest first. Rows with equal
// times stay in file order.
std::vector<FriendRequestRow> Friends::list_incoming_requests() {
  Me self = me();
  if (self.code.empty()) return {};
  std::vector<FriendRequestRow> rows;
  for (const Json& row : pending_rows()) {
    FriendRequestRow request = request_row_from(row);
    if (normalise_friend_code(request.to_friend_code) == self.code) rows.push_back(std::move(request));
  }
  std::stable_sort(rows.begin(), rows.end(),
                   [](const FriendRequestRow& a, const FriendRequestRow& b) { return a.ts < b.ts; });
  return rows;
}

std::optional<FriendRequestRow> Friends::peek_incoming_request() {
  std::vector<FriendRequestRow> rows = list_incoming_requests();
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

// Finds the username and display name to store for a code. A directory entry wins over the name
// passed in; without either, the name is made from the code, so "9990001112" gives "Friend_9990"
// for both.
std::pair<std::string, std::string> Friends::recipient_names(const std::string& code, std::string_view username) {
  std::string name = trim(username);
  if (name.empty()) name = "Friend_" + utf8_substr(code, 0, 4);
  std::string display = name;
  for (const DirectoryUser& user : directory_users()) {
    if (user.friend_code == code) {
      display = first_non_empty({user.display_name, user.username});
      name = user.username;
      break;
    }
  }
  return {name, display};
}

// Records a request twice: in the own profile as outgoing and in the shared file as a row for the
// recipient. The checks before the lock turn down the common cases without touching the shared
// file.
OpResult Friends::send_friend_request(std::string_view raw_code, std::string_view username) {
  std::string code = normalise_friend_code(raw_code);
  // Shorter codes are refused after normalising, so " ab1 " counts as 3 characters and fails.
  if (utf8_length(code) < 4) return {.ok = false, .message = "Enter a friend code."};
  for (const FriendRecord& record : list_friends()) {
    if (normalise_friend_code(record.friend_code) == code) {
      return {.ok = false, .message = "Already on your friends list."};
    }
  }
  for (const OutgoingRequest& request : list_outgoing_requests()) {
    if (normalise_friend_code(request.friend_code) == code) {
      return {.ok = false, .message = "Friend request already sent."};
    }
  }
  Me self = me();
  if (self.code.empty()) return {.ok = false, .message = "Log in to send friend requests."};
  if (code == self.code) return {.ok = false, .message = "You can't friend yourself."};
  auto [to_username, to_display] = recipient_names(code, username);

  // The duplicate checks and the append happen under one lock, so two windows sending to each
  // other at the same moment cannot both leave a row.
  auto lock = context_.files->lock(requests_path());
  // The lock stays held until the function returns, so the early returns in the loop release it
  // too.
  Json rows = pending_rows_for_change();
  for (const Json& row : rows) {
    std::string from = normalise_friend_code(text_value(row, "from_friend_code"));
    std::string to = normalise_friend_code(text_value(row, "to_friend_code"));
    // Both directions are checked, so there is at most one open request between two people from
    // here; the other side's request is to be answered instead.
    if (from == self.code && to == code) return {.ok = false, .message = "Friend request already sent."};
    if (from == code && to == self.code) return {.ok = false, .message = "They already sent you a request."};
  }
  double now = context_.clock->now();
  OutgoingRequest outgoing{.username = cut(to_username, FRIEND_USERNAME_MAX),
                           .display_name = cut(to_display, FRIEND_DISPLAY_MAX),
                           .friend_code = code,
                           .ts = now};
  // The outgoing entry is what accept_incoming_request looks for in the sender's profile. It is
  // stored before the row and under the same lock, so an accepting window does not find the row
  // without it.
  store_.update([&](Json& state) {
    Json& list = state["friend_requests_out"];
    if (!list.is_array()) list = Json::array();
    list.push_back(to_json(outgoing));
  });
  FriendRequestRow row{.from_friend_code = self.code,
                       .from_username = cut(self.username, FRIEND_USERNAME_MAX),
                       .from_display_name =
                           cut(first_non_empty({self.display_name, self.username, "Someone"}), FRIEND_DISPLAY_MAX),
                       .to_friend_code = code,
                       .to_username = cut(to_username, FRIEND_USERNAME_MAX),
                       .to_display_name = cut(to_display, FRIEND_DISPLAY_MAX),
                       .ts = now};
  // Both copies carry the same code, names and time, with the names cut to the same limits.
  rows.push_back(to_json(row));
  write_requests(rows);
  return {.ok = true, .message = "Request sent to " + to_display + "."};
}

// Sends each request by itself and counts the successes; the reasons for refusals are not
// reported. A code listed twice counts once, since the second attempt finds the first already
// sent.
SendCount Friends::send_friend_requests(const std::vector<std::pair<std::string, std::string>>& rows) {
  int sent = 0;
  for (const auto& [code, username] : rows) {
    if (send_friend_request(code, username).ok) ++sent;
  }
  if (sent == 0) return {.sent = 0, .message = "No new friend requests sent."};
  if (sent == 1) return {.sent = 1, .message = "Friend Request sent"};
  return {.sent = sent, .message = "Friend Request(s) sent"};
}

// Works in three stages: take the row out and check it under the lock, add the sender to the own
// list, then mirror the friendship into the sender's profile files that confirmed the request.
OpResult Friends::accept_incoming_request(std::string_view from_friend_code) {
  Me self = me();
  if (self.code.empty()) return {.ok = false, .message = "Log in first."};
  std::string from = normalise_friend_code(from_friend_code);

  std::optional<FriendRequestRow> request;
  std::vector<fs::path> sender_files;
  {
    auto lock = context_.files->lock(requests_path());
    Json rows = pending_rows_for_change();
    Json kept = Json::array();
    for (const Json& row : rows) {
      // Only the first matching row is taken; `!request` sends any further match to `kept`.
      bool match = !request && normalise_friend_code(text_value(row, "from_friend_code")) == from &&
                   normalise_friend_code(text_value(row, "to_friend_code")) == self.code;
      if (match) {
        request = request_row_from(row);
      } else {
        kept.push_back(row);
      }
    }
    if (!request) return {.ok = false, .message = "No pending request."};

    // Anyone can put a row into the shared file. Before anything is written, the row is held
    // against the sender's own record: a sender whose profile is on this machine must hold the
    // outgoing request to us, or the row is not theirs and is dropped without a friendship.
    bool sender_known = false;
    bool sender_confirms = false;
    for (const fs::path& file : other_profile_files()) {
      std::optional<Json> state = read_profile_file(context_, file);
      // Files that cannot be read and profiles signed in under another code say nothing about the
      // sender.
      if (!state || session_code(*state) != from) continue;
      sender_known = true;
      if (list_holds_code((*state)["friend_requests_out"], self.code)) {
        sender_confirms = true;
        sender_files.push_back(file);
      }
    }
    // Written before the verdict below, so a row that fails the check is removed as well and does
    // not come back at the next look.
    write_requests(kept);
    if (sender_known && !sender_confirms) {
      log_friends("a friend request that its sender never sent was dropped");
      return {.ok = false, .message = "That friend request could not be verified."};
    }
  }

  std::string display = first_non_empty({request->from_display_name, request->from_username, from});
  std::string username = first_non_empty({request->from_username, display});
  OpResult added = add_friend_by_code(from, username);
  // This depends on the wording of add_friend_by_code: being friends already is no failure here,
  // and the mirroring should still happen. If that message changes, this test has to change with
  // it.
  if (!added.ok && added.message.find("Already") == std::string::npos) return added;

  FriendRecord me_record{.username = cut(self.username, FRIEND_USERNAME_MAX),
                         .display_name = cut(first_non_empty({self.display_name, self.username, "Me"}), FRIEND_DISPLAY_MAX),
                         .friend_code = self.code,
                         .status = "offline"};
  for (const fs::path& file : sender_files) {
    // Each file has its own try, so one that fails does not keep the others from being updated,
    // and the accept itself still succeeds.
    try {
      update_profile_file(context_, file, [&](Json& state) {
        // Checked again on the state being changed, because the profile may have switched accounts
        // since it was read above.
        if (session_code(state) != from) return false;
        bool changed = false;
        Json& list = state["friends_list"];
        if (!list.is_array()) list = Json::array();
        if (!list_holds_code(list, self.code)) {
          list.push_back(to_json(me_record));
          changed = true;
        }
        // drop_code stands first so that it always runs; after `changed ||` it would be skipped
        // whenever the friend had just been added.
        changed = drop_code(state["friend_requests_out"], self.code) || changed;
        return changed;
      });
    } catch (const std::exception& error) {
      log_friends(std::string("friendship not mirrored: ") + error.what());
    }
  }
  // Also clears an own request to the same person. add_friend_by_code does this only when it adds
  // a new entry, not when the two were friends already.
  store_.update_if_changed([&](Json& state) { return drop_code(state["friend_requests_out"], from); });
  return {.ok = true, .message = "Accepted " + display + "."};
}

// Removes the row from the shared file and then the matching outgoing entry from the sender's
// profile, so that the sender can ask again. No friendship is changed.
OpResult Friends::decline_incoming_request(std::string_view from_friend_code) {
  Me self = me();
  if (self.code.empty()) return {.ok = false, .message = "Log in first."};
  std::string from = normalise_friend_code(from_friend_code);
  std::optional<FriendRequestRow> request;
  {
    auto lock = context_.files->lock(requests_path());
    Json kept = Json::array();
    for (const Json& row : pending_rows_for_change()) {
      bool match = !request && normalise_friend_code(text_value(row, "from_friend_code")) == from &&
                   normalise_friend_code(text_value(row, "to_friend_code")) == self.code;
      if (match) {
        request = request_row_from(row);
      } else {
        kept.push_back(row);
      }
    }
    // The rows are written back even when none matched.
    write_requests(kept);
  }
  if (!request) return {.ok = false, .message = "No pending request."};
  for (const fs::path& file : other_profile_files()) {
    std::optional<Json> state = read_profile_file(context_, file);
    if (!state || session_code(*state) != from) continue;
    update_profile_file(context_, file, [&](Json& other) {
      // The code test comes first, so a profile that has changed accounts in the meantime is left
      // alone; the result tells whether anything was dropped.
      return session_code(other) == from && drop_code(other["friend_requests_out"], self.code);
    });
  }
  return {.ok = true,
          .message = "Declined " + first_non_empty({request->from_display_name, request->from_username, from}) + "."};
}

// Adds to the own list only; the other side's profile is updated by accept_incoming_request. An
// existing entry is left as it is, with its names unchanged.
OpResult Friends::add_friend_by_code(std::string_view raw_code, std::string_view username) {
  std::string code = normalise_friend_code(raw_code);
  if (utf8_length(code) < 4) return {.ok = false, .message = "Enter a friend code."};
  const std::pair<std::string, std::string> names = recipient_names(code, username);
  const std::string& name = names.first;
  const std::string& display = names.second;
  bool already = false;
  // The duplicate check and the append happen in one update, so the list cannot change between
  // them. `already` carries the outcome out of the callback.
  store_.update_if_changed([&](Json& state) {
    Json& list = state["friends_list"];
    if (!list.is_array()) list = Json::array();
    if (list_holds_code(list, code)) {
      already = true;
      return false;
    }
    list.push_back(to_json(FriendRecord{.username = cut(name, FRIEND_USERNAME_MAX),
                                        .display_name = cut(display, FRIEND_DISPLAY_MAX),
                                        .friend_code = code,
                                        .status = "offline"}));
    // Once the person is a friend, an open request to them has no more purpose and would still
    // block the list of outgoing requests.
    drop_code(state["friend_requests_out"], code);
    return true;
  });
  if (already) return {.ok = false, .message = "Already on your friends list."};
  return {.ok = true, .message = "Added " + display + " (" + code + ")."};
}

OpResult Friends::add_friend_record(const DirectoryUser& record) {
  return add_friend_by_code(record.friend_code, first_non_empty({record.username, record.display_name}));
}

// Ends the friendship on both sides: first in the own profile, then in other profiles on this
// machine signed in with that code, and last in the shared request rows. Only the first step
// decides whether the friend was found.
OpResult Friends::remove_friend(std::string_view raw_code) {
  std::string code = normalise_friend_code(raw_code);
  bool removed = store_.update_if_changed([&](Json& state) {
    // Without such a friend nothing else is touched, so a chat thread with a stranger is kept.
    if (!drop_code(state["friends_list"], code)) return false;
    Json& threads = state["chat_threads"];
    if (threads.is_object()) threads.erase(code);
    drop_code(state["friend_requests_out"], code);
    // Has to follow the erase, since it adds up the threads that are left.
    recompute_unread_total(state);
    return true;
  });
  if (!removed) return {.ok = false, .message = "Friend not found."};

  Me self = me();
  // Without an own code there is nothing to look for in other profiles or in the request rows.
  if (!self.code.empty()) {
    for (const fs::path& file : other_profile_files()) {
      try {
        update_profile_file(context_, file, [&](Json& state) {
          // Profiles signed in under another code report no change.
          if (session_code(state) != code) return false;
          drop_code(state["friends_list"], self.code);
          Json& threads = state["chat_threads"];
          if (threads.is_object()) threads.erase(self.code);
          drop_code(state["friend_requests_out"], self.code);
          recompute_unread_total(state);
          return true;
        });
      } catch (const std::exception& error) {
        log_friends(std::string("removal not mirrored: ") + error.what());
      }
    }
    auto lock = context_.files->lock(requests_path());
    Json rows = pending_rows_for_change();
    Json kept = Json::array();
    for (const Json& row : rows) {
      std::string from = normalise_friend_code(text_value(row, "from_friend_code"));
      std::string to = normalise_friend_code(text_value(row, "to_friend_code"));
      // Requests in both directions go. A row left behind would offer the removed person as a new
      // request or block sending one.
      bool between = (from == self.code && to == code) || (from == code && to == self.code);
      if (!between) kept.push_back(row);
    }
    // The file is rewritten only when a row went.
    if (kept.size() != rows.size()) write_requests(kept);
  }
  return {.ok = true, .message = "Removed."};
}

void Friends::install_account_hooks(Accounts& accounts) {
  // Starts from the hooks already set, so only the two presence ones are replaced. The lambdas
  // hold `this`, so this object must outlive their use by the accounts.
  AccountHooks hooks = accounts.hooks();
  hooks.presence_heartbeat = [this] { heartbeat(); };
  hooks.presence_remove = [this] { mark_offline(); };
  accounts.set_hooks(std::move(hooks));
}

}  // namespace morlo::services
