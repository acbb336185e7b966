// designer/model/project_files.cpp — saving and loading project files with their fallbacks, and the
// scene-size migration.
#include "designer/model/project_files.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>

#include "common/files.h"
#include "common/json.h"
#include "common/loose.h"
#include "designer/model/editor_layout.h"
#include "designer/model/model_log.h"
#include "designer/model/project_document.h"
#include "designer/model/shared_values.h"

namespace morlo::model {

namespace fs = std::filesystem;

namespace {

void persist_log(const std::string& message) { model_log("editor_persist", message); }

LegacySceneImporter& legacy_importer() {
  static LegacySceneImporter importer;
  return importer;
}

// The result refers into `map` or to one shared static null, so the caller must keep the map alive
// while it uses the reference. A value that is not a map is answered like a missing key, which
// lets callers test the type of the result alone.
const Json& member(const Json& map, std::string_view key) {
  static const Json null_value;
  if (!map.is_object()) return null_value;
  const auto it = map.find(key);
  return it == map.end() ? null_value : *it;
}

LoadedProject fresh_project() { return LoadedProject{}; }

// The legacy import as a fallback: silent without a legacy scene file; any failure of the importer
// (a missing one included) is reported and gives a fresh project.
LoadedProject legacy_import() {
  if (!legacy_scene_file()) return fresh_project();
  try {
    const LegacySceneImporter& importer = legacy_importer();
    if (!importer) throw std::runtime_error("no legacy scene");
    return importer();
  } catch (const std::exception& e) {
    persist_log(e.what());
    persist_log("scene_objects import failed; starting fresh.");
    return fresh_project();
  }
}

// A failure here is only logged. load_project calls this inside its try block, where an exception
// would count as an unreadable project and send a good file to be moved aside.
void apply_shared_reported(EditorSettings& settings) {
  try {
    apply_shared_ui(settings);
  } catch (const std::exception& e) {
    persist_log(e.what());
  }
}

// Each return of load_project passes through here, so imported, loaded and fresh projects all get
// the shared editor values.
LoadedProject finish(LoadedProject project) {
  apply_shared_reported(project.settings);
  return project;
}

// Whether the legacy scene file was changed after the project file. Unreadable times count as no.
bool legacy_scene_is_newer(const fs::path& target) {
  const std::optional<fs::path> legacy = legacy_scene_file();
  if (!legacy) return false;
  std::error_code ec_legacy;
  std::error_code ec_target;
  const auto legacy_time = fs::last_write_time(*legacy, ec_legacy);
  const auto target_time = fs::last_write_time(target, ec_target);
  // Either error code alone makes the answer no, and equal times do too: the legacy scene has to
  // be strictly newer to win over the project.
  return !ec_legacy && !ec_target && legacy_time > target_time;
}

// The JSON pointer of the first number that is NaN or infinite, for a save error that says where.
std::optional<std::string> first_non_finite(const Json& value, const std::string& at = {}) {
  // Only floating-point numbers can be NaN or infinite, so integers fall through to the final
  // nullopt. For {"a": [1.0, NaN]} the recursion builds "/a" and then "/a/1", which is the result.
  if (value.is_number_float()) {
    if (!std::isfinite(value.get<double>())) return at.empty() ? std::string("/") : at;
    return std::nullopt;
  }
  if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) {
      if (auto found = first_non_finite(value[i], at + "/" + std::to_string(i))) return found;
    }
  } else if (value.is_object()) {
    for (const auto& [key, item] : value.items()) {
      if (auto found = first_non_finite(item, at + "/" + key)) return found;
    }
  }
  return std::nullopt;
}

// A copy of the file beside it, "<name>.scene-<width>.bak" (numbered when taken); absent on failure.
std::optional<fs::path> keep_backup(const fs::path& target, double old_width, std::string& error) {
  // The width is rounded to a whole number: "p.json" saved at 800 gives "p.json.scene-800.bak",
  // then "p.json.scene-800-2.bak" if that name is taken.
  const std::string base = target.filename().string() + ".scene-" + fmt::format("{:.0f}", old_width);
  fs::path backup = target.parent_path() / (base + ".bak");
  std::error_code ec;
  // An error while testing for existence reads as "not there" and ends the loop; the copy below
  // then decides and supplies the error text.
  for (int n = 2; fs::exists(backup, ec); ++n) backup = target.parent_path() / (base + "-" + std::to_string(n) + ".bak");
  // With copy_options::none an existing destination is an error, so an earlier backup is not
  // overwritten even if it appears after the name was chosen.
  if (!fs::copy_file(target, backup, fs::copy_options::none, ec) || ec) {
    error = ec ? ec.message() : std::string("the copy was not made");
    return std::nullopt;
  }
  return backup;
}

