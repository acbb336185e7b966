// shell/services/launcher.cpp — the identity hand-off, the running-games table, download jobs on
// their own threads and the per-frame start of games whose install finished.
#include "shell/services/launcher.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <system_error>

#include "common/files.h"
#include "common/log.h"
#include "shell/services/text_rules.h"
#include "shell/services/update_archive.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

void log_identity(std::string_view message) { log_line("identity", message); }

// Answers an empty string for a missing key, a value that is not a string and a non-object alike,
// so callers handle all three as "not given". A user_id stored as a number therefore counts as
// absent.
std::string text_of(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// 32 lower-case hex digits of a random (version 4) UUID.
std::string random_uuid_hex(RandomSource& random) {
  unsigned char bytes[16];
  random.fill(bytes, sizeof bytes);
  // The top four bits of byte 6 become the version, 4, and the top two bits of byte 8 the variant,
  // binary 10: a random 0xb7 in byte 6 turns into 0x47, and 0xf1 in byte 8 into 0xb1. The other
  // 122 bits stay random.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned char byte : bytes) {
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 15]);
  }
  return out;
}

// The package address answers within this; a slower server counts as offline.
constexpr double PACKAGE_ADDRESS_TIMEOUT = 10;

std::string not_on_this_pc(const std::string& title) {
  return title + " is not on this PC yet. Log in with the account that bought it, then try Play Game again.";
}

// A megabyte is 1,048,576 bytes here, so 1,572,864 bytes read "1.5". Even the largest long long
// gives 13 digits before the point, which fits the 32 characters, so the conversion's error is not
// looked at.
std::string megabytes(long long bytes) {
  // One decimal, never the locale's decimal mark.
  char text[32];
  auto end = std::to_chars(text, text + sizeof text, static_cast<double>(bytes) / 1'048'576.0, std::chars_format::fixed, 1);
  return std::string(text, end.ptr);
}

// The error_code form reports a path that cannot be examined as absent instead of throwing in the
// middle of a start.
bool file_exists(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The path is empty when launch_env could not write an identity file. A removal that fails is
// ignored; the age sweep of a later Launcher gets another try at the file.
void remove_quietly(const fs::path& path) {
  if (path.empty()) return;
  std::error_code ec;
  fs::remove(path, ec);
}

}  // namespace

// An id that is neither of the two games comes back exactly as it was given, not in its canonical
// form.
std::string launch_title(std::string_view product_id) {
  const std::string canonical = canonical_id(product_id);
  if (canonical == TAVLO_ID) return "3D Tavlo";
  if (canonical == STAKKOR_ID) return "3D Stakkor";
  return std::string(product_id);
}

std::string matchmaking_url(std::string_view base, std::string_view path) {
  std::string text(base);
  while (!text.empty() && text.back() == '/') text.pop_back();
  // Eight characters are the length of the longer scheme with its slashes; the shorter one takes
  // seven. Only this lower-cased copy is compared, so the rest of the address keeps its case. A
  // base that is nothing but a scheme has already lost its slashes above and ends in the empty
  // answer.
  std::string lower = to_lower(text.substr(0, 8));
  if (lower.starts_with("https://")) {
    text = "wss://" + text.substr(8);
  } else if (lower.starts_with("http://")) {
    text = "ws://" + text.substr(7);
  } else {
    return {};
  }
  return text + std::string(path);
}

// Compares with '0' to '9' directly, so no locale has a say. "12-34" gives "1234", and the "----"
// of a default session gives an empty string, meaning no code.
std::string digits_of(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= '0' && c <= '9') out.push_back(c);
  }
  return out;
}

// Every key is written even when its value is empty, and friends is an array even without entries,
// so a reader can rely on the shape.
Json LaunchIdentityPayload::to_json() const {
  Json list = Json::array();
  for (const FriendIdentity& entry : friends) {
    list.push_back(Json{{"username", entry.username}, {"friend_code", entry.friend_code}});
  }
  return Json{{"user_id", user_id},
              {"username", username},
              {"login_username", login_username},
              {"friend_code", friend_code},
              {"friends", list}};
}

// ---- Identity ---------------------------------------------------------------------------------

Identity::Identity(Context& context, LocalStateStore& store, ApiClient& api)
    : context_(context), store_(store), api_(api) {}

// Passing an empty function brings back the default, the friends list of the local state.
void Identity::set_friends_source(std::function<std::vector<FriendRecord>()> source) {
  friends_source_ = std::move(source);
}

