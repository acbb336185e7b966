// shell/services/update_check.cpp — the updater's state, its settings cache, finding the manifest
// and the throttled update check.
#include "shell/services/update_check.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <fstream>
#include <thread>

#ifdef __linux__
#include <pthread.h>
#endif

#include "common/files.h"
#include "common/loose.h"
#include "shell/services/update_archive.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Tested before the channel settings are looked at, so unforced calls within this window cost no
// file access.
constexpr double UNFORCED_QUIET_SECONDS = 30;
constexpr double MANIFEST_TIMEOUT_SECONDS = 12;
// Hops count from 0, so five redirects are followed with six requests in all, and a sixth redirect
// throws.
constexpr int MAX_REDIRECTS = 5;

// Empty text stands for every unusable case: a document that is no object, a missing or null
// version, or one of blanks only. Callers therefore need a single empty test.
std::string manifest_version(const Json& doc) {
  if (!doc.is_object() || !doc.contains("version")) return "";
  const Json& v = doc["version"];
  if (v.is_null()) return "";
  return trim_blanks(to_text(v));
}

}  // namespace

// Linux takes at most 15 characters here and refuses a longer name, leaving the thread's old one;
// "update-check" has 12.
void detail::name_this_thread(const char* name) {
#ifdef __linux__
  pthread_setname_np(pthread_self(), name);
#else
  (void)name;
#endif
}

bool is_allowed_update_address(std::string_view url) {
  if (!is_clean_url(url) || !is_http_address(url)) return false;
  // The fifth letter tells "https://" from "http://".
  return url[4] == 's' || url[4] == 'S' || is_loopback_url(url);
}

// Redirects are switched off in the client because it would otherwise follow them without the
// address rule. The loop tests each address before sending to it, including those a redirect
// supplies.
HttpResponse fetch_update_address(HttpClient& http, HttpRequest request, const std::function<void()>& on_redirect) {
  request.follow_redirects = false;
  for (int hop = 0;; ++hop) {
    if (!is_clean_url(request.url)) throw UpdateError("refusing the address " + shown_url(request.url));
    if (!is_allowed_update_address(request.url)) {
      throw UpdateError("refusing insecure address " + request.url + " (https required)");
    }
    HttpResponse response = http.send(request);
    // A 3xx answer without a Location header goes back to the caller as it is; find_manifest then
    // reports it as an HTTP error.
    const bool redirect = response.transport_ok && response.status >= 300 && response.status < 400 &&
                          response.headers.count("location") > 0;
    if (!redirect) return response;
    if (hop >= MAX_REDIRECTS) throw UpdateError("too many redirects from " + request.url);
    request.url = resolve_redirect(request.url, response.headers.at("location"));
    if (on_redirect) on_redirect();
  }
}

// The constructor is private, so std::make_shared could not reach it. The shared_ptr must exist
// before check_async runs, since that calls shared_from_this.
std::shared_ptr<Updater> Updater::create(Context& context, ApiClient& api, UpdaterOptions options) {
  return std::shared_ptr<Updater>(new Updater(context, api, std::move(options)));
}

// folders_ reads the member options_, not the parameter, which has been moved from by then. This
// relies on options_ being declared before folders_ in the class.
Updater::Updater(Context& context, ApiClient& api, UpdaterOptions options)
    : context_(context), api_(api), options_(std::move(options)), folders_(update_folders(context.paths, options_.data_dir)) {}

Updater::~Updater() = default;

std::string Updater::current_version() { return read_current_version(*context_.files, folders_); }

UpdateChannelConfig Updater::channel_config() {
  // Stamps are taken before the files are read. If a file changes in between, the older stamp is
  // stored and the next call sees the difference and reads again; the other order could keep stale
  // settings.
  std::vector<std::optional<FileStamp>> stamps;
  for (const fs::path& folder : folders_.search_order()) stamps.push_back(context_.files->stamp(folder / "update_channel.json"));
  std::lock_guard lock(channel_mutex_);
  // The whole list is compared, not just the stamp of the file in use, because a change to a file
  // earlier in the search order can alter which one counts.
  if (!channel_ || stamps != channel_stamps_) {
    channel_ = read_channel_config(*context_.files, folders_, options_.default_manifest_url);
    channel_stamps_ = std::move(stamps);
  }
  return *channel_;
}

// The order is the precedence: the channel file's address, the installation's default, then the
// API server's. Repeats are found by exact text after trimming, so two spellings of one address
// are both tried.
std::vector<std::string> Updater::manifest_addresses(const UpdateChannelConfig& config) {
  std::vector<std::string> out;
  auto add = [&](std::string url) {
    url = trim_blanks(url);
    if (!url.empty() && std::find(out.begin(), out.end(), url) == out.end()) out.push_back(url);
  };
  add(config.manifest_url);
  add(options_.default_manifest_url);
  if (const std::string base = api_.api_url(); !base.empty()) add(base + "/v1/client/update");
  return out;
}

