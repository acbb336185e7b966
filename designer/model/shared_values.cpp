// designer/model/shared_values.cpp — reading, seeding, applying and writing the shared editor values.
#include "designer/model/shared_values.h"

#include <cmath>
#include <exception>
#include <optional>
#include <string>
#include <system_error>

#include "common/files.h"
#include "common/loose.h"
#include "designer/model/model_log.h"

namespace morlo::model {

namespace fs = std::filesystem;

namespace {

// Reads the editor's shared values from one JSON file, copies them onto a game's settings and
// writes them back. Loading puts stored entries in normal form and takes what the file lacks from
// the seed project's settings, then from defaults of 5 for the steps, zeros for the bank and an
// empty palette. Applying is a load followed by a copy, while saving goes the other way and
// replaces the whole file. Nothing is cached between calls, so each load reads the file again.
// Failures to write end in a log line instead of reaching the caller.
void shared_log(const std::string& message) { model_log("shared", message); }

// A missing key and a value that is not a map both give the same static null, so lookups need no
// check of their own. The result refers into the map, which must outlive it.
const Json& member(const Json& map, std::string_view key) {
  static const Json null_value;
  if (!map.is_object()) return null_value;
  const auto it = map.find(key);
  return it == map.end() ? null_value : *it;
}

std::optional<double> finite_number(const Json& value) {
  const std::optional<double> v = to_number(value);
  // NaN and infinity are refused because JSON has no number form for them.
  if (v && std::isfinite(*v)) return v;
  return std::nullopt;
}

// The first of the keys whose value reads as a number, else 5.
double first_step(const Json& settings, std::string_view key, std::string_view older_key) {
  // Only a missing or unreadable value moves on to the older key; a stored 0 is taken. Settings
  // holding just default_move_dy 8 give 8 for both up and down.
  if (const auto v = finite_number(member(settings, key))) return *v;
  if (const auto v = finite_number(member(settings, older_key))) return *v;
  return 5.0;
}

// The settings map of the seed project; absent when it is missing, unreadable or has none.
std::optional<Json> seed_settings(const fs::path& seed_project) {
  const JsonFileRead read = read_json_file(seed_project);
  if (!read.exists) return std::nullopt;
  if (!read.ok) {
    shared_log("could not read the seed project " + seed_project.string() + ": " + read.error);
    return std::nullopt;
  }
  const Json& settings = member(read.value, "settings");
  // The map is copied into the result because the reference points into the local document, which
  // ends with this call.
  return settings.is_object() ? std::optional<Json>(settings) : std::nullopt;
}

// The seed values; `seeded` tells whether a seed project's settings were there to take them from.
SharedEditorValues seed_values(const fs::path& seed_project, bool* seeded = nullptr) {
  const std::optional<Json> found = seed_settings(seed_project);
  if (seeded != nullptr) *seeded = found.has_value();
  // With no seed settings an empty map stands in, so every lookup below gives null and the
  // defaults follow from the same code.
  const Json settings = found.value_or(Json::object());
  SharedEditorValues values;
  values.default_move_up = first_step(settings, "default_move_up", "default_move_dy");
  values.default_move_down = first_step(settings, "default_move_down", "default_move_dy");
  values.default_move_left = first_step(settings, "default_move_left", "default_move_dx");
  values.default_move_right = first_step(settings, "default_move_right", "default_move_dx");
  values.number_bank = number_bank_normal_form(member(settings, "number_bank"));
  values.rgb_palette = palette_normal_form(member(settings, "rgb_palette"));
  // The older steps are derived, not read: a seed with up 3 and dy 7 ends with dy 3.
  values.default_move_dy = values.default_move_up;
  values.default_move_dx = values.default_move_left;
  return values;
}

void write_values(const fs::path& file, const SharedEditorValues& values) {
  write_json_atomic(file, values.to_json());
}

// A written step: 0 (and anything that could not be written) counts as 5.
double written_step(double step) { return (step == 0.0 || !std::isfinite(step)) ? 5.0 : step; }

}  // namespace

NumberBank number_bank_normal_form(const Json& stored) {
  NumberBank bank(NUMBER_BANK_SIZE, 0);
  if (!stored.is_array()) return bank;
  // The bank keeps its fixed length whatever the list's length: [3, "x"] gives 3 and then zeros,
  // and entries past the end are ignored.
  for (size_t i = 0; i < NUMBER_BANK_SIZE && i < stored.size(); ++i) bank[i] = to_whole(stored[i]).value_or(0);
  return bank;
}

PaletteList palette_normal_form(const Json& stored) {
  PaletteList palette;
  if (!stored.is_array()) return palette;
  for (const Json& entry : stored) {
    // A bad entry is dropped, not replaced, so later colours move up: in [[1,2,3],[4,5],[6,7,8]]
    // the third entry ends at index 1. Elements after the third are ignored, and no range is
    // applied.
    if (!entry.is_array() || entry.size() < 3) continue;
    const auto r = finite_number(entry[0]);
    const auto g = finite_number(entry[1]);
    const auto b = finite_number(entry[2]);
    if (r && g && b) palette.push_back({*r, *g, *b});
  }
  return palette;
}

double step_normal_form(const Json& stored, double fallback) { return finite_number(stored).value_or(fallback); }

// Writes the steps as they stand. Keeping dy equal to up and dx equal to left is done by
// seed_values and save_shared_ui, so values from a load may differ there.
Json SharedEditorValues::to_json() const {
  Json bank = Json::array();
  for (size_t i = 0; i < NUMBER_BANK_SIZE; ++i) bank.push_back(i < number_bank.size() ? number_bank[i] : 0LL);
  Json palette = Json::array();
  for (const Rgb& c : rgb_palette) palette.push_back(Json::array({c[0], c[1], c[2]}));
  Json out = Json::object();
  out["number_bank"] = std::move(bank);
  out["rgb_palette"] = std::move(palette);
  out["default_move_up"] = default_move_up;
  out["default_move_down"] = default_move_down;
  out["default_move_left"] = default_move_left;
  out["default_move_right"] = default_move_right;
  out["default_move_dy"] = default_move_dy;
  out["default_move_dx"] = default_move_dx;
  return out;
}

SharedEditorValues load_shared_ui(const SharedValuesFiles& files) {
  const JsonFileRead read = read_json_file(files.shared_file);
  if (!read.exists) {
    bool seeded = false;
    const SharedEditorValues seed = seed_values(files.seed_project, &seeded);
    try {
      // Writing the seed makes the next load find a file. If it fails, the seed is still returned
      // and the next load tries again.
      write_values(files.shared_file, seed);
      if (seeded) {
        shared_log("Seeded shared values from " + files.seed_project.string() + " into " +
                   files.shared_file.filename().string());
      } else {
        shared_log("Wrote the default shared values into " + files.shared_file.filename().string() +
                   " (no seed project settings at " + files.seed_project.string() + ")");
      }
    } catch (const std::exception& e) {
      shared_log("could not write " + files.shared_file.string() + ": " + e.what());
    }
    return seed;
  }
  if (!read.ok) {
    shared_log("could not read " + files.shared_file.string() + ": " + read.error);
    return seed_values(files.seed_project);
  }
  // A document that parses but is not a map, such as a list, gives the seed values without a log
  // line.
  if (!read.value.is_object()) return seed_values(files.seed_project);

  // The seed project can be a large document, so it is read only when a stored value is missing or
  // unreadable; the values are the same as if it had been read every time.
  std::optional<SharedEditorValues> seed;
  // Reads the seed at most once per load, however many values are missing, and hands out a
  // reference to the kept copy.
  const auto from_seed = [&]() -> const SharedEditorValues& {
    if (!seed) seed = seed_values(files.seed_project);
    return *seed;
  };
  const Json& stored = read.value;
  SharedEditorValues values;
  // Presence decides here, not validity: a stored null gives a bank of zeros, not the seed's bank.
  // The same holds for the palette.
  values.number_bank =
      stored.contains("number_bank") ? number_bank_normal_form(stored["number_bank"]) : from_seed().number_bank;
  values.rgb_palette =
      stored.contains("rgb_palette") ? palette_normal_form(stored["rgb_palette"]) : from_seed().rgb_palette;
  // Unlike the two lists, a step that is present but unreadable falls back to the same field of
  // the seed. A stored 0 stays 0.
  const auto step = [&](std::string_view key, double SharedEditorValues::*field) {
    if (const auto v = finite_number(member(stored, key))) {
      values.*field = *v;
    } else {
      values.*field = from_seed().*field;
    }
  };
  step("default_move_up", &SharedEditorValues::default_move_up);
  step("default_move_down", &SharedEditorValues::default_move_down);
  step("default_move_left", &SharedEditorValues::default_move_left);
  step("default_move_right", &SharedEditorValues::default_move_right);
  // The older steps are read on their own and do not fill in for the newer ones: a file with only
  // default_move_dy 7 gives dy 7, and up comes from the seed.
  step("default_move_dy", &SharedEditorValues::default_move_dy);
  step("default_move_dx", &SharedEditorValues::default_move_dx);
  return values;
}

void apply_shared_ui(EditorSettings& settings, const SharedValuesFiles& files) {
  const SharedEditorValues values = load_shared_ui(files);
  settings.number_bank = values.number_bank;
  settings.rgb_palette = values.rgb_palette;
  settings.default_move_up = values.default_move_up;
  settings.default_move_down = values.default_move_down;
  settings.default_move_left = values.default_move_left;
  settings.default_move_right = values.default_move_right;
  settings.default_move_dy = values.default_move_dy;
  settings.default_move_dx = values.default_move_dx;
}

void save_shared_ui(const EditorSettings& settings, const SharedValuesFiles& files) {
  SharedEditorValues values;
  values.default_move_up = written_step(settings.default_move_up);
  values.default_move_down = written_step(settings.default_move_down);
  values.default_move_left = written_step(settings.default_move_left);
  values.default_move_right = written_step(settings.default_move_right);
  // The settings' own dy and dx are not consulted. An up step of 0 has already become 5 here, so
  // dy is written as 5 too.
  values.default_move_dy = values.default_move_up;
  values.default_move_dx = values.default_move_left;
  // Indexing is valid because a new SharedEditorValues already holds a full-size bank; a short
  // settings bank is padded with 0 and a long one cut.
  for (size_t i = 0; i < NUMBER_BANK_SIZE; ++i) values.number_bank[i] = i < settings.number_bank.size() ? settings.number_bank[i] : 0;
  for (const Rgb& c : settings.rgb_palette) {
    if (std::isfinite(c[0]) && std::isfinite(c[1]) && std::isfinite(c[2])) values.rgb_palette.push_back(c);
  }
  try {
    // The old file must be examined before the write, which would otherwise replace text that
    // could not be parsed.
    const JsonFileRead existing = read_json_file(files.shared_file);
    if (existing.exists && !existing.ok) {
      const auto aside = move_aside(files.shared_file);
      if (!aside) {
        shared_log("could not move the unreadable " + files.shared_file.string() + " aside; it is left as it is");
        // Giving up here leaves the new values unsaved but keeps the unreadable text in place.
        return;
      }
      shared_log("Moved the unreadable " + files.shared_file.filename().string() + " aside to " + aside->string());
    }
    write_values(files.shared_file, values);
  } catch (const std::exception& e) {
    shared_log("could not write " + files.shared_file.string() + ": " + e.what());
  }
}

}  // namespace morlo::model