void Identity::use_friends(Friends& friends) {
  // The service is captured by reference, so it has to outlive this Identity or be replaced by
  // another source before it goes.
  set_friends_source([&friends] { return friends.list_friends(); });
}

// Takes the environment's value first, then the first line of machine_id.txt, and otherwise makes
// a new id and stores it, so later calls find the same one. An environment value is used as it is
// and never written to the file.
std::string Identity::machine_id() {
  try {
    if (auto given = context_.env->get("MORLO_MACHINE_ID")) {
      std::string id = trim(*given);
      if (!id.empty()) return id;
    }
    const fs::path folder = user_folder();
    fs::create_directories(folder);
    const fs::path file = folder / "machine_id.txt";
    if (std::optional<std::string> stored = context_.files->read(file)) {
      std::string line = stored->substr(0, stored->find('\n'));
      line = trim(line);
      if (!line.empty()) return line;
    }
    const std::string id = random_uuid_hex(*context_.random);
    context_.files->write_atomic(file, id + "\n");
    return id;
  } catch (const std::exception&) {
    // Reached for instance when the folder cannot be created. The fallback is not stored, so the
    // next call tries the file again.
    return "local-dev";
  }
}

// Goes from the strongest identity to the weakest: environment, the session's user_id, its
// username, the profile, then a fixed default. The prefixes keep the sources apart: username
// "Anna" gives "user:anna", while a signed-out profile "anna" gives "local:anna".
std::string Identity::user_id() {
  if (auto given = context_.env->get("MORLO_USER_ID")) {
    std::string id = trim(*given);
    if (!id.empty()) return id;
  }
  Json session;
  try {
    // A state that cannot be read counts as a session without any names, so a start still gets an
    // id from the profile.
    session = store_.session();
  } catch (...) {
    session = Json::object();
  }
  std::string id = trim(text_of(session, "user_id"));
  if (!id.empty()) return id;
  std::string username = to_lower(trim(text_of(session, "username")));
  if (!username.empty()) return "user:" + username;
  std::string profile = store_.profile_name();
  if (!profile.empty()) return "local:" + profile;
  return "local:default";
}

LaunchIdentityPayload Identity::launch_identity_payload() {
  const Json session = store_.session();
  LaunchIdentityPayload payload;
  payload.user_id = user_id();
  // The name shown falls back from display_name to username to "Player", so it is never empty.
  // login_username has no such fallback and stays empty when nobody is signed in.
  std::string shown = trim(text_of(session, "display_name"));
  if (shown.empty()) shown = trim(text_of(session, "username"));
  payload.username = shown.empty() ? "Player" : shown;
  payload.login_username = trim(text_of(session, "username"));
  payload.friend_code = digits_of(text_of(session, "friend_code"));

  std::vector<FriendRecord> friends;
  if (friends_source_) {
    friends = friends_source_();
  } else {
    // The reader runs while the store's lock is held, so it only copies the three texts out. The
    // filtering happens afterwards, the same way for both sources.
    store_.read([&](const Json& state) {
      auto list = state.find("friends_list");
      if (list == state.end() || !list->is_array()) return;
      for (const Json& entry : *list) {
        friends.push_back(FriendRecord{.username = text_of(entry, "username"),
                                       .display_name = text_of(entry, "display_name"),
                                       .friend_code = text_of(entry, "friend_code")});
      }
    });
  }
  for (const FriendRecord& record : friends) {
    std::string name = trim(record.display_name);
    if (name.empty()) name = trim(record.username);
    std::string code = digits_of(record.friend_code);
    // A friend without a name or without a single digit in the code is left out; the game gets
    // only entries with both parts.
    if (name.empty() || code.empty()) continue;
    payload.friends.push_back({.username = name, .friend_code = code});
  }
  return payload;
}

