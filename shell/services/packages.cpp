// shell/services/packages.cpp — install folders, the launch description of what they hold, the
// streamed package download with its token rules, and the checked, all-or-nothing install.
#include "shell/services/packages.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <system_error>

#include <curl/curl.h>

#include "common/files.h"
#include "shell/services/catalog.h"
#include "shell/services/text_rules.h"
#include "shell/services/update_archive.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// The body buffer in Sink is reserved at this size and written out when it holds exactly this many
// bytes, so the file write and the progress report happen once per 256 KiB rather than once per
// libcurl callback.
constexpr std::size_t CHUNK = 256 * 1024;
// Counts redirects followed, not requests: the first request is hop 0, so five redirects lead to
// at most six requests and a sixth redirect fails.
constexpr int MAX_REDIRECTS = 5;

// Both spellings of an id map to the "com.local" form, which also names the install folder. The
// canonical ids map to themselves, so applying canonical_id twice gives the same result as once.
constexpr std::array<std::pair<const char*, const char*>, 4> ALIASES = {{
    {"com.morlo.3d-tavlo", "com.local.3d-tavlo"},
    {"com.morlo.3d-stakkor", "com.local.3d-stakkor"},
    {"com.local.3d-tavlo", "com.local.3d-tavlo"},
    {"com.local.3d-stakkor", "com.local.3d-stakkor"},
}};

// Order matters: find_executable takes the first of these that exists, ahead of any other program
// in the folder.
constexpr std::array<const char*, 4> PREFERRED_EXECUTABLES = {"3D_Tavlo.exe", "3D_Stakkor.exe", "main.exe",
                                                              "MorloGame.exe"};

