// shell/services/update_apply.cpp — applying the update the last check found: fetching the package,
// checking its SHA-256 before anything is unpacked, then staging it beside the installation and
// handing over to morlo-update-helper (installed build), or unpacking it over the shell folder and
// starting again (run from the source tree). The process is never ended from here: the exit is
// requested and the main loop ends it after its frame, with the local state saved.
#include <algorithm>
#include <chrono>
#include <fstream>
#include <random>
#include <thread>

#include "common/files.h"
#include "common/loose.h"
#include "shell/services/update_archive.h"
#include "shell/services/update_check.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

constexpr double DOWNLOAD_TIMEOUT_SECONDS = 600;
constexpr std::int64_t UNSIZED_PACKAGE_LIMIT = std::int64_t{2} * 1024 * 1024 * 1024;
constexpr const char* SERVED_PACKAGE_REFUSED = "refusing the update: its manifest names no https package address";

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string field(const Json& manifest, const char* key) {
  if (!manifest.contains(key) || manifest[key].is_null()) return "";
  return trim_blanks(to_text(manifest[key]));
}

bool is_local_manifest(const Json& manifest) { return field(manifest, "_source").rfind("local:", 0) == 0; }

// The package file a manifest from the local updates folder names. A served manifest names none,
// whatever it holds: the server must not choose a file on this machine.
std::string local_package(const Json& manifest) {
  if (!is_local_manifest(manifest)) return "";
  return field(manifest, "_local_zip");
}

// The manifest's "size" in bytes when it gives one, else a cap no client package comes near: the
// download ends there rather than filling the disk.
std::int64_t package_size_limit(const Json& manifest) {
  auto size = manifest.find("size");
  if (size != manifest.end() && size->is_number_integer() && size->get<std::int64_t>() > 0) {
    return size->get<std::int64_t>();
  }
  return UNSIZED_PACKAGE_LIMIT;
}

fs::path make_download_dir(Context& context) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    const fs::path dir = fs::temp_directory_path() / ("tarnholt_update_" + context.random->hex(8));
    std::error_code ec;
    if (fs::create_directory(dir, ec)) return dir;
  }
  throw UpdateError("cannot create a temporary folder for the download");
}

void sleep_seconds(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void copy_package(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec);
  if (ec) throw UpdateError("cannot copy " + path_text(from) + ": " + ec.message());
}

void write_version(const fs::path& path, const std::string& version) {
  try {
    Json doc = Json::object();
    const JsonFileRead read = read_json_file(path);
    if (read.ok && read.value.is_object()) doc = read.value;
    doc["version"] = version;
    write_file_atomic(path, dump_json(doc, 2) + "\n");
  } catch (const std::exception&) {
    // The version file is a convenience for the next check; the update itself has happened.
  }
}

// The folder of the unpacked package that holds the client program.
fs::path find_payload(const fs::path& unpacked, const std::string& executable) {
  if (fs::is_regular_file(unpacked / executable)) return unpacked;
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(unpacked)) entries.push_back(entry.path());
  std::sort(entries.begin(), entries.end());
  if (entries.size() == 1 && fs::is_directory(entries[0]) && fs::is_regular_file(entries[0] / executable)) {
    return entries[0];
  }
  for (const fs::path& entry : entries) {
    if (fs::is_directory(entry) && fs::is_regular_file(entry / executable)) return entry;
  }
  throw UpdateError("update zip has no " + executable);
}

}  // namespace

void Updater::fetch_package(const Json& manifest, const UpdateChannelConfig& config, const fs::path& dest) {
  const std::string url = field(manifest, "url");
  // A served manifest names its package by an http(s) address (held to the update address rule on
  // the way), nothing else; the refusal is the same for every other text, so the outcome tells the
  // server nothing about this machine's files.
  if (!is_local_manifest(manifest) && !url.empty() && !is_http_address(url)) throw UpdateError(SERVED_PACKAGE_REFUSED);
  if (is_http_address(url)) {
    download_package(url, package_size_limit(manifest), dest);
    return;
  }
  if (url.empty()) throw UpdateError("manifest has no url / package");
  // A local manifest's package lies inside its folder: checked again here, since the folder may
  // have changed since the check.
  const fs::path folder = local_updates_folder(config, folders_);
  const std::optional<fs::path> package = package_in_updates_folder(folder, url);
  if (!package) throw UpdateError("refusing update package outside the updates folder: " + url);
  std::error_code ec;
  if (!fs::is_regular_file(*package, ec)) throw UpdateError("update package not found: " + path_text(*package));
  copy_package(*package, dest);
}

