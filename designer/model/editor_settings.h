// designer/model/editor_settings.h — the project-wide designer settings and create defaults that travel
// in every project document under "settings", and the stored packing of colour entries that the
// settings and the object records share.
//
// Reading is lenient in the way the project readers agree on: missing keys keep their defaults, keys
// that are no field are ignored and wrongly typed values are skipped where a field allows it; a value
// that cannot be converted where a number is required ends the read with morlo::ConversionError.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "common/json.h"

namespace morlo::model {

inline constexpr size_t NUMBER_BANK_SIZE = 25;

using PaletteList = std::vector<::morlo::Rgb>;            // solid colours, as the user picked them
using NumberBank = std::vector<long long>;                // slots 0..24 (padded or cut to 25 on writing)
using LayerColorList = std::vector<::morlo::ColorSpec>;   // one entry per layer, outermost first
using GapList = std::vector<double>;                      // design pixels between neighbouring layers

// ---- stored colour entries ---------------------------------------------------------------------
// A colour entry in a file is a plain [r, g, b], a fade map {"stops": [...], "direction": d} with at
// least two stops, or null where a field may have no colour. Unlike the compact form of the colour
// specs, stored channels are not clamped; every reader of colours normalises later.

// The stored form of an entry: a map or a list of stop lists keeps its readable stops (two or more
// stay a fade map whose direction text is kept as written, one becomes a plain list, none the grey
// list); any other list of three or more gives its first three channels; anything else the grey list.
// Null stays null. A channel that is no number raises ConversionError.
Json pack_color_entry(const Json& entry);
// The same, except that null gives the grey list.
Json unpack_color_entry(const Json& entry);

// Stored form of an in-memory entry: one stop as a plain list, two or more as a fade map under the
// direction text it was read with (while that still reads as its direction) or else the direction's
// name, none as the grey list. Channels are written as they are held.
Json pack_color_entry(const ::morlo::ColorSpec& entry);
Json pack_color_entry(const std::optional<::morlo::ColorSpec>& entry);  // absent: null

// A stored entry read into memory by the rules of unpack_color_entry. Channels keep their stored
// values; the direction becomes one of the six (aliases mapped, anything else "h") and the text as
// written is kept beside it, so that a read followed by a write gives the entry back; a single stop
// is held as a plain colour. A channel that is no finite number raises ConversionError.
::morlo::ColorSpec unpack_color_spec(const Json& entry);

// ---- the settings record -----------------------------------------------------------------------
// X(type, name, default) for every field, in the order the fields are written; each name is also the
// field's JSON key.

#define MORLO_EDITOR_SETTINGS_FIELDS(X) \
  X(::morlo::model::PaletteList, rgb_palette, ::morlo::model::PaletteList()) \
  X(::morlo::model::NumberBank, number_bank, ::morlo::model::NumberBank(::morlo::model::NUMBER_BANK_SIZE, 0)) \
  X(bool, create_mode_2d, true) \
  X(std::string, default_textbox_font_type, std::string("cinzel")) \
  X(double, default_textbox_font_size, 40.0) \
  X(::morlo::Rgb, default_textbox_color, (::morlo::Rgb{0, 0, 0})) \
  X(bool, default_textbox_bold, false) \
  X(bool, default_textbox_underlined, false) \
  X(bool, default_textbox_border, false) \
  X(double, default_textbox_border_width, 1.0) \
  X(std::string, default_textbox_font_effect, std::string("none")) \
  X(double, default_textbox_transparency, 1.0) \
  X(std::string, default_textbox_text, std::string()) \
  X(double, default_underline_width, 2.0) \
  X(double, default_underline_offset, 0.0) \
  X(double, default_underline_corner_radius, 0.0) \
  X(int, default_underline_layers, 1) \
  X(::morlo::model::LayerColorList, default_underline_layer_colors, ::morlo::model::LayerColorList()) \
  X(::morlo::model::GapList, default_underline_layer_gaps, ::morlo::model::GapList()) \
  X(double, default_textbox_pad_top, 20.0) \
  X(double, default_textbox_pad_bottom, 20.0) \
  X(double, default_textbox_pad_left, 20.0) \
  X(double, default_textbox_pad_right, 20.0) \
  X(double, default_box_width, 0.0) \
  X(double, default_box_height, 0.0) \
  X(int, default_text_layers, 1) \
  X(::morlo::model::LayerColorList, default_text_layer_colors, ::morlo::model::LayerColorList()) \
  X(::morlo::model::GapList, default_text_layer_gaps, ::morlo::model::GapList()) \
  X(double, default_line_thickness, 2.0) \
  X(::morlo::Rgb, default_line_color, (::morlo::Rgb{0, 0, 0})) \
  X(double, default_line_x0, 100.0) \
  X(double, default_line_y0, 100.0) \
  X(double, default_line_x1, 200.0) \
  X(double, default_line_y1, 100.0) \
  X(double, default_line_angle, 0.0) \
  X(double, default_line_length, 100.0) \
  X(std::string, default_line_mode, std::string("endpoints")) \
  X(::morlo::Rgb, default_triangle_color, (::morlo::Rgb{0, 0, 0})) \
  X(double, default_tri_x0, 400.0) \
  X(double, default_tri_y0, 500.0) \
  X(double, default_tri_x1, 600.0) \
  X(double, default_tri_y1, 500.0) \
  X(double, default_tri_x2, 500.0) \
  X(double, default_tri_y2, 350.0) \
  X(bool, default_tri_fill, true) \
  X(double, default_tri_width, 2.0) \
  X(int, default_tri_layers, 1) \
  X(::morlo::model::LayerColorList, default_tri_layer_colors, ::morlo::model::LayerColorList()) \
  X(::morlo::model::GapList, default_tri_layer_gaps, ::morlo::model::GapList()) \
  X(double, default_rect_w, 100.0) \
  X(double, default_rect_h, 100.0) \
  X(::morlo::Rgb, default_rect_color, (::morlo::Rgb{0, 0, 0})) \
  X(bool, default_rect_fill, true) \
  X(double, default_rect_width, 2.0) \
  X(int, default_rect_layers, 1) \
  X(::morlo::model::LayerColorList, default_rect_layer_colors, ::morlo::model::LayerColorList()) \
  X(::morlo::model::GapList, default_rect_layer_gaps, ::morlo::model::GapList()) \
  X(double, default_rect_x0, 450.0) \
  X(double, default_rect_y0, 450.0) \
  X(double, default_rect_x1, 550.0) \
  X(double, default_rect_y1, 550.0) \
  X(std::string, default_list_type, std::string("friends")) \
  X(std::string, default_list_font_type, std::string("arial")) \
  X(double, default_list_font_size, 18.0) \
  X(int, default_list_rows, 12) \
  X(bool, default_list_wrap, false) \
  X(double, default_list_w, 480.0) \
  X(double, default_list_h, 560.0) \
  X(::morlo::Rgb, default_list_bg_title, (::morlo::Rgb{0.18, 0.18, 0.22})) \
  X(::morlo::Rgb, default_list_bg_header, (::morlo::Rgb{0.22, 0.22, 0.26})) \
  X(::morlo::Rgb, default_list_bg_row_a, (::morlo::Rgb{0.2, 0.2, 0.22})) \
  X(::morlo::Rgb, default_list_bg_row_b, (::morlo::Rgb{0.15, 0.15, 0.17})) \
  X(::morlo::Rgb, default_list_fg_title, (::morlo::Rgb{0.92, 0.92, 0.94})) \
  X(::morlo::Rgb, default_list_fg_header, (::morlo::Rgb{0.75, 0.75, 0.8})) \
  X(::morlo::Rgb, default_list_fg_row, (::morlo::Rgb{0.92, 0.92, 0.94})) \
  X(bool, default_list_title_btn, false) \
  X(::morlo::Rgb, default_list_btn_bg, (::morlo::Rgb{0.55, 0.55, 0.58})) \
  X(::morlo::Rgb, default_list_btn_tri, (::morlo::Rgb{0.95, 0.95, 0.97})) \
  X(int, default_poly_sides, 5) \
  X(::morlo::Rgb, default_poly_color, (::morlo::Rgb{0, 0, 0})) \
  X(int, default_poly_layers, 1) \
  X(double, default_grid_sx, 100.0) \
  X(double, default_grid_sy, 100.0) \
  X(::morlo::Rgb, default_grid_color, (::morlo::Rgb{0, 0, 0})) \
  X(double, default_rotate_delta, 30.0) \
  X(double, default_rotate_angle, 0.0) \
  X(double, default_rotate_snap_inc, 45.0) \
  X(double, default_rotate_snap_range, 5.0) \
  X(double, default_move_dx, 5.0) \
  X(double, default_move_dy, 5.0) \
  X(double, default_move_up, 5.0) \
  X(double, default_move_down, 5.0) \
  X(double, default_move_left, 5.0) \
  X(double, default_move_right, 5.0) \
  X(int, default_create_layer, 1) \
  X(double, line_select_thickness, 20.0) \
  X(double, default_corner_radius, 0.0) \
  X(::morlo::Rgb, scene_background_color, (::morlo::Rgb{0.55, 0.55, 0.58})) \
  X(std::optional<::morlo::ColorSpec>, scene_background_color_spec, std::nullopt) \
  X(std::string, scene_background_mode, std::string("color")) \
  X(std::string, scene_background_texture, std::string()) \
  X(std::string, default_texture_path, std::string()) \
  X(::morlo::Json, extra, ::morlo::Json::object())

struct EditorSettings {
#define MORLO_DECLARE_SETTINGS_FIELD(type, field, default_value) type field = default_value;
  MORLO_EDITOR_SETTINGS_FIELDS(MORLO_DECLARE_SETTINGS_FIELD)
#undef MORLO_DECLARE_SETTINGS_FIELD

