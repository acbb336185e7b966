// shared_engine/text_effects.h — named text styles made of underlay passes: the same text drawn again,
// shifted, in a flat colour and with an alpha factor, behind the text itself. No shaders or textures.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::engine {

// The effect names in the designer's cycle order.
inline constexpr std::array<std::string_view, 28> FONT_EFFECT_CHOICES = {
    "none",       "shadow-multiple", "anaglyph",  "emboss",        "outline",       "3d",
    "3d-float",   "neon",            "fire",      "fire-animation", "brick-sign",   "distressed",
    "fragile",    "static",          "vintage",   "wallpaper",     "stonewash",     "ice",
    "grass",      "crackle",         "decaying",  "destruction",   "splintered",    "mitosis",
    "putting-green", "scuffed-steel", "canvas-print", "distressed-wood"};

// One underlay copy: dx to the right, dy toward the bottom of the screen, in font-size units.
struct EffectPass {
  double dx = 0;
  double dy = 0;
  std::array<double, 3> rgb{};
  double alpha = 1;  // multiplies the text's transparency
};

// One of FONT_EFFECT_CHOICES: trimmed, lower-cased, "_" read as "-", an optional "font-effect-"
// prefix dropped; "", "off", "false", "0" and anything unknown give "none".
std::string normalize_effect(std::string_view name);

// The passes of an effect, back to front; empty for "none". `color` needs at least three
// components (std::invalid_argument "color must be rgb or rgba" otherwise). `time_s` is the
// effect clock of the two animated effects; the monotonic clock when absent.
std::vector<EffectPass> effect_draw_passes(std::string_view effect, std::span<const double> color, double font_size,
                                           std::optional<double> time_s = std::nullopt);
// The same into a caller's vector (cleared first), so a frame loop can reuse its storage.
void effect_draw_passes_into(std::vector<EffectPass>& out, std::string_view effect, std::span<const double> color,
                             double font_size, std::optional<double> time_s = std::nullopt);

// The position moved by a pass: dy grows toward the bottom of the screen in both y conventions.
std::array<double, 3> apply_position_offset(std::span<const double> position, double dx, double dy,
                                            bool y_down = true);

}  // namespace morlo::engine