std::string ascii_lower(std::string text) {
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which a
  // plain char holding a UTF-8 byte can be.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A missing key, a value that is not a string and an object that is not an object all give empty
// text, so callers test only for emptiness before applying a default.
std::string text_of(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

bool regular_file_at(const fs::path& path) {
  std::error_code ec;
  // The error_code overload turns an unreadable or missing path into false instead of an
  // exception.
  return fs::is_regular_file(path, ec);
}

// A relative path given by a manifest or archive, resolved inside `folder`; absent when it is
// absolute, drive-qualified or climbs out.
std::optional<fs::path> inside_path(const fs::path& folder, std::string_view relative) {
  if (relative.empty()) return std::nullopt;
  const fs::path given = utf8_path(relative);
  // On Windows "C:game.exe" has a root name without being absolute, and "\game.exe" has only a
  // root directory. Joining either to the folder could discard part or all of it, so both are
  // refused before the join.
  if (given.is_absolute() || given.has_root_name() || given.has_root_directory()) return std::nullopt;
  const fs::path joined = folder / given;
  // The join alone does not deal with ".." or links. "bin/../main.exe" passes because it ends up
  // inside, while "../main.exe" and "." are refused.
  if (!path_inside(folder, joined)) return std::nullopt;
  return joined;
}

// ---- Download ---------------------------------------------------------------------------------

struct Hop {
  int status = 0;
  std::string reason;
  std::string location;
  long long content_length = 0;
};

// Shared by both libcurl callbacks during one hop: on_header fills the Hop, and on_body reads its
// status to decide whether the bytes belong in the file. A fresh Sink is made for each hop, so the
// received count starts again at zero.
struct Sink {
  Hop* hop = nullptr;
  std::ofstream* out = nullptr;
  std::string buffer = {};
  long long received = 0;
  const DownloadProgress* progress = nullptr;
  bool write_failed = false;

  bool final_answer() const { return hop->status >= 200 && hop->status < 300; }

  // Writes the buffer out, then reports progress. Bytes are counted and the buffer cleared only
  // after a successful write. The total passed to the report is 0 when the answer gave no usable
  // Content-Length.
  bool flush() {
    if (buffer.empty()) return true;
    out->write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    if (!*out) {
      write_failed = true;
      return false;
    }
    received += static_cast<long long>(buffer.size());
    buffer.clear();
    if (progress && *progress) {
      try {
        (*progress)(received, hop->content_length);
      } catch (...) {
        // A failing progress report never stops the download.
      }
    }
    return true;
  }
};

std::string trim_ascii(std::string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(start, end - start));
}

// libcurl calls this once per header line. It returns the full byte count on every path, since any
// other count makes libcurl abort the transfer.
size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  std::string_view line(data, bytes);
  Hop& hop = *sink->hop;
  if (line.starts_with("HTTP/")) {
    // A transfer can deliver several header blocks, such as an interim 100 answer before the real
    // one. Resetting at each status line keeps a Location or length from an earlier block out of
    // the last.
    hop = Hop{};
    std::size_t first = line.find(' ');
    if (first != std::string_view::npos) {
      std::string_view rest = line.substr(first + 1);
      std::size_t second = rest.find(' ');
      // For "HTTP/1.1 404 Not Found" the text between the first two spaces gives 404 and the
      // remainder, trimmed of its line ending, gives "Not Found". HTTP/2 sends no reason text,
      // which leaves the reason empty and download_url to supply a standard one.
      hop.status = std::atoi(std::string(rest.substr(0, second)).c_str());
      hop.reason = second == std::string_view::npos ? "" : trim_ascii(rest.substr(second + 1));
    }
    return bytes;
  }
  std::size_t colon = line.find(':');
  if (colon == std::string_view::npos) return bytes;
  // Header names are case-insensitive, and HTTP/2 sends them in lower case.
  const std::string name = ascii_lower(std::string(line.substr(0, colon)));
  const std::string value = trim_ascii(line.substr(colon + 1));
  if (name == "location") hop.location = value;
  if (name == "content-length") {
    // std::stoll throws on text that is not a number or does not fit, and an exception must not
    // pass through libcurl's C code. Such values, like negative ones, become 0, meaning an unknown
    // length.
    try {
      hop.content_length = std::max(0LL, std::stoll(value));
    } catch (...) {
      hop.content_length = 0;
    }
  }
  return bytes;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t bytes = size * count;
  // Bodies of redirects and error pages are not the package.
  if (!sink->final_answer()) return bytes;
  std::string_view chunk(data, bytes);
  // A block may straddle the buffer limit. With 250 KiB buffered and 16 KiB arriving, 6 KiB fill
  // the buffer, it is flushed, and the other 10 KiB start the next one. The tail left at the end
  // of the transfer is flushed by download_url.
  while (!chunk.empty()) {
    const std::size_t room = CHUNK - sink->buffer.size();
    const std::size_t take = std::min(room, chunk.size());
    sink->buffer.append(chunk.substr(0, take));
    chunk.remove_prefix(take);
    // Returning fewer bytes than were given makes libcurl stop with a write error; write_failed
    // then tells download_url that the disk was the cause.
    if (sink->buffer.size() == CHUNK && !sink->flush()) return 0;
  }
  return bytes;
}

// The next address of a redirect, resolved against the address that answered it.
std::string resolve_location(const std::string& from, const std::string& location) {
  if (location.find("://") != std::string::npos) return location;
  const std::string origin = url_origin(from);
  // A location starting with "//" keeps only the scheme of the old address. It must be tested
  // before the single "/" case, which would match it too.
  if (location.starts_with("//")) return from.substr(0, from.find("://")) + ":" + location;
  if (location.starts_with("/")) return origin + location;
  // The query and fragment go first, so that a slash inside them is not taken for a path
  // separator. From the path "/files/v2/list?x=1", the location "pkg.zip" leads to
  // "/files/v2/pkg.zip".
  std::string base = from.substr(0, from.find_first_of("?#"));
  std::size_t slash = base.rfind('/');
  // When the address has no path, the last slash found is the one in "://", which lies within the
  // origin, so the location is placed directly under the root.
  if (slash == std::string::npos || slash < origin.size()) return origin + "/" + location;
  return base.substr(0, slash + 1) + location;
}

// The archive routines are shared with the updater and name the update package in their texts.
std::string package_words(std::string text) {
  const std::string from = "update package";
  // The replacement does not contain the searched words, so searching again from the same position
  // cannot loop forever.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), "game package");
  }
  return text;
}

}  // namespace