void Updater::download_package(const std::string& url, std::int64_t limit, const fs::path& dest) {
  std::ofstream out(dest, std::ios::binary | std::ios::trunc);
  if (!out) throw UpdateError("cannot write " + path_text(dest));
  bool write_failed = false;
  bool too_large = false;
  std::int64_t received = 0;
  HttpRequest request;
  request.url = url;
  request.headers = {{"User-Agent", "MorloClient/1.0"}, {"Accept", "*/*"}};
  request.timeout_seconds = DOWNLOAD_TIMEOUT_SECONDS;
  request.on_body_chunk = [&](std::string_view chunk) {
    received += static_cast<std::int64_t>(chunk.size());
    if (received > limit) {
      too_large = true;
      return false;
    }
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    write_failed = !out;
    return !write_failed;
  };
  // A redirect's own body must not end up in the file.
  HttpResponse response = fetch_update_address(*context_.http, request, [&] {
    out.close();
    out.open(dest, std::ios::binary | std::ios::trunc);
    write_failed = !out;
    received = 0;
  });
  out.close();
  if (too_large) throw UpdateError("update package is larger than " + std::to_string(limit) + " bytes");
  if (write_failed) throw UpdateError("cannot write " + path_text(dest));
  if (!response.transport_ok) throw UpdateError("update download failed: " + response.error);
  if (response.status < 200 || response.status >= 300) {
    const std::string reason = response.reason.empty() ? standard_reason(response.status) : response.reason;
    throw UpdateError("update download failed: HTTP Error " + std::to_string(response.status) + ": " + reason);
  }
}

void Updater::install_and_hand_off(const fs::path& package, const std::string& version) {
  const std::vector<ZipMember> members = list_zip(package);
  const std::string& exe = options_.client_executable;
  if (!holds_executable(members, exe)) throw UpdateError("update package is missing " + exe);
  check_member_names(members);

  const fs::path root = folders_.install_root;
  const fs::path staging = root.parent_path() / ("Client_staging_" + (version.empty() ? std::string("next") : version));
  std::error_code ec;
  fs::remove_all(staging, ec);
  const fs::path unpacked = staging / "_zip";
  fs::create_directories(unpacked, ec);
  if (ec) throw UpdateError("cannot create " + path_text(unpacked) + ": " + ec.message());
  extract_zip(package, unpacked);

  const fs::path payload = find_payload(unpacked, exe);
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(payload)) {
    if (entry.path() != unpacked) entries.push_back(entry.path());
  }
  for (const fs::path& entry : entries) {
    const fs::path target = staging / entry.filename();
    if (target == unpacked) continue;
    fs::remove_all(target, ec);
    fs::rename(entry, target, ec);
    if (ec) throw UpdateError("cannot stage " + path_text(entry.filename()) + ": " + ec.message());
  }
  fs::remove_all(unpacked, ec);
  if (!fs::is_regular_file(staging / exe)) throw UpdateError("staged update is missing " + exe);

  // The helper runs from the per-user folder, so the copy can replace the installed helper too.
  const fs::path source_helper = options_.helper_program.empty()
                                     ? platform::executable_path().parent_path() / UPDATE_HELPER_NAME
                                     : options_.helper_program;
  if (!fs::is_regular_file(source_helper)) throw UpdateError("update helper is missing: " + path_text(source_helper));
  const fs::path helper = context_.paths.user_root / UPDATE_HELPER_NAME;
  fs::create_directories(helper.parent_path(), ec);
  fs::copy_file(source_helper, helper, fs::copy_options::overwrite_existing, ec);
  if (ec) throw UpdateError("cannot prepare the update helper: " + ec.message());
  fs::permissions(helper, fs::perms::owner_all, fs::perm_options::add, ec);

  const platform::ProcessId pid = options_.handoff_pid.value_or(platform::current_process_id());
  log("hand off " + path_text(helper) + " install=" + path_text(root) + " staging=" + path_text(staging));
  platform::SpawnOptions spawn;
  spawn.program = helper;
  spawn.args = {"--install", path_text(fs::absolute(root)), "--staging", path_text(fs::absolute(staging)),
                "--pid",     std::to_string(pid),            "--log",     path_text(log_path()),
                "--client",  exe,                            "--failure-file", path_text(failure_note_path())};
  spawn.working_dir = root;
  spawn.new_process_group = true;
  const platform::SpawnResult started = platform::spawn_detached(spawn);
  if (!started.ok) throw UpdateError("cannot start the update helper: " + started.error);
  sleep_seconds(options_.handoff_settle_seconds);
}

