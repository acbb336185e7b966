// shell/update_helper/helper.cpp — waiting for the client, copying the staged update over the
// installation with retries and rollback, and starting the client again.
#include "shell/update_helper/helper.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <optional>
#include <thread>

#include "common/files.h"
#include "common/json.h"

namespace morlo::update_helper {
namespace fs = std::filesystem;

namespace {

// Gives the path as UTF-8 bytes on each platform, which the log lines and the JSON failure note
// are built from. The copy through begin and end is needed because C++20 returns a std::u8string,
// which does not convert to std::string.
std::string path_text(const fs::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// The reverse of path_text: going through std::u8string makes the path constructor read the bytes
// as UTF-8, where a plain std::string on Windows would be read in the active code page.
fs::path utf8_path(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Accepts the text only when the whole of it is one number. For "12x" from_chars succeeds but
// stops at the x, so ptr differs from end and the result is false; an empty text, a leading space
// or a leading "+" fails as well, and so does a number too large for long long.
bool parse_int(const std::string& text, long long& out) {
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end;
}

// Keeps a name from leading out of the folder it is later joined to: both slash kinds and the
// colon of a Windows drive are refused on every platform, as are "." and "..".
bool plain_file_name(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string::npos && name.find('\0') == std::string::npos;
}

// Runs `step` until it succeeds, `retries` more times at most; a file held open by a closing
// process or a virus scanner is usually free again within a few seconds.
template <typename Step>
bool with_retries(const CopyOptions& options, std::string& error, Step step) {
  // With retries at 8 the step runs up to nine times with eight waits between them; with 0 it runs
  // once and never waits. The error handed back is the one from the last attempt.
  for (int attempt = 0;; ++attempt) {
    std::error_code ec;
    if (step(ec)) return true;
    // A step can return false without setting ec, and the caller still needs some text for its
    // message.
    error = ec ? ec.message() : std::string("failed");
    if (attempt >= options.retries) return false;
    std::this_thread::sleep_for(options.retry_wait);
  }
}

// A rename, or a copy and a remove when the two paths lie on different volumes.
bool move_file(const fs::path& from, const fs::path& to, std::error_code& ec) {
  // Any rename error leads to the copy below, not only one about volumes. If the copy succeeds but
  // the remove fails, the file exists in both places and the result is false; a retry may then
  // simply overwrite the earlier copy.
  fs::rename(from, to, ec);
  if (!ec) return true;
  ec.clear();
  if (!fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec)) return false;
  fs::remove(from, ec);
  return !ec;
}

// One file that the rollback has to undo. The target is deleted in either case; only a record with
// `kept` has something to move back.
struct Replaced {
  fs::path target;
  std::optional<fs::path> kept;  // where the previous file went; absent for a new file
};

// Undoes a partial copy; the previous files that could not be put back, each still in the backup.
std::vector<fs::path> roll_back(const std::vector<Replaced>& replaced, const std::vector<fs::path>& created_dirs,
                                const CopyOptions& options) {
  std::vector<fs::path> stranded;
  // Removing the target first clears away the new or half-written file. Its error is ignored,
  // since the target may not exist yet, and if something really blocks the path the move below
  // fails and reports the file as stranded.
  for (auto it = replaced.rbegin(); it != replaced.rend(); ++it) {
    std::error_code ec;
    fs::remove(it->target, ec);
    if (it->kept) {
      std::string error;
      if (!with_retries(options, error, [&](std::error_code& e) { return move_file(*it->kept, it->target, e); })) {
        stranded.push_back(*it->kept);
      }
    }
  }
  // Folders were recorded parent first, so going backwards empties the inner ones before the
  // outer: for "new" and "new/dir", "new/dir" goes first and "new" is then empty too.
  for (auto it = created_dirs.rbegin(); it != created_dirs.rend(); ++it) {
    std::error_code ec;
    fs::remove(*it, ec);  // only removes a folder left empty
  }
  return stranded;
}

}  // namespace

// Arguments are read strictly as pairs of option and value, so a value is taken as it stands even
// if it begins with "--". When an option is repeated, the last value counts. Checks that involve
// several options wait until the loop is over, which lets them come in any order.
ParsedArgs parse_args(const std::vector<std::string>& argv) {
  HelperArgs args;
  bool have_pid = false;
  for (std::size_t i = 0; i < argv.size(); ++i) {
    const std::string& key = argv[i];
    if (i + 1 >= argv.size()) return {std::nullopt, "missing value after " + key};
    const std::string& value = argv[++i];
    long long number = 0;
    if (key == "--install") {
      args.install_dir = utf8_path(value);
    } else if (key == "--staging") {
      args.staging_dir = utf8_path(value);
    } else if (key == "--log") {
      args.log_path = utf8_path(value);
    } else if (key == "--failure-file") {
      args.failure_file = utf8_path(value);
    } else if (key == "--client") {
      // start_client joins this name to the installation folder, so anything but a plain name
      // could start a program from elsewhere.
      if (!plain_file_name(value)) return {std::nullopt, "--client must be a plain file name"};
      args.client_name = value;
    } else if (key == "--pid") {
      if (!parse_int(value, number) || number <= 0) return {std::nullopt, "--pid must be a process id"};
      args.pid = number;
      have_pid = true;
    } else if (key == "--poll-ms" || key == "--retry-wait-ms" || key == "--retries") {
      // Shared limit for the three numeric options, 600000 ms being ten minutes. Within it the
      // values are adjusted rather than refused: "--poll-ms 0" becomes 10, so that the wait for
      // the client does not spin, and "--retries 500" becomes 100.
      if (!parse_int(value, number) || number < 0 || number > 600000) return {std::nullopt, key + " must be a small number"};
      if (key == "--poll-ms") args.poll_interval = std::chrono::milliseconds(std::max<long long>(number, 10));
      if (key == "--retry-wait-ms") args.retry_wait = std::chrono::milliseconds(number);
      if (key == "--retries") args.retries = static_cast<int>(std::min<long long>(number, 100));
    } else {
      return {std::nullopt, "unknown option " + key};
    }
  }
  if (args.install_dir.empty() || args.staging_dir.empty() || args.log_path.empty() || !have_pid ||
      args.client_name.empty()) {
    return {std::nullopt, "needs --install, --staging, --pid, --log and --client"};
  }
  // A relative folder would depend on the working directory the helper happened to be started in.
  if (!args.install_dir.is_absolute() || !args.staging_dir.is_absolute()) {
    return {std::nullopt, "--install and --staging must be absolute folders"};
  }
  // Comparing canonical forms catches two spellings of one folder, such as "/x/a" and "/x/b/../a",
  // or a symlink to it. With equal folders, install_staged would move each file into the backup
  // and then find its source gone.
  if (fs::weakly_canonical(args.install_dir) == fs::weakly_canonical(args.staging_dir)) {
    return {std::nullopt, "--install and --staging must differ"};
  }
  return {std::move(args), ""};
}

// A path ending in a slash has an empty file name, so "/x/s/" is first cut to "/x/s"; without that
// the suffix would form a separate name inside the staging folder instead of "/x/s_previous"
// beside it.
fs::path backup_dir_for(const fs::path& staging) {
  fs::path folder = staging.lexically_normal();
  if (folder.filename().empty()) folder = folder.parent_path();
  return folder.parent_path() / (folder.filename().string() + "_previous");
}

CopyOutcome install_staged(const fs::path& staging, const fs::path& install, const fs::path& backup,
                           const CopyOptions& options) {
  CopyOutcome outcome;
  std::error_code ec;
  fs::remove_all(backup, ec);

  // The full list is read before the installation is touched. An unreadable staging folder
  // therefore returns directly, with nothing to undo and rolled_back left false.
  std::vector<fs::path> entries;
  for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec)) {
    entries.push_back(fs::relative(it->path(), staging));
  }
  if (ec) {
    outcome.error = "cannot read " + path_text(staging) + ": " + ec.message();
    return outcome;
  }
  // Sorted, a folder comes before everything in it.
  std::sort(entries.begin(), entries.end());

