// designer/actions/palette_sources.h — the palette swatches and the 25 number slots as one-click
// sources: which swatch or slot is the source, which hits keep a source alive, the number bank's
// storage and the painting of a palette colour into the colour field that waits for it.
#pragma once

#include <optional>
#include <string_view>

#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/hitboxes.h"

namespace morlo::actions {

void select_rgb_swatch(Session& session, const model::EditorSettings& settings, int index, bool multi = false);
void clear_rgb_source(Session& session);
void clear_num_source(Session& session);
void clear_palette_sources(Session& session);
bool has_rgb_source(const Session& session, const model::EditorSettings& settings);
bool has_num_source(const Session& session);

// Slot 0..24; any other slot reads 0.
long long number_bank_get(const model::EditorSettings& settings, int slot);
// Stores the value cut toward zero (held within +-2^53) and writes the padded 25-slot list back.
void number_bank_set(model::EditorSettings& settings, int slot, double value);
// The source slot's value, read live from its open edit; absent without a source.
std::optional<long long> num_source_value(const Session& session, const model::EditorSettings& settings);
// A number-bank text: commas removed, trimmed, empty as 0, cut toward zero; absent when unreadable.
std::optional<long long> read_bank_text(std::string_view text);

bool is_numeric_param_key(std::string_view key);
bool is_number_box_hit(const sprites::HitBox* hit);
bool is_rgb_box_hit(const sprites::HitBox* hit);

// Paints a palette colour into a colour focus ("tool:kind", "object:ref", "object:ref:underline",
// "object:ref:border", "object_list:ref:field", "object_list_btn:ref:rect|tri"). True when written.
bool paint_color_focus(EditorModel& model, model::EditorSettings& settings, Session& session, const Rgb& rgb,
                       std::string_view focus);

}  // namespace morlo::actions