// Starts from the client's own environment and overwrites what belongs to this start. The address
// block and the identity block each catch their own failures, so a game can start without either;
// user_id and machine_id come before both and are set in any case.
LaunchEnvironment Identity::launch_env(const std::optional<std::string>& product_id) {
  LaunchEnvironment out;
  out.env = platform::environment();
  // Values this client was itself given must not pass for this game's hand-off.
  for (const char* name : {"MORLO_IDENTITY_FILE", "MORLO_USERNAME", "MORLO_FRIEND_CODE", "MORLO_PRODUCT_ID"}) {
    out.env.erase(name);
  }
  // The id also goes into the identity file's name, so two windows of the same game never share a
  // file, and one window's end does not remove the other's.
  out.instance_id = random_uuid_hex(*context_.random);
  out.env["MORLO_USER_ID"] = user_id();
  out.env["MORLO_MACHINE_ID"] = machine_id();
  out.env["MORLO_INSTANCE_ID"] = out.instance_id;
  out.env["MORLO_CLIENT_PID"] = std::to_string(platform::current_process_id());
  if (product_id) out.env["MORLO_PRODUCT_ID"] = *product_id;
  try {
    const std::string base = api_.api_url();
    // A game reads these as C strings too; an address it would read differently is not handed on.
    if (!base.empty() && is_clean_url(base)) {
      const std::string tavlo = matchmaking_url(base, "/v1/mm");
      const std::string stakkor = matchmaking_url(base, "/v1/stakkor-mm");
      out.env["MORLO_API_URL"] = base;
      // Each matchmaking address is set only when the base is http or https; for another scheme
      // matchmaking_url answers empty and the variable is not set here.
      if (!tavlo.empty()) out.env["TAVLO_MM_URL"] = tavlo;
      if (!stakkor.empty()) out.env["STAKKOR_MM_URL"] = stakkor;
    }
  } catch (...) {
    // The game then runs without the server's addresses.
  }
  try {
    const LaunchIdentityPayload payload = launch_identity_payload();
    const fs::path folder = user_folder();
    fs::create_directories(folder);
    const fs::path file = folder / ("launch_" + out.instance_id + ".json");
    // The file is written before its path goes into the result and the environment. If writing
    // throws, identity_file stays empty and the game is not pointed at a file that does not exist.
    context_.files->write_atomic(file, dump_one_line(payload.to_json()));
    out.identity_file = file;
    out.env["MORLO_IDENTITY_FILE"] = path_text(file);
    out.env["MORLO_USERNAME"] = payload.username;
    out.env["MORLO_FRIEND_CODE"] = payload.friend_code;
  } catch (const std::exception& error) {
    log_identity(std::string("launch payload: ") + error.what());
  }
  return out;
}

int Identity::sweep_identity_files(double max_age_seconds, const std::set<fs::path>& keep) {
  std::error_code ec;
  const fs::path folder = user_folder();
  if (!fs::is_directory(folder, ec)) return 0;
  const auto now = fs::file_time_type::clock::now();
  const auto limit = std::chrono::duration_cast<fs::file_time_type::duration>(std::chrono::duration<double>(max_age_seconds));
  int removed = 0;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = path_text(it->path().filename());
    // The paths in keep are compared as text, not resolved. Those from launch_env match, because
    // they too are the user folder joined with the file name.
    if (!name.starts_with("launch_") || !name.ends_with(".json") || keep.count(it->path())) continue;
    std::error_code time_ec;
    const auto written = fs::last_write_time(it->path(), time_ec);
    // A file whose time cannot be read stays. So does one exactly at the limit: with 3600 seconds,
    // a file 3600 seconds old is kept and one of 3601 is removed.
    if (time_ec || now - written <= limit) continue;
    std::error_code remove_ec;
    if (fs::remove(it->path(), remove_ec)) ++removed;
  }
  return removed;
}

// ---- Launcher ---------------------------------------------------------------------------------

std::string not_owned_message(std::string_view title) {
  return std::string(title) + " is not in your library. Buy it in the Store, then press Play Game.";
}

// The services are held by reference and used by the download threads, so they must outlive the
// launcher, including the wait in its destructor.
Launcher::Launcher(Context& context, ApiClient& api, Catalog& catalog, Packages& packages, Identity& identity,
                   LauncherOptions options)
    : context_(context), api_(api), catalog_(catalog), packages_(packages), identity_(identity), options_(std::move(options)) {
  // Files of games started by an earlier run of the client: their games have long read them.
  identity_.sweep_identity_files(options_.identity_max_age);
}

// The threads are moved out under the lock but joined without it: run_download needs the same lock
// to record its result, and joining while holding it would never end. Downloads are waited for,
// not cancelled.
Launcher::~Launcher() {
  std::map<std::string, std::thread> threads;
  {
    std::lock_guard guard(mutex_);
    threads = std::move(threads_);
  }
  for (auto& [id, thread] : threads) {
    if (thread.joinable()) thread.join();
  }
}

