// designer/scene/session.h — the designer's live editing session as far as the scene pass reads it:
// edit or play mode, the open inline text edit and its caret, the multi-selection and whether a
// rotate drag is under way. The designer's sprite panels own the session and keep their own state
// beside these fields; the scene pass never writes any of them.
#pragma once

#include <set>
#include <string_view>
#include <string>

namespace morlo::scene {

// What an open text edit commits to when it names a textbox: one of these prefixes, then an object
// reference (a bare name, an ObjectKey or an ObjectRef).
inline constexpr std::string_view EDIT_TARGET_SCENE_TEXT = "scene_text:";
inline constexpr std::string_view EDIT_TARGET_SEL_TEXT = "sel:text:";

struct Session {
  bool edit_mode = true;        // false in the play-mode preview
  bool editing_text = false;    // an inline text edit is open
  std::string edit_target = {};  // what the open edit commits to
  std::string edit_buffer = {};  // the text typed so far
  long long edit_caret = 0;      // caret index into the buffer, in code points
  bool caret_visible = true;     // the blink phase, driven by the designer's host
  std::set<std::string> multi_objects = {};  // object references of the multi-selection
  bool rotate_active = false;    // a rotate drag is under way
};

// The reference after a textbox prefix of edit_target, or empty when the target names no textbox.
std::string_view textbox_edit_reference(std::string_view edit_target);
// Whether the target names a textbox by either prefix.
bool edit_target_names_textbox(std::string_view edit_target);

}  // namespace morlo::scene
