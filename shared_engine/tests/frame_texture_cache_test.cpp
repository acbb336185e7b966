// shared_engine/tests/frame_texture_cache_test.cpp — the RGBA texture cache without a device: the
// identity shortcut, content fingerprints confirmed in full, replacement, refused short buffers, and
// the release of keys no longer drawn before the descriptor pool runs out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/texture_cache.h"

namespace morlo::engine {
namespace {

struct FakeTexture : GpuTexture {
  explicit FakeTexture(int id, int* alive) : id(id), alive(alive) { ++*alive; }
  ~FakeTexture() override { --*alive; }
  void bind(VkCommandBuffer, VkPipelineLayout) const override {}
  int id;
  int* alive;
};

class TextureCacheTest : public testing::Test {
 protected:
  RgbaTextureCache make_cache(std::size_t budget = 8192) {
    return RgbaTextureCache(TextureHooks{
        .make = [this](std::span<const std::uint8_t> rgba, int w, int h) -> std::unique_ptr<GpuTexture> {
          made_sizes.push_back(rgba.size());
          EXPECT_EQ(rgba.size(), static_cast<size_t>(w) * h * 4);
          return std::make_unique<FakeTexture>(++next_id, &alive);
        },
        .wait_idle = [this] { ++waits; },
        .textures_alive = {},
        .pool_budget = budget,
    });
  }
  static int id_of(const CachedTexture* t) { return static_cast<const FakeTexture*>(t->texture.get())->id; }

