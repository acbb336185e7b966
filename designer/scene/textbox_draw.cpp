// designer/scene/textbox_draw.cpp — a textbox's attached rectangle and its text layers.
#include "designer/scene/textbox_draw.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "common/color_spec.h"
#include "designer/model/layer_colors.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/shape_draw.h"
#include "shared_engine/glyph_atlas.h"

namespace morlo::scene {

double textbox_font_size(const EditorObject& o) {
  const double fs = o.font_size != 0 && std::isfinite(o.font_size) ? o.font_size : TEXTBOX_DEFAULT_FONT_SIZE;
  return std::max(TEXTBOX_MIN_FONT_SIZE, fs);
}

void repair_border_pads(EditorObject& o) {
  if (!o.border || o.kind != model::KIND_TEXTBOX) return;
  for (double* pad : {&o.pad_top, &o.pad_bottom, &o.pad_left, &o.pad_right}) {
    if (!std::isfinite(*pad) || *pad < 0) *pad = REPAIRED_BORDER_PAD;
  }
}

namespace {

// A one-line label in a box is set on the line its capitals sit on, whatever letters it holds: the
// text is drawn centred on its ink, which lifts a label with a descender ("Library", "Settings")
// above its neighbours, and its underline follows the ink's bottom. `drop` moves the ink so that
// the capitals' band is centred in the box; `underline_lift` keeps the underline where a label
// without descenders has it.
struct CapBand {
  double drop = 0, underline_lift = 0;
};

CapBand cap_band(std::string_view text, const std::string& font, double size, bool bold) {
  if (text.empty() || text.find('\n') != std::string_view::npos) return {};
  const engine::AtlasPtr atlas = engine::build_font_atlas(font, bold);
  if (!atlas || atlas->ascent <= 0) return {};
  const engine::GlyphInfo* cap = atlas->glyph(U'H');
  if (!cap) return {};
  double top = -1e9, bottom = -1e9;
  for (const unsigned char c : text) {
    // Bytes of multi-byte characters are left out: the ASCII letters around them decide.
    if (c < 33 || c > 126) continue;
    const engine::GlyphInfo& g = atlas->glyphs[c - 32];
    top = std::max(top, static_cast<double>(g.top));
    bottom = std::max(bottom, static_cast<double>(g.bottom));
  }
  if (top < -1e8) return {};
  const double scale = size / atlas->ascent;
  return {.drop = scale * (bottom - top + cap->top) / 2, .underline_lift = scale * std::max(0.0, bottom - cap->bottom)};
}

}  // namespace

void draw_textbox(engine::DrawApi& renderer, EditorObject& o, std::optional<std::string_view> live_text) {
  const std::string_view text = live_text ? *live_text : std::string_view(o.text);
  if (o.border) {
    try {
      repair_border_pads(o);
      sync_textbox_attached_rect(o);
    } catch (const std::exception&) {
      // The rectangle is drawn from its fields as they stand.
    }
    draw_rectangle(renderer, o);
  }

  const model::ColorList& colors = model::ensure_text_layer_colors(o);
  const model::RealList& gaps = model::ensure_text_layer_gaps(o);
  const size_t layers = std::max<size_t>(1, colors.size());
  std::optional<std::vector<engine::Color>> underline_colors;
  std::optional<std::vector<double>> underline_gaps;
  if (o.underlined) {
    const model::ColorList& u_colors = model::ensure_underline_layer_colors(o);
    const model::RealList& u_gaps = model::ensure_underline_layer_gaps(o);
    underline_colors.emplace();
    underline_colors->reserve(u_colors.size());
    for (const ColorSpec& c : u_colors) underline_colors->push_back(engine::color_from_rgb(color_primary(c)));
    underline_gaps.emplace(u_gaps.begin(), u_gaps.end());
  }
  const double effect_time =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  const std::string font = o.font_type.empty() ? std::string("arial") : o.font_type;
  const double fs = textbox_font_size(o);
  const CapBand band = o.border && o.rotation == 0 ? cap_band(text, font, fs, o.bold) : CapBand{};
  const double underline_width = o.underline_width != 0 ? o.underline_width : 2.0;

  double inset = 0.0;
  for (size_t k = 0; k < layers; ++k) {
    if (k > 0 && k - 1 < gaps.size()) inset += std::max(0.0, gaps[k - 1]);
    const bool innermost = k + 1 == layers;
    const Rgb rgb = k < colors.size() ? color_primary(colors[k]) : o.color;
    engine::TextboxOptions options{
        .font_type = font,
        .font_size = fs,
        .position = {o.x, o.y + band.drop, 0},
        .rotation_z = gpu_rotation_z(o.rotation),
        .color = engine::color_from_rgb(rgb),
        .bold = o.bold,
        .underlined = innermost && o.underlined,
        .underline_width = underline_width,
        .underline_offset = o.underline_offset - band.underline_lift,
        .underline_corner_radius = o.underline_corner_radius,
        .underline_layer_colors = std::nullopt,
        .underline_layer_gaps = std::nullopt,
        .background_color = std::nullopt,
        .border = false,
        .border_color = std::nullopt,
        .border_width = 1.0,
        .corner_radius = 0.0,
        .transparency = o.transparency,
        .padding = 0.0,
        .pad_top = 0.0,
        .pad_bottom = 0.0,
        .pad_left = 0.0,
        .pad_right = 0.0,
        .box_width = 0.0,
        .box_height = 0.0,
        .y_down = true,
        .anchor = std::string("center"),
        .font_effect = innermost && !o.font_effect.empty() ? o.font_effect : std::string("none"),
        .effect_time = effect_time,
        .glyph_inset_px = inset,
    };
    if (innermost && o.underlined) {
      options.underline_layer_colors = underline_colors;
      options.underline_layer_gaps = underline_gaps;
    }
    renderer.draw_textbox(text, options);
  }
}

}  // namespace morlo::scene