// Runs on the main thread without a lock, since running_ belongs to that thread. Removing the
// identity file is tied to dropping the entry, so a game's file lasts as long as its process is
// seen alive. Products without a window left lose their map entry too.
void Launcher::drop_ended() {
  for (auto it = running_.begin(); it != running_.end();) {
    auto& list = it->second;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](const RunningGame& game) {
                                if (platform::process_alive(game.pid)) return false;
                                remove_quietly(game.identity_file);
                                return true;
                              }),
               list.end());
    it = list.empty() ? running_.erase(it) : std::next(it);
  }
}

// Without an id it counts all windows. A given id is compared as it stands, and start files games
// from the catalog under their canonical id, so pass that form.
int Launcher::running_count(const std::optional<std::string>& product_id) {
  drop_ended();
  int count = 0;
  for (const auto& [id, list] : running_) {
    if (!product_id || id == *product_id) count += static_cast<int>(list.size());
  }
  return count;
}

std::vector<RunningGame> Launcher::list_running() {
  drop_ended();
  std::vector<RunningGame> out;
  for (const auto& [id, list] : running_) out.insert(out.end(), list.begin(), list.end());
  return out;
}

// The caller must hold mutex_. The pointer goes into a vector, so it is good only until the lock
// is released or a job is added or removed; run_download looks its job up anew each time.
Launcher::Job* Launcher::find_job(const std::string& product_id) {
  for (auto& [id, job] : jobs_) {
    if (id == product_id) return &job;
  }
  return nullptr;
}

void Launcher::set_notice(std::string text) {
  std::lock_guard guard(mutex_);
  notice_ = std::move(text);
}

std::string Launcher::current_notice() {
  std::lock_guard guard(mutex_);
  // A running download comes before the stored notice; with several, the one started first is
  // shown.
  for (const auto& [id, job] : jobs_) {
    if (job.status == "running") return job.message.empty() ? "Downloading…" : job.message;
  }
  return notice_;
}

// An installed copy wins over a development copy; the latter then only lends its title and
// version. A development entry without a launch type cannot be started and counts as nothing
// found, which sends launch_by_id on to the download.
std::optional<Launcher::Product> Launcher::resolve(const std::string& product_id) {
  const std::string canonical = canonical_id(product_id);
  if (!is_catalog_id(canonical)) return std::nullopt;
  std::optional<LaunchDescription> installed = packages_.installed_launch(canonical);
  std::optional<DevProduct> dev = packages_.local_product(canonical);
  if (installed) {
    return Product{.id = canonical,
                   .title = dev && !dev->title.empty() ? dev->title : canonical,
                   .version = dev ? dev->version : "",
                   .launch = *installed};
  }
  if (dev && !dev->launch.type.empty()) {
    return Product{.id = canonical, .title = dev->title, .version = dev->version, .launch = dev->launch};
  }
  return std::nullopt;
}

// Does not check ownership or the window limit; its callers deal with those. It touches running_,
// so it belongs on the main thread.
OpResult Launcher::start(const Product& product) {
  const std::string title = !product.title.empty() ? product.title : !product.id.empty() ? product.id : "App";
  const std::string id = product.id.empty() ? "unknown" : product.id;
  LaunchEnvironment prepared = identity_.launch_env(id);
  // launch_env has already written the identity file by now, so each refusal after it has to go
  // through here, or the file would stay behind with no game to remove it.
  auto refuse = [&](std::string message) {
    remove_quietly(prepared.identity_file);
    return OpResult{false, std::move(message)};
  };

  platform::SpawnOptions spawn;
  spawn.env = prepared.env;
  spawn.new_process_group = true;
  const LaunchDescription& launch = product.launch;
  if (launch.type == "executable") {
    if (!file_exists(launch.path)) return refuse("Executable not found: " + path_text(launch.path));
    spawn.program = launch.path;
    spawn.working_dir = launch.path.parent_path();
  } else if (launch.type == "python") {
    // Scripts run only from a source tree; an installed client starts executables alone.
    if (context_.paths.installed) return refuse("This Client only launches installed game apps.");
    const fs::path script = launch.cwd / utf8_path(launch.module_or_script);
    if (!file_exists(script)) return refuse("Script not found: " + path_text(script));
    spawn.program = options_.python;
    spawn.args = {path_text(script)};
    spawn.working_dir = launch.cwd;
  } else {
    return refuse("Unknown launch type " + launch.type);
  }

  platform::SpawnResult started = platform::spawn_detached(spawn);
  if (!started.ok) return refuse(started.error.empty() ? "Could not start " + title : started.error);

  // The entry is made only after the process has started, so a failed start never takes up a
  // window. From here the table is responsible for the identity file, and drop_ended removes it.
  auto& list = running_[id];
  list.push_back(RunningGame{.product_id = id,
                             .pid = started.pid,
                             .title = title,
                             .started_at = context_.clock->now(),
                             .identity_file = prepared.identity_file});
  // The count includes the game just added: the first window shows none, the second adds " (2
  // open)".
  const std::string count = list.size() > 1 ? " (" + std::to_string(list.size()) + " open)" : "";
  return {true, "Started " + title + count + " — PID " + std::to_string(started.pid)};
}

