// designer/sprites/tests/sprites_test.cpp — the texture bank's registrations and refusals, the quad
// lists' tag operations, and render_batch against the recording renderer: passes, layer order,
// texture-coordinate padding and what a modal hides.
#include <gtest/gtest.h>

#include <stdexcept>

#include "designer/sprites/sprites.h"
#include "tests/support/png_writer.h"
#include "tests/support/recording_renderer/recording_renderer.h"
#include "tests/support/temp_dir.h"

namespace morlo::sprites {
namespace {

using morlo::testing::RecordingRenderer;

// Checks three pieces that hand data along: textures registered by key in a bank, quads kept as
// parallel lists that name those keys, and render_batch, which joins the two into draw calls. The
// render tests run without a GPU, because a recorder keeps the calls and drawn_keys reads them
// back as texture keys in call order. One key per quad therefore turns draw order into a list that
// can be compared. The banks built here give every key the same colour, so tests that care which
// texture arrived compare the shared pixel pointer, not the pixels.
TextureBank bank_with(std::initializer_list<const char*> keys) {
  TextureBank bank;
  for (const char* k : keys) bank.add_solid(k, {10, 20, 30, 255});
  return bank;
}

// Keys come out in the order the calls were recorded, so a comparison checks order, omissions and
// repeats at once.
std::vector<std::string> drawn_keys(const RecordingRenderer& rr) {
  std::vector<std::string> out;
  for (const auto* r : rr.image_rects()) out.push_back(r->texture_key);
  return out;
}

TEST(TextureBankTest, SolidTextureRepeatsItsColour) {
  TextureBank bank;
  EXPECT_EQ(bank.add_solid("solid:x", {1, 2, 3, 4}, 2, 3), "solid:x");
  const Texture& t = bank.get("solid:x");
  EXPECT_EQ(t.w, 2);
  EXPECT_EQ(t.h, 3);
  // 2 x 3 pixels at 4 bytes each make 24.
  ASSERT_EQ(t.rgba->size(), 24u);
  for (std::size_t i = 0; i < 24; i += 4) {
    EXPECT_EQ((std::vector<std::uint8_t>(t.rgba->begin() + i, t.rgba->begin() + i + 4)),
              (std::vector<std::uint8_t>{1, 2, 3, 4}));
  }
}

TEST(TextureBankTest, EnsureKeepsTheFirstRegistrationAndAddReplaces) {
  TextureBank bank;
  bank.ensure_solid("swq:1", {9, 9, 9, 255}, 4, 4);
  // The second ensure asks for 8 x 8 on purpose: a width still at 4 shows that the call left the
  // first texture alone. The add below uses the same size and does take effect.
  bank.ensure_solid("swq:1", {9, 9, 9, 255}, 8, 8);
  EXPECT_EQ(bank.get("swq:1").w, 4);
  bank.add_solid("swq:1", {1, 1, 1, 255}, 8, 8);
  EXPECT_EQ(bank.get("swq:1").w, 8);
  EXPECT_EQ(bank.size(), 1u);
}

// The byte count stands apart from the width and height so that a row can make them disagree.
struct BadSize {
  const char* name;
  int w, h;
  std::size_t bytes;
};

class TextureBankRefusalTest : public ::testing::TestWithParam<BadSize> {};

TEST_P(TextureBankRefusalTest, BadSizesStoreNothing) {
  TextureBank bank;
  const BadSize& b = GetParam();
  EXPECT_THROW(bank.add_rgba("k", std::vector<std::uint8_t>(b.bytes), b.w, b.h), std::invalid_argument);
  // A solid colour has no caller buffer to mismatch, so only rows with a side below 1 apply to
  // add_solid. The short and long rows are a valid 2 x 2 there, and the huge one would ask for
  // terabytes.
  if (b.w < 1 || b.h < 1) {
    EXPECT_THROW(bank.add_solid("k", {1, 1, 1, 1}, b.w, b.h), std::invalid_argument);
  }
  EXPECT_FALSE(bank.has("k"));
}

// The right buffer for 2 x 2 is 16 bytes, so 15 and 17 miss by one on each side. The zero-width
// row passes 0 bytes, which agrees with 0 x 4 x 4, so only a check of the side itself can refuse
// it. The huge row needs 2^42 bytes, more than a 32-bit product can hold.
INSTANTIATE_TEST_SUITE_P(Rows, TextureBankRefusalTest,
                         ::testing::Values(BadSize{"zero_width", 0, 4, 0}, BadSize{"negative_height", 2, -1, 0},
                                         BadSize{"short", 2, 2, 15}, BadSize{"long", 2, 2, 17},
                                         BadSize{"huge", 1 << 20, 1 << 20, 16}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextureBankTest, UnknownKeyIsALookupFailureAndAnUnreadableImageRaises) {
  TextureBank bank;
  EXPECT_THROW(bank.get("nope"), std::out_of_range);
  // A failed load must leave no entry behind, or a later has() would report a texture with no
  // picture.
  EXPECT_THROW(bank.add_image("img", "/nonexistent/file.png"), std::runtime_error);
  EXPECT_FALSE(bank.has("img"));
}

TEST(TextureBankTest, ImageFileIsDecodedAtItsOwnSize) {
  morlo::testing::TempDir dir;
  const auto path = dir.path() / "tile.png";
  // Alpha is 200 as well, so a loader that multiplied colour by alpha would give about 157 in the
  // first byte instead of 200.
  std::vector<std::uint8_t> px(3 * 2 * 4, 200);
  morlo::testing::write_png(path, 3, 2, px);
  TextureBank bank;
  EXPECT_EQ(bank.add_image("tile", path.string()), "tile");
  EXPECT_EQ(bank.get("tile").w, 3);
  EXPECT_EQ(bank.get("tile").h, 2);
  EXPECT_EQ((*bank.get("tile").rgba)[0], 200);
}

TEST(SpriteListsTest, RemovePrefixKeepsOtherTagsInOrder) {
  SpriteLists s;
  s.append("t", 0, 0, 1, 1, LAYER_UI, "ui:bot:a");
  s.append("t", 0, 0, 1, 1, LAYER_UI, "ui:box");
  // This tag equals the prefix exactly and still counts as a match, while "ui:box" shares only
  // "ui:bo" and stays.
  s.append("t", 0, 0, 1, 1, LAYER_UI, "ui:bot:");
  s.append("t", 0, 0, 1, 1, LAYER_UI, "scene:1");
  EXPECT_EQ(s.remove_tag_prefix("ui:bot:"), 2u);
  EXPECT_EQ(s.tag, (std::vector<std::string>{"ui:box", "scene:1"}));
  // A removal has to shrink each parallel list alike; checking the last coordinate list catches
  // one that was left long and would pair quads with the wrong values.
  EXPECT_EQ(s.u1.size(), 2u);
  EXPECT_EQ(s.remove_tag_prefix("zz"), 0u);
  EXPECT_EQ(s.find_tag("scene:1"), 1u);
  // find_tag wants the whole tag, unlike the removal, which matches beginnings.
  EXPECT_EQ(s.find_tag("scene:"), std::nullopt);
  EXPECT_EQ(s.remove_tag_prefix(""), 2u);
  EXPECT_EQ(s.size(), 0u);
}

TEST(SpriteListsTest, SetRectAndSetTexCheckTheIndex) {
  SpriteLists s;
  s.append("a", 0, 0, 1, 1);
  s.set_rect(0, 5, 6, 7, 8);
  s.set_tex(0, "b");
  EXPECT_EQ(s.x0[0], 5);
  EXPECT_EQ(s.y1[0], 8);
  EXPECT_EQ(s.tex_key[0], "b");
  // With one quad, index 1 is the first invalid one, so this catches a bound that is off by one.
  EXPECT_THROW(s.set_rect(1, 0, 0, 1, 1), std::out_of_range);
  EXPECT_THROW(s.set_tex(7, "c"), std::out_of_range);
}

TEST(RenderBatchTest, EmptyListsQueueNothing) {
  RecordingRenderer rr;
  SpriteLists s;
  render_batch(rr, TextureBank{}, s);
  EXPECT_TRUE(rr.calls.empty());
}

// Quads are appended out of layer order, so the expected sequence can only come from sorting. "a"
// and "b" share a layer and must keep their append order.
TEST(RenderBatchTest, LayersDecideThePassAndTheOrderIsLayerThenIndex) {
  TextureBank bank = bank_with({"back", "scene", "a", "b", "low", "modal", "mtext"});
  SpriteLists s;
  s.append("mtext", 0, 0, 1, 1, LAYER_MODAL_TEXT);
  s.append("a", 0, 0, 1, 1, LAYER_TEXT);
  s.append("b", 0, 0, 1, 1, LAYER_TEXT);
  s.append("low", 0, 0, 1, 1, LAYER_SCENE);
  s.append("back", 0, 0, 1, 1, LAYER_SHELL);
  s.append("modal", 0, 0, 1, 1, LAYER_MODAL);
  s.append("scene", 0, 0, 1, 1, -1);
  RecordingRenderer rr;
  render_batch(rr, bank, s);
  EXPECT_EQ(drawn_keys(rr), (std::vector<std::string>{"scene", "back", "low", "a", "b", "modal", "mtext"}));
  const auto rects = rr.image_rects();
  // Entries follow draw order, not append order: layer -1 and the shell go to the background pass,
  // the two modal layers to the overlay, and the rest to neither.
  const std::vector<bool> background{true, true, false, false, false, false, false};
  const std::vector<bool> overlay{false, false, false, false, false, true, true};
  for (std::size_t i = 0; i < rects.size(); ++i) {
    EXPECT_EQ(rects[i]->background, background[i]) << i;
    EXPECT_EQ(rects[i]->overlay, overlay[i]) << i;
    EXPECT_EQ(rects[i]->rgba_bytes, bank.get(rects[i]->texture_key).rgba);  // shared, not copied
  }
  EXPECT_EQ(s.tex_key[0], "mtext");  // the lists keep their own order
}

TEST(RenderBatchTest, ShortTextureCoordinatesArePaddedWithTheWholeTexture) {
  TextureBank bank = bank_with({"t"});
  SpriteLists s;
  s.append("t", 1, 2, 3, 4, LAYER_UI, "", 0.25, 0.5, 0.75, 1.0);
  s.append("t", 5, 6, 7, 8, LAYER_UI);
  // A writer that fills only the first seven lists.
  s.tex_key.push_back("t");
  // The four texture-coordinate lists stay at two entries while the others reach three;
  // render_batch must fill the gap with 0, 0, 1, 1 before reading the third quad.
  for (auto* l : {&s.x0, &s.y0}) l->push_back(10);
  for (auto* l : {&s.x1, &s.y1}) l->push_back(20);
  s.layer.push_back(LAYER_UI);
  s.tag.push_back("");
  RecordingRenderer rr;
  render_batch(rr, bank, s);
  const auto rects = rr.image_rects();
  ASSERT_EQ(rects.size(), 3u);
  EXPECT_EQ(rects[0]->u0, 0.25);
  EXPECT_EQ(rects[0]->v1, 1.0);
  EXPECT_EQ(rects[0]->corner_0->x, 1);
  EXPECT_EQ(rects[0]->corner_3->y, 4);
  EXPECT_EQ(rects[2]->u0, 0.0);
  EXPECT_EQ(rects[2]->v0, 0.0);
  EXPECT_EQ(rects[2]->u1, 1.0);
  EXPECT_EQ(rects[2]->v1, 1.0);
  EXPECT_EQ(rects[2]->corner_3->x, 20);
  // The padding is written into the caller's own lists, so they are level again after the call.
  EXPECT_EQ(s.u0.size(), 3u);
}

struct SuppressRow {
  const char* name;
  int layer;
  const char* tag;
  bool with_modal_drawn;
};

class RenderBatchSuppressionTest : public ::testing::TestWithParam<SuppressRow> {};

TEST_P(RenderBatchSuppressionTest, WhatAModalHides) {
  const SuppressRow& r = GetParam();
  TextureBank bank = bank_with({"q", "m"});
  // The run without a modal is the control: each quad must be drawn there, so its absence in the
  // second run is the modal's doing.
  for (const bool modal : {false, true}) {
    SpriteLists s;
    s.append("q", 0, 0, 1, 1, r.layer, r.tag);
    if (modal) s.append("m", 0, 0, 1, 1, LAYER_MODAL, "ui:modal:panel");
    RecordingRenderer rr;
    render_batch(rr, bank, s);
    const auto keys = drawn_keys(rr);
    const bool drawn = std::ranges::find(keys, "q") != keys.end();
    EXPECT_EQ(drawn, modal ? r.with_modal_drawn : true) << (modal ? "with a modal" : "without a modal");
  }
}

// Together the rows pin the rule: below the modal layers, "ui:" tags disappear except those under
// "ui:modal:" and "ui:bot:rgb:", and so do the selection and ghost tags of the scene. The colon
// matters, since "uix:bot" stays. On layer 6 even a "ui:bot:" tag is drawn.
INSTANTIATE_TEST_SUITE_P(Rows, RenderBatchSuppressionTest,
                         ::testing::Values(SuppressRow{"bottom_strip", 2, "ui:bot:states:row:1", false},
                                         SuppressRow{"rgb_swatches", 2, "ui:bot:rgb:3", true},
                                         SuppressRow{"modal_tag_below", 2, "ui:modal:x", true},
                                         SuppressRow{"host_panel", 3, "ui:create:title:0", false},
                                         SuppressRow{"untagged_scene", 1, "", true},
                                         SuppressRow{"selection_marks", 1, "scene:sel:a", false},
                                         SuppressRow{"placement_ghost", 1, "scene:ghost", false},
                                         SuppressRow{"other_scene", 1, "scene:obj:1", true},
                                         SuppressRow{"backdrop", 0, "ui:shell", false},
                                         SuppressRow{"look_alike", 2, "uix:bot", true},
                                         SuppressRow{"modal_layer_ui_tag", 6, "ui:bot:x", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenderBatchTest, AnUnknownKeyRaisesWithNothingQueued) {
  TextureBank bank = bank_with({"a"});
  SpriteLists s;
  // The valid quad sits on the lower layer and would be queued first, so an empty recorder proves
  // that all keys are looked up before the first draw call.
  s.append("a", 0, 0, 1, 1, LAYER_SCENE);
  s.append("missing", 0, 0, 1, 1, LAYER_UI);
  RecordingRenderer rr;
  EXPECT_THROW(render_batch(rr, bank, s), std::out_of_range);
  EXPECT_TRUE(rr.calls.empty());
}

TEST(RenderBatchTest, LayersFarApartStillSortStably) {
  TextureBank bank = bank_with({"a", "b", "c", "d"});
  SpriteLists s;
  s.append("a", 0, 0, 1, 1, 1000);
  s.append("b", 0, 0, 1, 1, -1000);
  s.append("c", 0, 0, 1, 1, 1000);
  s.append("d", 0, 0, 1, 1, 3);
  RecordingRenderer rr;
  render_batch(rr, bank, s);
  // "a" and "c" tie at 1000 and keep their append order, even with 2000 layers between the
  // extremes.
  EXPECT_EQ(drawn_keys(rr), (std::vector<std::string>{"b", "d", "a", "c"}));
}

// render_batch keeps the lookups and the order of an unchanged frame; every change must reach the
// next frame all the same.
TEST(RenderBatchTest, ChangesBetweenFramesReachTheNextFrame) {
  TextureBank bank = bank_with({"a", "b", "c", "m"});
  SpriteLists s;
  s.append("a", 0, 0, 1, 1, LAYER_TEXT, "ui:x:0");
  s.append("b", 0, 0, 1, 1, LAYER_SCENE, "scene:1");
  // A new recorder for each call keeps one frame's quads out of the next comparison, while the
  // lists carry over.
  const auto frame = [&](const TextureBank& with) {
    RecordingRenderer rr;
    render_batch(rr, with, s);
    return drawn_keys(rr);
  };
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"b", "a"}));

  s.set_rect(0, 5, 5, 9, 9);  // coordinates are read afresh without any notice
  {
    RecordingRenderer rr;
    render_batch(rr, bank, s);
    EXPECT_EQ(rr.image_rects()[1]->corner_3->x, 9);
  }
  // No touch() follows, so set_tex itself has to make the kept lookup stale.
  s.set_tex(1, "c");
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"c", "a"}));
  s.tex_key[0] = "b";  // changed in place, then announced
  s.layer[0] = LAYER_SHELL;
  s.touch();
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"b", "c"}));
  s.append("m", 0, 0, 1, 1, LAYER_MODAL, "ui:modal:p");
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"c", "m"}));  // the dialog hides "ui:x:0"
  // The quad hidden by the dialog was only skipped, never taken out of the lists, so it returns
  // once the dialog's tag is gone.
  s.remove_tag_prefix("ui:modal:");
  EXPECT_EQ(frame(bank), (std::vector<std::string>{"b", "c"}));

  // Another bank with the same keys gives its own textures.
  TextureBank other = bank_with({"b", "c"});
  RecordingRenderer rr;
  render_batch(rr, other, s);
  ASSERT_EQ(rr.image_rects().size(), 2u);
  // Both banks hold equal pixels under "b"; only the pointer shows that the lookup kept from the
  // first bank was dropped.
  EXPECT_EQ(rr.image_rects()[0]->rgba_bytes, other.get("b").rgba);
}

TEST(RenderBatchTest, AFailedFrameIsLookedUpAgainOnceTheTextureExists) {
  TextureBank bank = bank_with({"a"});
  SpriteLists s;
  s.append("late", 0, 0, 1, 1);
  RecordingRenderer rr;
  EXPECT_THROW(render_batch(rr, bank, s), std::out_of_range);
  bank.add_solid("late", {1, 2, 3, 255});
  // The lists have not changed since the failure, only the bank has, so a failed lookup must not
  // be kept as the frame's result.
  render_batch(rr, bank, s);
  EXPECT_EQ(drawn_keys(rr), (std::vector<std::string>{"late"}));
}

}  // namespace
}  // namespace morlo::sprites