std::string canonical_id(std::string_view id) {
  for (const auto& [alias, canonical] : ALIASES) {
    if (id == alias) return canonical;
  }
  return std::string(id);
}

bool is_known_product(std::string_view id) { return is_catalog_id(canonical_id(id)); }

// Decides whether the session token may go to an address: the origin must equal the server's, and
// the connection must be https or stay on this machine. An address without a recognisable origin
// is refused, even if the server's is empty too.
bool bearer_allowed(std::string_view url, std::string_view server_base) {
  const std::string origin = url_origin(url);
  if (origin.empty() || origin != url_origin(server_base)) return false;
  return origin.starts_with("https://") || is_loopback_url(url);
}

// True only for something strictly below the folder; the folder itself gives false.
// weakly_canonical resolves links in the part that exists and normalises the rest, so the
// candidate need not exist yet. A resolution error counts as outside.
bool path_inside(const fs::path& folder, const fs::path& candidate) {
  std::error_code ec;
  const fs::path root = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path resolved = fs::weakly_canonical(candidate, ec);
  if (ec) return false;
  auto r = root.begin();
  auto c = resolved.begin();
  // Comparing whole components keeps "Games2" from passing as a child of "Games", which a text
  // prefix test would allow.
  for (; r != root.end(); ++r, ++c) {
    // A folder written with a trailing separator can end in an empty component, which has no
    // counterpart in the candidate and is skipped.
    if (r->empty() && std::next(r) == root.end()) break;
    if (c == resolved.end() || *r != *c) return false;
  }
  return c != resolved.end() && !c->empty();
}

std::optional<fs::path> find_executable(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) return std::nullopt;
  for (const char* name : PREFERRED_EXECUTABLES) {
    if (regular_file_at(folder / name)) return folder / name;
  }
  std::vector<fs::path> others;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    const std::string lower = ascii_lower(path_text(it->path().filename()));
    if (!lower.ends_with(".exe") || lower == "uninstall.exe" || lower.starts_with("vcruntime")) continue;
    others.push_back(it->path());
  }
  // Directory order is unspecified, so sorting makes the choice repeatable: with "b.exe", "a.exe"
  // and "uninstall.exe" present, the answer is "a.exe".
  std::sort(others.begin(), others.end());
  if (others.empty()) return std::nullopt;
  return others.front();
}

Packages::Packages(Context& context, ApiClient& api) : context_(context), api_(api) {}

fs::path Packages::install_root() const { return context_.paths.user_root / "Games"; }

// Only an id that is_catalog_id accepts after canonicalising becomes a folder name, so arbitrary
// id text never reaches the file system through here.
std::optional<fs::path> Packages::install_dir(std::string_view id) const {
  const std::string canonical = canonical_id(id);
  if (!is_catalog_id(canonical)) return std::nullopt;
  return install_root() / canonical;
}

// Looks a game up in the development list beside the shell, and only when the shell does not run
// as an installed copy. The first record whose canonical id matches wins, whichever alias it uses;
// an unreadable or malformed list counts as no entry.
std::optional<DevProduct> Packages::local_product(std::string_view id) {
  if (context_.paths.installed) return std::nullopt;
  const std::string canonical = canonical_id(id);
  if (!is_catalog_id(canonical)) return std::nullopt;
  std::optional<std::string> text = context_.files->read(context_.paths.shell_dir / "library_local.json");
  if (!text) return std::nullopt;
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !parsed.value.is_object()) return std::nullopt;
  auto products = parsed.value.find("products");
  if (products == parsed.value.end() || !products->is_array()) return std::nullopt;
  for (const Json& record : *products) {
    if (!record.is_object() || canonical_id(text_of(record, "id")) != canonical) continue;
    DevProduct product{.id = text_of(record, "id"), .title = text_of(record, "title"), .version = text_of(record, "version")};
    auto launch = record.find("launch");
    if (launch != record.end() && launch->is_object()) {
      std::string type = text_of(*launch, "type");
      product.launch.type = type.empty() ? "executable" : type;
      product.launch.path = utf8_path(text_of(*launch, "path"));
      product.launch.cwd = utf8_path(text_of(*launch, "cwd"));
      product.launch.module_or_script = text_of(*launch, "module_or_script");
    } else {
      // An empty type matches neither branch in is_installed, so a record without a launch object
      // is found but not counted as installed.
      product.launch.type = "";
    }
    return product;
  }
  return std::nullopt;
}

