// designer/sprites/modal_settings.cpp — the sprite path's Settings dialog of the scene background:
// mode, colour channels with swatch and fade button, texture file. Every control sits in the chrome
// dialog's layout, so both paths place it in the same rectangle.
#include <algorithm>
#include <cmath>
#include <string>

#include "designer/chrome/settings_modal.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"

namespace morlo::sprites::detail {

namespace {

using model::Rect;

// draw_settings_modal registers the texture and draws the quad under this one key, so the two uses
// must stay the same string.
constexpr std::string_view SETTINGS_SWATCH_KEY = "modal:set_sw_live";

// Turns a layout rectangle into the corner form that HitList::add takes. Passing the same Rect to
// the button and to this helper keeps the clickable zone exactly on the drawn control.
void rect_hit(HitList& hits, const Rect& r, std::string_view kind, std::string_view id) {
  hits.add(r.x, r.y, r.x1(), r.y1(), kind, id);
}

// Both conditions count: a target name left in edit_target means nothing once editing_text is off.
// While this holds, the caller shows edit_buffer in place of the draft value.
bool editing(const Session& s, std::string_view target) { return s.editing_text && s.edit_target == target; }

}  // namespace

// Converts the draft's channels to whole numbers from 0 to 255. A channel missing from the span
// becomes 140 and NaN becomes 0, so {300, -5} gives {255, 0, 140}. Channels beyond the third are
// ignored.
std::array<int, 3> settings_swatch_rgb(std::span<const double> bg_255) {
  std::array<int, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double v = i < bg_255.size() ? bg_255[i] : 140.0;
    // Clamped before the cast so a huge or infinite channel cannot overflow the integer.
    out[i] = std::isnan(v) ? 0 : static_cast<int>(std::nearbyint(std::clamp(v, 0.0, 255.0)));
  }
  return out;
}

