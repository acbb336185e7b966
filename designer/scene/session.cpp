// designer/scene/session.cpp — reading the textbox reference of an open edit's target.
#include "designer/scene/session.h"

namespace morlo::scene {

bool edit_target_names_textbox(std::string_view edit_target) {
  return edit_target.starts_with(EDIT_TARGET_SCENE_TEXT) || edit_target.starts_with(EDIT_TARGET_SEL_TEXT);
}

std::string_view textbox_edit_reference(std::string_view edit_target) {
  if (edit_target.starts_with(EDIT_TARGET_SCENE_TEXT)) return edit_target.substr(EDIT_TARGET_SCENE_TEXT.size());
  if (edit_target.starts_with(EDIT_TARGET_SEL_TEXT)) return edit_target.substr(EDIT_TARGET_SEL_TEXT.size());
  return {};
}

}  // namespace morlo::scene