void scale(double& v, double s) { v *= s; }

void scale_all(std::vector<double>& values, double s) {
  for (double& v : values) v *= s;
}

void scale_states(std::vector<std::unique_ptr<EditorState>>& forest, double s) {
  walk_states(forest, [&](EditorState& state, std::span<const int>) {
    for (const ObjectPtr& object : state.objects) scale_object_scene_coords(*object, s);
    return true;
  });
}

// Overload choice does the filtering: a double or a vector of doubles picks its own version, while
// an int, bool or string matches the template exactly, which beats a conversion to double.
bool all_finite(double v) { return std::isfinite(v); }
bool all_finite(const std::vector<double>& values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return std::isfinite(v); });
}
template <class T>
bool all_finite(const T&) {
  return true;  // not a number: never scaled
}

// The first value that scaling by `s` would make infinite or NaN, as "<field> of object '<name>'" or
// "the create default <field>"; absent when the whole project scales. Each object is tried on a copy,
// so nothing is changed before the answer is known.
std::optional<std::string> first_unscalable(const EditorModel& model, const EditorSettings& settings, double s) {
  std::optional<std::string> found;
  walk_states(model.states, [&](const EditorState& state, std::span<const int>) {
    for (const ObjectPtr& object : state.objects) {
      EditorObject scaled = *object;
      // The trial runs the same routine as the real scaling, so minimums and skipped zero sizes
      // count in the same way. A coordinate of 1e308 scaled by 2 becomes infinite and is caught
      // here.
      scale_object_scene_coords(scaled, s);
      visit_object_fields(scaled, [&](std::string_view field, const auto& value) {
        // The test on `found` keeps the first hit, since the visitor goes on to the remaining
        // fields of the object.
        if (!found && !all_finite(value)) found = std::string(field) + " of object '" + object->name + "'";
      });
      if (found) return false;
    }
    return true;
  });
  if (found) return found;
  EditorSettings scaled = settings;
  scale_settings_scene_coords(scaled, s);
// Expands to one test per row of the settings field table, so a field added to the table is
// checked without a change here. `#field` turns the field's name into text and joins it to the
// literal before it.
#define MORLO_CHECK_SETTINGS_FIELD(type, field, default_value) \
  if (!found && !all_finite(scaled.field)) found = "the create default " #field;
  MORLO_EDITOR_SETTINGS_FIELDS(MORLO_CHECK_SETTINGS_FIELD)
#undef MORLO_CHECK_SETTINGS_FIELD
  return found;
}

}  // namespace

// Has to run before load_project for a legacy scene to be imported; until then the import fallback
// logs a failure and gives a fresh project.
void set_legacy_scene_importer(LegacySceneImporter importer) { legacy_importer() = std::move(importer); }

// ---- saving -------------------------------------------------------------------------------------

fs::path save_project(EditorModel& model, const EditorSettings& settings, const fs::path& path) {
  const fs::path target = path.empty() ? default_save_path() : path;
  // A bare file name has no parent path, and there is then no directory to create.
  if (target.has_parent_path()) fs::create_directories(target.parent_path());
  // The shared values are written before the document is checked, so they can be stored even when
  // the project itself is then refused. A failure here does not stop the project save.
  try {
    save_shared_ui(settings);
  } catch (const std::exception& e) {
    persist_log(e.what());
  }
  const Json document = project_to_dict(model, settings);
  // JSON has no form for NaN or infinity, so such a value could not be read back. Checking before
  // the write leaves the previous file at the target untouched when the save is refused.
  if (const auto where = first_non_finite(document)) {
    throw std::invalid_argument("refusing to save " + target.string() + ": the value at " + *where +
                                " is not a finite number");
  }
  write_json_atomic(target, document, 2);
  return target;
}

bool try_save(EditorModel& model, const EditorSettings& settings, const fs::path& path) {
  try {
    save_project(model, settings, path);
    return true;
  } catch (const std::exception& e) {
    persist_log(e.what());
    persist_log("Failed to save project.");
    return false;
  }
}

// ---- loading ------------------------------------------------------------------------------------

