// designer/scene/tests/object_bake_test.cpp — with no bakeable kind nothing is baked or drawn from a
// bake while the stale mark still works; texture sizes, colour bytes and signatures; the clone's
// bake reset through the model's hook; and the rasterisers a bakeable kind would use.
#include "designer/scene/object_bake.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "designer/model/object_ops.h"
#include "designer/scene/object_geometry.h"
#include "shared_engine/font_registry.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

// Builds an object with nothing but a name, kind and position, so each test sees the defaults for
// everything it does not set.
EditorObject of_kind(std::string_view kind, const char* name = "o") {
  return EditorObject{.name = name, .kind = std::string(kind), .x = 100, .y = 100};
}

// Two by two pixels of four bytes make the 16 bytes, all opaque white. The signature is left
// unset, so a test that needs a matching one has to fill it in.
std::shared_ptr<BakeData> fake_bake() {
  auto data = std::make_shared<BakeData>();
  data->rgba = engine::make_pixel_buffer(std::vector<std::uint8_t>(16, 255));
  data->tw = data->th = 2;
  data->ww = data->wh = 2;
  return data;
}

// Reads the raw mark, and a missing one gives false. bake_is_dirty treats a missing mark as stale,
// so only this check can show that the mark was really written.
bool dirty_mark(const EditorObject& o) {
  const auto it = o.extras.find(BAKE_DIRTY_MARK);
  return it != o.extras.end() && it->second == true;
}

TEST(ObjectBakeTest, NoKindIsBakedDrawnFromABakeOrPrinted) {
  EditorModel model;
  std::vector<std::string> keys;
  for (auto kind : model::ALL_KINDS) {
    auto& o = model::append_object(model.current(), of_kind(kind, "thing"));
    keys.push_back(model::object_key(o));
    EXPECT_FALSE(is_bakeable_kind(kind));
  }
  ::testing::internal::CaptureStdout();
  morlo::testing::RecordingRenderer rr;
  // Returns the number of objects baked, which the test expects to be 0 although a key for each
  // kind is passed.
  int baked = bake_objects_leaving_selection(&model, keys);
  for (auto& o : model.current().objects) {
    EXPECT_FALSE(bake_object(*o)) << o->kind;
    EXPECT_FALSE(has_valid_bake(*o)) << o->kind;
    EXPECT_FALSE(draw_baked(rr, *o)) << o->kind;
    EXPECT_EQ(stored_bake(*o), nullptr);
  }
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(baked, 0);
  // A null model is accepted and counts as nothing baked.
  EXPECT_EQ(bake_objects_leaving_selection(nullptr, keys), 0);
  EXPECT_TRUE(rr.calls.empty());
}

TEST(ObjectBakeTest, AStoredBakeOfANonBakeableKindIsNeverValid) {
  auto o = of_kind(model::KIND_RECTANGLE);
  auto data = fake_bake();
  // The signature matches and the stale mark is off, so the object's kind is the only reason left
  // to refuse the bake.
  data->sig = object_bake_sig(o);
  o.attachments[std::string(BAKE_ATTACHMENT)] = data;
  o.extras[std::string(BAKE_DIRTY_MARK)] = false;
  morlo::testing::RecordingRenderer rr;
  EXPECT_FALSE(has_valid_bake(o));
  EXPECT_FALSE(draw_baked(rr, o));
}

TEST(ObjectBakeTest, MarkAndClearSetTheStaleMark) {
  auto o = of_kind(model::KIND_TEXTBOX);
  EXPECT_TRUE(bake_is_dirty(o));  // absent counts as stale
  mark_bake_dirty(o);
  EXPECT_TRUE(dirty_mark(o));
  auto plain = of_kind(model::KIND_LINE);
  clear_bake(plain);  // nothing stored: only the mark
  EXPECT_TRUE(dirty_mark(plain));
  EXPECT_TRUE(plain.attachments.empty());

  auto baked = of_kind(model::KIND_RECTANGLE);
  baked.attachments[std::string(BAKE_ATTACHMENT)] = fake_bake();
  // An unrelated attachment, to show that clearing takes out the bake and leaves the rest of the
  // map alone.
  baked.attachments["other"] = std::make_shared<model::RuntimeAttachment>();
  // Set to false first, so that a true mark afterwards can only come from clear_bake.
  baked.extras[std::string(BAKE_DIRTY_MARK)] = false;
  clear_bake(baked);
  EXPECT_EQ(stored_bake(baked), nullptr);
  EXPECT_EQ(baked.attachments.count("other"), 1u);
  EXPECT_TRUE(dirty_mark(baked));
}

