// designer/scene/textbox_draw.h — drawing a textbox object: the attached rectangle of a bordered
// textbox first, then its text in nested layers, outermost first, the innermost carrying the
// underline and the font effect. The client draws its bordered textboxes with it too, in the base
// pass and through the overlay redirect in its front passes.
#pragma once

#include <optional>
#include <string_view>

#include "designer/model/records.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorObject;

inline constexpr double TEXTBOX_DEFAULT_FONT_SIZE = 28.0;
inline constexpr double TEXTBOX_MIN_FONT_SIZE = 4.0;
inline constexpr double REPAIRED_BORDER_PAD = 20.0;

// The font size a textbox is drawn at: 28 for 0, at least 4.
double textbox_font_size(const EditorObject& o);

// A bordered textbox's pads that are negative or no number become 20. Geometry repairs them only
// after it has measured, so the first measurement of such a textbox would count them as 0 and every
// later one as 20; repairing first gives the same box on every call. Nothing without a border.
void repair_border_pads(EditorObject& o);

// Queues the textbox. A live text (also an empty one) replaces the stored text, as while it is
// being typed. Normalises the layer lists and, with a border, the attached rectangle in place.
void draw_textbox(engine::DrawApi& renderer, EditorObject& o, std::optional<std::string_view> live_text = std::nullopt);

}  // namespace morlo::scene