std::optional<double> recorded_scene_width(const Json& document) {
  // The first key with a usable width wins, and an unusable one passes the turn on: scene_w 0 with
  // scene_size 800 gives 800.
  for (std::string_view key : {"scene_w", "scene_size", "scene_h"}) {
    const Json& value = member(document, key);
    if (!value.is_number() && !value.is_string()) continue;  // null, a truth value, a list: not a width
    const std::optional<double> width = to_number(value);
    // Infinity would pass the comparison with 1.0, hence the separate finite test;
    // migrate_scene_size divides by this value.
    if (width && std::isfinite(*width) && *width >= 1.0) return width;
  }
  return std::nullopt;
}

LoadedProject load_project(const fs::path& path) {
  const fs::path target = path.empty() ? default_save_path() : path;
  std::error_code ec;
  // A directory at this path, or one whose status cannot be read, also takes this way out, and
  // nothing is moved aside.
  if (!fs::is_regular_file(target, ec)) return finish(legacy_import());

  try {
    const std::optional<std::string> bytes = read_file(target);
    if (!bytes) throw std::runtime_error("cannot read " + target.string());
    const Json document = parse_project_text(*bytes);
    if (!document.is_object()) throw std::runtime_error("root is not an object");

    // Asked only after the document has parsed to a map, so a malformed project still goes to the
    // catch below and is moved aside, even when a newer legacy scene exists.
    if (legacy_scene_is_newer(target)) {
      LoadedProject imported = legacy_import();
      // Only an import marked loaded_ok replaces the project; otherwise the document already
      // parsed is used.
      if (imported.loaded_ok) return finish(std::move(imported));
    }

    ProjectContent content = project_from_dict(document);
    LoadedProject project{.model = std::move(content.model), .settings = std::move(content.settings), .loaded_ok = true};
    const std::optional<double> saved_width = recorded_scene_width(document);
    const double factor = migrate_scene_size(project.model, project.settings, saved_width);
    // Must come after the migration, so that the shared values are not scaled, and before the
    // rewrite below, because save_project passes these settings to save_shared_ui.
    apply_shared_reported(project.settings);

    // A factor of 1.0 means that nothing was scaled, either because the size already fits or
    // because scaling was refused, and the file is then not rewritten.
    if (std::fabs(factor - 1.0) > 1e-6) {
      // The unscaled file is kept beside the target before it is rewritten; without that copy the
      // file is left as it is and the next load migrates again.
      std::string error;
      // Without a recorded width the backup name carries LEGACY_SCENE, the same width
      // migrate_scene_size fell back to.
      if (const auto backup = keep_backup(target, saved_width.value_or(LEGACY_SCENE), error)) {
        persist_log("Kept the unscaled project as " + backup->string());
        // This inner try keeps a failed rewrite away from the outer catch, which would move the
        // target aside and drop the project just loaded. After a successful rewrite the file
        // records the current scene size, so the next load does not scale again.
        try {
          save_project(project.model, project.settings, target);
          persist_log("Wrote scaled project to " + target.string());
        } catch (const std::exception& e) {
          persist_log(e.what());
        }
      } else {
        persist_log("Could not keep a copy of " + target.string() + " (" + error +
                    "); the scaled project is not written back");
      }
    }
    return finish(std::move(project));
  } catch (const std::exception& e) {
    persist_log(e.what());
    persist_log("Failed to load " + target.string() + "; trying scene_objects…");
  }

  // The unreadable file goes aside, so that saving the project that replaces it cannot destroy it.
  if (const auto aside = move_aside(target)) {
    persist_log("Moved the unreadable project aside to " + aside->string());
  } else if (fs::exists(target, ec)) {
    persist_log("Could not move the unreadable project " + target.string() + " aside");
  }
  LoadedProject imported = legacy_import();
  if (imported.loaded_ok) return finish(std::move(imported));
  persist_log("Starting fresh.");
  return finish(fresh_project());
}

// ---- scene-size migration -----------------------------------------------------------------------

double migrate_scene_size(EditorModel& model, EditorSettings& settings, std::optional<double> saved_scene_w) {
  // Call this once per loaded project: a second call with the same stored width would scale the
  // content again. A missing width, or one below 1, counts as LEGACY_SCENE.
  const double old_width = (saved_scene_w && *saved_scene_w >= 1.0) ? *saved_scene_w : double(LEGACY_SCENE);
  // Half a unit of tolerance lets a width that was stored rounded count as the current one.
  if (std::fabs(old_width - SCENE_W) <= 0.5) return 1.0;
  // If SCENE_W were 1000, a project stored at 800 would get 1000 / 800 = 1.25, and an x of 40
  // would move to 50.
  const double s = SCENE_W / old_width;
  // Model and settings are both tested before either is changed, so they cannot end up at
  // different scales.
  if (const auto unscalable = first_unscalable(model, settings, s)) {
    persist_log(fmt::format("Refused to scale scene content {:.0f}→{} (×{:.3f}): {} would not be a finite number; "
                            "the project keeps its stored size and its file is left as it is",
                            old_width, SCENE_W, s, *unscalable));
    return 1.0;
  }
  scale_model_scene(model, s);
  scale_settings_scene_coords(settings, s);
  persist_log(fmt::format("Scaled scene content {:.0f}→{} (×{:.3f}) for all objects and create defaults", old_width,
                          SCENE_W, s));
  return s;
}