TEST(ObjectBakeTest, CloningThroughTheModelClearsTheClonesBake) {
  // Must run before the clone is made: the model resets the clone's bake through this hook.
  install_object_bake_hooks();
  EditorModel model;
  auto& source = model::append_object(model.current(), of_kind(model::KIND_RECTANGLE, "Box"));
  source.attachments[std::string(BAKE_ATTACHMENT)] = fake_bake();
  source.extras[std::string(BAKE_DIRTY_MARK)] = false;
  // The model holds its objects through pointers, so the source reference is still good for the
  // last check.
  EditorObject* clone = model::clone_object(model, &source);
  ASSERT_NE(clone, nullptr);
  EXPECT_EQ(stored_bake(*clone), nullptr);
  EXPECT_TRUE(dirty_mark(*clone));
  EXPECT_NE(stored_bake(source), nullptr);  // the source keeps its own
}

TEST(ObjectBakeTest, GeometryRefreshMarksTheBakeStale) {
  auto o = of_kind(model::KIND_RECTANGLE);
  // Without an explicit false the bake would count as stale from the start and the refresh would
  // prove nothing.
  o.extras[std::string(BAKE_DIRTY_MARK)] = false;
  EXPECT_FALSE(bake_is_dirty(o));
  refresh_object_geometry(&o);
  EXPECT_TRUE(bake_is_dirty(o));
}

// World size in, expected texture size in pixels out.
struct TexSizeCase {
  double ww, wh;
  int tw, th;
};
class BakeTextureSizeTest : public ::testing::TestWithParam<TexSizeCase> {};
TEST_P(BakeTextureSizeTest, LongestEdgeAtMost512NeverScaledUp) {
  const auto px = bake_texture_size({GetParam().ww, GetParam().wh});
  EXPECT_EQ(px.w, GetParam().tw);
  EXPECT_EQ(px.h, GetParam().th);
}
// 1000 by 250 is scaled by 0.512 to 512 by 128. Fractions round up, 100.2 to 101, and a side is
// never below 2 pixels, while 4 by 4 stays as it is.
INSTANTIATE_TEST_SUITE_P(Cases, BakeTextureSizeTest,
                         ::testing::Values(TexSizeCase{1000, 250, 512, 128}, TexSizeCase{4, 4, 4, 4},
                                           TexSizeCase{100.2, 30, 101, 30}, TexSizeCase{1, 1, 2, 2},
                                           TexSizeCase{250, 1000, 128, 512}));

TEST(BakeWorldSizeTest, ByKind) {
  auto r = of_kind(model::KIND_RECTANGLE);
  r.rect_w = 3, r.rect_h = 3;
  EXPECT_EQ(bake_world_size(r), (BakeSize{4, 4}));
  // The third value is the scale from world units to pixels, 1.0 when nothing had to shrink.
  EXPECT_EQ(bake_texture_size(bake_world_size(r)), (BakePixels{4, 4, 1.0}));
  // A width of zero counts as unset and gives 100, while the small width above was raised to the
  // minimum of 4.
  r.rect_w = 0;
  EXPECT_EQ(bake_world_size(r).w, 100);
  auto t = of_kind(model::KIND_TRIANGLE);
  t.tx0 = 0, t.ty0 = 0, t.tx1 = 50, t.ty1 = 2, t.tx2 = 10, t.ty2 = 1;
  // The corners span 50 by 2, and the height is then raised to 4.
  EXPECT_EQ(bake_world_size(t), (BakeSize{50, 4}));
  EXPECT_EQ(bake_world_size(*std::make_unique<EditorObject>(of_kind(model::KIND_LIST))), (BakeSize{64, 64}));
}

TEST(BakeColorTest, ZeroTo255AndZeroToOneGiveTheSameBytes) {
  using Bytes = std::array<std::uint8_t, 4>;
  EXPECT_EQ(bake_color_bytes(Json::array({128, 64, 255})), (Bytes{128, 64, 255, 255}));
  // 0.5 * 255 is 127.5 and must round to 128; cutting off the fraction would give 127.
  EXPECT_EQ(bake_color_bytes(Json::array({0.5, 0.25, 1})), (Bytes{128, 64, 255, 255}));
  // A gradient is reduced to its first stop, here red.
  EXPECT_EQ(bake_color_bytes(Json::parse(R"({"stops": [[1, 0, 0], [0, 0, 1]], "direction": "h"})")),
            (Bytes{255, 0, 0, 255}));
  // A value that is not a colour gives a fixed fallback instead of failing.
  EXPECT_EQ(bake_color_bytes(Json("red")), (Bytes{76, 128, 230, 255}));
  // A channel above 1 puts the whole colour on the 0 to 255 scale, so 2 stays 2, and values
  // outside the range are clamped to its ends.
  EXPECT_EQ(bake_color_bytes(Json::array({2, -40, 300})), (Bytes{2, 0, 255, 255}));
}

TEST(BakeSignatureTest, TwentyHexDigitsThatFollowWhatTheBakeShows) {
  auto a = of_kind(model::KIND_TEXTBOX, "Title");
  auto b = a;
  const std::string sig = object_bake_sig(a);
  EXPECT_TRUE(std::regex_match(sig, std::regex("[0-9a-f]{20}"))) << sig;
  EXPECT_EQ(object_bake_sig(b), sig);
  b.text = "Other";
  EXPECT_NE(object_bake_sig(b), sig);
  auto c = a;
  c.rotation = 0.001;  // prints as 0.00: the same bake
  EXPECT_EQ(object_bake_sig(c), sig);
  // Same name and position but another kind, so the kind itself is part of the signature.
  auto r = of_kind(model::KIND_RECTANGLE, "Title");
  EXPECT_NE(object_bake_sig(r), sig);
  auto r2 = r;
  r2.rect_layer_gaps = {3};
  EXPECT_NE(object_bake_sig(r2), object_bake_sig(r));
}