// The first address with a usable manifest wins, and the local folder is read only when none had
// one. Each failing address overwrites the error, so the last one's reason survives. A result
// without a manifest always carries an error text.
Updater::Finding Updater::find_manifest(const UpdateChannelConfig& config) {
  Finding finding;
  for (const std::string& address : manifest_addresses(config)) {
    try {
      HttpRequest request;
      request.url = address;
      request.headers = {{"User-Agent", "MorloClient/1.0"}, {"Accept", "application/json"}};
      request.timeout_seconds = MANIFEST_TIMEOUT_SECONDS;
      HttpResponse response = fetch_update_address(*context_.http, request);
      if (!response.transport_ok) {
        finding.error = "manifest_url failed: " + (response.error.empty() ? std::string("request failed") : response.error);
        continue;
      }
      if (response.status < 200 || response.status >= 300) {
        const std::string reason = response.reason.empty() ? standard_reason(response.status) : response.reason;
        finding.error = "manifest_url failed: HTTP Error " + std::to_string(response.status) + ": " + reason;
        continue;
      }
      JsonParse parsed = parse_json(response.body);
      if (!parsed.ok) {
        finding.error = "manifest_url failed: " + parsed.error;
        continue;
      }
      // A body that is valid JSON but no object also ends here with an empty version, so the key
      // operations below can rely on an object.
      const std::string version = manifest_version(parsed.value);
      if (version.empty()) {
        finding.error = "manifest_url missing version (" + address + ")";
        continue;
      }
      if (!is_plain_version(version)) {
        finding.error = "manifest_url refused: version \"" + version + "\" is not a plain version (" + address + ")";
        continue;
      }
      // Only a manifest read from the local updates folder may name a package file on this machine.
      parsed.value.erase("_local_zip");
      parsed.value["_source"] = "url:" + address;
      finding.manifest = std::move(parsed.value);
      // Drops the reasons left by addresses that failed before this one.
      finding.error.clear();
      return finding;
    } catch (const std::exception& e) {
      // A check never raises for a network problem; the reason is kept as the last error.
      finding.error = std::string("manifest_url failed: ") + e.what();
    }
  }

  if (!config.allow_local_updates_folder) {
    if (finding.error.empty()) finding.error = "no update channel configured";
    return finding;
  }
  const fs::path folder = local_updates_folder(config, folders_);
  const fs::path path = folder / "manifest.json";
  const std::optional<std::string> text = context_.files->read(path);
  if (!text) {
    std::error_code ec;
    // A manifest that exists but cannot be read replaces the network error; one that is simply
    // absent must not hide it.
    if (fs::exists(path, ec)) {
      finding.error = "local manifest failed: cannot read " + path_text(path);
    } else if (finding.error.empty()) {
      finding.error = "no local manifest at " + path_text(path);
    }
    return finding;
  }
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok) {
    finding.error = "local manifest failed: " + parsed.error;
    return finding;
  }
  const std::string version = manifest_version(parsed.value);
  if (version.empty()) {
    if (finding.error.empty()) finding.error = "no update channel configured";
    return finding;
  }
  if (!is_plain_version(version)) {
    finding.error = "local manifest refused: version \"" + version + "\" is not a plain version (" + path_text(path) + ")";
    return finding;
  }
  Json manifest = std::move(parsed.value);
  manifest["_source"] = "local:" + path_text(path);
  const std::string url = manifest.contains("url") && manifest["url"].is_string() ? trim_blanks(manifest["url"].get<std::string>()) : "";
  // A url that is no http address is taken as a file name relative to the updates folder.
  if (!url.empty() && !is_http_address(url)) {
    if (auto package = package_in_updates_folder(folder, url)) manifest["_local_zip"] = path_text(*package);
  }
  finding.manifest = std::move(manifest);
  finding.error.clear();
  return finding;
}

