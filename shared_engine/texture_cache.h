// shared_engine/texture_cache.h — the GPU textures of image rectangles, one per image key. A key
// drawn again with the very same pixel buffer costs nothing (buffers are immutable); a new buffer
// costs one sampled content fingerprint, and, only when that matches, one full comparison with the
// buffer the texture was made from, so no change is ever missed between the samples; an upload
// follows whenever the size or the content differs. Keys that stop being
// drawn are released when the material descriptor pool runs low, so a long session cannot exhaust
// it. The cache knows textures only through GpuTexture, so its rules are tested without a device.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include <vulkan/vulkan.h>

#include "shared_engine/draw_api.h"

namespace morlo::engine {

// A texture that a draw group can bind as set 1.
class GpuTexture {
 public:
  virtual ~GpuTexture() = default;
  virtual void bind(VkCommandBuffer command_buffer, VkPipelineLayout layout) const = 0;
};

// (length in bytes, up to 16 bytes from the middle pixel on, checksum over sampled pixels).
struct Fingerprint {
  std::size_t length = 0;
  std::array<std::uint8_t, 16> sample{};
  std::size_t sample_size = 0;
  std::uint32_t checksum = 0;
  bool operator==(const Fingerprint&) const = default;
};

// Sums R + G + B + 2A over at most 4095 evenly spaced pixels (alpha counts twice, so a tile that
// turns from black to transparent changes it) and keeps the 16 bytes from the middle pixel.
Fingerprint content_fingerprint(std::span<const std::uint8_t> rgba);

// One cached texture. Its address stays the same for as long as the key is cached (a replaced
// texture is swapped inside the entry), so draw groups may point at it for a frame.
struct CachedTexture {
  std::unique_ptr<GpuTexture> texture;
  int width = 0;
  int height = 0;
  PixelBuffer source;  // the very buffer the texture was made from (or one equal to it, byte for byte)
  Fingerprint fingerprint;
  std::uint64_t last_used_frame = 0;
  // Made by make_resident: the pixels were given back after the upload, draws name the texture by
  // its key alone, and the key is never released for lack of room.
  bool resident = false;
};

struct TextureHooks {
  // Makes a texture of width x height from exactly width x height x 4 bytes.
  std::function<std::unique_ptr<GpuTexture>(std::span<const std::uint8_t> rgba, int width, int height)> make{};
  // Called once before textures that submitted frames may still sample are destroyed.
  std::function<void()> wait_idle{};
  // Textures alive in the shared descriptor pool (this cache's and everybody else's); this cache's
  // own count when absent.
  std::function<std::size_t()> textures_alive{};
  // At this many live textures, keys not drawn in the current frame are released first.
  std::size_t pool_budget = 8192 - 256;
};

class RgbaTextureCache {
 public:
  explicit RgbaTextureCache(TextureHooks hooks) : hooks_(std::move(hooks)) {}
  ~RgbaTextureCache() = default;
  RgbaTextureCache(const RgbaTextureCache&) = delete;
  RgbaTextureCache& operator=(const RgbaTextureCache&) = delete;

  // The key's texture for this pixel buffer, made or replaced when needed, and marked as drawn in
  // `frame`. Null for a record that cannot be drawn: no pixels (unless the key is resident at that
  // size), a side below 1, or a buffer shorter than width x height x 4 bytes (it is refused rather
  // than read past its end).
  const CachedTexture* ensure(std::string_view key, int width, int height, const PixelBuffer& pixels,
                              std::uint64_t frame);

  // Uploads the pixels as the key's texture and keeps no reference to them, so the caller can free
  // its copy: from then on a draw of the key with no pixels at all shows this texture. Null when the
  // pixels cannot be drawn.
  const CachedTexture* make_resident(std::string_view key, int width, int height, const PixelBuffer& pixels,
                                     std::uint64_t frame);

  // Releases every key not drawn in `frame` (resident keys stay); returns how many went.
  std::size_t evict_unused(std::uint64_t frame);
  // Destroys everything (the device must be idle).
  void clear() { entries_.clear(); }

  std::size_t size() const { return entries_.size(); }
  const CachedTexture* find(std::string_view key) const;
  std::size_t uploads() const { return uploads_; }

  static bool pixels_fit(const PixelBuffer& pixels, int width, int height);

 private:
  TextureHooks hooks_;
  std::map<std::string, std::unique_ptr<CachedTexture>, std::less<>> entries_;
  std::size_t uploads_ = 0;
};

}  // namespace morlo::engine
