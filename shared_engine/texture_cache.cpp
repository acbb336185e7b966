// shared_engine/texture_cache.cpp — content fingerprints and the RGBA texture cache.
#include "shared_engine/texture_cache.h"

#include <algorithm>
#include <vector>

namespace morlo::engine {

Fingerprint content_fingerprint(std::span<const std::uint8_t> rgba) {
  Fingerprint fp;
  fp.length = rgba.size();
  // Less than one whole pixel leaves only the length to compare.
  if (rgba.size() < 4) return fp;
  const std::size_t pixels = rgba.size() / 4;
  // 65536 pixels give a step of 32 and 2048 samples; 4095 pixels still give a step of 1, so all of
  // them are read.
  const std::size_t step = std::max<std::size_t>(1, pixels / 2048);
  std::uint32_t sum = 0;
  for (std::size_t i = 0; i < pixels; i += step) {
    const std::uint8_t* p = rgba.data() + i * 4;
    sum += static_cast<std::uint32_t>(p[0]) + p[1] + p[2] + 2u * p[3];  // wraps modulo 2^32
  }
  fp.checksum = sum;
  const std::size_t mid = (pixels / 2) * 4;
  // Near the end fewer than 16 bytes remain: two pixels start the sample at byte 4 and keep 4
  // bytes. The unused tail stays zero, so comparing fingerprints is well defined.
  fp.sample_size = std::min<std::size_t>(16, rgba.size() - mid);
  std::copy_n(rgba.data() + mid, fp.sample_size, fp.sample.begin());
  return fp;
}

namespace {

// True when the first bytes of `kept` are exactly `fresh`.
bool same_pixels(const std::vector<std::uint8_t>& kept, std::span<const std::uint8_t> fresh) {
  // The size test must come first, because std::equal would otherwise read past the end of kept.
  return kept.size() >= fresh.size() && std::equal(fresh.begin(), fresh.end(), kept.begin());
}

}  // namespace

bool RgbaTextureCache::pixels_fit(const PixelBuffer& pixels, int width, int height) {
  if (!pixels || width < 1 || height < 1) return false;
  // Widening before multiplying avoids int overflow on large sides, and the test above keeps a
  // negative side from turning into a huge unsigned number.
  const auto needed = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4u;
  return pixels->size() >= needed;
}

const CachedTexture* RgbaTextureCache::find(std::string_view key) const {
  const auto it = entries_.find(key);
  return it == entries_.end() ? nullptr : it->second.get();
}

const CachedTexture* RgbaTextureCache::ensure(std::string_view key, int width, int height, const PixelBuffer& pixels,
                                              std::uint64_t frame) {
  // Without pixels only a resident texture of exactly this size can be drawn; marking it as used
  // is all that changes.
  if (!pixels) {
    auto it = entries_.find(key);
    if (it == entries_.end() || !it->second->resident || it->second->width != width || it->second->height != height)
      return nullptr;
    it->second->last_used_frame = frame;
    return it->second.get();
  }
  if (!pixels_fit(pixels, width, height)) return nullptr;
  const std::span<const std::uint8_t> bytes(pixels->data(), static_cast<std::size_t>(width) * height * 4);

  auto it = entries_.find(key);
  Fingerprint fp;
  if (it != entries_.end()) {
    CachedTexture& entry = *it->second;
    entry.last_used_frame = frame;
    // Pixels drawn under a resident key take its place as an ordinary texture.
    entry.resident = false;
    if (entry.width == width && entry.height == height) {
      // Same buffer, same content, so nothing is hashed. A formerly resident entry holds a null
      // source and never matches here.
      if (entry.source == pixels) return &entry;
      fp = content_fingerprint(*pixels);
      // The fingerprint only samples the pixels, so a match is confirmed against the buffer the
      // texture was made from before the upload is skipped (a resident texture kept none: it is
      // made again).
      if (entry.source && fp == entry.fingerprint && same_pixels(*entry.source, bytes)) {
        // Adopting the new buffer lets the next draw with it take the pointer shortcut above.
        entry.source = pixels;
        return &entry;
      }
    } else {
      fp = content_fingerprint(*pixels);
    }
    // Replaced in place: the old texture may still be sampled by a frame in flight.
    auto texture = hooks_.make(bytes, width, height);
    ++uploads_;
    // The assignment below destroys the old texture, so the wait has to come before it. The new
    // one is made first, so a throwing make leaves the old texture in place.
    if (hooks_.wait_idle) hooks_.wait_idle();
    entry.texture = std::move(texture);
    entry.width = width;
    entry.height = height;
    entry.source = pixels;
    entry.fingerprint = fp;
    return &entry;
  }

  const std::size_t alive = hooks_.textures_alive ? hooks_.textures_alive() : entries_.size();
  // Runs only for new keys and before the upload. If everything was drawn this frame or is
  // resident, nothing is freed and the texture is made anyway.
  if (alive >= hooks_.pool_budget) evict_unused(frame);

  fp = content_fingerprint(*pixels);
  auto entry = std::make_unique<CachedTexture>();
  entry->texture = hooks_.make(bytes, width, height);
  ++uploads_;
  entry->width = width;
  entry->height = height;
  entry->source = pixels;
  entry->fingerprint = fp;
  entry->last_used_frame = frame;
  const CachedTexture* out = entry.get();
  entries_.emplace(std::string(key), std::move(entry));
  return out;
}

const CachedTexture* RgbaTextureCache::make_resident(std::string_view key, int width, int height,
                                                     const PixelBuffer& pixels, std::uint64_t frame) {
  // Without this check, ensure could return an already resident texture although nothing was
  // uploaded.
  if (!pixels) return nullptr;
  const CachedTexture* made = ensure(key, width, height, pixels, frame);
  if (!made) return nullptr;
  // The lookup cannot fail: a non-null result from ensure means the key is in the map.
  CachedTexture& entry = *entries_.find(key)->second;
  entry.source.reset();
  entry.resident = true;
  return &entry;
}

// Waits at most once, and only when something will go. Each erase destroys the entry, so pointers
// handed out earlier for that key become invalid.
std::size_t RgbaTextureCache::evict_unused(std::uint64_t frame) {
  bool waited = false;
  std::size_t removed = 0;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second->last_used_frame != frame && !it->second->resident) {
      if (!waited && hooks_.wait_idle) {
        hooks_.wait_idle();
        waited = true;
      }
      it = entries_.erase(it);
      ++removed;
    } else {
      ++it;
    }
  }
  return removed;
}

}  // namespace morlo::engine