  int next_id = 0;
  int alive = 0;
  int waits = 0;
  std::vector<size_t> made_sizes;
};

PixelBuffer pixels(int w, int h, std::uint8_t value = 10) {
  return make_pixel_buffer(std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4, value));
}

TEST_F(TextureCacheTest, TheSameBufferAgainCostsNothing) {
  auto cache = make_cache();
  const auto buffer = pixels(8, 8);
  const auto* first = cache.ensure("k", 8, 8, buffer, 1);
  const auto* again = cache.ensure("k", 8, 8, buffer, 2);
  EXPECT_EQ(first, again);
  EXPECT_EQ(cache.uploads(), 1u);
  EXPECT_EQ(waits, 0);
}

TEST_F(TextureCacheTest, ANewBufferWithEqualContentKeepsTheTexture) {
  auto cache = make_cache();
  const auto* first = cache.ensure("k", 8, 8, pixels(8, 8), 1);
  const int id = id_of(first);
  const auto copy = pixels(8, 8);
  const auto* again = cache.ensure("k", 8, 8, copy, 2);
  EXPECT_EQ(id_of(again), id);
  EXPECT_EQ(again->source, copy) << "the new buffer is remembered, so the next frame skips the fingerprint";
  EXPECT_EQ(cache.uploads(), 1u);
}

struct ChangeCase {
  const char* name;
  size_t byte;        // which byte of a 64 x 64 texture changes
  bool uploads_again;
};

class TextureChangeTest : public TextureCacheTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(TextureChangeTest, ChangedContentIsUploadedAgainWhereverItLies) {
  // 4096 pixels: every second pixel is summed, and 16 bytes from the middle pixel are kept; a change
  // the samples miss is still found by the full comparison that a matching fingerprint leads to.
  auto cache = make_cache();
  const auto* first = cache.ensure("k", 64, 64, pixels(64, 64), 1);
  const int id = id_of(first);
  std::vector<std::uint8_t> changed(64 * 64 * 4, 10);
  changed[GetParam().byte] = 200;
  const auto* again = cache.ensure("k", 64, 64, make_pixel_buffer(changed), 2);
  EXPECT_EQ(id_of(again) != id, GetParam().uploads_again);
  EXPECT_EQ(first, again) << "the entry stays where it is; only its texture is swapped";
  EXPECT_EQ(waits, GetParam().uploads_again ? 1 : 0) << "a replaced texture waits for the frames in flight";
}

INSTANTIATE_TEST_SUITE_P(Cases, TextureChangeTest,
                         testing::Values(ChangeCase{"sampled_pixel", 0, true},
                                         ChangeCase{"sampled_alpha", 3, true},
                                         ChangeCase{"middle_bytes", 2049 * 4 + 1, true},
                                         ChangeCase{"between_samples", 1 * 4, true},
                                         ChangeCase{"last_byte", 64 * 64 * 4 - 1, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A 2048 x 2048 page of one colour, with or without a 30 x 12 block painted at (100, 40). Every
// 2048th pixel is sampled (column 0 of each row), so no sample falls into the block.
PixelBuffer page_with_block(bool painted) {
  constexpr int side = 2048;
  std::vector<std::uint8_t> px(static_cast<size_t>(side) * side * 4, 40);
  if (painted) {
    for (int y = 40; y < 52; ++y) {
      for (int x = 100; x < 130; ++x) px[(static_cast<size_t>(y) * side + x) * 4] = 250;
    }
  }
  return make_pixel_buffer(std::move(px));
}

TEST_F(TextureCacheTest, ABlockBetweenTheSamplesOfALargePageIsUploaded) {
  const auto plain = page_with_block(false);
  const auto painted = page_with_block(true);
  ASSERT_EQ(content_fingerprint(*plain), content_fingerprint(*painted)) << "the block must hide from the samples";

  auto cache = make_cache();
  const int id = id_of(cache.ensure("page", 2048, 2048, plain, 1));
  const auto* again = cache.ensure("page", 2048, 2048, painted, 2);
  EXPECT_NE(id_of(again), id);
  EXPECT_EQ(again->source, painted);
  EXPECT_EQ(cache.uploads(), 2u);
  // The painted buffer handed again is known by its identity: no further upload.
  cache.ensure("page", 2048, 2048, painted, 3);
  EXPECT_EQ(cache.uploads(), 2u);
}

TEST_F(TextureCacheTest, ANewSizeAlwaysGetsANewTexture) {
  auto cache = make_cache();
  const int id = id_of(cache.ensure("k", 8, 8, pixels(8, 8), 1));
  const auto* bigger = cache.ensure("k", 8, 4, pixels(8, 8), 2);  // same bytes, other shape
  EXPECT_NE(id_of(bigger), id);
  EXPECT_EQ(bigger->height, 4);
  EXPECT_EQ(alive, 1);
}

TEST_F(TextureCacheTest, AShortOrEmptyBufferIsRefusedRatherThanReadPastItsEnd) {
  auto cache = make_cache();
  EXPECT_EQ(cache.ensure("k", 4, 4, pixels(4, 3), 1), nullptr);
  EXPECT_EQ(cache.ensure("k", 4, 4, nullptr, 1), nullptr);
  EXPECT_EQ(cache.ensure("k", 0, 4, pixels(4, 4), 1), nullptr);
  EXPECT_EQ(cache.uploads(), 0u);
  // A longer buffer is fine: only width x height x 4 bytes are read.
  ASSERT_NE(cache.ensure("k", 4, 4, pixels(4, 5), 1), nullptr);
  EXPECT_EQ(made_sizes, (std::vector<size_t>{64}));
}

TEST_F(TextureCacheTest, KeysNoLongerDrawnAreReleasedBeforeThePoolRunsOut) {
  auto cache = make_cache(/*budget=*/8);
  // A long session: every frame shows a few new keys and stops showing the old ones.
  std::uint64_t frame = 0;
  for (int round = 0; round < 50; ++round) {
    ++frame;
    for (int k = 0; k < 3; ++k) {
      ASSERT_NE(cache.ensure("key" + std::to_string(round * 3 + k), 2, 2, pixels(2, 2), frame), nullptr);
    }
    EXPECT_LE(cache.size(), 8u + 3u);
  }
  EXPECT_LE(alive, 11);
  EXPECT_GT(waits, 0) << "released textures wait for the frames in flight";
  // What this frame draws survives any release.
  for (int k = 0; k < 3; ++k) EXPECT_NE(cache.find("key" + std::to_string(49 * 3 + k)), nullptr);
}

TEST_F(TextureCacheTest, KeysDrawnEveryFrameAreKeptThroughReleases) {
  auto cache = make_cache(/*budget=*/4);
  const auto logo = pixels(2, 2, 7);
  for (std::uint64_t frame = 1; frame <= 20; ++frame) {
    cache.ensure("logo", 2, 2, logo, frame);
    cache.ensure("cover" + std::to_string(frame), 2, 2, pixels(2, 2), frame);
  }
  EXPECT_EQ(cache.find("logo")->source, logo);
  EXPECT_EQ(id_of(cache.find("logo")), 1) << "never re-uploaded";
}

// A resident texture gives its pixels back: the caller's buffer is the only reference left, draws
// without pixels find the texture (at its own size only), releases for room pass it by, and new
// pixels under its key are uploaded as an ordinary texture.
TEST_F(TextureCacheTest, AResidentTextureKeepsNoPixelsAndIsDrawnByItsKeyAlone) {
  auto cache = make_cache(/*budget=*/2);
  PixelBuffer cover = pixels(4, 4, 3);
  const auto* made = cache.make_resident("cover", 4, 4, cover, 1);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(cover.use_count(), 1) << "the cache still holds the pixels";
  cover.reset();
  EXPECT_EQ(cache.ensure("cover", 4, 4, nullptr, 2), made);
  EXPECT_EQ(cache.ensure("cover", 8, 8, nullptr, 2), nullptr) << "another size is another texture";
  EXPECT_EQ(cache.ensure("unknown", 4, 4, nullptr, 2), nullptr);
  for (std::uint64_t frame = 3; frame < 10; ++frame) cache.ensure("k" + std::to_string(frame), 2, 2, pixels(2, 2), frame);
  EXPECT_NE(cache.find("cover"), nullptr) << "released for room";
  EXPECT_EQ(cache.uploads(), 8u);

  const auto* redrawn = cache.ensure("cover", 4, 4, pixels(4, 4, 3), 10);
  ASSERT_NE(redrawn, nullptr);
  EXPECT_EQ(cache.uploads(), 9u) << "no pixels were kept to compare with";
  EXPECT_FALSE(redrawn->resident);
  EXPECT_EQ(cache.make_resident("empty", 4, 4, nullptr, 10), nullptr);
}

TEST(FingerprintTest, TinyAndEmptyBuffersHaveOnlyTheirLength) {
  const std::vector<std::uint8_t> three = {1, 2, 3};
  const auto fp = content_fingerprint(three);
  EXPECT_EQ(fp.length, 3u);
  EXPECT_EQ(fp.sample_size, 0u);
  EXPECT_EQ(fp.checksum, 0u);
}

TEST(FingerprintTest, AlphaCountsTwiceAndTheMiddleSampleIsSixteenBytes) {
  // Two pixels: black opaque versus white transparent would tie if alpha counted once.
  const std::vector<std::uint8_t> a = {0, 0, 0, 255, 0, 0, 0, 255};
  const auto fp = content_fingerprint(a);
  EXPECT_EQ(fp.checksum, 2u * 255 * 2);
  EXPECT_EQ(fp.sample_size, 4u);  // fewer than 16 bytes after the middle pixel
  std::vector<std::uint8_t> big(100 * 4, 1);
  EXPECT_EQ(content_fingerprint(big).sample_size, 16u);
}

}  // namespace
}  // namespace morlo::engine
