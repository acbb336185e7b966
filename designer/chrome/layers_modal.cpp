// designer/chrome/layers_modal.cpp — geometry, targets and picture of the Layers dialog.
#include "designer/chrome/layers_modal.h"

#include <algorithm>
#include <cmath>

#include "designer/chrome/create_grid.h"
#include "designer/chrome/rgb_picker.h"

namespace morlo::chrome::detail {

using model::COL_BORDER;
using model::COL_BUTTON;
using model::COL_BUTTON_HOT;
using model::COL_DIM;
using model::COL_PANEL;
using model::COL_TEXT;

namespace {

// Places, registers and paints the Layers dialog: a count row, one row per layer, then OK, Cancel
// and close over a backdrop target. Targets and picture both start from the draft's layer count,
// turn it into a dialog rectangle and then into a layout, so a click lands on what was painted as
// long as both ran on the same state. The state is only read here; targets carry a kind, an index
// and edit text for the host to act on. Drawing does write to an open gap edit, which it moves
// into its field.
constexpr Rgb MISSING_LAYER = {0.5, 0.5, 0.5};

// The entries the rows show: an empty draft is one layer of the default colour.
std::vector<ColorSpec> layer_entries(const ChromeState& s) {
  return s.tri_rgb_draft.empty() ? std::vector<ColorSpec>{ColorSpec::solid(DEFAULT_LAYER_COLOR)} : s.tri_rgb_draft;
}

// At least 1, to agree with the single entry layer_entries makes for an empty draft. The upper end
// is left to tri_rgb_layout and tri_rgb_modal_rect, which both clamp to MAX_LAYERS.
int layer_count(const ChromeState& s) { return std::max<int>(1, static_cast<int>(s.tri_rgb_draft.size())); }

// Null unless the open edit is of the gap kind and for this very gap. The pointer leads into the
// controller's own session, so the draw call can move the edit as well as read its text.
scene::TextEditSession* gap_edit(scene::TextEditController* edit, int g) {
  if (!edit || !edit->session) return nullptr;
  scene::TextEditSession& s = *edit->session;
  return s.kind == "tri_rgb_gap" && s.state_index == g ? &s : nullptr;
}

// Any shape without a case here, the empty string included, takes the triangle title.
std::string_view title_of(std::string_view shape) {
  if (shape == "rectangle") return "Rectangle Layers";
  if (shape == "textbox") return "Text Layers";
  if (shape == "underline") return "Underline Layers";
  return "Triangle Layers";
}

// Rectangles have no case of their own and share the last hint with triangles.
std::string_view hint_of(std::string_view shape) {
  if (shape == "textbox") {
    return "Layer 1 = full letter. Nested: inset perimeter by gap (px) + fill color. Works best with bubble fonts "
           "(e.g. lilitaone).";
  }
  if (shape == "underline") {
    return "Base bar color = Under row RGB. Nested layers: thinner/shorter shells + gap (px) from outer bar.";
  }
  return "Layer 1 color = row RGB. Nested layers: color + gap from outer shell.";
}

// The finite test is needed because std::clamp hands NaN back unchanged. Infinity becomes 0 as
// well, not 1: {1.4, inf, 0.5} turns into {1, 0, 0.5}.
Rgb clamped01(const Rgb& c) {
  auto one = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0; };
  return {one(c[0]), one(c[1]), one(c[2])};
}

void draw_swatch(ChromeDrawLists& lists, const Rect& sw, const ColorSpec& entry) {
  if (entry.is_fade()) {
    std::vector<Rgb> stops;
    stops.reserve(entry.stops.size());
    for (const Rgb& c : entry.stops) stops.push_back(clamped01(c));
    // One slice for every two pixels but at least 8, so the 56 px swatch gets 28.
    draw_gradient_slices(lists, stops, sw.x, sw.y, sw.x1(), sw.y1(), std::max(8, sw.w / 2));
    draw_outline(lists, sw, COL_BORDER);
  } else {
    panel(lists, sw, clamped01(color_primary(entry)));
  }
}

}  // namespace

TriRgbLayout tri_rgb_layout(const Rect& pr, int n_in) {
  TriRgbLayout l;
  l.n = std::clamp(n_in, 1, MAX_LAYERS);
  const int x0 = pr.x + 24, count_y = pr.y + 52;
  l.count_lab = Rect{x0, count_y, 80, 36};
  l.count_dec = Rect{l.count_lab.x1() + 8, count_y, 28, 36};
  l.count_val = Rect{l.count_dec.x1() + 4, count_y, 40, 36};
  l.count_inc = Rect{l.count_val.x1() + 4, count_y, 28, 36};
  l.rows.reserve(static_cast<std::size_t>(l.n));
  for (int i = 0; i < l.n; ++i) {
    TriRgbRow& r = l.rows.emplace_back();
    r.i = i;
    r.lab = "Layer " + std::to_string(i + 1);
    r.label_x = x0;
    // Rows are 36 px high at a 44 px step, which leaves 8 px between them: Layer 3 (i = 2) starts
    // at pr.y + 190.
    r.ly = pr.y + 102 + 44 * i;
    r.swatch = Rect{x0 + 80, r.ly, 56, 36};
    r.gap_lab_x = r.swatch.x1() + 16;
    if (i > 0) r.gap_fr = Rect{r.gap_lab_x + 90, r.ly, 64, 36};
  }
  l.close = Rect{pr.x1() - 40, pr.y + 12, 28, 28};
  l.ok = Rect{pr.x1() - 200, pr.y1() - 48, 80, 32};
  l.cancel = Rect{pr.x1() - 100, pr.y1() - 48, 80, 32};
  return l;
}

