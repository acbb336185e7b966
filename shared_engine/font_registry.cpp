// shared_engine/font_registry.cpp — font id to font file: registry, built-in table, guesses.
#include "shared_engine/font_registry.h"

#include <algorithm>
#include <array>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "common/files.h"
#include "common/json.h"
#include "platform/platform.h"

#ifndef MORLO_ENGINE_DIR
// Fallback used when the build defines no engine folder. It is relative, so it resolves against
// the working directory of the process.
#define MORLO_ENGINE_DIR "shared_engine"
#endif

namespace morlo::engine {
namespace fs = std::filesystem;

namespace {

struct BuiltinFont {
  std::string_view id;
  // Both lists are in order of preference, and a search inside one folder tries the names from
  // first to last.
  std::vector<std::string_view> regular;
  std::vector<std::string_view> bold;
};

// The Windows names come first; the Linux stand-ins after them are metric-compatible (Liberation)
// or the nearest look-alike (DejaVu), so layouts measure the same on both systems.
const std::vector<BuiltinFont>& builtin_fonts() {
  static const std::vector<BuiltinFont> table = {
      {"arial",
       {"arial.ttf", "Arial.ttf", "LiberationSans-Regular.ttf", "DejaVuSans.ttf"},
       {"arialbd.ttf", "Arialbd.ttf", "LiberationSans-Bold.ttf", "DejaVuSans-Bold.ttf"}},
      {"segoe",
       {"segoeui.ttf", "SegoeUI.ttf", "DejaVuSans.ttf", "LiberationSans-Regular.ttf"},
       {"segoeuib.ttf", "SegoeUIB.ttf", "DejaVuSans-Bold.ttf", "LiberationSans-Bold.ttf"}},
      {"consolas",
       {"consola.ttf", "Consolas.ttf", "DejaVuSansMono.ttf", "LiberationMono-Regular.ttf"},
       {"consolab.ttf", "Consolab.ttf", "DejaVuSansMono-Bold.ttf", "LiberationMono-Bold.ttf"}},
      {"times",
       {"times.ttf", "Times.ttf", "LiberationSerif-Regular.ttf", "DejaVuSerif.ttf"},
       {"timesbd.ttf", "Timesbd.ttf", "LiberationSerif-Bold.ttf", "DejaVuSerif-Bold.ttf"}},
      {"courier",
       {"cour.ttf", "LiberationMono-Regular.ttf", "DejaVuSansMono.ttf"},
       {"courbd.ttf", "LiberationMono-Bold.ttf", "DejaVuSansMono-Bold.ttf"}},
  };
  return table;
}

// The result points into the function-local static table, so it stays valid until the process
// exits. Null means the id is not built in, which sends font_file_candidates on to guessing. The
// id must already be normalised, because the comparison is exact.
const BuiltinFont* find_builtin(std::string_view id) {
  for (const auto& font : builtin_fonts()) {
    if (font.id == id) return &font;
  }
  return nullptr;
}

// Folds only A to Z, independently of the locale. Bytes of multi-byte UTF-8 characters pass
// through unchanged, so names differing only in the case of an accented letter stay different.
std::string ascii_lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view trim(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

FontFolders default_folders() {
  return FontFolders{.engine_dir = fs::path(MORLO_ENGINE_DIR), .system_dirs = platform::system_font_dirs()};
}

struct RegistryState {
  bool loaded = false;
  FontRegistry fonts{};
  // Write time of the registry file when it was last parsed. It is absent when the file was
  // missing or its time could not be read, and then the next load does not reuse the stored fonts.
  std::optional<fs::file_time_type> mtime{};
  // Cached result of installed_font_ids. Storing a freshly parsed registry leaves it absent, so
  // the list is rebuilt from the new fonts.
  std::optional<std::vector<std::string>> installed_ids{};
};

// Process-wide, main thread only, like the atlas caches.
struct FontState {
  std::optional<FontFolders> folders;
  RegistryState registry;
  // Lower-cased file name -> first path found under the system folders (sorted walk).
  std::optional<std::unordered_map<std::string, fs::path>> system_index;
};

FontState& state() {
  static FontState s;
  return s;
}

// The error-code overload turns an unreadable or missing path into false instead of an exception;
// is_file does the same.
bool is_dir(const fs::path& path) {
  std::error_code ec;
  return fs::is_directory(path, ec);
}

bool is_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

// The engine's own folders, searched without their sub-folders.
std::vector<fs::path> engine_search_dirs() {
  const fs::path& engine = font_folders().engine_dir;
  // With "/opt/app/shared_engine" the folders are "/opt/app/shared_engine/assets/fonts",
  // "/opt/app/assets/fonts" and "/opt/app/fonts". A trailing slash on the engine folder would make
  // parent_path return that same folder, so the last two would be looked for inside it. For a bare
  // "shared_engine" the parent is empty and they become relative to the working directory.
  fs::path parent = engine.parent_path();
  return {engine / "assets" / "fonts", parent / "assets" / "fonts", parent / "fonts"};
}

// Built on the first lookup and kept until the folders are set or reset, because walking whole
// font trees for each name would be slow. Files added to the system folders meanwhile are not
// seen.
const std::unordered_map<std::string, fs::path>& system_index() {
  auto& s = state();
  if (!s.system_index) {
    std::unordered_map<std::string, fs::path> index;
    for (const auto& root : font_folders().system_dirs) {
      std::vector<fs::path> files;
      std::error_code ec;
      fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
      // An error ends the walk of this root only. The files gathered up to then are still indexed,
      // and a root that does not exist adds none.
      for (; !ec && it != end; it.increment(ec)) {
        std::error_code type_ec;
        if (it->is_regular_file(type_ec)) files.push_back(it->path());
      }
      // Directory iteration order is unspecified, so sorting makes the winner among equal names
      // repeatable. emplace keeps the entry already there, so an earlier root beats a later one,
      // and within a root the lowest path wins.
      std::sort(files.begin(), files.end());
      for (const auto& file : files) index.emplace(ascii_lower(file.filename().string()), file);
    }
    s.system_index = std::move(index);
  }
  return *s.system_index;
}

// The file of that name directly in the folder, matched without regard to case (as the Windows
// fonts folder matches), so "lilitaone-regular.ttf" finds "LilitaOne-Regular.ttf".
std::optional<fs::path> find_in_engine_dir(const fs::path& dir, std::string_view name) {
  fs::path exact = dir / fs::path(std::string(name));
  // An exact match avoids scanning the folder, and it also wins over files that differ from the
  // name only in case.
  if (is_file(exact)) return exact;
  std::string wanted = ascii_lower(name);
  std::vector<fs::path> matches;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (ascii_lower(it->path().filename().string()) == wanted && is_file(it->path())) matches.push_back(it->path());
  }
  if (matches.empty()) return std::nullopt;
  // On a case-sensitive file system several files can match; the sort makes the choice independent
  // of directory order.
  std::sort(matches.begin(), matches.end());
  return matches.front();
}

// A search folder: one of the engine's (flat) or the system folders taken together (indexed).
struct SearchDir {
  fs::path dir;
  bool system = false;
};

std::vector<SearchDir> existing_search_dirs() {
  std::vector<SearchDir> out;
  for (auto& dir : engine_search_dirs()) {
    if (is_dir(dir)) out.push_back({dir, false});
  }
  bool any_system = false;
  for (const auto& dir : font_folders().system_dirs) any_system = any_system || is_dir(dir);
  // The single system entry has an empty path, since find_in consults the index instead. It comes
  // last, so the engine's own folders take precedence.
  if (any_system) out.push_back({{}, true});
  return out;
}

std::optional<fs::path> find_in(const SearchDir& where, std::string_view name) {
  // Names can come from the registry file or a caller's id. Joining an absolute name to a folder
  // would drop the folder, and ".." would climb out of it, so such names are rejected before a
  // path is built.
  if (!is_plain_file_name(name)) return std::nullopt;
  if (!where.system) return find_in_engine_dir(where.dir, name);
  const auto& index = system_index();
  auto it = index.find(ascii_lower(name));
  // The index may be older than the disk, so a file deleted since the walk is treated as not
  // found.
  if (it == index.end() || !is_file(it->second)) return std::nullopt;
  return it->second;
}

void add_unique(std::vector<fs::path>& out, fs::path path) {
  if (std::find(out.begin(), out.end(), path) == out.end()) out.push_back(std::move(path));
}

void add_table_candidates(std::vector<fs::path>& out, const BuiltinFont& font, bool bold,
                          const std::vector<SearchDir>& dirs) {
  std::vector<std::string_view> names;
  if (bold) names = font.bold;
  names.insert(names.end(), font.regular.begin(), font.regular.end());
  // Folders are the outer loop: a regular face in an earlier folder wins over a bold face later.
  for (const auto& dir : dirs) {
    for (auto name : names) {
      if (auto found = find_in(dir, name)) add_unique(out, *found);
    }
  }
}

}  // namespace

const FontFolders& font_folders() {
  auto& s = state();
  // Defaults are filled in on first use, so folders set earlier mean the platform is not asked
  // here. The returned reference must not be kept across set_font_folders or reset_font_folders.
  if (!s.folders) s.folders = default_folders();
  return *s.folders;
}

void set_font_folders(FontFolders folders) {
  auto& s = state();
  s.folders = std::move(folders);
  // The registry and the index were both derived from the old folders. Leaving either in place
  // would keep returning files from there.
  s.registry = RegistryState{};
  s.system_index.reset();
}

void set_font_engine_dir(const fs::path& engine_dir) {
  set_font_folders({.engine_dir = engine_dir, .system_dirs = platform::system_font_dirs()});
}

void reset_font_folders() {
  auto& s = state();
  s.folders.reset();
  s.registry = RegistryState{};
  s.system_index.reset();
}

// "  Arial " becomes "arial", and an empty or all-blank id becomes "arial" too. Registry keys get
// the same trimming and folding, which is what lets lookups match.
std::string normalize_font_id(std::string_view font_type) {
  std::string id = ascii_lower(trim(font_type));
  return id.empty() ? std::string("arial") : id;
}

bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    if (c == '/' || c == '\\' || c == ':' || c == '\0') return false;
  }
  return true;
}