// Draws from the settings_draft fields and the edit buffer, and only reads the session. Sprites
// are appended without clearing older ones, so it relies on draw_modal having removed the previous
// frame's sprites and hit zones first.
void draw_settings_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                         HitList& hits, double design_w, double design_h) {
  const Session& s = session;
  const Rect pr = model::settings_modal_rect();
  const chrome::detail::SettingsLayout lay = chrome::detail::settings_layout(pr);
  // The comparison is exact, so any other mode string, including an empty one, is drawn as colour
  // mode.
  const bool texture_mode = s.settings_draft_scene_bg_mode == "texture";

  // This zone spans the whole design area and overlaps every control, so it is added ahead of
  // them.
  hits.add(0, 0, design_w, design_h, hit_kind::SETTINGS_BACKDROP, "backdrop");
  dialog_body(sprites, bank, pr.x, pr.y, pr.x1(), pr.y1(), "set_");
  text(sprites, glyphs, "Settings", pr.x + 16, pr.y + 14, "set_title");
  text(sprites, glyphs, "Scene background (line Select is on the Line create row)", pr.x + 16, pr.y + 40,
       "set_sub");

  labelled_button(sprites, glyphs, close_red(bank), "X", lay.close, "set_x");
  rect_hit(hits, lay.close, hit_kind::SETTINGS_CLOSE, "close");

  text(sprites, glyphs, "Scene background", lay.bg_label_x, lay.bg_mode_y + 6, "set_bg_l");
  // The accent colour marks the active mode. Switching mode hides nothing: the colour row stays as
  // the fallback colour in texture mode, and the texture row stays in colour mode.
  labelled_button(sprites, glyphs, texture_mode ? btn(bank) : accent(bank), "Color", lay.mode_color, "set_mode_c");
  rect_hit(hits, lay.mode_color, hit_kind::SETTINGS_BG_MODE_COLOR, "c");
  labelled_button(sprites, glyphs, texture_mode ? accent(bank) : btn(bank), "Texture", lay.mode_tex, "set_mode_t");
  rect_hit(hits, lay.mode_tex, hit_kind::SETTINGS_BG_MODE_TEXTURE, "t");

  text(sprites, glyphs, texture_mode ? "Fallback color" : "Color", lay.bg_label_x, lay.bg_y + 6, "set_color_l");
  const std::span<const double> bg(s.settings_draft_scene_bg_255);
  for (const chrome::detail::SettingsChannelField& f : lay.bg_fields) {
    // The channel number as text ties the field together: channel 1 has the tag "set_field1", the
    // hit id "1" and the edit target "settings_field:1". All three must keep using the same
    // number.
    const std::string ch = std::to_string(f.ch);
    const Rect& fr = f.fr;
    text(sprites, glyphs, f.name, fr.x + fr.w / 2.0 - 4, lay.bg_y - 16, "set_ch_l" + ch);
    const bool edited = editing(s, "settings_field:" + ch);
    // While a field is edited the raw buffer is shown, so half-typed or empty text is not
    // reformatted under the caret.
    const std::string shown =
        edited ? s.edit_buffer : chrome::detail::settings_value_str(chrome::detail::settings_field_value(bg, f.ch));
    labelled_button(sprites, glyphs, s.settings_field == f.ch || edited ? accent(bank) : btn(bank), shown, fr,
                "set_field" + ch);
    if (edited) {
      // The caret gets the same string and box as the button, since its place depends on both. Its
      // tag starts with MODAL_TAG so that draw_modal's prefix removal clears it on the next
      // redraw.
      draw_caret_in_box(sprites, bank, glyphs, shown, fr.x, fr.y, fr.x1(), fr.y1(), s.edit_caret,
                        std::string(MODAL_TAG) + "caret", s.caret_visible);
    }
    rect_hit(hits, fr, hit_kind::SETTINGS_FIELD, ch);
  }

  const std::array<int, 3> sw = settings_swatch_rgb(bg);
  // One key rewritten on every draw: the swatch follows the draft without a texture per colour.
  bank.add_solid(SETTINGS_SWATCH_KEY, Rgba8{sw[0], sw[1], sw[2], 255}, 8, 8);
  quad(sprites, SETTINGS_SWATCH_KEY, lay.swatch.x, lay.swatch.y, lay.swatch.x1(), lay.swatch.y1(), "set_sw");
  rect_hit(hits, lay.swatch, hit_kind::SETTINGS_BG_SWATCH, "sw");

  // The colour spec may be absent, so it is tested before is_fade() is called; a draft without one
  // shows the button as inactive.
  const bool fade = s.settings_draft_scene_bg_color_spec && s.settings_draft_scene_bg_color_spec->is_fade();
  labelled_button(sprites, glyphs, fade ? accent(bank) : btn(bank), "Fade...", lay.fade_btn, "set_fade");
  rect_hit(hits, lay.fade_btn, hit_kind::SETTINGS_BG_OPEN_RGB, "fade");

  text(sprites, glyphs, "Texture file", lay.bg_label_x, lay.tex_y + 6, "set_tex_l");
  const bool path_edited = editing(s, "settings_bg_texture");
  const std::string& path = path_edited ? s.edit_buffer : s.settings_draft_scene_bg_texture;
  // The empty test comes after the choice between buffer and draft, so emptying the text during an
  // edit also brings up the placeholder.
  const std::string path_shown = path.empty() ? std::string("(none - Browse)") : chrome::detail::settings_path_shown(path, "...");
  labelled_button(sprites, glyphs, path_edited ? accent(bank) : btn(bank), path_shown, lay.tex_path, "set_path");
  rect_hit(hits, lay.tex_path, hit_kind::SETTINGS_BG_TEXTURE_FIELD, "path");

  labelled_button(sprites, glyphs, btn(bank), "Browse", lay.tex_browse, "set_browse");
  rect_hit(hits, lay.tex_browse, hit_kind::SETTINGS_BG_TEXTURE_BROWSE, "b");
  labelled_button(sprites, glyphs, btn(bank), "Clear", lay.tex_clear, "set_clear");
  rect_hit(hits, lay.tex_clear, hit_kind::SETTINGS_BG_TEXTURE_CLEAR, "c");

  // Nothing is applied or dropped here; OK and Cancel only register hit kinds for the input side
  // to act on.
  labelled_button(sprites, glyphs, accent(bank), "OK", lay.ok, "set_ok");
  rect_hit(hits, lay.ok, hit_kind::SETTINGS_OK, "ok");
  labelled_button(sprites, glyphs, btn(bank), "Cancel", lay.cancel, "set_cancel");
  rect_hit(hits, lay.cancel, hit_kind::SETTINGS_CANCEL, "cancel");
}

}  // namespace morlo::sprites::detail
