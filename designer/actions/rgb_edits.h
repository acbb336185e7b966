// designer/actions/rgb_edits.h — the RGB Values dialog's logic: the colour entries it opens on for
// each kind of target, its whole-number draft and fade stops, the double press that opens it, the
// painting of a colour onto an object or a create default, and what OK writes back.
//
// Object targets carry the object's key ("obj:" + ObjectKey), so a textbox and a rectangle of one
// name never receive each other's colour; a bare name after the prefix still resolves.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "common/color_spec.h"
#include "designer/actions/selection.h"
#include "designer/model/editor_settings.h"

namespace morlo::actions {

using scene::Rgb255;

inline constexpr Rgb DEFAULT_RGB_ENTRY = {0.3, 0.5, 0.9};
// A layer added or padded by the dialogs.
inline constexpr Rgb DEFAULT_LAYER_RGB = {0.35, 0.55, 0.95};

// The first stop of an entry, clamped; absent gives DEFAULT_RGB_ENTRY.
Rgb rgb01_from_any(const std::optional<ColorSpec>& entry);
Rgb255 rgb_draft_from_any(const std::optional<ColorSpec>& entry);
Rgb255 rgb255_from_rgb01(const Rgb& rgb);
Rgb rgb01_from_255(const Rgb255& rgb);

// True when this press on `click_id` completes a double press; records the press either way.
bool is_rgb_double_click(Session& session, std::string_view click_id);

void sync_fade_stop_from_draft(Session& session);
// Seeds the fade: on with the entry's stops and direction for a fade, else off with one stop equal
// to the draft.
void init_rgb_fade_from_color(Session& session, const std::optional<ColorSpec>& entry);

// The create kind's default colour as the dialog shows it (the first default layer where the kind
// has a layer list); kinds without a colour give the rectangle's.
ColorSpec create_kind_color(model::EditorSettings& settings, std::string_view kind);
// Writes a colour into a create default: the colour field and layer 0 of the kind's default layer
// list, so that the next placement draws the colour; "underline" writes the underline layers and
// turns the underline on. Text layers take the solid colour. False for a kind without a colour.
bool set_create_color(model::EditorSettings& settings, std::string_view kind, const ColorSpec& entry);

// The openers set the dialog, its target, title, draft and fade, and mark the modal layer.
void open_rgb(Session& session, model::EditorSettings& settings, std::string_view kind);
void open_rgb_object(Session& session, EditorObject& object);
bool open_rgb_list_slot(Session& session, EditorObject& list, std::string_view slot);
// A palette swatch (an index inside the palette) or, for a negative index, a new swatch seeded from
// the text colour. False for an index past the palette.
bool open_palette_rgb(Session& session, model::EditorSettings& settings, int index);

// Paints a colour onto an object by its kind (see the implementation's steps); the slot chooses a
// list's colour slot or title button.
void apply_color_to_object(EditorObject& object, const ColorSpec& entry, std::string_view list_slot = {});
// A list colour slot by field name; null for any other name.
Rgb* list_color_slot(EditorObject& list, std::string_view field);
// Any name starting "list_bg_" or "list_fg_" counts, besides the nine slots.
bool is_list_color_field(std::string_view field);

void reopen_layers_after_rgb(Session& session);
void reopen_settings_after_rgb(Session& session);
ColorSpec packed_rgb_result(Session& session);
// OK of the dialog.
void apply_rgb(Session& session, model::EditorSettings& settings, EditorModel* model);

// The bare name for titles from an object reference (key, ref or name).
std::string title_name(std::string_view reference);

}  // namespace morlo::actions