void Updater::install_from_source(const fs::path& package, const std::string& version) {
  const std::vector<ZipMember> members = list_zip(package);
  if (holds_executable(members, options_.client_executable)) {
    throw UpdateError("this update is for the installed Morlo app");
  }
  check_member_names(members);
  extract_zip(package, context_.paths.shell_dir);
  if (!version.empty()) {
    write_version(context_.paths.shell_dir / "version.json", version);
    if (fs::absolute(folders_.install_root) != fs::absolute(context_.paths.shell_dir)) {
      write_version(folders_.install_root / "version.json", version);
    }
  }
}

OpResult Updater::apply_update(bool relaunch) {
  Json manifest;
  {
    std::lock_guard lock(state_mutex_);
    if (applying_ || exit_code_) return {false, "Update already in progress."};
    if (!available_ || !manifest_) return {false, "No update available."};
    manifest = *manifest_;
    applying_ = true;
    status_ = "Downloading…";
  }
  const std::string version = field(manifest, "version");
  const std::string digest = lower(field(manifest, "sha256"));
  const std::string local_zip = local_package(manifest);
  const std::string url = field(manifest, "url");
  log("apply " + version + " from " + (url.empty() ? local_zip : url));

  fs::path download_dir;
  auto finish = [&] {
    std::error_code ec;
    if (!download_dir.empty()) fs::remove_all(download_dir, ec);
    std::lock_guard lock(state_mutex_);
    applying_ = false;
  };

  OpResult result;
  try {
    // The version names the staging folder; the check refuses other manifests, and so does this.
    if (!version.empty() && !is_plain_version(version)) {
      throw UpdateError("refusing update: version \"" + version + "\" is not a plain version");
    }
    download_dir = make_download_dir(context_);
    const fs::path package = download_dir / "client-update.zip";
    fetch_package(manifest, channel_config(), package);
    if (digest.empty() || sha256_file(package) != digest) throw UpdateError("update package hash mismatch");
    {
      std::lock_guard lock(state_mutex_);
      status_ = "Installing…";
    }
    if (context_.paths.installed) {
      install_and_hand_off(package, version);
      result = {true, "Restarting to finish the update to " + version};
      // The exit request comes first, so the updater never looks idle before the process ends.
      request_exit(0);
      finish();
      return result;
    }
    install_from_source(package, version);
    {
      std::lock_guard lock(state_mutex_);
      available_ = false;
      status_ = "Restarting…";
      last_error_.clear();
    }
    result = {true, "Updated to " + (version.empty() ? std::string("new version") : version)};
    if (relaunch) {
      platform::SpawnOptions spawn;
      spawn.program = options_.restart_program.empty() ? platform::executable_path() : options_.restart_program;
      spawn.args = options_.restart_args;
      spawn.working_dir = context_.paths.shell_dir;
      spawn.new_process_group = true;
      const platform::SpawnResult started = platform::spawn_detached(spawn);
      if (!started.ok) throw UpdateError("cannot start the client again: " + started.error);
      sleep_seconds(options_.restart_settle_seconds);
      request_exit(0);
      finish();
      return result;
    }
  } catch (const std::exception& e) {
    const std::string text = e.what();
    log("apply failed: " + text);
    {
      std::lock_guard lock(state_mutex_);
      last_error_ = text;
      status_.clear();
    }
    result = {false, text};
  }
  finish();
  return result;
}

void Updater::apply_update_async(std::function<void(const OpResult&)> done) {
  begin_background();
  std::thread([self = shared_from_this(), done = std::move(done)] {
    detail::name_this_thread("update-apply");
    OpResult result;
    try {
      result = self->apply_update(true);
    } catch (const std::exception& e) {
      result = {false, e.what()};
    }
    if (done) {
      try {
        done(result);
      } catch (...) {
        // The callback only reports; its failure must not end the process.
      }
    }
    self->end_background();
  }).detach();
}

}  // namespace morlo::services