// Works out how to start a game from the manifest in its folder. A manifest without a usable entry
// object is treated as an executable without a path, which leads to find_executable; an unknown
// type gives nothing.
std::optional<LaunchDescription> Packages::launch_from_manifest(const fs::path& folder) {
  std::optional<std::string> text = context_.files->read(folder / MANIFEST_NAME);
  if (!text) return std::nullopt;
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !parsed.value.is_object()) return std::nullopt;
  auto entry_it = parsed.value.find("entry");
  const Json entry = entry_it != parsed.value.end() && entry_it->is_object() ? *entry_it : Json::object();
  std::string type = text_of(entry, "type");
  if (type.empty()) type = "executable";
  const std::string path = text_of(entry, "path");
  if (type == "executable") {
    std::optional<fs::path> program;
    if (!path.empty()) {
      // The entry must name a file inside the install folder; anything else is not launched.
      program = inside_path(folder, path);
      if (!program) return std::nullopt;
    } else {
      program = find_executable(folder);
    }
    if (!program || !regular_file_at(*program)) return std::nullopt;
    return LaunchDescription{.type = "executable", .path = *program};
  }
  if (type == "python" || type == "python_module") {
    // The script is taken from "module_or_script", then "path", then "main.py". It stays relative
    // in the result, because the folder is handed over as the working directory.
    std::string script = text_of(entry, "module_or_script");
    if (script.empty()) script = path;
    if (script.empty()) script = "main.py";
    if (!inside_path(folder, script)) return std::nullopt;
    return LaunchDescription{.type = "python", .cwd = folder, .module_or_script = script};
  }
  return std::nullopt;
}

std::optional<LaunchDescription> Packages::installed_launch(std::string_view id) {
  std::optional<fs::path> folder = install_dir(id);
  if (!folder) return std::nullopt;
  std::error_code ec;
  if (!fs::is_directory(*folder, ec)) return std::nullopt;
  if (std::optional<LaunchDescription> described = launch_from_manifest(*folder)) return described;
  // Reached when the manifest is missing or yields no launch description, so a folder holding only
  // a program still counts as installed.
  if (std::optional<fs::path> program = find_executable(*folder)) {
    return LaunchDescription{.type = "executable", .path = *program};
  }
  return std::nullopt;
}

bool Packages::is_installed(std::string_view id) {
  if (installed_launch(id)) return true;
  std::optional<DevProduct> dev = local_product(id);
  if (!dev) return false;
  if (dev->launch.type == "executable") return regular_file_at(dev->launch.path);
  if (dev->launch.type == "python") return regular_file_at(dev->launch.cwd / utf8_path(dev->launch.module_or_script));
  return false;
}