fs::path font_registry_path() { return font_folders().engine_dir / "assets" / "fonts" / "google_fonts_registry.json"; }

// The returned reference is to shared state whose contents a later call may replace, so iterators
// into it must not be held across another load.
const FontRegistry& load_google_fonts_registry() {
  auto& reg = state().registry;
  fs::path path = font_registry_path();
  if (!is_file(path)) {
    // No write time is stored, so a registry file that appears later is parsed by the next load.
    reg = RegistryState{.loaded = true, .installed_ids = std::vector<std::string>{}};
    return reg.fonts;
  }
  std::optional<fs::file_time_type> mtime;
  {
    std::error_code ec;
    auto t = fs::last_write_time(path, ec);
    if (!ec) mtime = t;
  }
  if (reg.loaded && mtime && reg.mtime && *mtime == *reg.mtime) return reg.fonts;

  FontRegistry fonts;
  bool ok = false;
  if (auto bytes = read_file(path)) {
    JsonParse parsed = parse_json(*bytes);
    if (parsed.ok) {
      ok = true;
      const Json& doc = parsed.value;
      if (doc.is_object() && doc.contains("fonts") && doc["fonts"].is_object()) {
        for (const auto& [raw_id, entry] : doc["fonts"].items()) {
          if (!entry.is_object()) continue;
          auto regular = entry.find("regular");
          // An entry needs a non-empty regular file name; one without it is skipped and the others
          // still load. Bold is optional, and an empty bold makes font_file_candidates use the
          // regular file for both weights.
          if (regular == entry.end() || !regular->is_string() || regular->get<std::string>().empty()) continue;
          FontRegistryEntry e{.regular = regular->get<std::string>()};
          auto bold = entry.find("bold");
          if (bold != entry.end() && bold->is_string()) e.bold = bold->get<std::string>();
          std::string id = ascii_lower(trim(raw_id));
          if (id.empty()) continue;
          // Ids that become equal after trimming and folding share one key, and the entry iterated
          // last replaces the earlier ones.
          fonts[id] = std::move(e);
        }
      }
    }
  }
  if (ok) {
    reg = RegistryState{.loaded = true, .fonts = std::move(fonts), .mtime = mtime};
  } else {
    // Remember the broken file's time so an unchanged broken file is not parsed again.
    reg = RegistryState{.loaded = true, .mtime = mtime, .installed_ids = std::vector<std::string>{}};
  }
  return reg.fonts;
}