void scale_model_scene(EditorModel& model, double s) {
  if (std::fabs(s - 1.0) <= 1e-9) return;
  scale_states(model.states, s);
}

// The fields are listed by hand, so a new field measured in scene units has to be added here or it
// keeps its old size after a migration.
void scale_object_scene_coords(EditorObject& o, double s) {
  // This return skips the minimums as well: at a factor of 1 a font size of 2 stays 2.
  if (std::fabs(s - 1.0) <= 1e-9) return;
  for (double* v : {&o.x, &o.y, &o.rot_handle_lx, &o.rot_handle_ly}) scale(*v, s);
  // The minimum makes scaling irreversible for small text: 6 at 0.5 gives 3, raised to 4, and
  // scaling that by 2 gives 8.
  o.font_size = std::max(4.0, o.font_size * s);
  o.corner_radius = std::max(0.0, o.corner_radius * s);
  // Negative padding becomes 0 here, whereas the coordinates above keep their sign.
  for (double* pad : {&o.pad_top, &o.pad_bottom, &o.pad_left, &o.pad_right}) *pad = std::max(0.0, *pad * s);
  // A box size of 0 fits the box to the text, and stays 0.
  if (o.box_width > 0) o.box_width *= s;
  if (o.box_height > 0) o.box_height *= s;
  // A border of 0.8 at 0.5 would be 0.4 and is held at 0.5; a width of 0 also becomes 0.5.
  o.border_width = std::max(0.5, o.border_width * s);
  for (double* v : {&o.x0, &o.y0, &o.x1, &o.y1, &o.line_width, &o.line_length}) scale(*v, s);
  for (double* v : {&o.tx0, &o.ty0, &o.tx1, &o.ty1, &o.tx2, &o.ty2, &o.tri_l1, &o.tri_l2, &o.tri_l3, &o.tri_width}) {
    scale(*v, s);
  }
  for (double* v : {&o.rect_w, &o.rect_h, &o.rect_x0, &o.rect_y0, &o.rect_x1, &o.rect_y1, &o.rect_width}) scale(*v, s);
  // Each gap is scaled in place, so the lists keep their length and order.
  scale_all(o.text_layer_gaps, s);
  scale_all(o.tri_layer_gaps, s);
  scale_all(o.rect_layer_gaps, s);
  scale_all(o.underline_layer_gaps, s);
  for (double* v : {&o.underline_width, &o.underline_offset, &o.underline_corner_radius}) scale(*v, s);
}

// Unlike the object version, this applies no minimums: a default font size of 6 at 0.5 becomes 3.
void scale_settings_scene_coords(EditorSettings& st, double s) {
  if (std::fabs(s - 1.0) <= 1e-9) return;
  for (double* v : {&st.default_textbox_font_size, &st.default_textbox_pad_top, &st.default_textbox_pad_bottom,
                    &st.default_textbox_pad_left, &st.default_textbox_pad_right, &st.default_box_width,
                    &st.default_box_height, &st.default_textbox_border_width, &st.default_line_thickness,
                    &st.default_line_x0, &st.default_line_y0, &st.default_line_x1, &st.default_line_y1,
                    &st.default_line_length, &st.default_corner_radius, &st.default_underline_width,
                    &st.default_underline_offset, &st.default_underline_corner_radius, &st.default_rect_width,
                    &st.line_select_thickness, &st.default_tri_x0, &st.default_tri_y0, &st.default_tri_x1,
                    &st.default_tri_y1, &st.default_tri_x2, &st.default_tri_y2, &st.default_rect_x0,
                    &st.default_rect_y0, &st.default_rect_x1, &st.default_rect_y1, &st.default_rect_w,
                    &st.default_rect_h}) {
    scale(*v, s);
  }
  scale_all(st.default_text_layer_gaps, s);
  scale_all(st.default_tri_layer_gaps, s);
  scale_all(st.default_rect_layer_gaps, s);
  scale_all(st.default_underline_layer_gaps, s);
}

}  // namespace morlo::model
