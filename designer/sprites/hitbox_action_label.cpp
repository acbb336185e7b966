// designer/sprites/hitbox_action_label.cpp — turns a stored hitbox action into the short text a
// person reads in the action list. The keys are read by the model's own action readers, so a label
// never disagrees with what running the action does.
#include "designer/sprites/hitbox_action_label.h"

#include <string_view>

#include "common/loose.h"
#include "designer/model/hitbox_actions.h"

namespace morlo::sprites {

namespace {

bool is_off_mode(std::string_view mode) { return mode == "off" || mode == "false" || mode == "0"; }
bool is_on_mode(std::string_view mode) { return mode == "on" || mode == "true" || mode == "1"; }

std::string condition_text(const model::HitboxAction& entry) {
  std::string condition = model::action_condition(entry);
  if (condition.empty()) condition = "?";
  std::string mode = model::action_mode(entry);
  if (mode.empty()) mode = "toggle";
  const char* verb = is_off_mode(mode) ? "Disable " : is_on_mode(mode) ? "Enable " : "Toggle ";
  if (model::is_current_condition_id(condition)) return std::string(verb) + "owning condition(s)";
  return verb + condition;
}

// A present value shows even when it is 0 or empty; "equals" stands in for a missing "value".
std::string variable_text(const model::HitboxAction& entry) {
  std::string variable = model::action_variable(entry);
  if (variable.empty()) variable = "?";
  std::string value = "?";
  if (const auto found = entry.find("value"); found != entry.end()) {
    value = to_text(*found);
  } else if (const auto equals = entry.find("equals"); equals != entry.end()) {
    value = to_text(*equals);
  }
  return "Set " + variable + " = " + value;
}

}  // namespace

std::string format_hitbox_action_label(const model::HitboxAction& entry) {
  if (!entry.is_object()) return "Unknown";
  std::string label = model::action_event(entry) == "hover" ? "[Hover] " : "[Click] ";
  const std::string type = model::action_type(entry);
  if (type == "navigate") {
    const std::string state = model::action_target_state(entry);
    label += "Change State -> " + (state.empty() ? std::string("?") : state);
  } else if (type == model::DISABLE_CURRENT_CONDITION_TYPE) {
    label += "Disable owning condition(s)";
  } else if (model::is_condition_action_type(type)) {
    label += condition_text(entry);
  } else if (type == "variable" || type == "set_variable") {
    label += variable_text(entry);
  } else {
    label += type.empty() ? std::string("action") : type;
  }
  return label;
}

}  // namespace morlo::sprites