TEST(BakeScanAtlasTest, SceneAtlasIsMadeOnceWithItsKey) {
  BakeAtlas& atlas = scene_atlas();
  EXPECT_EQ(&atlas, &scene_atlas());
  EXPECT_EQ(atlas.key, "atlas:scene_bake");
  EXPECT_EQ(atlas.width, 4096);
  EXPECT_EQ(atlas.height, 4096);
}

// Rows lie one after another with four bytes per pixel: in an image 40 wide, (20, 10) starts at
// (10 * 40 + 20) * 4 = 1680. Nothing checks the range, so x and y must lie inside the image.
std::array<std::uint8_t, 4> pixel(const BakedImage& img, int x, int y) {
  const size_t at = (static_cast<size_t>(y) * img.tw + x) * 4;
  return {img.rgba[at], img.rgba[at + 1], img.rgba[at + 2], img.rgba[at + 3]};
}

TEST(BakeRasterTest, RoundedRectangleIsTransparentOutsideItsCorners) {
  auto r = of_kind(model::KIND_RECTANGLE);
  // Both sides are under 512, so a world unit is one pixel and the points below can be read as
  // shape coordinates.
  r.rect_w = 40, r.rect_h = 20, r.corner_radius = 8;
  r.rect_layer_colors = {ColorSpec::solid({1, 0, 0})};
  const BakedImage img = rasterize_bake(r);
  ASSERT_EQ(img.tw, 40);
  ASSERT_EQ(img.th, 20);
  EXPECT_EQ(pixel(img, 0, 0)[3], 0);
  EXPECT_EQ(pixel(img, 39, 19)[3], 0);
  EXPECT_EQ(pixel(img, 20, 10), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
  EXPECT_EQ(pixel(img, 20, 0)[3], 255);  // the edge between the corners is drawn
}

TEST(BakeRasterTest, InnerLayerIsDrawnInsideTheBase) {
  auto r = of_kind(model::KIND_RECTANGLE);
  r.rect_w = 40, r.rect_h = 40, r.rect_layers = 2;
  r.rect_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 0, 1})};
  // The gap insets the inner layer by 10 on each side, so x = 3 still shows the red base and the
  // centre shows blue.
  r.rect_layer_gaps = {10};
  const BakedImage img = rasterize_bake(r);
  EXPECT_EQ(pixel(img, 20, 20), (std::array<std::uint8_t, 4>{0, 0, 255, 255}));
  EXPECT_EQ(pixel(img, 3, 20), (std::array<std::uint8_t, 4>{255, 0, 0, 255}));
}

TEST(BakeRasterTest, TriangleCoversItsInsideOnly) {
  auto t = of_kind(model::KIND_TRIANGLE);
  t.tx0 = 0, t.ty0 = 40, t.tx1 = 40, t.ty1 = 40, t.tx2 = 20, t.ty2 = 0;
  t.tri_layer_colors = {ColorSpec::solid({0, 1, 0})};
  const BakedImage img = rasterize_bake(t);
  EXPECT_EQ(img.tw, 40);
  // The tip points up at (20, 0), so the point sampled here is close to the centroid, while the
  // two below lie beside the tip, outside the sloping sides.
  EXPECT_EQ(pixel(img, 20, 27), (std::array<std::uint8_t, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(img, 2, 2)[3], 0);
  EXPECT_EQ(pixel(img, 37, 2)[3], 0);
}

TEST(BakeRasterTest, BorderedTextboxShowsItsTextOverItsBox) {
  engine::reset_font_folders();
  auto tb = of_kind(model::KIND_TEXTBOX);
  tb.text = "HH";
  tb.border = true;
  tb.rect_layer_colors = {ColorSpec::solid({0, 0, 0})};
  tb.text_layer_colors = {ColorSpec::solid({1, 1, 1})};
  const BakedImage img = rasterize_bake(tb);
  ASSERT_GT(img.tw, 20);
  int white = 0;
  for (int y = 0; y < img.th; ++y) {
    // Counts bright pixels by their red channel, which tells white text from the black box. The
    // dim pixels on glyph edges are left out, and the limit of 20 is loose because the exact
    // number depends on the font.
    for (int x = 0; x < img.tw; ++x) white += pixel(img, x, y)[0] > 200 ? 1 : 0;
  }
  EXPECT_GT(white, 20);
  EXPECT_EQ(pixel(img, 1, 1), (std::array<std::uint8_t, 4>{0, 0, 0, 255}));
}

}  // namespace
}  // namespace morlo::scene