// Replaces a game's folder with the contents of an archive. The hash and every member name are
// checked before anything is written, extraction goes to a temporary folder, and the existing
// installation is touched only in the final renames. Failures come back as an OpResult with a
// message.
OpResult Packages::install_from_zip(std::string_view id, const fs::path& zip_path, std::string_view expected_sha256) {
  std::optional<fs::path> target = install_dir(id);
  if (!target) return {false, "Not a game of the catalog: " + std::string(id)};
  const std::string canonical = canonical_id(id);

  std::string actual;
  try {
    actual = sha256_file(zip_path);
  } catch (const std::exception& error) {
    return {false, error.what()};
  }
  // Only the expected hash is trimmed and lower-cased, so the comparison relies on sha256_file
  // returning lower-case hex. An empty expected hash is refused: a package cannot be installed
  // without one.
  const std::string expected = ascii_lower(trim(expected_sha256));
  if (expected.empty() || expected != actual) return {false, "Package hash mismatch"};

  std::error_code ec;
  const fs::path root = install_root();
  fs::path temp;
  auto cleanup = [&] {
    std::error_code ignored;
    if (!temp.empty()) fs::remove_all(temp, ignored);
  };
  try {
    const std::vector<ZipMember> members = list_zip(zip_path);
    for (const ZipMember& member : members) {
      if (unsafe_member_reason(member).empty()) continue;
      std::string shown = member.name;
      // A NUL byte in a member name would cut the message short wherever it is handled as a C
      // string.
      std::replace(shown.begin(), shown.end(), '\0', ' ');
      return {false, "Refusing unsafe zip path: " + shown};
    }

    fs::create_directories(root, ec);
    if (ec) return {false, "Cannot create " + path_text(root) + ": " + ec.message()};
    // Beside the install folder, so the finished tree moves into place by a rename.
    temp = root / ("morlo_pkg_" + context_.random->hex(8));
    fs::create_directory(temp, ec);
    if (ec) {
      temp.clear();
      return {false, "Cannot create a temporary folder: " + ec.message()};
    }
    extract_zip(zip_path, temp);

    fs::path content = temp;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(temp, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
    if (ec) throw std::runtime_error("cannot list " + path_text(temp) + ": " + ec.message());
    // An archive that wraps everything in one folder is unwrapped: with only "Game/main.exe"
    // inside, "Game" itself becomes the install folder and main.exe sits at its top. A second
    // entry beside it, even a single file, keeps the layout as it is. A link is not followed.
    if (entries.size() == 1 && entries.front().is_directory(ec) && !entries.front().is_symlink(ec)) {
      content = entries.front().path();
    }

    // The swap: the old folder steps aside, the new one takes its name, the old one goes.
    fs::path old;
    // symlink_status looks at the entry itself, so a link whose target is gone still counts as
    // occupying the name and is moved aside.
    if (fs::exists(fs::symlink_status(*target, ec))) {
      old = root / ("morlo_old_" + context_.random->hex(8));
      fs::rename(*target, old, ec);
      if (ec) throw std::runtime_error("cannot replace " + path_text(*target) + ": " + ec.message());
    }
    fs::rename(content, *target, ec);
    if (ec) {
      const std::string why = ec.message();
      std::error_code ignored;
      // Puts the previous installation back under its name before reporting the failure; the
      // reason is saved first, so that the original error is the one shown.
      if (!old.empty()) fs::rename(old, *target, ignored);
      throw std::runtime_error("cannot move the new files into " + path_text(*target) + ": " + why);
    }
    // The new tree is already in place, so a failure to delete the old one does not change the
    // result.
    if (!old.empty()) fs::remove_all(old, ec);
    cleanup();
    return {true, "Installed " + canonical};
  } catch (const std::exception& error) {
    cleanup();
    return {false, package_words(error.what())};
  }
}

// Streams one address to a file and throws DownloadError on failure. Each pass of the loop is a
// complete request with its own address checks, token decision and freshly truncated file.
void Packages::download_url(const std::string& url, const fs::path& destination, const DownloadOptions& options) {
  static std::once_flag curl_ready;
  // libcurl's global setup must precede its other use and was not thread-safe in older releases,
  // so it runs once for the whole process.
  std::call_once(curl_ready, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::error_code ec;
  if (destination.has_parent_path()) fs::create_directories(destination.parent_path(), ec);
  if (ec) throw DownloadError("cannot create " + path_text(destination.parent_path()) + ": " + ec.message());

  const std::string token = api_.token();
  const std::string server_base = api_.api_url();
  // Evaluated anew for each hop: a redirect to another origin is requested without the
  // Authorization header, even when the first request carried it.
  auto token_allowed = [&](const std::string& address) { return !token.empty() && bearer_allowed(address, server_base); };

  std::string address = url;
  for (int hop_count = 0;; ++hop_count) {
    if (!is_clean_url(address)) throw DownloadError("refusing the address " + shown_url(address));
    if (!is_http_address(address)) throw DownloadError("refusing to download from " + address);
    std::ofstream out(destination, std::ios::binary | std::ios::trunc);
    if (!out) throw DownloadError("cannot write " + path_text(destination));

    Hop hop;
    Sink sink{.hop = &hop, .out = &out, .buffer = {}, .received = 0, .progress = &options.progress};
    sink.buffer.reserve(CHUNK);
    CURL* curl = curl_easy_init();
    if (!curl) throw DownloadError("could not start an HTTP transfer");
    curl_slist* headers = curl_slist_append(nullptr, "User-Agent: MorloClient/1.0");
    if (token_allowed(address)) headers = curl_slist_append(headers, ("Authorization: Bearer " + token).c_str());
    char error_text[CURL_ERROR_SIZE] = {0};
    const double timeout = options.timeout_seconds > 0 ? options.timeout_seconds : 600;
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed here, one hop at a time, so the token rule is applied to each.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    // There is no limit on the total time. The timeout bounds connecting, and separately how long
    // the transfer may stay below one byte per second, so a large package on a slow line can
    // finish while a stalled one is dropped. The minimum of 1 matters because a low-speed time of
    // 0 would switch that check off.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeout * 1000));
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(timeout)));
    const CURLcode code = curl_easy_perform(curl);
    // libcurl does not copy the header list, so it can be freed only once the transfer is over.
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    // Closes the file before removing it, since Windows does not delete a file that is still open
    // this way, then throws; nothing after a call to it runs.
    auto fail = [&](const std::string& why) {
      out.close();
      std::error_code ignored;
      fs::remove(destination, ignored);
      throw DownloadError(why);
    };
    if (code != CURLE_OK) {
      // Tested first because libcurl would describe a full disk only as a failed write callback.
      if (sink.write_failed) fail("cannot write " + path_text(destination));
      fail(error_text[0] ? std::string(error_text) : std::string(curl_easy_strerror(code)));
    }
    // A 3xx answer without a Location has nowhere to go and falls through to the HTTP error below.
    if (hop.status >= 300 && hop.status < 400 && !hop.location.empty()) {
      if (hop_count >= MAX_REDIRECTS) fail("too many redirects");
      out.close();
      address = resolve_location(address, hop.location);
      continue;
    }
    if (hop.status < 200 || hop.status >= 300) {
      fail("HTTP Error " + std::to_string(hop.status) + ": " +
           (hop.reason.empty() ? standard_reason(hop.status) : hop.reason));
    }
    // Writes the remainder that never filled the buffer: of a 600 KiB package, 512 KiB went out in
    // two flushes and 88 KiB are still waiting here.
    if (!sink.flush()) fail("cannot write " + path_text(destination));
    out.close();
    // Closing pushes out what the stream itself still buffers, so a disk error may only show up
    // now.
    if (!out) fail("cannot write " + path_text(destination));
    return;
  }
}

// Tries the cheapest answer first: an existing install, then a download when an address is given,
// then a development copy. A development copy does not prevent a download, because the first check
// looks only at the install folder.
OpResult Packages::ensure_installed(std::string_view id, std::string_view url, std::string_view sha256,
                                    DownloadProgress progress) {
  if (!is_known_product(id)) return {false, "Not a game of the catalog: " + std::string(id)};
  if (installed_launch(id)) return {true, "Already installed"};
  if (!url.empty()) {
    std::error_code ec;
    const fs::path temp = fs::temp_directory_path(ec) / ("morlo_dl_" + context_.random->hex(8));
    OpResult result;
    try {
      fs::create_directories(temp);
      download_url(std::string(url), temp / "pkg.zip", {.progress = std::move(progress)});
      result = install_from_zip(id, temp / "pkg.zip", sha256);
    } catch (const std::exception& error) {
      result = {false, error.what()};
    }
    // Runs after success and failure alike, as exceptions were already turned into a result above.
    fs::remove_all(temp, ec);
    return result;
  }
  if (is_installed(id)) return {true, "Ready (dev path)"};
  return {false,
          "Game files are not on this PC yet. After the installer/CDN is up, Morlo will download them here "
          "automatically."};
}

}  // namespace morlo::services
