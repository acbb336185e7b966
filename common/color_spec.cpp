// common/color_spec.cpp — reading, packing and sampling of colour entries and fades.
#include "common/color_spec.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/loose.h"

namespace morlo {
namespace {

// Keeps the divisions in gradient_t_local away from zero. gradient_t_world_aabb uses it as a floor
// for the full extent before halving, and gradient_t_local then raises that half to this value
// again.
constexpr double MIN_HALF = 0.000001;

// `text` has to be lower case, free of outer blanks and at most 32 characters, because
// parse_direction compares it with input already brought into that form.
struct Alias {
  std::string_view text;
  FadeDirection direction;
};

// Holds the six stored names as well as the aliases, so whatever direction_name writes is read
// back by parse_direction as the same direction.
constexpr Alias DIRECTION_ALIASES[] = {
    {"h", FadeDirection::H},
    {"horizontal", FadeDirection::H},
    {"lr", FadeDirection::H},
    {"h_rev", FadeDirection::HRev},
    {"horizontal_rev", FadeDirection::HRev},
    {"horizontal_reverse", FadeDirection::HRev},
    {"rl", FadeDirection::HRev},
    {"v", FadeDirection::V},
    {"vertical", FadeDirection::V},
    {"tb", FadeDirection::V},
    {"v_rev", FadeDirection::VRev},
    {"vertical_rev", FadeDirection::VRev},
    {"vertical_reverse", FadeDirection::VRev},
    {"bt", FadeDirection::VRev},
    {"d", FadeDirection::D},
    {"diagonal", FadeDirection::D},
    {"diag", FadeDirection::D},
    {"tlbr", FadeDirection::D},
    {"d_rev", FadeDirection::DRev},
    {"diagonal_rev", FadeDirection::DRev},
    {"diag_rev", FadeDirection::DRev},
    {"trbl", FadeDirection::DRev},
};

double clamp01(double v) {
  // std::clamp would hand a NaN straight back, since every comparison with it is false. Infinities
  // need no such test and end up at 0 or 1.
  if (std::isnan(v)) return 0.0;
  return std::clamp(v, 0.0, 1.0);
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// "Missing or empty" as the readers understand it: absent, null, an empty text or an empty list.
bool missing_or_empty(const Json& map, std::string_view key) {
  auto it = map.find(key);
  if (it == map.end()) return true;
  return !truthy(*it);
}

// The reference points into `map` or at a shared null that lives as long as the program, so
// callers can test the type without first testing for presence. It must not outlive `map`.
const Json& member(const Json& map, std::string_view key) {
  static const Json null_value;
  auto it = map.find(key);
  return it == map.end() ? null_value : *it;
}

// Checks the length only: a fourth element is tolerated and ignored, and whether the channels are
// numbers is left to rgb01.
bool is_rgb_list(const Json& value) { return value.is_array() && value.size() >= 3; }

}  // namespace

std::string_view direction_name(FadeDirection direction) {
  switch (direction) {
    case FadeDirection::H: return DIR_H;
    case FadeDirection::HRev: return DIR_H_REV;
    case FadeDirection::V: return DIR_V;
    case FadeDirection::VRev: return DIR_V_REV;
    case FadeDirection::D: return DIR_D;
    case FadeDirection::DRev: return DIR_D_REV;
  }
  // Reached only by a value outside the six enumerators, such as one cast from an integer.
  return DIR_H;
}

FadeDirection parse_direction(std::string_view text) {
  while (!text.empty() && is_blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && is_blank(text.back())) text.remove_suffix(1);
  // The limit protects the fixed buffer below. It loses no match, as the longest alias,
  // "horizontal_reverse", has 18 characters.
  if (text.empty() || text.size() > 32) return FadeDirection::H;
  char lower[32];
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // Only ASCII letters are folded, independent of the locale; other bytes stay as they are and
    // match no alias. " TB " is trimmed, becomes "tb" and gives V.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  std::string_view key(lower, text.size());
  for (const Alias& alias : DIRECTION_ALIASES) {
    if (alias.text == key) return alias.direction;
  }
  return FadeDirection::H;
}

// The view may point into `spec`, so it must not be kept longer than the entry. With "TB" and V
// the result is "TB"; once a caller sets H, "TB" no longer agrees and the result is "h".
std::string_view written_direction(const ColorSpec& spec) {
  if (!spec.direction_text.empty() && parse_direction(spec.direction_text) == spec.direction) return spec.direction_text;
  return direction_name(spec.direction);
}

std::string normalize_direction(std::string_view direction) {
  return std::string(direction_name(parse_direction(direction)));
}

std::string normalize_direction(const Json& direction) {
  // get_ref raises a type error on anything but a string, so the type is tested first.
  if (!direction.is_string()) return std::string(DIR_H);
  return normalize_direction(std::string_view(direction.get_ref<const std::string&>()));
}

bool is_color_spec_fade(const Json& c) {
  if (!c.is_object()) return false;
  const Json& stops = member(c, "stops");
  return stops.is_array() && stops.size() >= 2;
}

Rgb clamp_rgb(const Rgb& c) { return {clamp01(c[0]), clamp01(c[1]), clamp01(c[2])}; }

Rgb rgb01(const Json& c) {
  // White applies to callers that pass null directly. normalize_color_spec hands over only lists
  // of three or more, so a null there ends as grey instead.
  if (c.is_null()) return {1.0, 1.0, 1.0};
  if (!is_rgb_list(c)) throw ConversionError("a colour needs three channels: " + c.dump());
  return {clamp01(require_number(c[0], "colour channel")), clamp01(require_number(c[1], "colour channel")),
          clamp01(require_number(c[2], "colour channel"))};
}

// Accepts a map, a list of stops or a plain channel list, tried in that order. `direction_text`
// stays empty, so written_direction gives the stored name for a result of this function.
ColorSpec normalize_color_spec(const Json& c) {
  ColorSpec spec;
  if (c.is_object()) {
    const Json* raw = &member(c, "stops");
    // Declared outside the branch because `raw` may point at it until the loop below is done.
    Json from_color;
    // "color" counts only when "stops" is missing or empty. It is wrapped in a list of one so that
    // the same loop reads both.
    if (missing_or_empty(c, "stops") && c.contains("color") && !c["color"].is_null()) {
      from_color = Json::array({c["color"]});
      raw = &from_color;
    }
    if (raw->is_array()) {
      for (const Json& entry : *raw) {
        // A short or mistyped entry is skipped, but one of the right length with a channel that is
        // no number raises out of the whole read.
        if (is_rgb_list(entry)) spec.stops.push_back(rgb01(entry));
      }
    }
    if (spec.stops.empty()) {
      // Also reached when "stops" or "color" was there but gave nothing readable. All three keys
      // are needed, otherwise the entry turns grey.
      if (c.contains("r") && c.contains("g") && c.contains("b")) {
        spec.stops.push_back(rgb01(Json::array({c["r"], c["g"], c["b"]})));
      } else {
        spec.stops.push_back(FALLBACK_RGB);
      }
    }
    // "dir" is looked at only when "direction" is missing or empty; an unknown word in "direction"
    // gives H without trying "dir".
    const Json& direction = missing_or_empty(c, "direction") ? member(c, "dir") : member(c, "direction");
    spec.direction = direction.is_string() ? parse_direction(direction.get_ref<const std::string&>())
                                           : FadeDirection::H;
    return spec;
  }
  // Must come before the plain form: a list of three stops also passes is_rgb_list, and rgb01
  // would then raise on its first element, a list where a number is due.
  if (is_rgb_list(c) && c[0].is_array()) {
    for (const Json& entry : c) {
      if (is_rgb_list(entry)) spec.stops.push_back(rgb01(entry));
    }
    if (spec.stops.empty()) spec.stops.push_back(FALLBACK_RGB);
    return spec;
  }
  if (is_rgb_list(c)) {
    spec.stops.push_back(rgb01(c));
    return spec;
  }
  spec.stops.push_back(FALLBACK_RGB);
  return spec;
}

// Unlike pack_color_spec, this keeps the map form for a single stop and writes the channels as
// they are, without clamping.
Json color_spec_to_json(const ColorSpec& spec) {
  Json stops = Json::array();
  for (const Rgb& stop : spec.stops) stops.push_back(Json::array({stop[0], stop[1], stop[2]}));
  Json out = Json::object();
  out["stops"] = std::move(stops);
  out["direction"] = std::string(direction_name(spec.direction));
  return out;
}

Rgb color_primary(const ColorSpec& spec) {
  // An entry built by hand may have no stops, and front() on an empty vector is undefined.
  return spec.stops.empty() ? FALLBACK_RGB : clamp_rgb(spec.stops.front());
}

Rgb color_primary(const Json& c) { return color_primary(normalize_color_spec(c)); }

Json pack_color_spec(std::span<const Rgb> stops, FadeDirection direction) {
  auto as_json = [](const Rgb& rgb) {
    Rgb clamped = clamp_rgb(rgb);
    return Json::array({clamped[0], clamped[1], clamped[2]});
  };
  if (stops.empty()) return as_json(FALLBACK_RGB);
  // A single stop is stored without its direction, which has no effect on a flat colour.
  if (stops.size() == 1) return as_json(stops.front());
  Json list = Json::array();
  for (const Rgb& stop : stops) list.push_back(as_json(stop));
  Json out = Json::object();
  out["stops"] = std::move(list);
  out["direction"] = std::string(direction_name(direction));
  return out;
}

Json pack_color_spec(const Json& stops, const Json& direction) {
  std::vector<Rgb> kept;
  if (stops.is_array()) {
    for (const Json& entry : stops) {
      // Filtering comes before the count that picks the stored form: [[1, 0, 0], [0, 1]] with "tb"
      // keeps one stop and is stored as plain [1, 0, 0].
      if (is_rgb_list(entry)) kept.push_back(rgb01(entry));
    }
  }
  FadeDirection dir = direction.is_string() ? parse_direction(direction.get_ref<const std::string&>())
                                            : FadeDirection::H;
  return pack_color_spec(std::span<const Rgb>(kept), dir);
}

Json pack_color_spec(const ColorSpec& spec) { return pack_color_spec(std::span<const Rgb>(spec.stops), spec.direction); }

Rgb sample_stops(std::span<const Rgb> stops, double t) {
  if (stops.empty()) return FALLBACK_RGB;
  if (stops.size() == 1) return clamp_rgb(stops.front());
  // Has to precede the cast to size_t below, which is undefined for NaN or for a value out of
  // range.
  t = clamp01(t);
  const size_t n = stops.size();
  // With three stops and t = 0.75, pos is 1.5, so i = 1 and f = 0.5: halfway between the second
  // and the third stop.
  const double pos = t * static_cast<double>(n - 1);
  const size_t i = static_cast<size_t>(pos);
  // At t = 1, i equals n - 1 and stops[i + 1] would lie past the end.
  if (i >= n - 1) return clamp_rgb(stops.back());
  const double f = pos - static_cast<double>(i);
  const Rgb a = clamp_rgb(stops[i]);
  const Rgb b = clamp_rgb(stops[i + 1]);
  return {a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f, a[2] + (b[2] - a[2]) * f};
}

double gradient_t_local(double lx, double ly, double hw, double hh, FadeDirection direction) {
  hw = std::max(hw, MIN_HALF);
  hh = std::max(hh, MIN_HALF);
  // For hw = 10 and lx = 5 this is 15 / 20 = 0.75, and HRev turns it into 0.25.
  const double u = clamp01((lx + hw) / (2.0 * hw));
  const double v = clamp01((ly + hh) / (2.0 * hh));
  switch (direction) {
    case FadeDirection::H: return u;
    case FadeDirection::HRev: return 1.0 - u;
    case FadeDirection::V: return v;
    case FadeDirection::VRev: return 1.0 - v;
    // The mean of both axes makes the two remaining corners 0.5. For DRev, u is mirrored, so top
    // right (u = 1, v = 0) gives 0 and bottom left gives 1.
    case FadeDirection::D: return clamp01((u + v) / 2.0);
    case FadeDirection::DRev: return clamp01((1.0 - u + v) / 2.0);
  }
  return u;
}

// Parses the text on each call; a loop over many points does better to parse once and use the enum
// overload.
double gradient_t_local(double lx, double ly, double hw, double hh, std::string_view direction) {
  return gradient_t_local(lx, ly, hw, hh, parse_direction(direction));
}

// Moves the point into a frame centred on the box and leaves the rest to gradient_t_local. For a
// box from x = 10 to 30 and x = 25, the centre is 20, hw is 10, the local x is 5 and H gives 0.75.
double gradient_t_world_aabb(double x, double y, double min_x, double min_y, double max_x, double max_y,
                             FadeDirection direction) {
  const double hw = std::max(MIN_HALF, max_x - min_x) / 2.0;
  const double hh = std::max(MIN_HALF, max_y - min_y) / 2.0;
  const double cx = (min_x + max_x) / 2.0;
  const double cy = (min_y + max_y) / 2.0;
  return gradient_t_local(x - cx, y - cy, hw, hh, direction);
}

double gradient_t_world_aabb(double x, double y, double min_x, double min_y, double max_x, double max_y,
                             std::string_view direction) {
  return gradient_t_world_aabb(x, y, min_x, min_y, max_x, max_y, parse_direction(direction));
}

Rgb sample_color_spec_at_local(const ColorSpec& spec, double lx, double ly, double hw, double hh) {
  // Covers flat entries and those without stops, neither of which needs a position.
  if (spec.stops.size() <= 1) return color_primary(spec);
  return sample_stops(spec.stops, gradient_t_local(lx, ly, hw, hh, spec.direction));
}

// Normalises the entry for each point and can raise ConversionError; for many points, normalise
// once and call the ColorSpec overload.
Rgb sample_color_spec_at_local(const Json& spec, double lx, double ly, double hw, double hh) {
  return sample_color_spec_at_local(normalize_color_spec(spec), lx, ly, hw, hh);
}

}  // namespace morlo
