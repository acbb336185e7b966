// screens/purchase_objects.h — the small object and condition operations the purchase screens share:
// trimming and comparing names, switching conditions by flag, showing, hiding and moving authored
// objects, and their sizes. None of them allocates on a steady frame.
#pragma once

#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::screens::purchase_detail {

using runtime::EditorObject;
using runtime::PlayProject;

std::string_view trim_view(std::string_view s);
std::string trim(std::string_view s);
std::string lower(std::string_view s);
// The first `n` characters of a UTF-8 text (whole characters, not bytes).
std::string first_chars(std::string_view text, std::size_t n);
bool iequals(std::string_view a, std::string_view b);
// `needle` is lower case.
bool icontains(std::string_view hay, std::string_view needle);
bool starts_with_any(std::string_view s, std::initializer_list<std::string_view> prefixes);
bool has_tag(const EditorObject& o, std::string_view tag);
bool has_tag_prefix(const EditorObject& o, std::string_view prefix);

// The project's first root state, or null when it has none.
model::EditorState* first_state(PlayProject& project);
// The current state, or null at the forest root.
model::EditorState* current_state(PlayProject& project);
bool condition_on(PlayProject& project, std::string_view name);
// Writes the flag of every condition of the current state with exactly that name.
void write_flag(PlayProject& project, std::string_view name, bool on);

// Shown, hidden and the screen's own button (a press reaches the screen by name, no model action).
void show(EditorObject& o);
void show_if_hidden(EditorObject& o);
void hide(EditorObject& o);
void make_button(EditorObject& o);
bool visible_enough(const EditorObject& o, double at_or_below = 0.001);

// Moves the object to (x, y) and its corner fields by the same offset.
void move_to(EditorObject& o, double x, double y);
// Width and height as drawn: a textbox's box, else the rectangle.
double object_w(const EditorObject& o);
double object_h(const EditorObject& o);

// Assigns only when the text differs (a steady frame then writes nothing).
void set_text(EditorObject& o, std::string_view text);

}  // namespace morlo::screens::purchase_detail
