// shared_engine/text_effects.cpp — the pass lists of the named text effects.
#include "shared_engine/text_effects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>

namespace morlo::engine {

namespace {

using Rgb = std::array<double, 3>;
constexpr Rgb BLACK{0, 0, 0};
constexpr Rgb WHITE{1, 1, 1};

// The weight k runs from 0 (all a) to 1 (all b) and is clamped, so a caller's formula that
// overshoots cannot push a channel outside the range spanned by the two colours.
Rgb mix(const Rgb& a, const Rgb& b, double k) {
  k = std::clamp(k, 0.0, 1.0);
  return {a[0] * (1 - k) + b[0] * k, a[1] * (1 - k) + b[1] * k, a[2] * (1 - k) + b[2] * k};
}

// Only narrows the view, so the result still points into the caller's characters. A string of
// nothing but blanks comes back empty, which normalize_effect turns into "none".
std::string_view trim(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

bool is_choice(std::string_view name) {
  return std::find(FONT_EFFECT_CHOICES.begin(), FONT_EFFECT_CHOICES.end(), name) != FONT_EFFECT_CHOICES.end();
}

// The steady clock never jumps when the wall clock is set, so an animation cannot skip or run
// backwards. Its zero point is arbitrary: the value serves only as a running phase.
double monotonic_seconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Adds eight passes, two per layer, with the widest and reddest layer first so that the smaller,
// yellower ones land on top. The height factor goes from 0.85 at p = 0 to 1.15 at p = 1. With u =
// 1 and p = 0.5 it is 1, so the first copy rises by 3.2 and its partner by 2.24.
void fire(std::vector<EffectPass>& out, double u, double p, bool animated, double t) {
  struct Layer {
    double m;
    Rgb rgb;
    double a;
  };
  static constexpr Layer layers[] = {
      {3.2, {1, 0.15, 0}, 0.25}, {2.2, {1, 0.45, 0}, 0.35}, {1.4, {1, 0.75, 0.1}, 0.45}, {0.7, {1, 0.95, 0.4}, 0.55}};
  for (const Layer& l : layers) {
    const double o = u * l.m * (0.85 + 0.3 * p);
    // Using the layer's own m as the phase keeps the four layers from swaying in step. The sway
    // stays within 0.15 * u either way, and the partner copy leans half as far to the opposite
    // side.
    const double j = animated ? 0.15 * u * std::sin(9 * t + l.m) : 0.0;
    out.push_back({j, -o, l.rgb, l.a});
    out.push_back({-0.5 * j, -0.7 * o, l.rgb, 0.7 * l.a});
  }
}

void ring(std::vector<EffectPass>& out, double o, const Rgb& rgb, double a, bool diagonals_tl_br_first) {
  out.push_back({-o, 0, rgb, a});
  out.push_back({o, 0, rgb, a});
  out.push_back({0, -o, rgb, a});
  out.push_back({0, o, rgb, a});
  if (diagonals_tl_br_first) {
    // neon: (-o,-o), (o,o), (-o,o), (o,-o)
    out.push_back({-o, -o, rgb, a});
    out.push_back({o, o, rgb, a});
    out.push_back({-o, o, rgb, a});
    out.push_back({o, -o, rgb, a});
  } else {
    // outline: (-o,-o), (o,-o), (-o,o), (o,o)
    out.push_back({-o, -o, rgb, a});
    out.push_back({o, -o, rgb, a});
    out.push_back({-o, o, rgb, a});
    out.push_back({o, o, rgb, a});
  }
}

}  // namespace

std::string normalize_effect(std::string_view name) {
  std::string n(trim(name));
  for (char& c : n) {
    // Plain ASCII arithmetic keeps the result independent of the process locale; other bytes pass
    // through unchanged.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  if (n.empty() || n == "off" || n == "false" || n == "0") return "none";
  if (is_choice(n)) return n;
  constexpr std::string_view prefix = "font-effect-";
  // Tried only after the whole name has failed to match, and stripped once. " Font_Effect_Neon "
  // has become "font-effect-neon" by now and yields "neon"; the bare prefix leaves an empty rest
  // and falls through to "none".
  if (n.starts_with(prefix)) {
    std::string rest = n.substr(prefix.size());
    if (is_choice(rest)) return rest;
  }
  return "none";
}

void effect_draw_passes_into(std::vector<EffectPass>& out, std::string_view effect, std::span<const double> color,
                             double font_size, std::optional<double> time_s) {
  // Clearing comes before every exit, so "none" and the exception below both leave the vector
  // empty rather than holding the previous effect's passes.
  out.clear();
  const std::string e = normalize_effect(effect);
  if (e == "none") return;
  // Checked after the "none" return, so text without an effect may pass a short colour. A fourth
  // component is accepted but not read.
  if (color.size() < 3) throw std::invalid_argument("color must be rgb or rgba");
  const Rgb c{color[0], color[1], color[2]};
  const double fs = std::max(8.0, font_size);
  // The base length that the offsets scale with. It stays at 1 up to a font size of about 16.7, so
  // small text keeps a visible shift; at size 48 it is 2.88.
  const double u = std::max(1.0, 0.06 * fs);
  const double t = time_s ? *time_s : monotonic_seconds();

  // There is no final else: a name added to FONT_EFFECT_CHOICES also needs a branch here, or it
  // silently draws no passes.
  if (e == "shadow-multiple") {
    // Counts down so the farthest copy is drawn first. With u = 1 the shift goes from 3.3 to 0.55
    // while alpha climbs from 0.12 to 0.42.
    for (int i = 6; i >= 1; --i) out.push_back({0.55 * u * i, 0.55 * u * i, {0.05, 0.05, 0.08}, 0.12 + 0.06 * (6 - i)});
  } else if (e == "anaglyph") {
    out.push_back({-1.2 * u, 0, {0.95, 0.12, 0.12}, 0.85});
    out.push_back({1.2 * u, 0, {0.12, 0.85, 0.95}, 0.85});
  } else if (e == "emboss") {
    const double o = std::max(1.0, 0.55 * u);
    out.push_back({-o, -o, mix(c, WHITE, 0.55), 0.9});
    out.push_back({o, o, mix(c, BLACK, 0.55), 0.9});
  } else if (e == "outline") {
    ring(out, std::max(1.0, 0.7 * u), {0.02, 0.02, 0.04}, 1.0, false);
  } else if (e == "3d") {
    // The farthest copy is the darkest, with weight 0.85, and the nearest has 0.45, which shades
    // the side of the block.
    for (int i = 5; i >= 1; --i) out.push_back({0.45 * u * i, 0.45 * u * i, mix(c, {0.05, 0.05, 0.08}, 0.35 + 0.1 * i), 0.95});
  } else if (e == "3d-float") {
    for (int i = 8; i >= 1; --i) {
      const double o = 0.4 * u * i;
      out.push_back({0.85 * o, o, mix(c, BLACK, 0.25 + 0.08 * i), 0.55 + 0.04 * i});
    }
  } else if (e == "neon") {
    // Dark text gets a cyan tint and bright text a magenta one. White sums to 3, so its glow is
    // {1, 0.85, 1}.
    const Rgb glow = (c[0] + c[1] + c[2] < 1.5) ? mix(c, {0.4, 1, 1}, 0.35) : mix(c, {1, 0.4, 1}, 0.25);
    // Five rings of eight make 40 passes, from 2.75 * u at alpha 0.08 in to 0.55 * u at alpha
    // 0.28.
    for (int i = 5; i >= 1; --i) ring(out, 0.55 * u * i, glow, 0.08 + 0.05 * (5 - i), true);
  } else if (e == "fire") {
    // At p = 0.5 without sway, the passes do not depend on t.
    fire(out, u, 0.5, false, t);
  } else if (e == "fire-animation") {
    // Maps the sine from -1..1 to the 0..1 that fire expects of p.
    fire(out, u, 0.5 + 0.5 * std::sin(6 * t), true, t);
  } else if (e == "brick-sign") {
    const double o = 1.1 * u;
    out.push_back({0.3 * o, 0.3 * o, {0.15, 0.08, 0.05}, 0.7});
    out.push_back({0, 0.15 * o, mix(c, {0.4, 0.15, 0.1}, 0.4), 0.9});
  } else if (e == "distressed" || e == "distressed-wood" || e == "scuffed-steel" || e == "stonewash" ||
             e == "canvas-print") {
    // All five names of this branch give identical passes, as do the five of the next one.
    const double o = 0.8 * u;
    const Rgb w = mix(c, {0.35, 0.32, 0.28}, 0.5);
    out.push_back({0.4 * o, 0.5 * o, {0.1, 0.1, 0.1}, 0.45});
    out.push_back({-0.3 * o, 0.2 * o, w, 0.55});
    out.push_back({0.2 * o, -0.15 * o, w, 0.4});
  } else if (e == "fragile" || e == "crackle" || e == "splintered" || e == "destruction" || e == "decaying") {
    const double o = 0.9 * u;
    out.push_back({-0.6 * o, -0.2 * o, mix(c, BLACK, 0.4), 0.5});
    out.push_back({0.5 * o, 0.4 * o, mix(c, BLACK, 0.5), 0.45});
    out.push_back({0.2 * o, -0.5 * o, mix(c, WHITE, 0.2), 0.35});
  } else if (e == "static") {
    for (int k = 0; k <= 7; ++k) {
      // Nothing here is random: the jitter follows from t and k alone, so the same time_s repeats
      // the same eight passes. The 1.3 factor below keeps the copies from tracing plain circles.
      const double a = 17 * t + 2.3 * k;
      const double g = 0.5 + 0.5 * std::sin(30 * t + k);
      out.push_back({std::cos(a) * u * (0.3 + 0.1 * (k % 3)), std::sin(1.3 * a) * u * (0.3 + 0.1 * (k % 2)), {g, g, g}, 0.2});
    }
  } else if (e == "vintage") {
    const double o = 0.7 * u;
    out.push_back({0.4 * o, 0.4 * o, {0.2, 0.12, 0.05}, 0.4});
    out.push_back({-0.15 * o, 0.1 * o, mix(c, {0.55, 0.4, 0.2}, 0.45), 0.6});
  } else if (e == "wallpaper") {
    const double o = u;
    out.push_back({o, 0, mix(c, {0.6, 0.2, 0.5}, 0.3), 0.35});
    out.push_back({0, o, mix(c, {0.2, 0.5, 0.6}, 0.3), 0.35});
    out.push_back({-0.5 * o, -0.5 * o, mix(c, {0.9, 0.9, 0.5}, 0.2), 0.3});
  } else if (e == "ice") {
    const double o = u;
    out.push_back({0, 0.3 * o, {0.3, 0.5, 0.9}, 0.35});
    out.push_back({-0.4 * o, -0.2 * o, mix(c, {0.55, 0.85, 1}, 0.55), 0.5});
    out.push_back({0.4 * o, -0.3 * o, {0.85, 0.95, 1}, 0.45});
  } else if (e == "grass") {
    const double o = 0.9 * u;
    out.push_back({0, 0.4 * o, {0.1, 0.35, 0.08}, 0.5});
    out.push_back({-0.3 * o, 0.15 * o, {0.25, 0.55, 0.12}, 0.45});
    out.push_back({0.3 * o, 0.2 * o, {0.4, 0.7, 0.15}, 0.4});
  } else if (e == "putting-green") {
    const double o = 0.7 * u;
    out.push_back({0, 0.35 * o, {0.05, 0.25, 0.08}, 0.55});
    out.push_back({0, 0.15 * o, {0.2, 0.55, 0.2}, 0.5});
  } else if (e == "mitosis") {
    const double o = 1.4 * u;
    out.push_back({-o, 0, mix(c, {0.8, 0.2, 0.8}, 0.3), 0.55});
    out.push_back({o, 0, mix(c, {0.2, 0.8, 0.8}, 0.3), 0.55});
  }
}

std::vector<EffectPass> effect_draw_passes(std::string_view effect, std::span<const double> color, double font_size,
                                           std::optional<double> time_s) {
  std::vector<EffectPass> out;
  effect_draw_passes_into(out, effect, color, font_size, time_s);
  return out;
}

// Missing components count as 0, and z passes through unshifted. With y = 10 and dy = 2 the result
// is 12 when y grows downward and 8 when it grows upward.
std::array<double, 3> apply_position_offset(std::span<const double> position, double dx, double dy, bool y_down) {
  const double x = position.size() > 0 ? position[0] : 0.0;
  const double y = position.size() > 1 ? position[1] : 0.0;
  const double z = position.size() > 2 ? position[2] : 0.0;
  return {x + dx, y_down ? y + dy : y - dy, z};
}

}  // namespace morlo::engine