// The checks run from cheap to costly: window limit, placeholders, catalog, ownership, a copy on
// this PC, a download already under way, and only then a new download. A download that was started
// or is still running also answers true, with its progress text as the message.
OpResult Launcher::launch_by_id(std::string_view requested) {
  drop_ended();
  // With three windows open a fourth may start; with four the press is refused. Downloads do not
  // count as windows.
  if (running_count() >= MAX_GAME_WINDOWS) {
    return {false, "You can have " + std::to_string(MAX_GAME_WINDOWS) + " game windows open at once."};
  }
  const std::string id(requested);
  // Placeholders never name a catalog game, so there is never anything of theirs to start.
  if (id.starts_with("free.")) return {false, "Free game placeholder — not installed yet."};
  if (id.starts_with("asset.")) return {false, "Assets open in the Builder later — not a playable launch."};

  const std::string canonical = canonical_id(id);
  if (!is_catalog_id(canonical)) return {false, "Unknown game: " + id};
  // Files left on this PC by another profile, or a development copy, are no licence to play.
  if (!catalog_.owns(canonical)) return {false, not_owned_message(launch_title(canonical))};
  if (std::optional<Product> product = resolve(canonical)) {
    // A download of it that finished but was not collected yet must not start it a second time.
    {
      std::lock_guard guard(mutex_);
      // Only "ok" jobs go. A failed one stays for the tick to report. The finished thread remains
      // in threads_ until a later download of this product or the destructor joins it.
      jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                                 [&](const auto& entry) { return entry.first == canonical && entry.second.status == "ok"; }),
                  jobs_.end());
    }
    return start(*product);
  }

  const std::string title = launch_title(canonical);
  const std::string downloading = "Downloading " + title + "…";
  {
    std::lock_guard guard(mutex_);
    // A second press during a download adds no second job; it shows the current progress again.
    if (Job* job = find_job(canonical); job && job->status == "running") {
      const std::string text = job->message.empty() ? downloading : job->message;
      notice_ = text;
      return {true, text};
    }
  }

  bool online = false;
  try {
    online = api_.configured();
  } catch (const std::exception& error) {
    return {false, std::string("Could not start download: ") + error.what()};
  }
  if (!online) return {false, not_on_this_pc(title)};

  // The package address is asked for by the download job, so the press never waits on the network.
  std::lock_guard guard(mutex_);
  // A finished job of this product that the tick has not collected yet gives way to the new one.
  jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(), [&](const auto& entry) { return entry.first == canonical; }),
              jobs_.end());
  // Assigning over a thread that is still joinable would end the program, so the old one is joined
  // first. Doing so under the lock cannot hang: its job is no longer running, and that status is
  // set in the thread's last locked section.
  if (auto old = threads_.find(canonical); old != threads_.end()) {
    if (old->second.joinable()) old->second.join();
    threads_.erase(old);
  }
  // The job is entered before its thread exists, and the lock is held until both are stored, so
  // the worker always finds its job when it first takes the lock.
  jobs_.emplace_back(canonical, Job{.status = "running", .message = downloading, .auto_launch = true});
  notice_ = downloading;
  threads_[canonical] = std::thread([this, canonical, title] {
    name_this_thread("morlo-dl-" + canonical);
    run_download(canonical, title);
  });
  return {true, downloading};
}

// On success url is not empty, while sha may be. Status 0 and a 200 without an address both end in
// the "not on this PC yet" answer below.
OpResult Launcher::package_address(const std::string& product_id, const std::string& title, std::string& url,
                                   std::string& sha) {
  try {
    ApiResult answer = api_.request("GET", "/v1/packages/" + encode_path_segment(product_id) + "/url",
                                    {.auth = true, .timeout_seconds = PACKAGE_ADDRESS_TIMEOUT});
    switch (answer.status) {
      case 200:
        url = text_of(answer.body, "url");
        sha = text_of(answer.body, "sha256");
        break;
      case 403:
        return {false, catalog_.flags().games_free() ? "Sign in to download this game." : "Sign in and purchase this game first."};
      case 401:
        return {false, "Log in to download this game."};
      case 404:
        return {false, title + " is not on the server yet."};
      case 0:
        break;
      // The server's own error text is preferred; without one, a 500 reads "Could not start
      // download: HTTP 500".
      default: {
        std::string error = text_of(answer.body, "error");
        return {false, "Could not start download: " + (error.empty() ? "HTTP " + std::to_string(answer.status) : error)};
      }
    }
  } catch (const std::exception& error) {
    return {false, std::string("Could not start download: ") + error.what()};
  }
  if (url.empty()) return {false, not_on_this_pc(title)};
  return {true, {}};
}