// With an interval of 300 and a check at 1000, an unforced call at 1020 returns at the first test,
// one at 1200 reads the settings and returns at the second, and one at 1300 checks again, as 300
// is not below 300.
bool Updater::check_for_updates(bool force) {
  // A clock set back counts as time passed, so checks do not stop until it catches up.
  auto recent = [&](double window) {
    // Reads last_check_, so state_mutex_ must be held by the caller.
    if (!last_check_) return false;
    const double elapsed = context_.clock->now() - *last_check_;
    return elapsed >= 0 && elapsed < window;
  };
  if (!force) {
    std::lock_guard lock(state_mutex_);
    if (recent(UNFORCED_QUIET_SECONDS)) return available_;
  }
  const UpdateChannelConfig config = channel_config();
  {
    std::lock_guard lock(state_mutex_);
    if (!force && recent(config.check_interval_sec)) return available_;
    // Stamped before the network work, so an unforced call arriving meanwhile gets the previous
    // answer instead of starting a second check. A failed check counts too and delays the next
    // unforced one.
    last_check_ = context_.clock->now();
  }

  // Runs without state_mutex_; held here, it would block the state getters for as long as the
  // requests take.
  Finding finding = find_manifest(config);
  const std::string current = current_version();

  std::lock_guard lock(state_mutex_);
  // A failed check also forgets the manifest found earlier, so remote_info is empty afterwards.
  if (!finding.manifest) {
    manifest_.reset();
    available_ = false;
    last_error_ = finding.error;
    return false;
  }
  const bool newer = is_newer_version(manifest_version(*finding.manifest), current);
  manifest_ = std::move(finding.manifest);
  available_ = newer;
  // Not only failures end up here: with the same or an older version offered, the text says "up to
  // date" while the manifest is kept.
  last_error_ = newer ? "" : "up to date (" + current + ")";
  return available_;
}

void Updater::begin_background() {
  std::lock_guard lock(background_mutex_);
  ++background_running_;
}

void Updater::end_background() {
  std::lock_guard lock(background_mutex_);
  --background_running_;
  background_done_.notify_all();
}

void Updater::wait_idle() {
  std::unique_lock lock(background_mutex_);
  background_done_.wait(lock, [&] { return background_running_ == 0; });
}

void Updater::check_async(bool force) {
  // Counted on the calling thread, before the new one exists; otherwise wait_idle called right
  // after check_async could see 0 and return early.
  begin_background();
  // The captured shared_ptr keeps the updater alive for the detached thread. An exception leaving
  // the thread would end the whole program, hence both handlers.
  std::thread([self = shared_from_this(), force] {
    detail::name_this_thread("update-check");
    try {
      self->check_for_updates(force);
    } catch (const std::exception& e) {
      std::lock_guard lock(self->state_mutex_);
      self->last_error_ = e.what();
    } catch (...) {
      std::lock_guard lock(self->state_mutex_);
      self->last_error_ = "update check failed";
    }
    // Reached after either handler as well; a skipped decrement would leave wait_idle blocked
    // forever.
    self->end_background();
  }).detach();
}

bool Updater::update_available() const {
  std::lock_guard lock(state_mutex_);
  return available_;
}

Json Updater::remote_info() const {
  std::lock_guard lock(state_mutex_);
  return manifest_ ? *manifest_ : Json::object();
}

bool Updater::is_busy() const {
  std::lock_guard lock(state_mutex_);
  return applying_ || exit_code_.has_value();
}

std::string Updater::last_error() const {
  std::lock_guard lock(state_mutex_);
  return last_error_;
}

std::string Updater::status_message() const {
  std::lock_guard lock(state_mutex_);
  return status_;
}

std::optional<int> Updater::exit_requested() const {
  std::lock_guard lock(state_mutex_);
  return exit_code_;
}

// The first code wins and later requests do nothing, so the callback runs at most once. It is
// called after the lock is released, because a callback that asks exit_requested or is_busy would
// otherwise deadlock on state_mutex_.
void Updater::request_exit(int code) {
  {
    std::lock_guard lock(state_mutex_);
    if (exit_code_) return;
    exit_code_ = code;
  }
  if (options_.on_exit_requested) options_.on_exit_requested(code);
}

fs::path Updater::log_path() const { return context_.paths.user_root / "logs" / "client_update.log"; }

fs::path Updater::failure_note_path() const { return context_.paths.user_root / "update_failed.json"; }

// Failure to create the folder or open the file is ignored, so logging cannot stop an update for
// that reason. Opening for append on each call leaves existing lines in place.
void Updater::log(const std::string& message) {
  const std::time_t seconds = static_cast<std::time_t>(context_.clock->now());
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &seconds);
#else
  localtime_r(&seconds, &local);
#endif
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::error_code ec;
  fs::create_directories(log_path().parent_path(), ec);
  std::ofstream out(log_path(), std::ios::app | std::ios::binary);
  if (out) out << stamp << ' ' << message << '\n';
}

std::optional<std::string> Updater::take_failed_update_notice() {
  const fs::path note = failure_note_path();
  const JsonFileRead read = read_json_file(note);
  if (!read.exists) return std::nullopt;
  std::error_code ec;
  // Removed before its content is examined, so a damaged note still gives the general message
  // without returning at each start.
  fs::remove(note, ec);
  std::string detail;
  if (read.ok && read.value.is_object() && read.value.contains("error")) detail = to_text(read.value["error"]);
  std::string message = "The last update could not be installed; the previous version was kept.";
  if (!detail.empty()) message += " (" + detail + ")";
  return message;
}

}  // namespace morlo::services
