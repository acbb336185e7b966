// designer/scene/bake_atlas.h — a shelf-packed RGBA atlas identified by a key, as the designer's
// sprite banks keep them. Here only its empty starting form is made; the sprite library that packs
// entries into it owns the rest of its behaviour.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace morlo::scene {

// One row of the atlas: entries are placed left to right along it.
struct BakeAtlasShelf {
  int y = 0;
  int height = 0;
  int next_x = 0;
};

// Where one packed image lies in the atlas, in pixels.
struct BakeAtlasEntry {
  int x = 0, y = 0, w = 0, h = 0;
};

class BakeAtlas {
 public:
  // A fully transparent width x height image (a negative size counts as 0), no shelves, no
  // entries, the next shelf at the top, its bytes marked as changed.
  explicit BakeAtlas(std::string key, int width = 2048, int height = 2048, int pad = 1);

  std::string key;
  int width = 0;
  int height = 0;
  int pad = 1;
  std::vector<std::uint8_t> rgba;  // width x height x 4, rows top-down
  std::vector<BakeAtlasShelf> shelves;
  std::map<std::string, BakeAtlasEntry, std::less<>> entries;
  int next_shelf_y = 0;
  bool dirty = true;  // the bytes changed since they were last uploaded
};

}  // namespace morlo::scene