// Runs on the job's own thread and shares only jobs_ and notice_ with the main thread, both under
// the lock. It does not start the game: running_ is not its to touch, so it leaves a status for
// tick_launches.
void Launcher::run_download(std::string product_id, std::string title) {
  auto progress = [this, product_id, title](long long received, long long total) {
    std::string text = "Downloading " + title + "…";
    // The numbers appear only when the total is known: 1,572,864 of 12,582,912 bytes adds " 1.5 /
    // 12.0 MB".
    if (total > 0) text += " " + megabytes(received) + " / " + megabytes(total) + " MB";
    std::lock_guard guard(mutex_);
    if (Job* job = find_job(product_id)) job->message = text;
    notice_ = text;
  };
  std::string url;
  std::string sha;
  // Ownership is asked again here: the profile may have changed since the press.
  OpResult result = catalog_.owns(product_id) ? package_address(product_id, title, url, sha)
                                              : OpResult{false, not_owned_message(title)};
  bool unexpected = false;
  try {
    if (result.ok) {
      {
        std::lock_guard guard(mutex_);
        if (Job* job = find_job(product_id)) job->url = url, job->sha = sha;
      }
      result = packages_.ensure_installed(product_id, url, sha, progress);
    }
  } catch (const std::exception& error) {
    result = {false, error.what()};
    unexpected = true;
  }
  std::lock_guard guard(mutex_);
  if (Job* job = find_job(product_id)) {
    job->status = result.ok ? "ok" : "error";
    // A failure without a text gets "<title> download failed". The text of an exception is kept
    // even when empty, and tick_launches then shows "Download failed".
    job->message = result.ok || !result.message.empty() || unexpected ? result.message : title + " download failed";
    job->auto_launch = result.ok;
    if (!result.ok) notice_ = job->message;
  }
  job_done_.notify_all();
}

// Works in three steps: take finished jobs and their threads out under the lock, join the threads,
// then start or report. The last two run unlocked because set_notice takes the lock itself.
void Launcher::tick_launches() {
  // Ended games give up their identity files here, even while nothing asks for the running count.
  drop_ended();
  std::vector<std::pair<std::string, Job>> finished;
  std::vector<std::thread> threads;
  {
    std::lock_guard guard(mutex_);
    for (auto it = jobs_.begin(); it != jobs_.end();) {
      if (it->second.status == "ok" || it->second.status == "error") {
        if (auto thread = threads_.find(it->first); thread != threads_.end()) {
          threads.push_back(std::move(thread->second));
          threads_.erase(thread);
        }
        finished.push_back(std::move(*it));
        it = jobs_.erase(it);
      } else {
        ++it;
      }
    }
  }
  // These waits are short: each job got its final status in the last locked section of its thread,
  // which has nothing but its return left to do.
  for (std::thread& thread : threads) {
    if (thread.joinable()) thread.join();
  }
  for (const auto& [id, job] : finished) {
    if (job.status != "ok" || !job.auto_launch) {
      set_notice(job.message.empty() ? "Download failed" : job.message);
      continue;
    }
    // Looked up only now, since the install has just created what there is to launch.
    std::optional<Product> product = resolve(id);
    if (!product) {
      set_notice(job.message.empty() ? "Installed, but could not launch " + id + "." : job.message);
      continue;
    }
    // The window limit was checked when the launch was asked for.
    OpResult started = start(*product);
    // A successful start clears the notice, which would otherwise still show the last download
    // text.
    set_notice(started.ok ? "" : started.message);
  }
}

// Returns at once when nothing is running. Finished jobs are still in the list afterwards; a
// tick_launches call is needed to start their games.
void Launcher::wait_downloads() {
  std::unique_lock lock(mutex_);
  job_done_.wait(lock, [this] {
    return std::none_of(jobs_.begin(), jobs_.end(), [](const auto& entry) { return entry.second.status == "running"; });
  });
}

}  // namespace morlo::services
