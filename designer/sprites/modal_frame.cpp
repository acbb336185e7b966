// designer/sprites/modal_frame.cpp — the pieces every drawn dialog is built from: the body with its
// 2-px frame and a solid button with a centred word.
#include <string>

#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"

namespace morlo::sprites::detail {

// Builds dialogs from plain quads and text, each piece tagged with the caller's tag, alone or with
// a fixed suffix, so a distinct tag per dialog or button keeps the pieces apart.
void dialog_frame(SpriteLists& sprites, TextureBank& bank, double x0, double y0, double x1, double y1,
                  std::string_view tag) {
  const std::string t(tag);
  const std::string& b = border(bank);
  // The strips run the full length of each side and so overlap at the corners; for a box 0..100
  // the bottom one covers y 98 to 100.
  quad(sprites, b, x0, y0, x1, y0 + 2, t + "frame_t");
  quad(sprites, b, x0, y1 - 2, x1, y1, t + "frame_b");
  quad(sprites, b, x0, y0, x0 + 2, y1, t + "frame_l");
  quad(sprites, b, x1 - 2, y0, x1, y1, t + "frame_r");
}

void dialog_body(SpriteLists& sprites, TextureBank& bank, double x0, double y0, double x1, double y1,
                 std::string_view tag) {
  // The panel goes in before the frame because the two share the outer 2 px.
  quad(sprites, panel(bank), x0, y0, x1, y1, std::string(tag) + "bg");
  dialog_frame(sprites, bank, x0, y0, x1, y1, tag);
}

void labelled_button(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view key, std::string_view label,
                     double x0, double y0, double x1, double y1, const std::string& tag) {
  quad(sprites, key, x0, y0, x1, y1, tag);
  text_in_box(sprites, glyphs, label, x0, y0, x1, y1, tag + "t");
}

void labelled_button(SpriteLists& sprites, const GlyphBank& glyphs, std::string_view key, std::string_view label,
                     const model::Rect& r, const std::string& tag) {
  labelled_button(sprites, glyphs, key, label, r.x, r.y, r.x1(), r.y1(), tag);
}

}  // namespace morlo::sprites::detail
