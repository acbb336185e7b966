// designer/model/layer_colors.cpp — layer counts, colours and gaps kept in form, and shell factors.
#include "designer/model/layer_colors.h"

#include <algorithm>
#include <cmath>

namespace morlo::model {

namespace {

// Where one shape keeps its three layer fields and its plain colour, on an object or in the settings.
// `plain` is null for underlines, whose colours are independent of the text colour once seeded.
template <class Record>
struct LayerFields {
  // Pointers to members let one pair of templates serve objects and settings alike. A new shape
  // needs only another table with its fields and default gap.
  int Record::*count;
  std::vector<ColorSpec> Record::*colors;
  std::vector<double> Record::*gaps;
  // The seed is read only when the colour list is empty, while the plain colour is written on
  // every colour pass. They are separate members so that underlines can have the first without the
  // second.
  Rgb Record::*seed;
  Rgb Record::*plain;
  double default_gap;
};

constexpr LayerFields<EditorObject> OBJECT_TEXT{&EditorObject::text_layers, &EditorObject::text_layer_colors,
                                                &EditorObject::text_layer_gaps, &EditorObject::color,
                                                &EditorObject::color, DEFAULT_TEXT_LAYER_GAP};
constexpr LayerFields<EditorObject> OBJECT_UNDERLINE{
    &EditorObject::underline_layers, &EditorObject::underline_layer_colors, &EditorObject::underline_layer_gaps,
    &EditorObject::color, nullptr, DEFAULT_UNDERLINE_LAYER_GAP};
constexpr LayerFields<EditorObject> OBJECT_TRI{&EditorObject::tri_layers, &EditorObject::tri_layer_colors,
                                               &EditorObject::tri_layer_gaps, &EditorObject::color,
                                               &EditorObject::color, DEFAULT_TRI_LAYER_GAP};
constexpr LayerFields<EditorObject> OBJECT_RECT{&EditorObject::rect_layers, &EditorObject::rect_layer_colors,
                                                &EditorObject::rect_layer_gaps, &EditorObject::color,
                                                &EditorObject::color, DEFAULT_RECT_LAYER_GAP};

// In the settings, text and underline both start from default_textbox_color, but only the text
// table writes its first layer back to it.
constexpr LayerFields<EditorSettings> SETTINGS_TEXT{
    &EditorSettings::default_text_layers, &EditorSettings::default_text_layer_colors,
    &EditorSettings::default_text_layer_gaps, &EditorSettings::default_textbox_color,
    &EditorSettings::default_textbox_color, DEFAULT_TEXT_LAYER_GAP};
constexpr LayerFields<EditorSettings> SETTINGS_UNDERLINE{
    &EditorSettings::default_underline_layers, &EditorSettings::default_underline_layer_colors,
    &EditorSettings::default_underline_layer_gaps, &EditorSettings::default_textbox_color, nullptr,
    DEFAULT_UNDERLINE_LAYER_GAP};
constexpr LayerFields<EditorSettings> SETTINGS_TRI{
    &EditorSettings::default_tri_layers, &EditorSettings::default_tri_layer_colors,
    &EditorSettings::default_tri_layer_gaps, &EditorSettings::default_triangle_color,
    &EditorSettings::default_triangle_color, DEFAULT_TRI_LAYER_GAP};
constexpr LayerFields<EditorSettings> SETTINGS_RECT{
    &EditorSettings::default_rect_layers, &EditorSettings::default_rect_layer_colors,
    &EditorSettings::default_rect_layer_gaps, &EditorSettings::default_rect_color,
    &EditorSettings::default_rect_color, DEFAULT_RECT_LAYER_GAP};

// A given count replaces the stored one before the lower limit applies, so a stored 3 with a given
// 0 yields 1. Both list routines rely on at least one layer.
int layer_count(int stored, std::optional<int> given) { return std::max(1, given.value_or(stored)); }

// The compact form of one entry, made in place: channels clamped (NaN reads as 0), a single stop held
// as a plain colour, and an entry with no stops the grey fallback, as normalising would give.
void tidy_entry(ColorSpec& entry) {
  // This comes first so that each entry has a stop for the clamping below and for color_primary,
  // which reads the first layer later.
  if (entry.stops.empty()) {
    entry.stops.push_back(FALLBACK_RGB);
  }
  for (Rgb& stop : entry.stops) stop = clamp_rgb(stop);
  // A single stop has no fade, so its direction is reset to one fixed value and a plain colour has
  // just one stored form.
  if (entry.stops.size() == 1) entry.direction = FadeDirection::H;
}

// Fits the gap list to the layer count without storing a given count. With three layers, gaps of
// {-4} become {0, default}: negatives are raised to 0 and missing gaps are filled in.
template <class Record>
std::vector<double>& ensure_gaps(Record& record, const LayerFields<Record>& f, std::optional<int> n) {
  // The subtraction is done in int on a count of at least 1; a count of 0 would turn into a huge
  // size after the cast.
  const size_t wanted = static_cast<size_t>(layer_count(record.*(f.count), n) - 1);
  std::vector<double>& gaps = record.*(f.gaps);
  for (double& gap : gaps) {
    // A gap that is no finite number cannot be drawn, so it takes the shape's default in its place.
    gap = std::isfinite(gap) ? std::max(0.0, gap) : f.default_gap;
  }
  // Surplus gaps are discarded, not remembered. Lowering the count and raising it again brings
  // back the default gap instead of the earlier value.
  if (gaps.size() > wanted) gaps.resize(wanted);
  while (gaps.size() < wanted) gaps.push_back(f.default_gap);
  return gaps;
}

// Brings colours, count, plain colour and gaps into step, in that order. The returned reference is
// the record's own list, so references to single entries can become invalid when a later call
// makes the list grow.
template <class Record>
std::vector<ColorSpec>& ensure_colors(Record& record, const LayerFields<Record>& f, std::optional<int> n) {
  const int count = layer_count(record.*(f.count), n);
  std::vector<ColorSpec>& colors = record.*(f.colors);
  // Existing entries are tidied before the list grows, so the copies made from the last one are
  // already in compact form.
  for (ColorSpec& entry : colors) tidy_entry(entry);
  if (colors.empty()) colors.push_back(ColorSpec::solid(clamp_rgb(record.*(f.seed))));
  // New layers repeat the innermost colour, each as its own copy.
  while (colors.size() < static_cast<size_t>(count)) colors.push_back(ColorSpec(colors.back()));
  // Layers are cut from the inner end, so going from five to three keeps the outer three colours.
  if (colors.size() > static_cast<size_t>(count)) colors.erase(colors.begin() + count, colors.end());
  record.*(f.count) = count;
  // Layer 1 is the source and the plain colour follows it. Once the list has an entry, a change
  // made to the plain colour alone is overwritten on the next pass; to recolour the shape, edit
  // the first layer too.
  if (f.plain != nullptr) record.*(f.plain) = color_primary(colors.front());
  ensure_gaps(record, f, std::optional<int>(count));
  return colors;
}

}  // namespace

// The object forms give no count, so they work from the one stored in the object. To change the
// number of layers, set that field first and then call.
ColorList& ensure_text_layer_colors(EditorObject& o) { return ensure_colors(o, OBJECT_TEXT, std::nullopt); }
ColorList& ensure_underline_layer_colors(EditorObject& o) { return ensure_colors(o, OBJECT_UNDERLINE, std::nullopt); }
ColorList& ensure_tri_layer_colors(EditorObject& o) { return ensure_colors(o, OBJECT_TRI, std::nullopt); }
ColorList& ensure_rect_layer_colors(EditorObject& o) { return ensure_colors(o, OBJECT_RECT, std::nullopt); }

// The gap forms leave the colours and the stored count alone, so a count below 1 is read as 1 here
// but not corrected in the object.
RealList& ensure_text_layer_gaps(EditorObject& o) { return ensure_gaps(o, OBJECT_TEXT, std::nullopt); }
RealList& ensure_underline_layer_gaps(EditorObject& o) { return ensure_gaps(o, OBJECT_UNDERLINE, std::nullopt); }
RealList& ensure_tri_layer_gaps(EditorObject& o) { return ensure_gaps(o, OBJECT_TRI, std::nullopt); }
RealList& ensure_rect_layer_gaps(EditorObject& o) { return ensure_gaps(o, OBJECT_RECT, std::nullopt); }

LayerColorList& ensure_settings_text_layer_colors(EditorSettings& s, std::optional<int> n) {
  return ensure_colors(s, SETTINGS_TEXT, n);
}
LayerColorList& ensure_settings_underline_layer_colors(EditorSettings& s, std::optional<int> n) {
  return ensure_colors(s, SETTINGS_UNDERLINE, n);
}
LayerColorList& ensure_settings_tri_layer_colors(EditorSettings& s, std::optional<int> n) {
  return ensure_colors(s, SETTINGS_TRI, n);
}
LayerColorList& ensure_settings_rect_layer_colors(EditorSettings& s, std::optional<int> n) {
  return ensure_colors(s, SETTINGS_RECT, n);
}

// A count given here shapes only the gap list. With a stored count of 3 and n = 2, one gap is
// left; a later call without n grows the list to two again, the second being the default.
GapList& ensure_settings_text_layer_gaps(EditorSettings& s, std::optional<int> n) { return ensure_gaps(s, SETTINGS_TEXT, n); }
GapList& ensure_settings_underline_layer_gaps(EditorSettings& s, std::optional<int> n) {
  return ensure_gaps(s, SETTINGS_UNDERLINE, n);
}
GapList& ensure_settings_tri_layer_gaps(EditorSettings& s, std::optional<int> n) { return ensure_gaps(s, SETTINGS_TRI, n); }
GapList& ensure_settings_rect_layer_gaps(EditorSettings& s, std::optional<int> n) { return ensure_gaps(s, SETTINGS_RECT, n); }

// ---- shells ------------------------------------------------------------------------------------

void tri_shell_scales_from_gaps(std::span<const Point2> pts, std::span<const double> gaps, std::vector<double>& out) {
  // The output is emptied before the early return, so a reused buffer never keeps old factors. The
  // gaps must not be a view of out, as they are read after this.
  out.clear();
  if (gaps.empty() || pts.size() < 3) return;
  double cx = 0.0;
  double cy = 0.0;
  for (const Point2& p : pts) {
    cx += p.x;
    cy += p.y;
  }
  const double count = static_cast<double>(pts.size());
  cx /= count;
  cy /= count;
  double radius = 0.0;
  for (const Point2& p : pts) radius += std::hypot(p.x - cx, p.y - cy);
  // The mean distance from the centre is held to at least 1, which prevents a division by zero
  // when all points coincide.
  radius = std::max(1.0, radius / count);
  double s = 1.0;
  for (double gap : gaps) {
    // The factor carries over from layer to layer, so gaps add up: with a mean radius of 50, gaps
    // of 5 and 10 give 0.9 and 0.7. Negative gaps count as 0, so no layer is larger than the one
    // outside it.
    s = std::max(0.02, s - std::max(0.0, gap) / radius);
    out.push_back(s);
  }
}

std::vector<double> tri_shell_scales_from_gaps(std::span<const Point2> pts, std::span<const double> gaps) {
  std::vector<double> out;
  tri_shell_scales_from_gaps(pts, gaps, out);
  return out;
}

void rect_shell_scales_from_gaps(const EditorObject& o, std::span<const double> gaps, std::vector<ShellScale>& out) {
  out.clear();
  if (gaps.empty()) return;
  // Half sizes of at least 0.5 keep the divisions below valid for a rectangle with zero or
  // negative width or height.
  const double hw = std::max(0.5, o.rect_w / 2.0);
  const double hh = std::max(0.5, o.rect_h / 2.0);
  double inset = 0.0;
  for (double gap : gaps) {
    inset += std::max(0.0, gap);
    // For a 100 by 40 rectangle, gaps of 5 and 5 give (0.9, 0.75) and then (0.8, 0.5). Each axis
    // has its own lower limit, so the short side can stop shrinking at 0.02 while the long side
    // goes on.
    out.push_back({std::max(0.02, 1.0 - inset / hw), std::max(0.02, 1.0 - inset / hh)});
  }
}

std::vector<ShellScale> rect_shell_scales_from_gaps(const EditorObject& o, std::span<const double> gaps) {
  std::vector<ShellScale> out;
  rect_shell_scales_from_gaps(o, gaps, out);
  return out;
}

void text_layer_insets_from_gaps(std::span<const double> gaps, std::vector<double>& out) {
  out.clear();
  // Layer 1 gets an inset of 0, so this list is one longer than the gaps, unlike the shell lists
  // that start at layer 2. Gaps of {2, 3} give {0, 2, 5}.
  out.push_back(0.0);
  double inset = 0.0;
  for (double gap : gaps) {
    inset += std::max(0.0, gap);
    out.push_back(inset);
  }
}

std::vector<double> text_layer_insets_from_gaps(std::span<const double> gaps) {
  std::vector<double> out;
  text_layer_insets_from_gaps(gaps, out);
  return out;
}

std::vector<double> text_shell_scales_from_gaps(double font_size, std::span<const double> gaps) {
  std::vector<double> out;
  if (gaps.empty()) return out;
  // Half the font size stands in for a radius: at size 20, gaps of 2 and 3 give 0.8 and 0.5. The
  // limit of 0.5 avoids division by zero, and no factor falls below 0.08.
  const double radius = std::max(0.5, font_size / 2.0);
  double inset = 0.0;
  for (double gap : gaps) {
    inset += std::max(0.0, gap);
    out.push_back(std::max(0.08, 1.0 - inset / radius));
  }
  return out;
}

}  // namespace morlo::model
