// designer/model/export.cpp — writing a standalone game folder from a project.
#include "designer/model/export.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <system_error>
#include <utility>

#include "common/files.h"
#include "common/utf8.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/model_log.h"
#include "designer/model/project_document.h"
#include "designer/model/project_files.h"
#include "designer/model/text_rules.h"
#include "platform/platform.h"

namespace morlo::model {

namespace fs = std::filesystem;

namespace {

void export_log(const std::string& message) { model_log("export", message); }

// The record lives in a function-local static, made on first use, so it does not depend on the
// order in which other files' statics are set up. The returned reference lets set_export_runtime
// write the same record that export_runtime reads; an empty optional means nothing was installed.
std::optional<ExportRuntime>& installed_runtime() {
  static std::optional<ExportRuntime> runtime;
  return runtime;
}

// JSON has no spelling for NaN or infinity, so a single such value makes object_bounds give up on
// the whole object and not write a broken box.
bool finite_all(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}

// The bounds record of one indexed object, or absent when its geometry is no set of numbers.
std::optional<Json> object_bounds(const EditorObject& o) {
  Json b = Json::object();
  if (o.kind == KIND_RECTANGLE) {
    // x and y are the centre of a rectangle: x = 100 with rect_w = 60 gives x0 = 70 and x1 = 130.
    // The box is the unrotated one; the rotation is stored beside it, so a reader has to apply it
    // itself.
    if (!finite_all({o.x, o.y, o.rect_w, o.rect_h, o.rotation})) return std::nullopt;
    b["x0"] = o.x - o.rect_w / 2.0;
    b["y0"] = o.y - o.rect_h / 2.0;
    b["x1"] = o.x + o.rect_w / 2.0;
    b["y1"] = o.y + o.rect_h / 2.0;
    b["cx"] = o.x;
    b["cy"] = o.y;
    b["rot"] = o.rotation;
  } else if (o.kind == KIND_LINE) {
    if (!finite_all({o.x0, o.y0, o.x1, o.y1, o.line_width})) return std::nullopt;
    // The two end points are taken as they are, not sorted, so x0 can be greater than x1 here,
    // unlike in a triangle's box.
    b["x0"] = o.x0;
    b["y0"] = o.y0;
    b["x1"] = o.x1;
    b["y1"] = o.y1;
    // A width of zero is recorded as 2.0, so a line without a set width still gets a strip with
    // some thickness.
    b["w"] = o.line_width == 0.0 ? 2.0 : o.line_width;
  } else if (o.kind == KIND_TRIANGLE) {
    if (!finite_all({o.tx0, o.ty0, o.tx1, o.ty1, o.tx2, o.ty2})) return std::nullopt;
    // The box spans the outermost corners: (0,0), (10,5) and (4,8) give x0 = 0, y0 = 0, x1 = 10,
    // y1 = 8. It covers more than the triangle does, so the exact corners go along in pts.
    b["x0"] = std::min({o.tx0, o.tx1, o.tx2});
    b["y0"] = std::min({o.ty0, o.ty1, o.ty2});
    b["x1"] = std::max({o.tx0, o.tx1, o.tx2});
    b["y1"] = std::max({o.ty0, o.ty1, o.ty2});
    b["pts"] = Json::array({Json::array({o.tx0, o.ty0}), Json::array({o.tx1, o.ty1}), Json::array({o.tx2, o.ty2})});
  } else {
    // For the remaining kinds only the position is read, and the box is a fixed 80 by 40 around
    // it. At x = 100, y = 50 it runs from (60, 30) to (140, 70).
    if (!finite_all({o.x, o.y})) return std::nullopt;
    b["x0"] = o.x - 40.0;
    b["y0"] = o.y - 20.0;
    b["x1"] = o.x + 40.0;
    b["y1"] = o.y + 20.0;
    b["cx"] = o.x;
    b["cy"] = o.y;
  }
  return b;
}

void index_state(const EditorState& state, const std::string& key, Json& states) {
  Json records = Json::array();
  for (const ObjectPtr& object : state.objects) {
    // Either sign is enough to be indexed: an object without the hitbox flag still counts when it
    // has actions, and one with the flag counts even when its action list is empty.
    if (!object->has_hitbox && object->hitbox_actions.empty()) continue;
    std::optional<Json> bounds = object_bounds(*object);
    // Only this object is dropped; the state still gets its entry with the objects whose numbers
    // are usable.
    if (!bounds) continue;
    Json record = Json::object();
    record["name"] = object->name;
    record["kind"] = object->kind;
    record["bounds"] = std::move(*bounds);
    record["actions"] = Json(object->hitbox_actions);
    record["show_when_var"] = object->show_when_var;
    record["show_when_var_value"] = object->show_when_equals;
    record["conditions"] = Json(object->condition_tags);
    records.push_back(std::move(record));
  }
  // A later state with the same key replaces the earlier one's list, keeping its place.
  states[key] = Json{{"hitboxes", std::move(records)}};
}

// Whether `inner` is `outer` or lies inside it (both made absolute and resolved as far as they exist).
bool is_within(const fs::path& inner, const fs::path& outer) {
  // Resolving both sides follows links in the part of the path that exists, so a folder reached
  // through a link is compared by its real place. Parts that do not exist yet are kept as written,
  // which a new destination needs.
  std::error_code ec;
  const fs::path a = fs::weakly_canonical(fs::absolute(inner, ec), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(outer, ec), ec);
  if (ec) return false;
  auto ai = a.begin();
  // The paths are compared part by part, not as text, so /a/bc is not taken to lie inside /a/b.
  // Equal paths run through the loop without a difference and count as within.
  for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
    if (bi->empty()) continue;  // a trailing separator
    if (ai == a.end() || *ai != *bi) return false;
  }
  return true;
}

// The relative paths (generic form) an earlier export recorded in its manifest.
std::set<std::string> files_of_earlier_export(const fs::path& dest) {
  std::set<std::string> files;
  const JsonFileRead read = read_json_file(dest / std::string(EXPORT_MANIFEST_FILE));
  // A missing, unreadable or oddly shaped manifest gives an empty set. The caller then accepts
  // only files with the names it is about to write, so a damaged manifest makes the check
  // stricter, not looser.
  if (!read.ok || !read.value.is_object()) return files;
  const auto listed = read.value.find("files");
  if (listed == read.value.end() || !listed->is_array()) return files;
  for (const Json& entry : *listed) {
    if (entry.is_string()) files.insert(entry.get<std::string>());
  }
  return files;
}

// Refuses a destination that is the designer's, holds it, lies in the games library, or holds
// anything an export did not write.
void check_destination(const fs::path& dest, const std::vector<std::string>& writes) {
  // The order of the arguments matters: this asks whether the designer's folder lies in the
  // destination, which catches the folder itself and each of its parents. The next test asks the
  // reverse, whether the destination lies in the games library.
  if (is_within(designer_dir(), dest)) {
    throw ExportError("Refusing to export into " + dest.string() + ": it holds the designer's own folder");
  }
  if (is_within(dest, games_root())) {
    throw ExportError("Refusing to export into " + dest.string() + ": it lies inside the games library");
  }
  std::error_code ec;
  // symlink_status looks at the entry itself and does not follow it, so a destination that is a
  // link to a folder has the type symlink and is refused below as not being a folder.
  const fs::file_status status = fs::symlink_status(dest, ec);
  if (ec || status.type() == fs::file_type::not_found) return;
  if (status.type() != fs::file_type::directory) {
    throw ExportError("Refusing to export into " + dest.string() + ": it is not a folder");
  }
  // What may be in the folder is the union of what this export writes and what the last manifest
  // lists. The second part is needed when a texture was carried last time but is no longer named
  // by the project.
  std::set<std::string> ours(writes.begin(), writes.end());
  const std::set<std::string> earlier = files_of_earlier_export(dest);
  ours.insert(earlier.begin(), earlier.end());
  // The iterator does not descend into linked folders by default. Folders are passed over and only
  // their contents are judged, so empty ones do not block an export. A failing step ends the loop
  // and is raised after it.
  for (fs::recursive_directory_iterator it(dest, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::file_status entry = it->symlink_status(ec);
    if (entry.type() == fs::file_type::directory) continue;
    // The generic form uses forward slashes on every platform, which is how the write list and the
    // manifest spell their paths; native separators would not match them on Windows.
    const std::string relative = fs::relative(it->path(), dest, ec).generic_string();
    // An export never writes a link, whatever a manifest in the folder claims, and a write through
    // one could land anywhere.
    if (entry.type() == fs::file_type::symlink) {
      throw ExportError("Refusing to export into " + dest.string() + ": it holds the link " + relative);
    }
    if (!ours.count(relative)) {
      throw ExportError("Refusing to export into " + dest.string() + ": it holds " + relative +
                        ", which an export did not write");
    }
  }
  if (ec) throw ExportError("Cannot look into " + dest.string() + ": " + ec.message());
}

// Copies a file through a temporary file, keeping its modification time.
void copy_atomic(const fs::path& from, const fs::path& to, bool executable) {
  // The whole file is held in memory and only its bytes are passed on, so permissions do not come
  // along; that is why the player and other programs need the executable flag.
  const std::optional<std::string> bytes = read_file(from);
  if (!bytes) throw ExportError("Cannot read " + from.string());
  write_file_atomic(to, *bytes);
  std::error_code ec;
  const auto when = fs::last_write_time(from, ec);
  // A time that cannot be read or set is ignored: the content has arrived by then, and the copy is
  // still usable with a newer date.
  if (!ec) fs::last_write_time(to, when, ec);
  if (executable) {
    // These bits are mode 0755: the owner may do everything, others may read and run. They replace
    // the mode the new file was created with.
    fs::permissions(to,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                        fs::perms::others_exec,
                    ec);
  }
}

// A font folder that does not exist gives an empty list, because fonts are optional. Subfolders
// are not searched. The sort is there because a directory iterator has no fixed order, and the
// list ends up in the manifest.
std::vector<fs::path> font_files(const fs::path& fonts_dir) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(fonts_dir, ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string start_script() {
#ifdef _WIN32
  // %~dp0 is the drive and folder of the script and ends in a backslash, so the player's name
  // follows directly. The /d lets cd change the drive as well, and %* hands the script's arguments
  // on to the player.
  return "@echo off\r\n"
         "rem Starts the game from this folder, wherever the folder was copied to.\r\n"
         "cd /d \"%~dp0\"\r\n"
         "\"%~dp0" +
         std::string(EXPORT_PLAYER_FILE) + "\" %*\r\n";
#else
  // The script stops when it cannot enter its folder, since ./ would then mean another place. exec
  // replaces the shell with the player, so the caller sees the player's own exit status, and "$@"
  // keeps arguments with spaces in one piece.
  return "#!/bin/sh\n"
         "# Starts the game from this folder, wherever the folder was copied to.\n"
         "cd \"$(dirname \"$0\")\" || exit 1\n"
         "exec ./" +
         std::string(EXPORT_PLAYER_FILE) + " \"$@\"\n";
#endif
}

// A relative path that stays below the folder it is joined to: no root, no "." or ".." part.
bool plain_relative(const fs::path& path) {
  // The root name is tested apart from the root directory because on Windows a path such as C:file
  // has a drive but no root directory, and joining it to a folder would not stay below that
  // folder.
  if (path.empty() || path.has_root_name() || path.has_root_directory()) return false;
  // A ".." is refused wherever it stands, even in a/../b, which would stay inside. That keeps the
  // rule simple enough to hold without resolving anything on disk.
  return std::none_of(path.begin(), path.end(), [](const fs::path& part) { return part == ".." || part == "."; });
}

std::string texture_name_text(std::string_view name) {
  // Blanks go first, then the quotes around what is left, so a name pasted as "wall.png" with
  // quotes and outer spaces becomes wall.png. Blanks inside the quotes stay, as they may belong to
  // the file name.
  std::string_view text = trim(name);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// A texture file to carry: where it is, and where it lands in the folder (relative, generic form).
struct CarriedTexture {
  fs::path from;
  std::string to;
};

// The files the texture names of the document stand for; a name that finds no file is left out, and
// of two names that would land on one path with different files the first is kept.
std::vector<CarriedTexture> textures_to_carry(const Json& document, const ExportRuntime& runtime) {
  std::vector<CarriedTexture> carried;
  // Calling an empty std::function would throw, so a runtime without a lookup means that no
  // texture is carried at all.
  if (!runtime.texture_file) return carried;
  for (const std::string& name : texture_names(document)) {
    const std::optional<std::string> to = exported_texture_path(name);
    if (!to) continue;
    std::optional<fs::path> from;
    // A lookup that throws costs only this one texture; the export goes on with the others and the
    // log tells which name was left out.
    try {
      from = runtime.texture_file(name);
    } catch (const std::exception& e) {
      export_log("texture " + name + " skipped: " + e.what());
      continue;
    }
    if (!from) continue;
    // Different names can meet at one target: /a/wall.png and /b/wall.png both land on
    // assets/textures/wall.png. The first stays and the second is logged. When both names stand
    // for the same file there is nothing to report.
    const auto same_place =
        std::find_if(carried.begin(), carried.end(), [&](const CarriedTexture& c) { return c.to == *to; });
    if (same_place == carried.end()) {
      carried.push_back({*from, *to});
    } else if (same_place->from != *from) {
      export_log("texture " + name + " skipped: another texture already lands on " + *to);
    }
  }
  return carried;
}

Json project_document(const ExportOptions& options) {
  // The sources are tried in order: a ready document wins, then the live model together with its
  // settings, and last the project at the default save path. A model without settings is not
  // enough for the second case.
  if (options.project) return *options.project;
  if (options.model && options.settings) return project_to_dict(*options.model, *options.settings);
  LoadedProject saved = load_project(default_save_path());
  return project_to_dict(saved.model, saved.settings);
}

}  // namespace

// The new record replaces the former one as a whole. Paths it leaves empty are not filled in from
// the fallback in export_runtime, so an empty fonts_dir means an export without fonts.
void set_export_runtime(ExportRuntime runtime) { installed_runtime() = std::move(runtime); }

ExportRuntime export_runtime() {
  if (installed_runtime()) return *installed_runtime();
  // The fallback sets only the three paths and leaves texture_file empty, so an export that runs
  // without an installed runtime carries no textures.
  const fs::path here = platform::executable_path().parent_path();
  return {.player_program = here / std::string(EXPORT_PLAYER_FILE),
          .shader_dir = here / std::string(EXPORT_SHADER_FOLDER),
          .fonts_dir = here / std::string(EXPORT_FONTS_FOLDER)};
}

std::string safe_folder_name(std::string_view game_name) {
  const std::string_view forbidden = "<>:\"/\\|?*";
  std::string name;
  // The two flags remember what the last character was, so a run gives one replacement: "a:?b"
  // becomes "a_b". Each branch clears the other flag, so in "a: :b" the blank separates two runs
  // and the result is "a_ _b".
  bool in_forbidden = false;
  bool in_space = false;
  for (char c : game_name.empty() ? std::string_view("Game") : game_name) {
    if (forbidden.find(c) != std::string_view::npos) {
      if (!in_forbidden) name += '_';
      in_forbidden = true;
      in_space = false;
      continue;
    }
    in_forbidden = false;
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
      if (!in_space) name += ' ';
      in_space = true;
      continue;
    }
    in_space = false;
    // Control characters have no place in a folder name either.
    if (static_cast<unsigned char>(c) < 0x20) continue;
    // Bytes of multi-byte UTF-8 characters are 0x80 and above, and the unsigned comparison keeps
    // them from looking negative, so they reach this point and are copied whole.
    name += c;
  }
  // Stripping dots from both ends also keeps names such as "." and ".." from getting through as a
  // path to another folder; when nothing else is left the result is "Game". For example, "..My:
  // Game. " ends as "My_ Game".
  const size_t first = name.find_first_not_of(" .");
  if (first == std::string::npos) return "Game";
  const size_t last = name.find_last_not_of(" .");
  name = name.substr(first, last - first + 1);
  name = utf8_substr(name, 0, 80);
  // The cut may leave a trailing space or dot, which Windows drops from folder names.
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) name.pop_back();
  return name.empty() ? "Game" : name;
}

fs::path default_export_dest(std::string_view game_name) {
  const fs::path beside = designer_dir().parent_path();
  if (game_name.empty()) return beside / "Game_Current";
  const std::string folder = safe_folder_name(game_name);
  std::error_code ec;
  const fs::path desktop = platform::desktop_dir();
  // With an error code, is_directory answers false instead of throwing, so a desktop path that
  // cannot be examined leads to the folder beside the designer's.
  if (!desktop.empty() && fs::is_directory(desktop, ec)) return desktop / folder;
  return beside / folder;
}

Json build_hitbox_index(const EditorModel& model) {
  Json states = Json::object();
  std::vector<std::string> keys;  // the keys of the states on the path, root first
  walk_states(model.states, [&](const EditorState& state, std::span<const int> path) {
    // The length of the path is the depth of the state, so cutting the list to one less leaves
    // exactly its parents. After Root/A/B a state at depth two cuts it to Root and adds Root/C.
    // This needs parents to be visited before their children and a path that is never empty.
    keys.resize(path.size() - 1);
    const std::string own = state.name.empty() ? "?" : state.name;
    // Each entry holds the full joined key, not just the state's own name, so the parent's key
    // only has to be extended by one part. A state without a name appears as "?".
    keys.push_back(keys.empty() ? own : keys.back() + "/" + own);
    index_state(state, keys.back(), states);
    return true;
  });
  return Json{{"scene", EXPORT_SCENE}, {"states", std::move(states)}};
}

std::vector<std::string> texture_names(const Json& document) {
  std::vector<std::string> names;
  const auto add = [&names](const Json& value) {
    if (!value.is_string()) return;
    std::string name = texture_name_text(value.get<std::string>());
    // The linear search keeps the names in the order they were first met, which a sorted set would
    // lose. That order decides which texture wins in textures_to_carry when two land on one path.
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
  };
  if (!document.is_object()) return names;
  if (const auto settings = document.find("settings"); settings != document.end() && settings->is_object()) {
    for (const char* key : {"scene_background_texture", "default_texture_path"}) {
      if (const auto it = settings->find(key); it != settings->end()) add(*it);
    }
  }
  const auto model = document.find("model");
  if (model == document.end()) return names;
  // Every object of every state, however deep: a walk with its own stack, in document order.
  std::vector<const Json*> pending = {&*model};
  while (!pending.empty()) {
    const Json& value = *pending.back();
    pending.pop_back();
    if (value.is_object()) {
      // The key is looked for in every object of the tree, whatever its kind, so a texture name is
      // found without this code knowing how states and objects are nested.
      if (const auto it = value.find("texture_path"); it != value.end()) add(*it);
    }
    if (value.is_structured()) {
      std::vector<const Json*> children;
      for (const Json& child : value) {
        if (child.is_structured()) children.push_back(&child);
      }
      // The children go on in reverse because the last one pushed is the first one popped; this
      // way the first child is visited first, together with everything below it, before its
      // siblings.
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
  return names;
}

std::optional<std::string> exported_texture_path(std::string_view name) {
  const fs::path wanted(texture_name_text(name));
  const fs::path last = wanted.filename();
  // A name that ends in a slash, such as pics/, has no last component, and "." or ".." names a
  // folder; none of them can stand for a file in the export.
  if (last.empty() || last == "." || last == "..") return std::nullopt;
  // An absolute path or one with ".." keeps only its file name: /pics/wall.png and ../wall.png
  // both become assets/textures/wall.png. The relative sky/day.png keeps its subfolder and becomes
  // assets/textures/sky/day.png.
  if (!plain_relative(wanted)) return std::string(EXPORT_TEXTURES_FOLDER) + "/" + last.generic_string();
  // A name that already points into the textures folder lands there as written.
  const std::string plain = wanted.generic_string();
  // The slash belongs to the prefix: without it assets/textures2/a.png would be taken as already
  // inside the textures folder and would land outside it.
  const std::string folder = std::string(EXPORT_TEXTURES_FOLDER) + "/";
  return plain.rfind(folder, 0) == 0 ? plain : folder + plain;
}

Json build_manifest(std::string_view game_name, const std::vector<std::string>& files) {
  // The file list must hold relative paths with forward slashes, because the next export reads it
  // back and compares it as text with what it finds. A file missing from it counts as foreign as
  // soon as an export no longer writes that name.
  Json manifest = Json::object();
  manifest["game_name"] = std::string(game_name);
  manifest["scene"] = EXPORT_SCENE;
  manifest["data"] = std::string(EXPORT_DATA_FILE);
  manifest["hitboxes"] = std::string(EXPORT_HITBOXES_FILE);
  manifest["version"] = 1;
  manifest["mode"] = "2d_menus";
  manifest["player"] = std::string(EXPORT_PLAYER_FILE);
  manifest["files"] = files;  // what a later export may replace here
  return manifest;
}

std::string readme_text(std::string_view game_name, bool fonts_copied, bool textures_copied) {
  std::string text;
  if (!game_name.empty()) text += "Game: " + std::string(game_name) + "\n\n";
  text +=
      "This folder is a standalone game exported from the designer. It does not need the designer or its\n"
      "source files: copy the folder anywhere on a computer of the same kind and run it from there.\n"
      "\n"
      "What the folder holds:\n"
      "  " + std::string(EXPORT_DATA_FILE) + "        the project data (states, conditions, variables, objects)\n"
      "  " + std::string(EXPORT_HITBOXES_FILE) + "  an index of the hitboxes of every state\n"
      "  " + std::string(EXPORT_MANIFEST_FILE) + "  the manifest of the export\n"
      "  " + std::string(EXPORT_START_SCRIPT) + "           the entry: starts the game from this folder\n"
      "  " + std::string(EXPORT_PLAYER_FILE) + "           the player, which reads the project data and draws it\n"
      "  " + std::string(EXPORT_SHADER_FOLDER) + "/              the renderer's compiled shaders\n";
  // The fonts and textures lines appear only when such files were really copied, so the list
  // matches the folder the reader has in front of them.
  if (fonts_copied) text += "  " + std::string(EXPORT_FONTS_FOLDER) + "/        the renderer's fonts and their registry\n";
  if (textures_copied) {
    text += "  " + std::string(EXPORT_TEXTURES_FOLDER) + "/     the texture files the project names (its wallpaper)\n";
  }
  text +=
      "\n"
      "How to run it: start " + std::string(EXPORT_START_SCRIPT) + " from this folder (or the player itself).\n"
      "It needs a Vulkan driver and the system libraries the designer itself runs on (the Vulkan loader,\n"
      "GLFW 3 and FreeType).\n"
      "\n"
      "Controls:\n"
      "  Left click on a hitbox  moves between states or switches conditions, as its actions say\n"
      "  Esc                     quits\n"
      "\n"
      "After changes in the designer, export again (the Export button, or the export command with\n"
      "--dest and --name): the export overwrites the project data and refreshes the player and its files.\n"
      "\n"
      "Edit Mode and Play Mode: in the designer's Edit Mode you place and change objects; Play Mode runs\n"
      "the hitboxes as this player does. To link a hitbox's actions in Edit Mode, select the hitbox\n"
      "object, then click a state to navigate there on click, or a condition to switch it on click.\n";
  return text;
}

fs::path export_game(const ExportOptions& options) {
  std::optional<std::string> game_name = options.game_name;
  // The catalog is asked only when the name is needed to choose the folder. With a given
  // destination and no name, the name stays absent: the manifest then takes the folder's name and
  // the read-me drops its game line.
  if (!game_name && !options.dest) {
    try {
      game_name = active_game_name();
    } catch (const std::exception&) {
      game_name = "Game";
    }
  }
  const fs::path dest = options.dest ? *options.dest : default_export_dest(game_name.value_or(""));
  const ExportRuntime runtime = export_runtime();

  std::error_code ec;
  // The player and all shaders are looked for before anything is written, so a missing piece
  // cannot leave a half-made folder behind.
  if (!fs::is_regular_file(runtime.player_program, ec)) {
    throw ExportError("The player program is missing: " + runtime.player_program.string());
  }
  for (std::string_view shader : EXPORT_SHADER_FILES) {
    if (!fs::is_regular_file(runtime.shader_dir / std::string(shader), ec)) {
      throw ExportError("The shader " + std::string(shader) + " is missing from " + runtime.shader_dir.string());
    }
  }
  const std::vector<fs::path> fonts = runtime.fonts_dir.empty() ? std::vector<fs::path>{} : font_files(runtime.fonts_dir);

  // This list has three uses: it tells check_destination which files are expected, it goes into
  // the manifest, and it decides which old textures are stale. Whatever else the export is made to
  // write has to be added here too, or a later export will refuse the folder.
  std::vector<std::string> writes = {std::string(EXPORT_DATA_FILE), std::string(EXPORT_HITBOXES_FILE),
                                     std::string(EXPORT_MANIFEST_FILE), std::string(EXPORT_PLAYER_FILE),
                                     std::string(EXPORT_START_SCRIPT), std::string(EXPORT_README_FILE)};
  for (std::string_view shader : EXPORT_SHADER_FILES) {
    writes.push_back(std::string(EXPORT_SHADER_FOLDER) + "/" + std::string(shader));
  }
  for (const fs::path& font : fonts) writes.push_back(std::string(EXPORT_FONTS_FOLDER) + "/" + font.filename().string());
  // The document is built before the destination is checked, because its texture names determine
  // part of the write list.
  const Json document = project_document(options);
  const std::vector<CarriedTexture> textures = textures_to_carry(document, runtime);
  for (const CarriedTexture& texture : textures) writes.push_back(texture.to);

  check_destination(dest, writes);
  // The earlier list has to be read here, since writing the new manifest further down replaces it,
  // and the stale textures could then no longer be told apart.
  const std::set<std::string> earlier = files_of_earlier_export(dest);
  fs::create_directories(dest);

  // A failure here ends the export, as the player has nothing to read without the data. The index
  // and the manifest below are written in their own try blocks, so the export survives the loss of
  // either.
  write_json_atomic(dest / std::string(EXPORT_DATA_FILE), document, 2);

  try {
    // The index is built from the live model only. When the document came from elsewhere the file
    // is still written, with an empty map of states, so it has the same shape in both cases.
    const Json index = options.model ? build_hitbox_index(*options.model)
                                     : Json{{"scene", EXPORT_SCENE}, {"states", Json::object()}};
    write_json_atomic(dest / std::string(EXPORT_HITBOXES_FILE), index, 2);
  } catch (const std::exception& e) {
    export_log(std::string("hitbox index skipped: ") + e.what());
  }

  try {
    const std::string manifest_name = game_name ? *game_name : dest.filename().string();
    write_json_atomic(dest / std::string(EXPORT_MANIFEST_FILE), build_manifest(manifest_name, writes), 2);
  } catch (const std::exception&) {
    // The manifest is informative; the folder plays without it.
  }

  for (std::string_view shader : EXPORT_SHADER_FILES) {
    copy_atomic(runtime.shader_dir / std::string(shader), dest / std::string(EXPORT_SHADER_FOLDER) / std::string(shader),
                false);
  }
  for (const fs::path& font : fonts) copy_atomic(font, dest / std::string(EXPORT_FONTS_FOLDER) / font.filename(), false);

  // The textures folder is the export's own: what an earlier export carried and this one does not
  // goes, so the folder holds what the project names now.
  const std::set<std::string> now(writes.begin(), writes.end());
  const std::string textures_prefix = std::string(EXPORT_TEXTURES_FOLDER) + "/";
  for (const std::string& file : earlier) {
    // The names come from a file in the folder, so only plain paths below it are taken.
    if (file.rfind(textures_prefix, 0) == 0 && !now.count(file) && plain_relative(fs::path(file))) {
      // A file that cannot be removed does not stop the export. A subfolder left empty by this
      // stays, which does no harm later, because check_destination passes over folders.
      fs::remove(dest / file, ec);
    }
  }
  for (const CarriedTexture& texture : textures) copy_atomic(texture.from, dest / texture.to, false);

  // The player and the start script come after the data, shaders, fonts and textures, so in a new
  // folder an export that fails at one of those leaves nothing that looks ready to start.
  copy_atomic(runtime.player_program, dest / std::string(EXPORT_PLAYER_FILE), true);
  write_file_atomic(dest / std::string(EXPORT_START_SCRIPT), start_script());
  // The script was written as an ordinary file, so it needs the same 0755 mode as the player
  // before it can be started directly.
  fs::permissions(dest / std::string(EXPORT_START_SCRIPT),
                  fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                      fs::perms::others_exec,
                  ec);

  write_file_atomic(dest / std::string(EXPORT_README_FILE),
                    readme_text(game_name.value_or(""), !fonts.empty(), !textures.empty()));
  export_log("wrote " + dest.string());
  return dest;
}

}  // namespace morlo::model
