// designer/sprites/modal_dialogs.h — the sprite path's Hitbox Actions list, texture browser and
// Settings dialog, each drawn whole from the session by `draw_modal`, and the small pieces they
// share: the dialog body with its 2-px frame and a solid button with a centred word.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "designer/model/editor_layout.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/hitboxes.h"
#include "designer/sprites/session.h"
#include "designer/sprites/sprites.h"

namespace morlo::sprites::detail {

// A 2-px "modal:border" frame of four quads inside the box, tagged `tag` + "frame_t"/"_b"/"_l"/"_r".
void dialog_frame(SpriteLists& sprites, TextureBank& bank, double x0, double y0, double x1, double y1,
                  std::string_view tag);
// A "modal:panel" quad over the box, tagged `tag` + "bg", and its frame.
void dialog_body(SpriteLists& sprites, TextureBank& bank, double x0, double y0, double x1, double y1,
                 std::string_view tag);
// A quad of `key` tagged `tag` with `label` centred on it, tagged `tag` + "t".
void labelled_button(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view key, std::string_view label,
                     double x0, double y0, double x1, double y1, const std::string& tag);
void labelled_button(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view key, std::string_view label,
                     const model::Rect& r, const std::string& tag);

// Hitbox Actions ("hitbox_actions"). Clamps and stores `hitbox_actions_scroll`.
void draw_hitbox_actions_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                               HitList& hits, double design_w, double design_h);
// Rows visible at once in the Hitbox Actions list.
int hitbox_actions_visible_rows(double design_h);
// A label cut to at most 50 code points: its first 47 and "...".
std::string hitbox_action_row_text(std::string_view label);

// Texture browser ("texture_browser"). Clamps and stores `texture_browser_scroll`.
void draw_texture_browser(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                          HitList& hits, double design_w, double design_h);
// The row label of a path: its file name after the last "/" or "\", cut to its first 45 code points
// and "..." when longer than 48.
std::string texture_browser_label(std::string_view path);

// Settings ("settings"). Writes nothing to the session.
void draw_settings_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                         HitList& hits, double design_w, double design_h);
// The swatch colour of a background draft: padded to three entries with 140, each channel rounded
// (halves to even; NaN counts as 0) and clamped to 0..255.
std::array<int, 3> settings_swatch_rgb(std::span<const double> bg_255);

}  // namespace morlo::sprites::detail
