// designer/scene/bake_atlas.h — a shelf-packed RGBA atlas identified by a key, as the designer's
// sprite banks keep them. Here only the record and its empty starting form are made; the sprite
// library that packs entries into it owns the rest of its behaviour.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shared_engine/draw_api.h"

namespace morlo::scene {

// One row of the atlas: entries are placed left to right along it.
struct BakeAtlasShelf {
  int y = 0;
  int height = 0;
  int next_x = 0;
};

// Where one packed image lies in the atlas: its texture coordinates (pixel over atlas size) and
// its pixels.
struct BakeAtlasEntry {
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  int px = 0, py = 0, w = 0, h = 0;
  bool operator==(const BakeAtlasEntry&) const = default;
};

class BakeAtlas {
 public:
  // A fully transparent width x height image (a negative size counts as 0), no shelves, no
  // entries, the next shelf at the top, its pixels marked as changed, no snapshot.
  explicit BakeAtlas(std::string key, int width = 2048, int height = 2048, int pad = 1);

  std::string key;
  int width = 0;
  int height = 0;
  int pad = 1;
  std::vector<std::uint8_t> rgba;  // width x height x 4, rows top-down
  std::vector<BakeAtlasShelf> shelves;
  std::map<std::string, BakeAtlasEntry, std::less<>> entries;
  int next_shelf_y = 0;
  bool changed = true;            // the pixels changed since the last snapshot
  engine::PixelBuffer snapshot;   // the last snapshot of rgba, shared with the bank and the renderer
  engine::PixelBuffer uploaded;   // the snapshot last registered in the texture bank
};

}  // namespace morlo::scene
