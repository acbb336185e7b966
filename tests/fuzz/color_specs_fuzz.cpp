// tests/fuzz/color_specs_fuzz.cpp — stored colour entries and fades: any stored value normalises to at
// least one stop with every channel in 0..1, its compact and map forms read back to the same colour,
// the stored packing keeps a fade's direction text, and sampling a fade anywhere (degenerate bounds
// and far-off points included) gives a position in 0..1 and a colour between its stops.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

#include "common/color_spec.h"
#include "common/json.h"
#include "designer/model/editor_settings.h"
#include "tests/fuzz/document_checks.h"

using namespace morlo;

namespace {

constexpr double COORDS[] = {-1e300, -1e9, -1, -0.5, 0, 0.25, 1, 1e9, 1e300};
constexpr double HALVES[] = {0, 1e-300, 0.5, 1, 1e9, 1e300};

void require_unit(double t, std::string_view what) {
  fuzz::require(std::isfinite(t) && t >= 0 && t <= 1, what, std::to_string(t));
}

void check_sampling(const ColorSpec& spec) {
  Rgb low = {1, 1, 1}, high = {0, 0, 0};
  for (const Rgb& stop : spec.stops) {
    for (int c = 0; c < 3; ++c) {
      low[c] = std::min(low[c], stop[c]);
      high[c] = std::max(high[c], stop[c]);
    }
  }
  for (double hw : HALVES) {
    for (double hh : HALVES) {
      for (double lx : COORDS) {
        for (double ly : {COORDS[1], COORDS[4], COORDS[6]}) {
          for (FadeDirection direction : {FadeDirection::H, FadeDirection::HRev, FadeDirection::V,
                                          FadeDirection::VRev, FadeDirection::D, FadeDirection::DRev}) {
            require_unit(gradient_t_local(lx, ly, hw, hh, direction), "a fade position lies in 0..1");
            require_unit(gradient_t_world_aabb(lx, ly, -hw, -hh, hw, hh, direction),
                         "a fade position in a box lies in 0..1");
          }
          const Rgb colour = sample_color_spec_at_local(spec, lx, ly, hw, hh);
          for (int c = 0; c < 3; ++c) {
            fuzz::require(std::isfinite(colour[c]) && colour[c] >= low[c] - 1e-9 && colour[c] <= high[c] + 1e-9,
                          "a sampled fade colour lies between its stops");
          }
        }
      }
    }
  }
  const Rgb first = sample_stops(spec.stops, 0), last = sample_stops(spec.stops, 1);
  for (int c = 0; c < 3; ++c) {
    fuzz::require(std::fabs(first[c] - spec.stops.front()[c]) < 1e-9, "a fade starts at its first stop");
    fuzz::require(std::fabs(last[c] - spec.stops.back()[c]) < 1e-9, "a fade ends at its last stop");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);

  // Any text as a direction.
  const std::string name = normalize_direction(text);
  fuzz::require(std::find(FADE_DIRECTIONS.begin(), FADE_DIRECTIONS.end(), name) != FADE_DIRECTIONS.end(),
                "a direction text reads as one of the six", name);
  fuzz::require(parse_direction(name) == parse_direction(text), "a direction's stored name means the same");

  const JsonParse parsed = parse_json(text);
  if (!parsed.ok) return 0;
  const Json& entry = parsed.value;

  ColorSpec spec;
  if (fuzz::read_or_refuse([&] { spec = normalize_color_spec(entry); }, "a colour entry reads or is refused")) {
    fuzz::require(!spec.stops.empty(), "a normalised colour has a stop");
    for (const Rgb& stop : spec.stops) {
      for (double channel : stop) {
        fuzz::require(std::isfinite(channel) && channel >= 0 && channel <= 1, "normalised channels lie in 0..1");
      }
    }
    // A single stop is a flat colour: its direction means nothing and is not kept.
    const auto same_colour = [&](const ColorSpec& read) {
      return read.stops == spec.stops && (!spec.is_fade() || read.direction == spec.direction);
    };
    fuzz::require(same_colour(normalize_color_spec(color_spec_to_json(spec))), "the map form reads back the same");
    fuzz::require(same_colour(normalize_color_spec(pack_color_spec(spec))), "the compact form reads back the same");
    fuzz::require(color_primary(spec) == spec.stops.front(), "the primary colour is the first stop");
    check_sampling(spec);
  }

  Json stored;
  if (fuzz::read_or_refuse([&] { stored = model::pack_color_entry(entry); }, "a stored colour packs or is refused")) {
    if (entry.is_object() && stored.is_object()) {
      const Json& direction = entry.contains("direction") ? entry["direction"] : Json();
      // An empty text names no direction, so it is written as the default's name.
      if (direction.is_string() && !direction.get_ref<const std::string&>().empty()) {
        fuzz::require(stored.value("direction", Json()) == direction, "packing keeps a fade's direction text",
                      direction.dump() + " became " + stored.value("direction", Json()).dump());
      }
    }
    fuzz::require(model::pack_color_entry(stored) == stored, "packing a packed entry changes nothing");
  }
  return 0;
}
