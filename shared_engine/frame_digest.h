// shared_engine/frame_digest.h — a 64-bit digest of everything a prepared frame hands the GPU, so a
// frame that would put the very same pixels on screen as the last presented one can be skipped.
#pragma once

#include <cstdint>

#include "shared_engine/frame.h"

namespace morlo::engine {

// What beside the prepared frame decides the picture: the swapchain it goes to and the textures
// its groups bind (a texture can be replaced under the same address).
struct FrameContext {
  std::uint64_t swapchain_generation = 0;
  std::uint64_t texture_generation = 0;
  int width = 0;
  int height = 0;
  float clear[3] = {0, 0, 0};
};

// Equal digests mean equal frames but for a 64-bit collision. Reads every field of the frame; a
// field added to PreparedFrame must be added here too.
std::uint64_t frame_digest(const PreparedFrame& frame, const FrameContext& context);

}  // namespace morlo::engine
