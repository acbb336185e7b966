// designer/model/object_ops.h — making, finding, selecting, renaming, reordering, deleting and copying
// the objects of the model's current state.
//
// Every new object lands in the current state with the condition tags that are on and the gate of
// the selected variable, is drawn on top of the others, and becomes the selected object. Names are
// unique per kind within a state (a rectangle and a textbox may both be called Back, two rectangles
// may not); objects read from a project are taken as they are. Operations that cannot act (at the
// forest root, for a name that finds nothing) return nullptr, absent or false and change nothing.
//
// A few steps belong to the scene library, which comes later: the list colour and layout step of a
// new list and the bake reset of a clone. They run through the hooks below, which that library
// installs; until then, and whenever a hook fails, the step is skipped and the object is still made.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/editor_model.h"
#include "designer/model/records.h"

namespace morlo::model {

// ---- hooks installed by the scene library -------------------------------------------------------

struct ObjectHooks {
  std::function<void(EditorObject&)> ensure_list_colors;  // makes a list's colour slots solid
  std::function<void(EditorObject&)> list_metrics;        // raises a list's size to what its content needs
  std::function<void(EditorObject&)> clear_bake;          // drops an object's baked image and marks it stale
};

// The process's hooks (the model belongs to one thread, and so do they).
ObjectHooks& object_hooks();

// ---- naming -------------------------------------------------------------------------------------

// Free text as a one-line name: white space runs become one blank, the ends are trimmed, an empty
// result gives `fallback`, and more than 64 characters become the first 63 and "…".
std::string sanitize_object_name(std::string_view raw, std::string_view fallback = "Txt");

// The fallback prefix of a kind for names made from free text: "Txt", "Line", "Tri", "Rect", "List",
// "Tex", and "Obj" for any other kind.
std::string_view name_fallback_for_kind(std::string_view kind);

// The sanitised preferred text, or the first of it followed by " 2", " 3" ... that no object of that
// kind in the current state has.
std::string unique_name_for_kind(EditorModel& model, std::string_view kind, std::string_view preferred);

// Renames the object the reference finds (a bare name or an ObjectKey). The new name is trimmed, and
// made unique among the objects of its kind with " 2", " 3" ...; selections and the value controls
// that named the old name follow. Returns the final name, or absent when nothing was renamed.
std::optional<std::string> rename_object(EditorModel& model, std::string_view old_name, std::string_view new_name);

// For a textbox of the current state: renames it after its sanitised text (fallback "Txt") unless it
// already has that name, and returns the final name. Absent for any other object.
std::optional<std::string> sync_textbox_name_from_text(EditorModel& model, EditorObject& object);

// Sets the text of the textbox the reference finds (else the first textbox of the current state with
// the reference's name) and, with sync_name, renames it after the text. nullptr when there is none.
enum class SyncName { Yes, No };
EditorObject* set_textbox_text(EditorModel& model, std::string_view object_name, std::string_view text,
                               SyncName sync_name = SyncName::Yes);

// ---- lookup and selection -----------------------------------------------------------------------

// The first object of the current state, in list order, that the reference names: a bare name matches
// any kind, an ObjectKey or ObjectRef its own kind. A given kind replaces the reference's kind.
// nullptr for an empty reference.
EditorObject* get_object(EditorModel& model, std::string_view name, std::string_view kind = {});

// get_object, else the same test over every state of the forest, depth-first, each state's objects
// before its children.
EditorObject* find_object_anywhere(EditorModel& model, std::string_view name, std::string_view kind = {});

// Every object of the current state with the reference's name, of any kind.
std::vector<EditorObject*> objects_named(EditorModel& model, std::string_view name);

// The found object's ObjectKey becomes the selected object; a reference that finds none is stored as
// it came.
void select_object(EditorModel& model, std::string_view name);
void select_hitbox(EditorModel& model, std::string_view name);
void clear_object_selection(EditorModel& model);

// ---- creation -----------------------------------------------------------------------------------
// Each option holds the value used when the caller gives none.

struct TextboxOptions {
  std::string text = "New Text";
  std::string font_type = "arial";  // lower-cased
  double font_size = 32.0;
  Rgb color = {0.12, 0.12, 0.14};
  bool bold = false;
  bool underlined = false;
  bool border = false;
  std::string font_effect = "none";
  double transparency = 1.0;
  double pad_top = 4.0;
  double pad_bottom = 4.0;
  double pad_left = 4.0;
  double pad_right = 4.0;
  double corner_radius = 0.0;          // at least 0
  int text_layers = 1;                 // at least 1
  ColorList text_layer_colors = {};    // empty: one layer of the colour
  RealList text_layer_gaps = {};
};

struct LineOptions {
  double x0 = 100.0;
  double y0 = 100.0;
  double x1 = 200.0;
  double y1 = 100.0;
  Rgb color = {0.9, 0.9, 0.95};
  double line_width = 2.0;
  std::string line_mode = "endpoints";  // "polar": the end follows from the angle and the length
  double line_angle = 0.0;
  double line_length = 100.0;
  double corner_radius = 0.0;  // at least 0
};

struct TriangleOptions {
  double x0 = 400.0;
  double y0 = 500.0;
  double x1 = 600.0;
  double y1 = 500.0;
  double x2 = 500.0;
  double y2 = 350.0;
  Rgb color = {0.35, 0.55, 0.95};
  bool tri_fill = true;
  double tri_width = 2.0;  // at least 1
  int tri_layers = 1;      // 1..12
  ColorList tri_layer_colors = {};
  RealList tri_layer_gaps = {};
  double corner_radius = 0.0;  // at least 0
};

struct RectangleOptions {
  double x = 500.0;  // centre
  double y = 500.0;
  double w = 100.0;  // at least 1
  double h = 100.0;  // at least 1
  double rotation = 0.0;
  Rgb color = {0.25, 0.25, 0.3};
  bool rect_fill = true;
  double rect_width = 2.0;  // at least 1
  int rect_layers = 1;      // 1..12
  ColorList rect_layer_colors = {};
  RealList rect_layer_gaps = {};
  double corner_radius = 0.0;  // 0..half the shorter side
};

struct ListOptions {
  double x = 750.0;
  double y = 750.0;
  std::string list_type = "friends";
  std::string font_type = "arial";  // lower-cased; empty: "arial"
  double font_size = 18.0;          // 8..80; 0: 18
  int list_rows = 12;               // 1..100; 0: 12
  bool list_wrap = false;
  bool list_title_btn = false;      // the list is also a hitbox
  std::optional<TextRows> items = std::nullopt;  // absent: sample friends for a friends list, none for a dropdown
  std::map<std::string, Rgb, std::less<>> colors = {};  // list colour slot name to colour
};

struct TextureOptions {
  double x = 750.0;
  double y = 750.0;
  std::string path = {};  // trimmed; blank: nothing is made
  double w = 128.0;       // at least 4
  double h = 128.0;       // at least 4
  double rotation = 0.0;
};

// With kind "textbox" a textbox from the options; with any other kind a generic object ("Object N")
// at (500, 500).
EditorObject* add_object(EditorModel& model, std::string_view kind, const TextboxOptions& options = {});
// Named after its text; the textbox counter does not move.
EditorObject* add_textbox(EditorModel& model, const TextboxOptions& options = {});
EditorObject* add_line(EditorModel& model, const LineOptions& options = {});
EditorObject* add_triangle(EditorModel& model, const TriangleOptions& options = {});
EditorObject* add_rectangle(EditorModel& model, const RectangleOptions& options = {});
EditorObject* add_list(EditorModel& model, const ListOptions& options = {});
EditorObject* add_texture(EditorModel& model, const TextureOptions& options = {});

// ---- hitbox flag --------------------------------------------------------------------------------

// Flips the found object's hitbox and selects it; a hitbox switched on also becomes the selected
// hitbox and gets its default actions once. False when no object is found.
bool toggle_object_hitbox(EditorModel& model, std::string_view name);

// Switches the hitbox off (actions kept) of the object named, else of the selected hitbox, else of the
// selected object. False when that finds no object with a hitbox.
bool delete_hitbox(EditorModel& model, std::string_view name = {});

// ---- deletion and order -------------------------------------------------------------------------

// Removes exactly the object named (else the selected object, else the selected hitbox), clears
// selections that no longer find an object and dissolves bind groups left with one member.
bool delete_object(EditorModel& model, std::string_view name = {});

// Move one row of the object or hitbox list to gap `to_i`, within the current state's drawing order.
bool reorder_listable_objects(EditorModel& model, int from_i, int to_i);
bool reorder_listable_hitboxes(EditorModel& model, int from_i, int to_i);

// ---- copying ------------------------------------------------------------------------------------

// A deep copy of `source` on top of the current state, through the stored form of the record: same
// pose, colours, text, rows, hitbox and actions and bind group; the next name of its kind (or `name`,
// unchanged); the active condition tags and the selected variable's gate in place of the source's.
// nullptr at the forest root or without a source.
EditorObject* clone_object(EditorModel& model, const EditorObject* source,
                           std::optional<std::string_view> name = std::nullopt);

}  // namespace morlo::model