std::vector<std::string> installed_font_ids() {
  auto& reg = state().registry;
  if (reg.installed_ids) return *reg.installed_ids;
  const FontRegistry& fonts = load_google_fonts_registry();
  // The load may have filled the list itself, with an empty one for a missing or unparsable file.
  // reg refers to the shared state, so that change is visible here.
  if (reg.installed_ids) return *reg.installed_ids;
  std::vector<std::string> ids;
  // "cinzel" leads the list when present: abel, cinzel, lora comes out as cinzel, abel, lora.
  if (fonts.count("cinzel")) ids.push_back("cinzel");
  // std::map orders by bytes, which for UTF-8 ids is code-point order.
  for (const auto& [id, entry] : fonts) {
    if (id != "cinzel") ids.push_back(id);
  }
  reg.installed_ids = ids;
  return ids;
}

// Candidates run from most to least preferred: the registry's file, then the built-in names or the
// guesses, then arial's files if no guess added anything. Each path appears once, and the list is
// empty when nothing is found.
std::vector<fs::path> font_file_candidates(std::string_view font_type, bool bold) {
  std::string key = normalize_font_id(font_type);
  std::vector<SearchDir> dirs = existing_search_dirs();
  std::vector<fs::path> out;

  const FontRegistry& registry = load_google_fonts_registry();
  if (auto it = registry.find(key); it != registry.end()) {
    const std::string& file = (bold && !it->second.bold.empty()) ? it->second.bold : it->second.regular;
    for (const auto& dir : dirs) {
      if (auto found = find_in(dir, file)) add_unique(out, *found);
    }
  }

  const BuiltinFont* table = find_builtin(key);
  if (!table) {
    // Guesses are built from the id, so an id that is no plain file name never reaches the disk.
    const std::array<std::string, 4> guesses = {key + ".ttf", key + ".otf", key + "-Regular.ttf", key + "-Bold.ttf"};
    std::size_t before = out.size();
    for (const auto& dir : dirs) {
      for (const auto& guess : guesses) {
        if (auto found = find_in(dir, guess)) add_unique(out, *found);
      }
    }
    // A guess that finds the file the registry already supplied adds nothing, so the size is
    // unchanged and arial's files still follow as a fallback.
    if (out.size() == before) table = find_builtin("arial");
  }
  if (table) add_table_candidates(out, *table, bold, dirs);
  return out;
}

std::vector<fs::path> fallback_font_files(bool bold) {
  std::vector<std::string_view> names;
  if (bold) names.push_back("DejaVuSans-Bold.ttf");
  names.insert(names.end(), {"DejaVuSans.ttf", "segoeui.ttf", "seguisym.ttf", "arial.ttf"});
  std::vector<fs::path> out;
  const std::vector<SearchDir> dirs = existing_search_dirs();
  // Names are the outer loop here, the reverse of add_table_candidates: DejaVuSans.ttf in a system
  // folder comes before arial.ttf in an engine folder.
  for (auto name : names) {
    for (const auto& dir : dirs) {
      if (auto found = find_in(dir, name)) add_unique(out, *found);
    }
  }
  return out;
}

// Candidates are only known to be regular files; their contents are not read here.
std::optional<fs::path> resolve_font_path(std::string_view font_type, bool bold) {
  auto candidates = font_file_candidates(font_type, bold);
  if (candidates.empty()) return std::nullopt;
  return candidates.front();
}

}  // namespace morlo::engine
