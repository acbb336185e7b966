// designer/chrome/settings_modal.cpp — the Settings dialog's layout, value texts, targets and picture.
#include "designer/chrome/settings_modal.h"

#include <algorithm>
#include <cmath>

#include "common/utf8.h"
#include "designer/chrome/create_grid.h"
#include "designer/chrome/geometry_modals.h"

namespace morlo::chrome::detail {

using namespace model;

namespace {

// Lays out the Settings dialog, registers its hit targets and draws it from the draft values held
// in the chrome state. Drawing and target registration each compute the same layout from the same
// dialog rectangle, so a control moved in the layout moves in both. The draft is only read here;
// clicks are described by target names and handled elsewhere. Where a text edit is open on the
// texture path, its text replaces the draft's in the picture.
constexpr size_t PATH_SHOWN_MAX = 34;
// One less than the limit, so that a cut path with a one-character ellipsis is again 34 characters
// long.
constexpr size_t PATH_TAIL = 33;

// Any mode text other than exactly "texture" is treated as the colour mode.
bool texture_mode(const ChromeState& state) { return state.settings_draft_scene_bg_mode == "texture"; }

bool fade_draft(const ChromeState& state) {
  return state.settings_draft_scene_bg_color_spec && state.settings_draft_scene_bg_color_spec->is_fade();
}

// Returns a pointer into the controller's own session, or null when no edit is open or the open
// one is of another kind. It must not be kept after the session ends.
scene::TextEditSession* session_of(scene::TextEditController* edit, std::string_view kind) {
  if (!edit || !edit->session || edit->session->kind != kind) return nullptr;
  return &*edit->session;
}

void button(ChromeDrawLists& lists, const Rect& r, bool hot, std::string text, double size,
            const model::LayoutColor& color) {
  panel(lists, r, hot ? COL_BUTTON_HOT : COL_BUTTON, true);
  label_in_box(lists, std::move(text), r, size, color, true);
}

// Vertical strips of the fade, left to right whatever its direction, then the outline.
void draw_fade_swatch(ChromeDrawLists& lists, const Rect& sw, const ColorSpec& spec) {
  // About one strip for every two pixels, with at least 8 for a narrow swatch. The 44 px swatch of
  // this dialog gets 22 strips of 2 px.
  const int n = std::max(8, sw.w / 2);
  for (int s = 0; s < n; ++s) {
    // The right edge of one strip is computed by the same expression as the left edge of the next,
    // so the strips meet without gaps even when the width does not divide evenly.
    const double x0 = sw.x + double(s) * sw.w / n, x1 = sw.x + double(s + 1) * sw.w / n;
    // Samples the middle of the strip, so with 22 strips the first takes the colour at about 0.023
    // and the last at about 0.977.
    const Rgb c = sample_stops(spec.stops, (s + 0.5) / n);
    lists.rectangles.push_back({.color = engine::Color{c[0], c[1], c[2], 1.0},
                                .fill = true,
                                .corner_0 = engine::Vec3{x0, double(sw.y), 0},
                                .corner_3 = engine::Vec3{x1, double(sw.y1()), 0}});
  }
  const engine::Color b = to_color(COL_BORDER);
  lists.rectangles.push_back({.color = b,
                              .fill = false,
                              .corner_0 = engine::Vec3{double(sw.x), double(sw.y), 0},
                              .corner_3 = engine::Vec3{double(sw.x1()), double(sw.y1()), 0},
                              .border_color = b});
}

}  // namespace

// Every control lies inside the dialog with a 20 px margin at least: the label column is 150 wide
// (the longest label, "Scene background", takes about 140), the rows are 70 apart so that the mode
// row's hint line ends above the R, G and B letters, and Browse and Clear sit under the path field,
// which spans the row.
SettingsLayout settings_layout(const Rect& pr) {
  // With the dialog at (0,0), fields start at x 178 and the first row at y 68. The colour fields
  // then stand at 178, 244 and 310, the swatch at 384 and the Fade button from 438 to 538, which
  // makes the path field 360 wide.
  constexpr int LABEL_W = 150, FIELD_H = 30, ROW_STEP = 70, BUTTON_ROW = 38;
  SettingsLayout l;
  const int x0 = pr.x + 28, y0 = pr.y + 68, fx = x0 + LABEL_W;
  l.bg_mode_y = y0;
  l.mode_color = Rect{fx, y0, 80, FIELD_H};
  l.mode_tex = Rect{l.mode_color.x1() + 8, y0, 90, FIELD_H};
  l.bg_y = y0 + ROW_STEP;
  l.bg_label_x = x0;
  static constexpr std::array<std::string_view, 3> NAMES = {"R", "G", "B"};
  // Channel numbers start at 2, and settings_field_value subtracts the same 2; the two must change
  // together.
  for (int i = 0; i < 3; ++i) l.bg_fields[i] = {NAMES[i], 2 + i, Rect{fx + i * 66, l.bg_y, 56, FIELD_H}};
  l.swatch = Rect{fx + 3 * 66 + 8, l.bg_y, 44, FIELD_H};
  l.fade_btn = Rect{l.swatch.x1() + 10, l.bg_y, 100, FIELD_H};
  l.tex_y = l.bg_y + ROW_STEP;
  l.tex_path = Rect{fx, l.tex_y, l.fade_btn.x1() - fx, FIELD_H};
  l.tex_browse = Rect{fx, l.tex_y + BUTTON_ROW, 72, FIELD_H};
  l.tex_clear = Rect{l.tex_browse.x1() + 6, l.tex_y + BUTTON_ROW, 56, FIELD_H};
  const ModalButtons b = modal_buttons(pr);
  l.close = b.close;
  l.ok = b.ok;
  l.cancel = b.cancel;
  return l;
}

double settings_field_value(std::span<const double> bg_255, int channel) {
  if (channel < 2 || channel > 4) return 0.0;
  // With an empty draft, channel 4 reads 148 from the default. A draft that has some entries is
  // never filled up from the default, so {10, 20} gives 0 for channel 4.
  const std::span<const double> draft = bg_255.empty() ? std::span<const double>(SETTINGS_DEFAULT_BG_255) : bg_255;
  const size_t i = static_cast<size_t>(channel - 2);
  return i < draft.size() ? draft[i] : 0.0;
}

double settings_field_value(const ChromeState& state, int channel) {
  return settings_field_value(std::span<const double>(state.settings_draft_scene_bg_255), channel);
}

std::string settings_value_str(double value) { return pad_value_str(value); }

// Both paths return components in 0..1. A fade's stop is returned as it is, while a draft value of
// 140 becomes about 0.549 and one of 300 is clamped to 1.
Rgb settings_scene_bg_01(const ChromeState& state) {
  if (fade_draft(state)) return state.settings_draft_scene_bg_color_spec->stops.front();
  Rgb out{};
  for (int i = 0; i < 3; ++i) out[i] = std::clamp(state.settings_draft_scene_bg_255[i], 0.0, 255.0) / 255.0;
  return out;
}

// Keeps the end of the path, where the file name is. For 40 characters the first 7 are dropped,
// and the remaining 33 follow the ellipsis. Counting characters instead of bytes keeps multi-byte
// names whole.
std::string settings_path_shown(std::string_view path, std::string_view ellipsis) {
  const size_t n = utf8_length(path);
  if (n <= PATH_SHOWN_MAX) return std::string(path);
  return std::string(ellipsis) + utf8_substr(path, n - PATH_TAIL);
}

void register_settings_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const SettingsLayout l = settings_layout(settings_modal_rect());
  // The backdrop covers the whole window and so overlaps every control; it is registered first and
  // the controls' targets follow it.
  add_hit(lists, Rect{0, 0, window_w(), window_h()}, "settings_backdrop");
  for (const SettingsChannelField& f : l.bg_fields) {
    add_modal_field_hit(lists, f.fr, "settings_field", f.ch, {}, "settings_field",
                        settings_value_str(settings_field_value(state, f.ch)), true);
  }
  add_hit(lists, l.swatch, "settings_bg_swatch");
  add_hit(lists, l.fade_btn, "settings_bg_open_rgb");
  add_hit(lists, l.mode_color, "settings_bg_mode_color");
  add_hit(lists, l.mode_tex, "settings_bg_mode_texture");
  HitTarget& path =
      add_modal_field_hit(lists, l.tex_path, "settings_bg_texture_field", 0, {}, "settings_bg_texture",
                          state.settings_draft_scene_bg_texture, false);
  // Matches the size 11 at which draw_settings_modal draws the path and places its edit session.
  path.font_size = 11;
  add_hit(lists, l.tex_browse, "settings_bg_texture_browse");
  add_hit(lists, l.tex_clear, "settings_bg_texture_clear");
  add_hit(lists, l.ok, "settings_ok");
  add_hit(lists, l.cancel, "settings_cancel");
  add_hit(lists, l.close, "settings_close");
}

