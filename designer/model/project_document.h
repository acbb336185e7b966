// designer/model/project_document.h — the project document: how a model and its settings are stored as
// one JSON map {version, scene_w, scene_h, model, settings}, and the writers and readers of each part
// (model, state, condition, variable, object record).
//
// The same routines are the deep copy of model parts: cloning an object and the designer's clipboard
// write records with these writers and read them back with these readers, so a write followed by a
// read reproduces every field apart from the documented substitutions (an empty list title comes
// back as "Friends List", a layer above 6 as 6, ...).
//
// Readers are lenient: a missing key takes its default, keys they do not read are ignored and
// wrongly typed list entries are skipped. A value that must be a number and cannot be read as a
// finite one (a text in `x`, a null `font_size`, an entry of `state_path`), or a `color` with fewer
// than three values, ends the whole read with morlo::ConversionError; nothing is partly built.
#pragma once

#include <memory>

#include "common/color_spec.h"
#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/records.h"

namespace morlo::model {

inline constexpr int SAVE_VERSION = 1;

// The deepest chain of states a project may hold, a root state being level 1. The readers refuse a
// deeper one with ConversionError and the writers with std::invalid_argument, so that every project
// written reads back: at this depth a document still nests well inside MAX_JSON_DEPTH.
inline constexpr int MAX_STATE_DEPTH = 200;
static_assert(2 + 2 * MAX_STATE_DEPTH + 16 <= MAX_JSON_DEPTH, "a deepest project must stay readable");

// ---- whole documents ----------------------------------------------------------------------------

// Parses document text into the same value as Json::parse (keys in written order; a repeated key
// keeps its first place and its last value), without the key search per member that makes large
// documents slow to parse into ordered maps. Throws std::runtime_error with the parser's message on
// malformed text, and on text nested deeper than MAX_JSON_DEPTH (common/json.h), as parse_json
// refuses it.
Json parse_project_text(std::string_view text);

// The top-level map, keys in order: version, scene_w, scene_h (the current scene size), model,
// settings. Clamps the model's state path in place first.
Json project_to_dict(EditorModel& model, const EditorSettings& settings);

// What a played project needs from a document: the model and the settings, read by the readers
// alone (no scene-size migration, no shared editor values, nothing written). A missing or null
// `model` or `settings` reads as an empty map; a root that is not a map fails the read.
struct ProjectContent {
  EditorModel model = {};
  EditorSettings settings = {};
};
ProjectContent project_from_dict(const Json& document);

// The model map: states, state_path, global_variables, the four selections (null when none) and the
// naming counters. Clamps the model's state path in place first.
Json model_to_dict(EditorModel& model);

// A new model from a stored model map. Null or an empty map gives a freshly constructed model (one
// root "Main Menu", opened); a map without `states` gives that one root too; an empty `states` list
// gives an empty forest. The stored path is clamped to the forest, and a single root is opened
// when the path ends at the forest root. A value that is neither null nor a map fails the read.
EditorModel model_from_dict(const Json& d);

// ---- parts --------------------------------------------------------------------------------------

// A state and its subtree. Both refuse a subtree deeper than MAX_STATE_DEPTH (see there).
Json state_to_dict(const EditorState& state);
std::unique_ptr<EditorState> state_from_dict(const Json& d);

Json condition_to_dict(const EditorCondition& condition);
EditorCondition condition_from_dict(const Json& d);

// Allowed values are written once each, with 1, ascending; value controls cleaned.
Json variable_to_dict(const EditorVariable& variable);
// The current value is added to the allowed values when they lack it.
EditorVariable variable_from_dict(const Json& d);

// Every stored field of the record under its own name. Keys follow the field table, except that the
// text layer keys follow `box_height`, the list's mode and flag keys come before `list_items`, and
// `texture_path` is last. Zero or empty counts, sizes and names that would make a broken object are
// written as their defaults.
Json object_to_dict(const EditorObject& object);
// A record from a stored map. Missing keys take the record defaults, except that a missing `name`
// gives "Object", a missing `list_columns` an empty list and a missing `hitbox_defaults_seeded` the
// stored `has_hitbox` (older hitboxes count as seeded).
EditorObject object_from_dict(const Json& d);

// One list colour slot: a list of at least three numbers gives its first three, each clamped to
// 0..1; anything else, or a channel that cannot be read, gives `fallback`.
Rgb list_color_from_dict(const Json& d, std::string_view key, const Rgb& fallback);

}  // namespace morlo::model
