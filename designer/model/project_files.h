// designer/model/project_files.h — the designer's project files: saving a project atomically, loading
// one through its chain of fallbacks (the document, a legacy scene import, a fresh project), and
// migrating projects drawn for the older 1000-pixel scene to the current one.
//
// Every project the designer loads or saves passes its palette, number bank and Move steps through
// the shared editor values: a load ends by applying them to the settings, a save first writes them
// from the settings. The client does not use these routines; it reads the project it plays with the
// document readers alone and writes nothing back.
//
// A file is never lost to a fallback: a project file that fails to load is moved aside (as
// "<name>.corrupt-<time>") before the fresh project that replaces it can be saved over it, and a
// migration keeps a copy of the unscaled file beside it before rewriting it.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>

#include "designer/model/designer_paths.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/records.h"

namespace morlo::model {

struct LoadedProject {
  EditorModel model = {};
  EditorSettings settings = {};
  bool loaded_ok = false;  // a document or a legacy import was read; false for a fresh project
};

// The importer of the legacy scene file, which an older editor left beside the designer's units. It
// is called only when that file exists, and its result is taken when `loaded_ok` is true. None is
// part of this program: until a host installs one, every import fails with "no legacy scene" and the
// load goes on to its next fallback. An empty function uninstalls it.
using LegacySceneImporter = std::function<LoadedProject()>;
void set_legacy_scene_importer(LegacySceneImporter importer);

// Saves the project to `path` (default_save_path() when empty), creating its folder, through a
// temporary file renamed over the target. Writes the shared values first. Throws on failure (a
// folder or file that cannot be written, a number that is not finite); the target then keeps its
// previous content. Returns the path written.
std::filesystem::path save_project(EditorModel& model, const EditorSettings& settings,
                                   const std::filesystem::path& path = {});

// save_project that reports a failure on the console and returns false instead of throwing.
bool try_save(EditorModel& model, const EditorSettings& settings, const std::filesystem::path& path = {});

// Loads the project at `path` (default_save_path() when empty). Never throws.
LoadedProject load_project(const std::filesystem::path& path = {});

// The scene width a document records: its `scene_w`, else its `scene_size`, else its `scene_h`, the
// first that reads as a finite number of at least 1. Absent for a document that records none.
std::optional<double> recorded_scene_width(const Json& document);

// Scales the model and the create defaults from the recorded width (absent or below 1: the legacy
// 1000) to the current scene, and returns the factor (1.0 when the width is within 0.5 of current).
// A scaling that would make any value infinite (huge stored coordinates) is refused with a console
// line naming the value: nothing changes and the factor is 1.0, so the loader neither keeps a copy
// nor rewrites the file, and the project stays savable.
double migrate_scene_size(EditorModel& model, EditorSettings& settings, std::optional<double> saved_scene_w);

// Multiply the design-space values (positions, sizes, widths, pads, gaps; never angles or list
// sizes) by `s`, in place. A factor within 1e-9 of 1 changes nothing.
void scale_model_scene(EditorModel& model, double s);
void scale_object_scene_coords(EditorObject& object, double s);
void scale_settings_scene_coords(EditorSettings& settings, double s);

}  // namespace morlo::model