  std::vector<Replaced> replaced;
  std::vector<fs::path> created_dirs;
  // Every failure from here on must return through this lambda, because it alone runs the
  // rollback. It works on `replaced` and `created_dirs` by reference and so sees all that was
  // recorded up to the failing entry.
  auto fail = [&](std::string error) {
    const std::vector<fs::path> stranded = roll_back(replaced, created_dirs, options);
    outcome.ok = false;
    outcome.error = std::move(error);
    if (stranded.empty()) {
      std::error_code ignored;
      fs::remove_all(backup, ignored);
      outcome.rolled_back = true;
    } else {
      // The backup holds the only copy of these files now; removing it would lose them.
      // Appended piece by piece: gcc 12 misreads the temporaries of a chain of "+" (-Wrestrict).
      outcome.error += "; previous files not put back, kept in ";
      outcome.error += path_text(backup);
      outcome.error += ':';
      for (const fs::path& kept : stranded) {
        outcome.error += ' ';
        outcome.error += path_text(fs::relative(kept, backup));
      }
    }
    return outcome;
  };

  for (const fs::path& rel : entries) {
    if (options.before_entry) options.before_entry(rel);
    const fs::path source = staging / rel;
    const fs::path target = install / rel;
    // symlink_status looks at a link itself and not at what it points to, so a symlink in the
    // staging folder counts as neither folder nor regular file and is refused below. A missing
    // target is normal and gives a status for which exists() is false.
    const fs::file_status source_status = fs::symlink_status(source, ec);
    const fs::file_status target_status = fs::symlink_status(target, ec);
    std::string error;
    if (fs::is_directory(source_status)) {
      if (fs::is_directory(target_status)) continue;
      if (fs::exists(target_status)) return fail(path_text(target) + " is in the way of a folder");
      // create_directory returns false without an error when the folder is already there, so the
      // second test accepts one that appeared since the status was read.
      if (!with_retries(options, error, [&](std::error_code& e) { return fs::create_directory(target, e) || fs::is_directory(target); })) {
        return fail("cannot create " + path_text(target) + ": " + error);
      }
      created_dirs.push_back(target);
      continue;
    }
    if (!fs::is_regular_file(source_status)) return fail("unsupported entry in the update: " + path_text(rel));
    if (fs::is_directory(target_status)) return fail(path_text(target) + " is a folder in the way of a file");
    Replaced record{target, std::nullopt};
    if (fs::exists(target_status)) {
      const fs::path kept = backup / rel;
      // The result is not checked here: without the folder the move below fails and reports the
      // error.
      fs::create_directories(kept.parent_path(), ec);
      if (!with_retries(options, error, [&](std::error_code& e) { return move_file(target, kept, e); })) {
        return fail("cannot replace " + path_text(target) + ": " + error);
      }
      record.kept = kept;
    }
    // Recorded before the copy starts, so that a copy failing halfway is undone too: the partial
    // target is deleted and the kept file returns.
    replaced.push_back(record);
    if (!with_retries(options, error, [&](std::error_code& e) {
          return fs::copy_file(source, target, fs::copy_options::overwrite_existing, e);
        })) {
      return fail("cannot copy " + path_text(rel) + ": " + error);
    }
    ++outcome.files;
  }
  fs::remove_all(backup, ec);
  outcome.ok = true;
  return outcome;
}