// The edit controller may be null, in which case the draft values are shown. It is not const
// because placing the path's session in its box needs a mutable session.
void draw_settings_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const Rect pr = settings_modal_rect();
  const SettingsLayout l = settings_layout(pr);
  const bool tex_mode = texture_mode(state);

  draw_modal_frame(lists, pr, "Settings");
  label(lists, "Editor preferences \u2014 hitboxes, rounded shapes, scene background", pr.x + 16, pr.y + 42, 12,
        COL_DIM, false);

  label(lists, "Scene background", l.bg_label_x, l.bg_mode_y + 6, 14, COL_DIM, true);
  label(lists, "Covers the whole Scene, always behind objects", l.bg_label_x, l.bg_mode_y + 34, 11, COL_DIM, false);
  button(lists, l.mode_color, !tex_mode, "Color", 13, tex_mode ? COL_DIM : COL_TEXT);
  button(lists, l.mode_tex, tex_mode, "Texture", 13, tex_mode ? COL_ACCENT : COL_DIM);

  // In texture mode the colour stays visible and editable, and only its label changes to say that
  // it is the fallback.
  label(lists, tex_mode ? "Fallback color" : "Color", l.bg_label_x, l.bg_y + 6, 14, COL_DIM, true);
  label(lists, "RGB 0\u2013255  \u00B7  swatch \u2190 selected palette", l.bg_label_x, l.bg_y + 34, 11, COL_DIM,
        false);
  for (const SettingsChannelField& f : l.bg_fields) {
    label(lists, std::string(f.name), f.fr.x + f.fr.w / 2.0 - 4, l.bg_y - 16, 11, COL_DIM, true);
    draw_modal_field(lists, f.fr, settings_value_str(settings_field_value(state, f.ch)), state.settings_field == f.ch,
                     edit, "settings_field", f.ch, false);
  }

  // A fade is drawn as strips, so the plain panel below only ever receives the colour made from
  // the 0..255 draft.
  if (fade_draft(state)) {
    draw_fade_swatch(lists, l.swatch, *state.settings_draft_scene_bg_color_spec);
  } else {
    panel(lists, l.swatch, settings_scene_bg_01(state), true);
  }
  label(lists, "Swatch", l.swatch.x - 2, l.swatch.y1() + 4, 10, COL_DIM, false);
  const bool fade = fade_draft(state);
  button(lists, l.fade_btn, fade, "Fade\u2026", 12, fade ? COL_ACCENT : COL_TEXT);

  label(lists, "Texture file", l.bg_label_x, l.tex_y + 6, 14, COL_DIM, true);
  scene::TextEditSession* path_edit = session_of(edit, "settings_bg_texture");
  const std::string& path = path_edit ? path_edit->text : state.settings_draft_scene_bg_texture;
  panel(lists, l.tex_path, path_edit ? COL_BUTTON_HOT : COL_BUTTON, true);
  if (path_edit) place_session_in_box(*path_edit, l.tex_path, 11, false);
  // An open edit counts as having text even while it is empty, so the field keeps the normal text
  // colour and is not dimmed like the hint.
  const bool has_text = path_edit || !path.empty();
  // An edit shows its own text, even an empty one; only an empty draft shows the hint.
  std::string shown = !path_edit && path.empty() ? std::string("(none \u2014 use Browse)")
                                                  : settings_path_shown(path, "\u2026");
  label_in_box(lists, std::move(shown), l.tex_path, 11, has_text ? COL_TEXT : COL_DIM, false);
  button(lists, l.tex_browse, false, "Browse", 12, COL_TEXT);
  button(lists, l.tex_clear, false, "Clear", 12, COL_DIM);

  draw_modal_ok_cancel(lists, ModalButtons{.close = l.close, .ok = l.ok, .cancel = l.cancel});
}

}  // namespace morlo::chrome::detail
