// designer/sprites/tests/bake_atlas_test.cpp — shelf packing, in-place replacement, the byte
// snapshot and its bank registration, entry quads and image records, and the upload a changed
// atlas causes in the engine's texture cache.
#include <gtest/gtest.h>

#include <numeric>

#include "designer/sprites/bake_atlas.h"
#include "shared_engine/texture_cache.h"

namespace morlo::sprites {
namespace {

// Negative sizes are clamped to 0 before the multiplication, so a refused size such as 4 x -2
// yields an empty buffer instead of a huge unsigned length. A valid size gives w * h * 4 bytes,
// all of them `value`, alpha included.
std::vector<std::uint8_t> image(int w, int h, std::uint8_t value) {
  return std::vector<std::uint8_t>(static_cast<std::size_t>(std::max(0, w)) * std::max(0, h) * 4, value);
}

struct Placement {
  int w, h, px, py;
};

// One atlas size with a list of puts that all go into the same atlas, so where each one lands
// depends on those before it.
struct ShelfRow {
  const char* name;
  int atlas_w, atlas_h;
  std::vector<Placement> puts;  // in order; px < 0 means refused
};

class ShelfTest : public ::testing::TestWithParam<ShelfRow> {};

// Names are made unique per index, so no put replaces an earlier one. A refused put must also
// leave no entry under its name, which is why the refusal branch asks has() as well.
TEST_P(ShelfTest, EntriesLandWhereTheShelvesPutThem) {
  const ShelfRow& r = GetParam();
  BakeAtlas atlas("atlas:t", r.atlas_w, r.atlas_h, 1);
  for (std::size_t i = 0; i < r.puts.size(); ++i) {
    const Placement& p = r.puts[i];
    const auto e = put_rgba(atlas, "e" + std::to_string(i), image(p.w, p.h, 9), p.w, p.h);
    if (p.px < 0) {
      EXPECT_FALSE(e) << i;
      EXPECT_FALSE(has(atlas, "e" + std::to_string(i)));
      continue;
    }
    ASSERT_TRUE(e) << i;
    EXPECT_EQ(e->px, p.px) << i;
    EXPECT_EQ(e->py, p.py) << i;
  }
}

// Each image takes one more pixel than its size in both directions. Two of 1023 need 2 * 1024 =
// 2048 and share a shelf; two of 1024 need 2050, so the second goes to y = 10 + 1 = 11. In
// full_below the refused 20 x 20 does not spoil the first shelf: a width of 10 still fits at 21,
// as 21 + 11 = 32. A width of 64 in a 64 atlas fails for the same pixel, and 63 fits.
INSTANTIATE_TEST_SUITE_P(
    Rows, ShelfTest,
    ::testing::Values(ShelfRow{"two_1023_share_a_shelf", 2048, 2048, {{1023, 10, 0, 0}, {1023, 10, 1024, 0}}},
                    ShelfRow{"two_1024_take_a_shelf_each", 2048, 2048, {{1024, 10, 0, 0}, {1024, 10, 0, 11}}},
                    ShelfRow{"short_shares_tall_opens", 2048, 2048, {{10, 10, 0, 0}, {10, 5, 11, 0}, {10, 20, 0, 11}}},
                    ShelfRow{"full_below", 32, 32, {{20, 20, 0, 0}, {20, 20, -1, -1}, {10, 10, 21, 0}}},
                    ShelfRow{"wider_than_the_atlas", 64, 64, {{65, 4, -1, -1}, {64, 4, -1, -1}, {63, 4, 0, 0}}},
                    ShelfRow{"bad_sizes", 64, 64, {{0, 4, -1, -1}, {4, -2, -1, -1}, {4, 4, 0, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The atlas is not square, so swapping width and height would show. Image "a" is 9 wide plus one
// pixel of gap, which puts "b" at x = 10; its right edge is 10 + 30 = 40, giving u1 = 40/200, and
// v1 = 12/100.
TEST(BakeAtlasTest, TextureCoordinatesArePixelsOverTheAtlasSize) {
  BakeAtlas atlas("atlas:t", 200, 100, 1);
  put_rgba(atlas, "a", image(9, 12, 1), 9, 12);
  const auto e = put_rgba(atlas, "b", image(30, 12, 1), 30, 12);
  ASSERT_TRUE(e);
  EXPECT_EQ(*e, (AtlasEntry{10 / 200.0f, 0, 40 / 200.0f, 12 / 100.0f, 10, 0, 30, 12}));
  EXPECT_EQ(*get(atlas, "b"), *e);
  EXPECT_EQ(get(atlas, "zz"), nullptr);
}

// The buffer holds 63 of the 64 bytes that 4 x 4 needs. The refusal has to come before a shelf is
// opened, or the atlas would lose space to an image it never stored.
TEST(BakeAtlasTest, ShortPixelDataIsRefused) {
  BakeAtlas atlas("atlas:t", 64, 64, 1);
  EXPECT_FALSE(put_rgba(atlas, "a", std::vector<std::uint8_t>(4 * 4 * 4 - 1), 4, 4));
  EXPECT_TRUE(atlas.entries.empty());
  EXPECT_TRUE(atlas.shelves.empty());
}

TEST(BakeAtlasTest, SameSizeReplacesInPlaceAndAnotherSizeMoves) {
  BakeAtlas atlas("atlas:t", 256, 256, 1);
  const auto first = put_rgba(atlas, "a", image(8, 8, 1), 8, 8);
  // Taking a snapshot resets `changed`, which the first put had set. Without this step the check
  // after the second put would pass whatever that put did.
  rgba_bytes(atlas);
  ASSERT_FALSE(atlas.changed);
  const auto same = put_rgba(atlas, "a", image(8, 8, 200), 8, 8);
  EXPECT_EQ(*same, *first);
  EXPECT_TRUE(atlas.changed);
  // The entry sits at (0, 0), so byte 0 of the atlas is its first red value.
  EXPECT_EQ(atlas.rgba[0], 200);
  EXPECT_EQ(atlas.shelves.size(), 1u);
  // At 9 wide the image no longer fits its old 8 x 8 place, so it is packed anew, to the right of
  // the old one.
  const auto moved = put_rgba(atlas, "a", image(9, 8, 7), 9, 8);
  EXPECT_NE(moved->px, first->px);
  EXPECT_EQ(*get(atlas, "a"), *moved);
}

// The filler needs 32 x 21 and opens a shelf at y = 11, using up the last rows of the 32 high
// atlas. The 12 x 12 version of "a" is then too tall for the first shelf and finds no room
// elsewhere. The old entry and its pixels (5, not 6) must survive that refusal.
TEST(BakeAtlasTest, AFullAtlasKeepsTheOldEntry) {
  BakeAtlas atlas("atlas:t", 32, 32, 1);
  const auto old = put_rgba(atlas, "a", image(10, 10, 5), 10, 10);
  put_rgba(atlas, "fill", image(31, 20, 5), 31, 20);
  EXPECT_FALSE(put_rgba(atlas, "a", image(12, 12, 6), 12, 12));
  ASSERT_TRUE(has(atlas, "a"));
  EXPECT_EQ(*get(atlas, "a"), *old);
  EXPECT_EQ(atlas.rgba[0], 5);
}

// The comparisons are between buffers, not their contents: without a change the same buffer comes
// back, so a holder can tell by identity whether anything is new.
TEST(BakeAtlasTest, SnapshotIsNewOnlyAfterAChange) {
  BakeAtlas atlas("atlas:t", 16, 16, 1);
  const engine::PixelBuffer a = rgba_bytes(atlas);
  EXPECT_EQ(rgba_bytes(atlas), a);
  put_rgba(atlas, "x", image(2, 2, 3), 2, 2);
  const engine::PixelBuffer b = rgba_bytes(atlas);
  EXPECT_NE(b, a);
  EXPECT_EQ((*b)[0], 3);
  EXPECT_EQ((*a)[0], 0);  // an earlier snapshot is never changed under its holder
}

// The first sync registers the atlas even though nothing was put into it. After clear() the
// `uploaded` flag is off, and the next sync must hand over another, blank buffer; otherwise the
// bank would keep showing the old pixels.
TEST(BakeAtlasTest, SyncBankUploadsOnlyANewSnapshotAndAgainAfterClear) {
  BakeAtlas atlas("atlas:t", 16, 16, 1);
  TextureBank bank;
  EXPECT_EQ(sync_bank(atlas, bank), "atlas:t");
  const engine::PixelBuffer first = bank.get("atlas:t").rgba;
  sync_bank(atlas, bank);
  EXPECT_EQ(bank.get("atlas:t").rgba, first);
  put_rgba(atlas, "x", image(2, 2, 3), 2, 2);
  sync_bank(atlas, bank);
  EXPECT_NE(bank.get("atlas:t").rgba, first);
  EXPECT_EQ(bank.get("atlas:t").w, 16);

  clear(atlas);
  EXPECT_FALSE(has(atlas, "x"));
  EXPECT_FALSE(atlas.uploaded);
  const engine::PixelBuffer before = bank.get("atlas:t").rgba;
  sync_bank(atlas, bank);
  EXPECT_NE(bank.get("atlas:t").rgba, before);
  EXPECT_EQ((*bank.get("atlas:t").rgba)[0], 0);
}

TEST(BakeAtlasTest, DrawEntryAppendsOneScaledQuadWithTheEntryCoordinates) {
  BakeAtlas atlas("atlas:t", 128, 64, 1);
  TextureBank bank;
  SpriteLists sprites;
  // An unknown name returns width 0 and has no side effect: no quad is appended and the atlas is
  // not even registered in the bank.
  EXPECT_EQ(draw_entry(sprites, bank, atlas, "missing", 0, 0, "ui:a"), 0);
  EXPECT_EQ(sprites.size(), 0u);
  EXPECT_FALSE(bank.has("atlas:t"));
  const auto e = put_rgba(atlas, "lbl", image(30, 12, 9), 30, 12);
  // The last argument scales the quad but not its texture coordinates: 30 * 2 = 60 is the returned
  // width, so x1 = 160 and y1 = 200 + 12 * 2 = 224.
  EXPECT_EQ(draw_entry(sprites, bank, atlas, "lbl", 100, 200, "ui:a:0", LAYER_MODAL, 2), 60);
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites.tex_key[0], "atlas:t");
  EXPECT_EQ(sprites.x1[0], 160);
  EXPECT_EQ(sprites.y1[0], 224);
  EXPECT_EQ(sprites.u1[0], e->u1);
  EXPECT_EQ(sprites.v1[0], e->v1);
  EXPECT_EQ(sprites.layer[0], LAYER_MODAL);
  EXPECT_TRUE(bank.has("atlas:t"));
}

TEST(BakeAtlasTest, ImageRectAlwaysCarriesTheCurrentSnapshot) {
  BakeAtlas atlas("atlas:t", 64, 64, 1);
  EXPECT_FALSE(image_rect(atlas, "none", 0, 0, 1, 1));
  put_rgba(atlas, "a", image(4, 4, 8), 4, 4);
  TextureBank bank;
  sync_bank(atlas, bank);  // the change is snapshotted already
  const auto r = image_rect(atlas, "a", 1, 2, 3, 4);
  ASSERT_TRUE(r);
  ASSERT_TRUE(r->rgba_bytes);
  EXPECT_EQ(r->rgba_bytes, bank.get("atlas:t").rgba);  // the same buffer: nothing to upload again
  EXPECT_EQ(r->texture_key, "atlas:t");
  EXPECT_EQ(r->tex_w, 64);
  EXPECT_EQ(r->u1, 4 / 64.0f);
  // The last argument comes back as it was given, as an edge; read as a height it would give 2 + 4
  // = 6.
  EXPECT_EQ(r->corner_3->y, 4);
}

TEST(BakeAtlasTest, FactoryAtlasesAreMadeOnceAndReset) {
  // The factory atlases outlive a single test, so they are reset first to drop whatever another
  // test left in them.
  reset_atlases();
  BakeAtlas& labels = label_atlas();
  EXPECT_EQ(&labels, &label_atlas());
  EXPECT_EQ(labels.key, "atlas:botlab");
  EXPECT_EQ(ui_atlas().key, "atlas:ui_panels");
  EXPECT_EQ(ui_atlas().width, 2048);
  put_rgba(labels, "x", image(2, 2, 1), 2, 2);
  reset_atlases();
  // The atlas is fetched again rather than read through `labels`, since the reset may have
  // replaced the object behind that reference.
  EXPECT_FALSE(has(label_atlas(), "x"));
}

// A fake GPU for the engine's cache: every upload is counted.
class FakeTexture : public engine::GpuTexture {
 public:
  void bind(VkCommandBuffer, VkPipelineLayout) const override {}
};

// The change lies between the pixels the cache's fingerprint samples: the atlas hands over a new
// snapshot, and the cache compares it in full before it would skip the upload.
TEST(BakeAtlasUploadTest, ABlockChangedAwayFromTheSampledPixelsIsUploaded) {
  int uploads = 0;
  engine::RgbaTextureCache cache(engine::TextureHooks{
      .make = [&](std::span<const std::uint8_t>, int, int) {
        // The hook captures the counter by reference, so `uploads` has to outlive the cache; it is
        // declared before it.
        ++uploads;
        return std::make_unique<FakeTexture>();
      }});
  BakeAtlas atlas("atlas:t", 2048, 2048, 1);
  put_rgba(atlas, "page", image(200, 100, 0), 200, 100);
  cache.ensure(atlas.key, atlas.width, atlas.height, rgba_bytes(atlas), 1);
  ASSERT_EQ(uploads, 1);

  std::vector<std::uint8_t> changed = image(200, 100, 0);
  for (int y = 40; y < 52; ++y) {
    // Only the alpha bytes of a 30 x 12 block change. The offset uses the page's own row length of
    // 200 pixels, not the atlas width.
    for (int x = 100; x < 130; ++x) changed[(static_cast<std::size_t>(y) * 200 + x) * 4 + 3] = 255;
  }
  // Name and size are unchanged, so the page is overwritten where it lies; only the pixels differ
  // between the two ensure() calls.
  put_rgba(atlas, "page", changed, 200, 100);
  cache.ensure(atlas.key, atlas.width, atlas.height, rgba_bytes(atlas), 2);
  EXPECT_EQ(uploads, 2);
}

TEST(BakeAtlasUploadTest, AChangedBlockReachesANewSnapshot) {
  BakeAtlas atlas("atlas:t", 2048, 2048, 1);
  put_rgba(atlas, "page", image(200, 100, 0), 200, 100);
  const engine::PixelBuffer before = rgba_bytes(atlas);
  std::vector<std::uint8_t> changed = image(200, 100, 0);
  changed[(static_cast<std::size_t>(40) * 200 + 100) * 4 + 3] = 255;
  put_rgba(atlas, "page", changed, 200, 100);
  const engine::PixelBuffer after = rgba_bytes(atlas);
  ASSERT_NE(after, before);
  // The page lies at (0, 0), so pixel (100, 40) keeps its coordinates, but the row length is now
  // the atlas width: (40 * 2048 + 100) * 4 + 3. The earlier snapshot must still read 0 at the same
  // offset.
  EXPECT_EQ((*after)[(static_cast<std::size_t>(40) * 2048 + 100) * 4 + 3], 255);
  EXPECT_EQ((*before)[(static_cast<std::size_t>(40) * 2048 + 100) * 4 + 3], 0);
}

}  // namespace
}  // namespace morlo::sprites
