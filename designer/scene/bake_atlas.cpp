// designer/scene/bake_atlas.cpp — the empty starting form of a bake atlas.
#include "designer/scene/bake_atlas.h"

#include <algorithm>
#include <utility>

namespace morlo::scene {

BakeAtlas::BakeAtlas(std::string key_, int width_, int height_, int pad_)
    : key(std::move(key_)), width(std::max(0, width_)), height(std::max(0, height_)), pad(pad_) {
  rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
}

}  // namespace morlo::scene
