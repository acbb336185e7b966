// designer/sprites/bake_atlas.h — packing small RGBA images into one shelf-packed atlas texture,
// so that any number of them costs one texture bind and one draw: packing and in-place
// replacement, the byte snapshot and its registration in the texture bank, a quad for the sprite
// lists and an image record for the renderer. The record is the scene's BakeAtlas.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "designer/scene/bake_atlas.h"
#include "designer/sprites/sprites.h"
#include "shared_engine/draw_api.h"

namespace morlo::sprites {

using BakeAtlas = scene::BakeAtlas;
using AtlasEntry = scene::BakeAtlasEntry;

// Back to empty: transparent pixels, no shelves or entries, changed, no snapshot, nothing uploaded.
void clear(BakeAtlas& atlas);
bool has(const BakeAtlas& atlas, std::string_view entry_id);
const AtlasEntry* get(const BakeAtlas& atlas, std::string_view entry_id);

// Packs a w x h image (rows top-down, at least w x h x 4 bytes) under the id, or replaces the id's
// image: in place when the size is the same, else at a new place. Absent, changing nothing, for a
// size below 1, short data, or an image that does not fit (an existing entry then stays).
std::optional<AtlasEntry> put_rgba(BakeAtlas& atlas, std::string_view entry_id, std::span<const std::uint8_t> rgba,
                                   int w, int h);

// The atlas pixels; a new snapshot buffer is made only when they changed since the last one.
engine::PixelBuffer rgba_bytes(BakeAtlas& atlas);
// Registers the current snapshot in the bank under the atlas key when the bank lacks the key or
// holds an older snapshot; returns the key.
std::string sync_bank(BakeAtlas& atlas, TextureBank& bank);
// Syncs the bank and appends one quad of the entry, w x h times scale at (x, y); returns the drawn
// width, 0 (and nothing appended) for an unknown id.
double draw_entry(SpriteLists& sprites, TextureBank& bank, BakeAtlas& atlas, std::string_view entry_id, double x,
                  double y, std::string_view tag, int layer = LAYER_TEXT, double scale = 1.0);
// A renderer image record of the entry over the rectangle. It always carries the current snapshot:
// the renderer skips records without bytes, and an unchanged snapshot is the same buffer, which the
// renderer does not upload again. Absent for an unknown id.
std::optional<engine::ImageRectOptions> image_rect(BakeAtlas& atlas, std::string_view entry_id, double x0, double y0,
                                                   double x1, double y1);

// The process-wide atlases, 2048 x 2048, made on first use.
BakeAtlas& label_atlas();  // "atlas:botlab"
BakeAtlas& ui_atlas();     // "atlas:ui_panels"
// Clears whichever of the two exist.
void reset_atlases();

}  // namespace morlo::sprites
