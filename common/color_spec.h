// common/color_spec.h — the one form of a colour that may fade (a solid [r, g, b] or a fade of evenly
// spaced stops along one of six directions), read leniently, stored compactly and sampled. The
// project model, the settings and the renderer's batches all go through these routines, so a stored
// fade means the same thing wherever it is drawn or edited.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"

namespace morlo {

// A plain colour, components 0..1.
using Rgb = std::array<double, 3>;

// Used wherever no colour can be read.
inline constexpr Rgb FALLBACK_RGB = {0.5, 0.5, 0.55};

// The six fade directions, in the order the designer shows them. "Top" and "bottom" are screen
// directions (y grows downwards).
enum class FadeDirection {
  H,     // left edge to right edge
  HRev,  // right edge to left edge
  V,     // top edge to bottom edge
  VRev,  // bottom edge to top edge
  D,     // top-left corner to bottom-right corner
  DRev,  // top-right corner to bottom-left corner
};

inline constexpr std::string_view DIR_H = "h";
inline constexpr std::string_view DIR_H_REV = "h_rev";
inline constexpr std::string_view DIR_V = "v";
inline constexpr std::string_view DIR_V_REV = "v_rev";
inline constexpr std::string_view DIR_D = "d";
inline constexpr std::string_view DIR_D_REV = "d_rev";

inline constexpr std::array<std::string_view, 6> FADE_DIRECTIONS = {DIR_H, DIR_H_REV, DIR_V,
                                                                    DIR_V_REV, DIR_D, DIR_D_REV};
inline constexpr std::array<std::string_view, 6> FADE_DIR_LABELS = {"LR", "RL", "TB", "BT", "D\\", "D/"};
inline constexpr std::array<std::string_view, 6> FADE_DIR_TITLES = {
    "Left to Right", "Right to Left", "Top to Bottom", "Bottom to Top", "TL to BR", "TR to BL"};

// A colour entry in its normalised form: at least one stop (each channel clamped to 0..1) once it
// comes out of normalize_color_spec; one stop is a flat colour, two or more a fade.
//
// `direction_text` is the direction as a stored file spelt it ("TB", " RL ", a word that reads as
// "h"), kept so that writing the entry back gives the file's own text; empty when there is none.
// It counts only while it still reads as `direction`: a caller that sets a new direction need not
// clear it, the writer then gives the new direction's name (see written_direction).
struct ColorSpec {
  std::vector<Rgb> stops{};
  FadeDirection direction = FadeDirection::H;
  std::string direction_text{};

  static ColorSpec solid(const Rgb& rgb) { return ColorSpec{{rgb}, FadeDirection::H}; }
  bool is_fade() const { return stops.size() >= 2; }
  // Equal when they draw the same: the spelling of the direction does not count.
  bool operator==(const ColorSpec& other) const { return stops == other.stops && direction == other.direction; }
};

// The stored name of a direction ("h", "h_rev", ...).
std::string_view direction_name(FadeDirection direction);

// Trims blanks, lower-cases and maps the aliases ("horizontal", "lr", "tb", "diag_rev", ...) onto
// the six directions; an empty or unknown text gives FadeDirection::H.
FadeDirection parse_direction(std::string_view text);

// The direction text to store for an entry: its kept `direction_text` while that still reads as its
// direction, else the direction's name.
std::string_view written_direction(const ColorSpec& spec);

// The direction name of a stored value: absent (null), empty, non-text or unknown values give "h".
std::string normalize_direction(const Json& direction);
std::string normalize_direction(std::string_view direction);

// True only for a map whose "stops" list holds at least two entries as stored (before unreadable
// stops are dropped). Chooses between a flat fill and a gradient.
bool is_color_spec_fade(const Json& c);

// Reads any stored colour entry. Missing, empty, mistyped and short entries degrade to the stops
// that can be read, else to one grey stop; a channel that is present but no number raises
// ConversionError (common/loose.h).
ColorSpec normalize_color_spec(const Json& c);

// The normalised map form {"stops": [[r, g, b], ...], "direction": d}.
Json color_spec_to_json(const ColorSpec& spec);

// The first stop of the normalised entry (the colour itself for a solid one).
Rgb color_primary(const Json& c);
Rgb color_primary(const ColorSpec& spec);

// The compact stored form: plain [r, g, b] for one stop, the fade map for two or more, grey [r, g, b]
// for none. Stops that are absent or have fewer than three channels are dropped; the direction is
// normalised.
Json pack_color_spec(const Json& stops, const Json& direction = Json(DIR_H));
Json pack_color_spec(std::span<const Rgb> stops, FadeDirection direction = FadeDirection::H);
Json pack_color_spec(const ColorSpec& spec);

// The colour at position t (clamped to 0..1) of evenly spaced stops: stop k sits at t = k / (n - 1),
// linear between neighbours. No stops give grey; one stop gives that stop.
Rgb sample_stops(std::span<const Rgb> stops, double t);

// t in 0..1 for a point of a shape's local frame (origin at the centre, x right, y down), hw and hh
// being the half sizes of the bounds; points outside take the value of the nearest edge.
double gradient_t_local(double lx, double ly, double hw, double hh, FadeDirection direction);
double gradient_t_local(double lx, double ly, double hw, double hh, std::string_view direction);

// t for a world point inside an axis-aligned box, for shapes whose fade is laid across their bounds.
double gradient_t_world_aabb(double x, double y, double min_x, double min_y, double max_x, double max_y,
                             FadeDirection direction);
double gradient_t_world_aabb(double x, double y, double min_x, double min_y, double max_x, double max_y,
                             std::string_view direction);

// The colour of an entry at a local point (see gradient_t_local).
Rgb sample_color_spec_at_local(const ColorSpec& spec, double lx, double ly, double hw, double hh);
Rgb sample_color_spec_at_local(const Json& spec, double lx, double ly, double hw, double hh);

// The first three components as numbers, each clamped to 0..1; null gives white. Raises
// ConversionError for a channel that is no number and for a value that is not a list of three.
Rgb rgb01(const Json& c);

// Each channel clamped to 0..1 (a NaN channel reads as 0, so it cannot poison a stored document).
Rgb clamp_rgb(const Rgb& c);

}  // namespace morlo