Rect tri_rgb_modal_rect(int n_layers) {
  // Counts 0 and 1 both ask for the two-layer size and 20 asks for the 12-layer one. The spare row
  // of a one-layer dialog leaves space for the hint drawn under Layer 1.
  return model::triangle_rgb_modal_rect(std::max(2, std::clamp(n_layers, 1, MAX_LAYERS)));
}

std::string tri_rgb_gap_text(double gap) { return fmt_short(gap); }

double tri_rgb_gap(const std::vector<double>& gaps, int g) {
  return g >= 0 && g < static_cast<int>(gaps.size()) ? gaps[static_cast<std::size_t>(g)] : DEFAULT_LAYER_GAP;
}

void register_tri_rgb_hits(ChromeDrawLists& lists, const ChromeState& state) {
  const int n = layer_count(state);
  const Rect pr = tri_rgb_modal_rect(n);
  const TriRgbLayout lay = tri_rgb_layout(pr, n);
  const std::string& target = state.tri_rgb_target;
  // Covers the whole window and has to be registered first, or it would lie over the dialog's own
  // targets.
  add_hit(lists, Rect{0, 0, model::window_w(), model::window_h()}, "tri_rgb_backdrop");
  add_hit(lists, lay.count_dec, "tri_rgb_layers_dec", target);
  add_hit(lists, lay.count_inc, "tri_rgb_layers_inc", target);
  for (const TriRgbRow& row : lay.rows) {
    add_hit(lists, row.swatch, "tri_rgb_swatch", target, row.i);
    if (!row.gap_fr) continue;
    const Rect& f = *row.gap_fr;
    // Gaps are numbered one behind rows: Layer 2 is row 1 and edits gap 0, while its swatch target
    // carries 1.
    HitTarget& h = add_hit(lists, f, "tri_rgb_gap_field", {}, row.i - 1);
    h.edit_kind = "tri_rgb_gap";
    h.edit_text = tri_rgb_gap_text(tri_rgb_gap(state.tri_rgb_gaps_draft, row.i - 1));
    // The field's centre and size 13 match how the draw call sets the gap text, so an edit opens
    // where the value stood.
    h.text_x = f.x + f.w / 2.0;
    h.text_y = f.y + f.h / 2.0;
    h.font_size = 13;
  }
  add_hit(lists, lay.ok, "tri_rgb_ok");
  add_hit(lists, lay.cancel, "tri_rgb_cancel");
  add_hit(lists, lay.close, "tri_rgb_close");
}

void draw_tri_rgb_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  const int count = layer_count(state);
  const Rect pr = tri_rgb_modal_rect(count);
  const TriRgbLayout lay = tri_rgb_layout(pr, count);
  const std::vector<ColorSpec> entries = layer_entries(state);

  panel(lists, pr, COL_PANEL);
  label(lists, std::string(title_of(state.layer_modal_shape)), pr.x + 16, pr.y + 14, 18, COL_TEXT, true);
  label(lists, std::string(hint_of(state.layer_modal_shape)), pr.x + 16, pr.y + 36, 11, COL_DIM, false);
  draw_close_box(lists, lay.close);

  label(lists, "Layers", lay.count_lab.x, lay.count_lab.y + 8, 14, COL_DIM, true);
  panel(lists, lay.count_dec, COL_BUTTON);
  label_in_box(lists, "<", lay.count_dec, 14, COL_TEXT, true);
  panel(lists, lay.count_val, COL_BUTTON);
  label_in_box(lists, std::to_string(count), lay.count_val, 14, COL_TEXT, true);
  panel(lists, lay.count_inc, COL_BUTTON);
  label_in_box(lists, ">", lay.count_inc, 14, COL_TEXT, true);
  // The layout makes at least one row whatever the count, so rows.back() is valid here.
  if (lay.n == 1) {
    // Under the one row, so it clears the Layer 1 label and swatch.
    const int below = lay.rows.back().swatch.y1() + 12;
    label(lists, "Increase Layers to add nested shells (RGB + gap).", pr.x + 24, below, 13, COL_DIM, false);
  }

  for (const TriRgbRow& row : lay.rows) {
    label(lists, row.lab, row.label_x, row.ly + 8, 14, COL_DIM, true);
    const bool present = row.i < static_cast<int>(entries.size());
    const ColorSpec entry = present ? entries[static_cast<std::size_t>(row.i)] : ColorSpec::solid(MISSING_LAYER);
    draw_swatch(lists, row.swatch, entry);
    if (row.i == state.tri_rgb_focus) draw_focus_outline(lists, row.swatch);
    // A fade is labelled by its primary colour alone, clamped as for a solid swatch; the ink comes
    // from the same call as the text.
    const auto [text, ink] = rgb_cell_label(clamped01(color_primary(entry)));
    label_in_box(lists, text, row.swatch, 11, ink, true);
    if (!row.gap_fr) continue;
    const Rect& f = *row.gap_fr;
    const int g = row.i - 1;
    label(lists, "gap (px)", row.gap_lab_x, row.ly + 8, 12, COL_DIM, true);
    scene::TextEditSession* s = gap_edit(edit, g);
    panel(lists, f, s ? COL_BUTTON_HOT : COL_BUTTON);
    // While the gap is edited, the field shows the session's raw text in place of the draft value,
    // and the session takes the same box, size and weight as the label below.
    if (s) place_session_in_box(*s, f, 13, true);
    label_in_box(lists, s ? s->text : tri_rgb_gap_text(tri_rgb_gap(state.tri_rgb_gaps_draft, g)), f, 13, COL_TEXT, true);
  }

  draw_ok_cancel(lists, lay.ok, lay.cancel);
}

}  // namespace morlo::chrome::detail
