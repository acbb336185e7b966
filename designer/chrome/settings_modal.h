// designer/chrome/settings_modal.h — the Settings dialog of the scene background: the layout both
// the chrome and the sprite interface place its controls by, so pictures, targets and hit boxes
// coincide, the value texts of its channel fields, the chrome's targets and its picture.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "designer/chrome/chrome_records.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

// The background draft when none is set.
inline constexpr std::array<double, 3> SETTINGS_DEFAULT_BG_255 = {140, 140, 148};

struct SettingsChannelField {
  std::string_view name;  // "R", "G", "B"
  int ch = 0;             // 2, 3, 4
  Rect fr{};
};

struct SettingsLayout {
  int bg_mode_y = 0;
  Rect mode_color{};
  Rect mode_tex{};
  int bg_y = 0;
  int bg_label_x = 0;
  std::array<SettingsChannelField, 3> bg_fields{};
  Rect swatch{};
  Rect fade_btn{};
  int tex_y = 0;
  Rect tex_path{};
  Rect tex_browse{};
  Rect tex_clear{};
  Rect close{};
  Rect ok{};
  Rect cancel{};
};
SettingsLayout settings_layout(const Rect& pr);

// Channels 2..4 are the draft's red, green and blue (an empty draft reads as the default one, a
// missing entry as 0); any other channel is 0.
double settings_field_value(std::span<const double> bg_255, int channel);
double settings_field_value(const ChromeState& state, int channel);
// Whole numbers as integer text, others in the general form with six significant digits.
std::string settings_value_str(double value);
// The swatch colour: the fade's first stop, else the 0..255 draft clamped and scaled to 0..1.
Rgb settings_scene_bg_01(const ChromeState& state);
// The path as the field shows it: a path longer than 34 characters is cut to `ellipsis` and its
// last 33 characters.
std::string settings_path_shown(std::string_view path, std::string_view ellipsis);

void register_settings_hits(ChromeDrawLists& lists, const ChromeState& state);
void draw_settings_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit = nullptr);

}  // namespace morlo::chrome::detail