  // Create defaults of the running session only: set by the designer's actions, read with a
  // fallback (absent: the scene centre, 750, for the positions and 0 for the angles and sizes), and
  // never written to or read from a file, so they stay outside the field table above.
  std::optional<double> default_textbox_x, default_textbox_y;
  std::optional<double> default_poly_x, default_poly_y;
  std::optional<double> default_grid_x, default_grid_y;
  std::optional<double> default_textbox_angle, default_poly_angle, default_grid_angle;
  std::optional<double> default_tri_angle, default_rect_angle;
  std::optional<double> default_poly_size_x, default_poly_size_y;

  // A new record from a stored map (as written by to_dict, by an older or a newer designer) or from
  // nothing: a missing or empty map, or a value that is no map, gives the defaults. `d` is not changed.
  static EditorSettings from_dict(const Json& d);

  // Every field under its own key, in declared order, ready for the project document.
  Json to_dict() const;

  bool operator==(const EditorSettings&) const = default;
};

inline constexpr size_t EDITOR_SETTINGS_FIELD_COUNT = 0
#define MORLO_COUNT_SETTINGS_FIELD(type, field, default_value) +1
    MORLO_EDITOR_SETTINGS_FIELDS(MORLO_COUNT_SETTINGS_FIELD)
#undef MORLO_COUNT_SETTINGS_FIELD
    ;

inline constexpr std::array<std::string_view, EDITOR_SETTINGS_FIELD_COUNT> EDITOR_SETTINGS_FIELD_NAMES = {
#define MORLO_NAME_SETTINGS_FIELD(type, field, default_value) std::string_view(#field),
    MORLO_EDITOR_SETTINGS_FIELDS(MORLO_NAME_SETTINGS_FIELD)
#undef MORLO_NAME_SETTINGS_FIELD
};

}  // namespace morlo::model
