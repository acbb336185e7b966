// designer/sprites/modal_layers.cpp — the sprite path's Layers dialog, drawn whole from the layer
// drafts on every call in the chrome dialog's rectangles.
#include <algorithm>
#include <cmath>
#include <string>

#include "designer/chrome/layers_modal.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"
#include "designer/sprites/text_draw.h"

namespace morlo::sprites::detail {

namespace {

using model::Rect;

// Draws a count stepper and one row per layer, each with a swatch and, where the layout has one, a
// gap field, then registers click boxes for the controls. The count comes from the number of
// colour drafts, and the chrome layout functions turn it into rectangles that serve both the quads
// and the boxes, so picture and press areas stay together. The only thing a draw writes to the
// session is that count. The backdrop's box has to go in first, or it would cover the controls.
void rect_quad(SpriteLists& sprites, std::string_view key, const Rect& r, std::string_view tag) {
  quad(sprites, key, r.x, r.y, r.x1(), r.y1(), tag);
}

}  // namespace

std::string layers_title(std::string_view shape) {
  if (shape == "rectangle") return "Rectangle Layers";
  if (shape == "textbox") return "Text Layers";
  if (shape == "underline") return "Underline Layers";
  // Any other shape name, an empty one included, gets the triangle title.
  return "Triangle Layers";
}

std::array<int, 3> color_to_rgb255(const ColorSpec& entry) {
  // A colour without stops has no primary colour to read, so mid grey stands in.
  if (entry.stops.empty()) return {128, 128, 128};
  const Rgb c = color_primary(entry);
  std::array<int, 3> out{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Tested before the cast, since converting NaN or infinity to int is undefined; one such
    // channel turns the whole colour grey rather than leaving a mixed one.
    if (!std::isfinite(c[i])) return {128, 128, 128};
    // With the default rounding mode 0.5 gives 127.5 and rounds to the even 128; 1.2 gives 306 and
    // is clamped to 255.
    out[i] = std::clamp(static_cast<int>(std::nearbyint(c[i] * 255.0)), 0, 255);
  }
  return out;
}

std::string fmt_gap(double value) { return chrome::detail::tri_rgb_gap_text(value); }

void draw_layers_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                       HitList& hits, double design_w, double design_h) {
  Session& s = session;
  hits.add(0, 0, design_w, design_h, hit_kind::LAYERS_BACKDROP, "backdrop");
  const std::vector<ColorSpec>& colors = s.layers_colors_draft;
  // An empty list still draws one row, and a list longer than MAX_LAYERS shows only that many.
  const int n = colors.empty() ? 1 : std::clamp(static_cast<int>(colors.size()), 1, chrome::MAX_LAYERS);
  // Keeps the session's count in step with the colours on every draw; the colours decide, so a
  // count changed on its own is overwritten here.
  s.layers_draft = n;
  const Rect pr = chrome::detail::tri_rgb_modal_rect(n);
  const chrome::TriRgbLayout lay = chrome::detail::tri_rgb_layout(pr, n);

  dialog_body(sprites, bank, pr.x, pr.y, pr.x1(), pr.y1(), "lay_");
  text(sprites, glyphs, layers_title(s.layers_shape), pr.x + 16, pr.y + 14, "lay_title");

  labelled_button(sprites, glyphs, close_red(bank), "X", lay.close, "lay_close");
  hits.add(lay.close.x, lay.close.y, lay.close.x1(), lay.close.y1(), hit_kind::LAYERS_CLOSE, "layers");

  text(sprites, glyphs, "Layers", lay.count_lab.x, lay.count_lab.y + 8, "lay_count_l");
  labelled_button(sprites, glyphs, btn(bank), "<", lay.count_dec, "lay_dec");
  labelled_button(sprites, glyphs, btn(bank), std::to_string(n), lay.count_val, "lay_val");
  labelled_button(sprites, glyphs, btn(bank), ">", lay.count_inc, "lay_inc");
  hits.add(lay.count_dec.x, lay.count_dec.y, lay.count_dec.x1(), lay.count_dec.y1(), hit_kind::LAYERS_COUNT_DEC,
           "layers");
  hits.add(lay.count_inc.x, lay.count_inc.y, lay.count_inc.x1(), lay.count_inc.y1(), hit_kind::LAYERS_COUNT_INC,
           "layers");

  const std::string& ring = accent(bank);
  for (const chrome::TriRgbRow& row : lay.rows) {
    const std::string id = std::to_string(row.i);
    text(sprites, glyphs, row.lab, row.label_x, row.ly + 8, "lay_lab" + id);
    const Rect& sw = row.swatch;
    // Three cases: no drafts at all shows the default layer colour, a row within the list shows
    // its own, and a row past its end keeps this grey.
    std::array<int, 3> c{128, 128, 128};
    if (colors.empty()) {
      c = color_to_rgb255(ColorSpec::solid(chrome::DEFAULT_LAYER_COLOR));
    } else if (static_cast<std::size_t>(row.i) < colors.size()) {
      c = color_to_rgb255(colors[static_cast<std::size_t>(row.i)]);
    }
    rect_quad(sprites, quant_swatch(bank, c[0], c[1], c[2]), sw, "lay_sw" + id);
    if (row.i == s.layers_focus) {
      quad(sprites, ring, sw.x - 2, sw.y - 2, sw.x1() + 2, sw.y, "lay_ring_t");
      quad(sprites, ring, sw.x - 2, sw.y1(), sw.x1() + 2, sw.y1() + 2, "lay_ring_b");
      quad(sprites, ring, sw.x - 2, sw.y - 2, sw.x, sw.y1() + 2, "lay_ring_l");
      quad(sprites, ring, sw.x1(), sw.y - 2, sw.x1() + 2, sw.y1() + 2, "lay_ring_r");
    }
    text_in_box(sprites, glyphs, "RGB", sw.x, sw.y, sw.x1(), sw.y1(), "lay_swt" + id);
    hits.add(sw.x, sw.y, sw.x1(), sw.y1(), hit_kind::LAYERS_SWATCH, id);
    if (!row.gap_fr) continue;
    // The first gap belongs to the second row: row 1 shows gap 0, row 2 shows gap 1.
    const int g = row.i - 1;
    const std::string gid = std::to_string(g);
    const Rect& f = *row.gap_fr;
    text(sprites, glyphs, "gap", row.gap_lab_x, row.ly + 8, "lay_gapl" + gid);
    const bool editing = s.editing_text && s.edit_target == "modal:layers_gap_" + gid;
    // While the field is edited the raw buffer is shown, so half-typed text is not reformatted
    // under the caret.
    const std::string shown = editing ? s.edit_buffer : fmt_gap(chrome::detail::tri_rgb_gap(s.layers_gaps_draft, g));
    labelled_button(sprites, glyphs, editing ? btn_hot(bank) : btn(bank), shown, f, "lay_gap" + gid);
    if (editing) {
      draw_caret_in_box(sprites, bank, glyphs, shown, f.x, f.y, f.x1(), f.y1(), s.edit_caret,
                        std::string(MODAL_TAG) + "caret", s.caret_visible);
    }
    hits.add(f.x, f.y, f.x1(), f.y1(), hit_kind::LAYERS_GAP_FIELD, gid);
  }

  const std::vector<double>& gaps = s.layers_gaps_draft;
  if (gaps.size() >= 2) {
    const double ay = lay.ok.y - 36;
    text(sprites, glyphs, "All gaps", pr.x + 16, ay + 6, "lay_all_l");
    // Gaps count as equal within 1e-6 of the first one, so rounding noise does not make them look
    // mixed.
    const bool same = std::all_of(gaps.begin(), gaps.end(), [&](double v) { return std::abs(v - gaps[0]) <= 1e-6; });
    const bool editing = s.editing_text && s.edit_target == "modal:layers_gap_all";
    // The glyph set has no dash, so mixed gaps show a hyphen.
    const std::string shown = editing ? s.edit_buffer : (same ? fmt_gap(gaps[0]) : "\u2014");
    const Rect f{pr.x + 110, static_cast<int>(ay), 70, 26};
    labelled_button(sprites, glyphs, btn(bank), shown, f, "lay_all");
    hits.add(f.x, f.y, f.x1(), f.y1(), hit_kind::LAYERS_GAP_FIELD, "all");
  }

  labelled_button(sprites, glyphs, accent(bank), "OK", lay.ok, "lay_ok");
  hits.add(lay.ok.x, lay.ok.y, lay.ok.x1(), lay.ok.y1(), hit_kind::LAYERS_OK, "layers");
  labelled_button(sprites, glyphs, btn(bank), "Cancel", lay.cancel, "lay_cancel");
  hits.add(lay.cancel.x, lay.cancel.y, lay.cancel.x1(), lay.cancel.y1(), hit_kind::LAYERS_CANCEL, "layers");
}

}  // namespace morlo::sprites::detail
