// designer/sprites/tests/hitbox_action_label_test.cpp — the readable labels of hitbox actions, one
// row per rule: prefixes, navigation, condition modes and owning-condition names, variable values.
#include <gtest/gtest.h>

#include <string>

#include "common/json.h"
#include "designer/sprites/hitbox_action_label.h"

namespace morlo::sprites {
namespace {

struct LabelCase {
  const char* action;  // JSON text of the entry
  const char* label;
};

class HitboxActionLabel : public ::testing::TestWithParam<LabelCase> {};

// The JSON is checked for parsing first, so a mistyped row fails there with its text and is not
// mistaken for a wrong label.
TEST_P(HitboxActionLabel, ReadsAsExpected) {
  const JsonParse parsed = parse_json(GetParam().action);
  ASSERT_TRUE(parsed.ok) << GetParam().action;
  EXPECT_EQ(format_hitbox_action_label(parsed.value), GetParam().label) << GetParam().action;
}

// Type, event and mode ignore case. Just hover gives [Hover]; leave or no event gives [Click]. An
// empty to_state falls back to state, then to a question mark. The ids current, active and * mean
// the owning condition even with spaces around them, while another id keeps its spaces. Off and 0
// disable, true and 1 enable, and an unknown or missing mode toggles. A value that is present wins
// over equals, even when it is 0 or empty. An unknown type is shown in lower case, an empty one as
// action, and JSON that is not an object as Unknown.
INSTANTIATE_TEST_SUITE_P(
    Rows, HitboxActionLabel,
    ::testing::Values(
        LabelCase{R"({"type": "navigate", "event": "hover", "to_state": "Menu"})", "[Hover] Change State -> Menu"},
        LabelCase{R"({"type": "NAVIGATE", "event": "HOVER", "to_state": "", "state": "Intro"})",
                  "[Hover] Change State -> Intro"},
        LabelCase{R"({"type": "navigate"})", "[Click] Change State -> ?"},
        LabelCase{R"({"type": "navigate", "event": "leave", "to_state": "Menu"})", "[Click] Change State -> Menu"},
        LabelCase{R"({"type": "disable_current_condition", "event": "click"})", "[Click] Disable owning condition(s)"},
        LabelCase{R"({"type": "condition", "condition_id": "Intro", "mode": "off"})", "[Click] Disable Intro"},
        LabelCase{R"({"type": "condition", "condition": "current"})", "[Click] Toggle owning condition(s)"},
        LabelCase{R"({"type": "set_condition", "condition_id": " Active ", "mode": "TRUE"})",
                  "[Click] Enable owning condition(s)"},
        LabelCase{R"({"type": "toggle_condition", "condition_id": "*", "mode": "0"})",
                  "[Click] Disable owning condition(s)"},
        LabelCase{R"({"type": "condition", "condition_id": " Intro ", "mode": "1"})", "[Click] Enable  Intro "},
        LabelCase{R"({"type": "condition", "mode": "flip"})", "[Click] Toggle ?"},
        LabelCase{R"({"type": "set_variable", "variable": "Score", "value": 0})", "[Click] Set Score = 0"},
        LabelCase{R"({"type": "set_variable", "variable": "Score", "equals": 3})", "[Click] Set Score = 3"},
        LabelCase{R"({"type": "variable", "var": "Lives", "value": 2.5, "equals": 9})", "[Click] Set Lives = 2.5"},
        LabelCase{R"({"type": "variable", "name": "Tag", "value": ""})", "[Click] Set Tag = "},
        LabelCase{R"({"type": "variable"})", "[Click] Set ? = ?"},
        LabelCase{R"({"type": "Play_Sound"})", "[Click] play_sound"},
        LabelCase{R"({"type": ""})", "[Click] action"},
        LabelCase{R"({})", "[Click] action"},
        LabelCase{R"("navigate")", "Unknown"},
        LabelCase{R"([{"type": "navigate"}])", "Unknown"},
        LabelCase{R"(null)", "Unknown"}));

}  // namespace
}  // namespace morlo::sprites
