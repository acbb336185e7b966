// designer/actions/create_params.h — the Create panel's parameter cells: the seed text each cell's
// edit opens with, the commit of a typed value back into the create default of the same key (with
// the rotate and move keys also turning or moving the selection), the panel's plus and minus
// steppers, the font cycle, and the Selected-object rows' steppers.
#pragma once

#include <string>
#include <string_view>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

// The common-value label when the values differ.
inline constexpr std::string_view MIXED_VALUES = "\xE2\x80\x94";

std::string seed_param(const model::EditorSettings& settings, const Session& session, std::string_view key);
// Writes the typed text into the create default of `key` and marks that key's flags.
void commit_param(EditorModel& model, model::EditorSettings& settings, Session& session, std::string_view key,
                  std::string_view text);
// sign +1 or -1; keys without a stepper change nothing.
void step_settings(model::EditorSettings& settings, std::string_view key, int sign);
void cycle_font(model::EditorSettings& settings, int step);
void step_object(EditorObject& object, std::string_view field, int sign);

// The font ids the font cycle walks ("arial", "cinzel" when none can be had).
std::vector<std::string> font_list();

}  // namespace morlo::actions
