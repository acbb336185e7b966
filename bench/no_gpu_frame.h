// bench/no_gpu_frame.h — what the frame-preparation benchmarks need to prepare frames without a
// device: a draw queue under the pixel camera that shows its lists, and textures that are only names.
#pragma once

#include <map>
#include <string_view>

#include "shared_engine/draw_queue.h"
#include "shared_engine/frame.h"

namespace morlo::bench {

class PixelQueue : public engine::DrawQueue {
 public:
  bool pixel_camera_enabled() const override { return true; }
  const engine::DrawLists& lists() const { return lists_; }
};

// Textures without a device: one entry per atlas or key, made once.
class NoGpuTextures : public engine::TextureProvider {
 public:
  const engine::CachedTexture* font_texture(const engine::AtlasKey& key, const engine::FontAtlasData&) override {
    return &fonts_[key];
  }
  const engine::CachedTexture* rgba_texture(std::string_view, int, int, const engine::PixelBuffer&) override {
    return &image_;
  }

 private:
  std::map<engine::AtlasKey, engine::CachedTexture> fonts_;
  engine::CachedTexture image_;
};

}  // namespace morlo::bench
