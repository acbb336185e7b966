// shared_engine/frame_digest.cpp — the prepared frame's bytes folded into 64 bits: four independent
// lanes of multiply-and-rotate over 8-byte words (fast enough to be a small part of preparing the
// frame), joined and finished with a strong mix.
#include "shared_engine/frame_digest.h"

#include <cstring>
#include <span>

namespace morlo::engine {
namespace {

// Both multipliers are odd, so multiplying by them modulo 2^64 maps different words to different
// results.
constexpr std::uint64_t PRIME_1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t PRIME_2 = 0xC2B2AE3D27D4EB4FULL;

// r must stay between 1 and 63, because at 0 the right shift would be by 64, which is undefined.
std::uint64_t rotl(std::uint64_t v, int r) { return (v << r) | (v >> (64 - r)); }

// The new word is added to what the lane already holds before the rotation and second multiply, so
// the order of words within a lane matters.
std::uint64_t round_step(std::uint64_t acc, std::uint64_t word) {
  acc += word * PRIME_2;
  return rotl(acc, 31) * PRIME_1;
}

std::uint64_t finish(std::uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDULL;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ULL;
  h ^= h >> 33;
  return h;
}

class Digest {
 public:
  // For 45 bytes, the size goes in first, then 32 bytes feed the four lanes, 8 go through word(),
  // and the last 5 fill a zero-padded word.
  void bytes(const void* data, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(data);
    // The length goes in first, so two spans that split the same bytes differently do not agree.
    word(size);
    std::size_t i = 0;
    for (; i + 32 <= size; i += 32) {
      std::uint64_t w[4];
      // memcpy because p need not be aligned for 64-bit reads.
      std::memcpy(w, p + i, 32);
      lanes_[0] = round_step(lanes_[0], w[0]);
      lanes_[1] = round_step(lanes_[1], w[1]);
      lanes_[2] = round_step(lanes_[2], w[2]);
      lanes_[3] = round_step(lanes_[3], w[3]);
    }
    for (; i + 8 <= size; i += 8) {
      std::uint64_t w = 0;
      std::memcpy(&w, p + i, 8);
      word(w);
    }
    if (i < size) {
      std::uint64_t w = 0;
      std::memcpy(&w, p + i, size - i);
      word(w);
    }
  }
  template <typename T>
  void span(std::span<const T> s) {
    bytes(s.data(), s.size_bytes());
  }
  // The multiplication binds before the XOR: each word is mixed with its own multiple of PRIME_1,
  // so an equal word at another position counts differently. The 32-byte blocks leave count_
  // alone.
  void word(std::uint64_t w) { lanes_[0] = round_step(lanes_[0], w ^ PRIME_1 * ++count_); }
  std::uint64_t value() const {
    // Different rotations keep lanes with swapped contents from giving the same sum.
    std::uint64_t h = rotl(lanes_[0], 1) + rotl(lanes_[1], 7) + rotl(lanes_[2], 12) + rotl(lanes_[3], 18);
    return finish(h ^ count_);
  }

 private:
  std::uint64_t lanes_[4] = {PRIME_1 + PRIME_2, PRIME_2, 0, 0 - PRIME_1};
  std::uint64_t count_ = 0;
};

// Goes field by field, so padding in DrawGroup never counts. A texture counts by its address, not
// its pixels.
void groups(Digest& d, std::span<const DrawGroup> gs) {
  d.word(gs.size());
  for (const DrawGroup& g : gs) {
    d.word(static_cast<std::uint64_t>(g.kind));
    d.word(reinterpret_cast<std::uintptr_t>(g.texture));
    d.word((static_cast<std::uint64_t>(g.first_vertex) << 32) | g.vertex_count);
  }
}

}  // namespace

std::uint64_t frame_digest(const PreparedFrame& f, const FrameContext& c) {
  Digest d;
  d.word(c.swapchain_generation);
  d.word(c.texture_generation);
  // The inner casts stop a negative height from sign-extending over the width's half.
  d.word((static_cast<std::uint64_t>(static_cast<std::uint32_t>(c.width)) << 32) | static_cast<std::uint32_t>(c.height));
  d.bytes(c.clear, sizeof c.clear);
  d.bytes(&f.camera, sizeof f.camera);
  d.span(f.model_transforms);
  d.span(f.model_alphas);
  d.word(f.mesh_groups.size());
  for (const MeshGroup& m : f.mesh_groups) {
    d.word(static_cast<std::uint64_t>(static_cast<std::uint32_t>(m.mesh_id)));
    d.bytes(m.texture_name.data(), m.texture_name.size());
    d.word((static_cast<std::uint64_t>(m.first_instance) << 32) | m.instance_count);
  }
  // An empty stream still adds its zero length, so vertices moving to a neighbouring stream change
  // the digest.
  for (const auto& s : {f.rectangles, f.triangles, f.polygons, f.lines, f.scene_faces, f.scene_edges,
                        f.overlay_rectangles, f.overlay_triangles, f.overlay_lines}) {
    d.span(s);
  }
  d.span(f.text);
  groups(d, f.background_groups);
  groups(d, f.base_groups);
  groups(d, f.overlay_groups);
  // The same streams and groups drawn in another order are another picture.
  d.word(f.overlay_draws.size());
  for (const OverlayDraw& o : f.overlay_draws) {
    d.word(static_cast<std::uint64_t>(o.kind));
    d.word((static_cast<std::uint64_t>(o.first) << 32) | o.count);
  }
  return d.value();
}

}  // namespace morlo::engine
