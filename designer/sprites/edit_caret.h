// designer/sprites/edit_caret.h — the one inline text edit of the sprite interface: opening it,
// turning a click into a caret index, typing and deleting at the caret, moving it, drawing it as a
// quad and marking the region that shows the edited text. Indices count code points. Committing the
// buffer to its target is the designer's actions' work; blinking is the host's.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "designer/model/editor_model.h"
#include "designer/sprites/glyphs.h"
#include "designer/sprites/session.h"
#include "designer/sprites/sprites.h"

namespace morlo::sprites {

inline constexpr std::string_view CARET_TEXTURE_KEY = "solid:caret";

// Opens an edit of `target` with the buffer `text`; the caret at the end, or at `caret` clamped to
// the buffer; visible, with the blink time reset. Marks nothing.
void begin_edit(Session& session, std::string_view target, std::string_view text = {},
                std::optional<long long> caret = std::nullopt);

// The caret index of a click on left-aligned text starting at origin_x: the first character whose
// middle lies right of the click, else the length.
long long caret_index_at_x(const GlyphBank& glyphs, std::string_view text, double origin_x, double click_x);
// The same for text centred between x0 and x1.
long long caret_index_in_box(const GlyphBank& glyphs, std::string_view text, double x0, double x1, double click_x);

void insert_char(Session& session, std::string_view ch);
bool delete_backward(Session& session);
bool delete_forward(Session& session);
bool move_caret(Session& session, long long delta);
bool move_caret_home_end(Session& session, bool home);

// Appends the caret quad for left-aligned text whose line top is origin_y (nothing when not
// visible). Layer 6 under "ui:modal:", else layer 2.
void draw_caret_at(SpriteLists& sprites, TextureBank& bank, const GlyphBank& glyphs, std::string_view text,
                   double origin_x, double origin_y, long long caret_i, std::string_view tag, bool visible);
// The same for text centred in the box, placed as set_string_in_box places the text.
void draw_caret_in_box(SpriteLists& sprites, TextureBank& bank, const GlyphBank& glyphs, std::string_view text,
                       double x0, double y0, double x1, double y1, long long caret_i, std::string_view tag,
                       bool visible);

// Marks the region that draws the current edit target.
void mark_edit_dirty(Session& session, const model::EditorModel* model = nullptr);

}  // namespace morlo::sprites