// The file is opened and closed for each line, so a line can be read by others as soon as the call
// returns. Binary mode keeps the line end a single '\n' on Windows.
void append_log(const fs::path& log_path, const std::string& line) {
  std::error_code ec;
  fs::create_directories(log_path.parent_path(), ec);
  std::ofstream out(log_path, std::ios::app | std::ios::binary);
  if (!out) return;
  out << line << '\n';
}

namespace {

// The client gets no arguments, whatever it was first started with. A failed start is only logged
// and does not change the helper's exit code.
void start_client(const HelperArgs& args) {
  platform::SpawnOptions spawn;
  spawn.program = args.install_dir / args.client_name;
  spawn.working_dir = args.install_dir;
  const platform::SpawnResult started = platform::spawn_detached(spawn);
  if (!started.ok) append_log(args.log_path, "start failed: " + started.error);
}

}  // namespace

// The wait for the client has no time limit, and nothing in the installation is touched before it
// ends. Both outcomes end by starting the client, so the user is not left without a running
// program.
int run_helper(const HelperArgs& args) {
  append_log(args.log_path, "apply wait pid " + std::to_string(args.pid));
  while (platform::process_alive(args.pid)) std::this_thread::sleep_for(args.poll_interval);
  append_log(args.log_path, "copying");
  const CopyOutcome outcome = install_staged(args.staging_dir, args.install_dir, backup_dir_for(args.staging_dir),
                                             {.retries = args.retries, .retry_wait = args.retry_wait});
  if (!outcome.ok) {
    append_log(args.log_path, "copy failed: " + outcome.error);
    append_log(args.log_path, "FAIL");
    if (outcome.rolled_back) append_log(args.log_path, "rolled back");
    if (!args.failure_file.empty()) {
      try {
        write_json_atomic(args.failure_file, Json{{"error", outcome.error}, {"staging", path_text(args.staging_dir)}});
      } catch (const std::exception&) {
        // The log already tells the story; the client will just not mention it.
      }
    }
    // The staging folder is left in place on this path, so the same update can be tried again.
    start_client(args);
    return 1;
  }
  append_log(args.log_path, "copied " + std::to_string(outcome.files) + " files");
  std::error_code ec;
  // Staging and any note of an earlier failure go before the client starts, so it does not find a
  // finished update or an outdated failure. Errors here are ignored, as the new files are already
  // installed.
  fs::remove_all(args.staging_dir, ec);
  if (!args.failure_file.empty()) fs::remove(args.failure_file, ec);
  append_log(args.log_path, "done");
  start_client(args);
  return 0;
}

}  // namespace morlo::update_helper
