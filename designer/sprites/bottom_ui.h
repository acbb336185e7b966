// designer/sprites/bottom_ui.h — drawing the sprite interface's bottom strip: the column frames with
// their titles and footer buttons, each column's list (Games, States with its breadcrumb, the
// Conditions grid, Variables with value chips, Hitboxes, the five object-type columns and the RGB
// swatch grid), the scroll arrows and the hit boxes the press router reads; and the per-column
// scrolling model that the designer's actions call.
#pragma once

#include <optional>

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/hitboxes.h"
#include "designer/sprites/session.h"
#include "designer/sprites/sprites.h"

namespace morlo::sprites {

inline constexpr int BOTTOM_ROW_STEP = 26;

// Redraws the whole strip: its quads (tags "ui:bot:") and the boxes of BOTTOM_STRIP_KINDS are
// replaced. While a dialog is open the boxes are restacked as draw_modal leaves them
// (restack_for_modal), so the strip never covers the dialog's controls and the palette stays
// pressable whichever region was drawn last.
void draw_bottom(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, model::EditorModel& model,
                 model::EditorSettings& settings, Session& session, HitList& hits);
// The same with the bank and the settings optional: without a bank the strip is drawn into a fresh
// bank holding only "solid:row_sel"; without settings the RGBs column lists nothing.
void draw_states(SpriteLists& sprites, const GlyphBank& glyphs, model::EditorModel& model, Session& session,
                 HitList& hits, TextureBank* bank = nullptr, model::EditorSettings* settings = nullptr);

// The RGBs column's arrow and swatch boxes exactly where the strip would put them, drawing nothing.
void register_rgb_palette_hits(HitList& hits, model::EditorSettings& settings, Session& session);

// Items a page of the column shows (rows times grid columns; swatches in the RGBs column).
int bottom_column_capacity(int col);
// One-column rows per page (Conditions: rows per grid column).
int bottom_column_visible_rows(int col);
bool scroll_bottom_column(Session& session, int col, int direction, int n_items);
bool scroll_bottom_to_index(Session& session, int col, int index, int n_items);
std::optional<int> bottom_column_at(double mx, double my);
int bottom_column_item_count(model::EditorModel* model, const model::EditorSettings* settings, const Session& session,
                             int col);

// The palette swatch texture key of a 0..1 colour: "swq:" and the channels, each rounded to
// 0..255 and then down to a multiple of 8.
std::string swatch_key(const Rgb& color);

}  // namespace morlo::sprites
