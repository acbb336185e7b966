// shared_engine/tests/frame_prepare_test.cpp — the CPU half of a frame: what each batch holds and in
// which order (that is the painter order), image and glyph groups in the shared text buffer, light
// labels and gizmos, and the capacity errors that stop a frame before the GPU is touched.
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/draw_queue.h"
#include "shared_engine/frame.h"

namespace morlo::engine {
namespace {

// Hands out one entry per key and remembers which buffer each image key was asked for with.
class FakeTextures : public TextureProvider {
 public:
  // Keyed by font_id alone, so two atlas keys that share a font id get the same entry whatever
  // else differs in them. The entry is created empty on first use.
  const CachedTexture* font_texture(const AtlasKey& key, const FontAtlasData&) override {
    ++font_calls;
    return &fonts[key.font_id];
  }
  const CachedTexture* rgba_texture(std::string_view key, int w, int h, const PixelBuffer& pixels) override {
    // Recorded before the early return below, so a test can see a request even when it yields no
    // texture.
    asked.emplace_back(std::string(key), pixels);
    // Without pixels only a resident key has a texture, as in the engine's cache.
    if (!pixels && !resident.count(std::string(key))) return nullptr;
    // A std::map leaves its elements where they are when more keys are inserted. The pointer
    // returned here therefore still identifies the texture after later requests, and the tests
    // match groups to keys by that address.
    auto& entry = images[std::string(key)];
    entry.width = w;
    entry.height = h;
    entry.source = pixels;
    return &entry;
  }
  std::map<std::string, CachedTexture> fonts, images;
  // Keys that have a texture without pixels being handed over. A test fills this before it
  // prepares the frame.
  std::set<std::string> resident;
  std::vector<std::pair<std::string, PixelBuffer>> asked;
  int font_calls = 0;
};

class FramePrepareTest : public testing::Test {
 protected:
  // Reads the fixture's lists at the moment of the call, so a test queues its records first. Tests
  // that need the batches behind the frame look at preparer afterwards.
  const PreparedFrame& prepare() { return preparer.prepare({.lists = lists, .width = 320, .height = 240}, textures); }

  DrawLists lists;
  FakeTextures textures;
  FramePreparer preparer;
};

// Sixteen bytes are exactly a 2 x 2 image at four bytes a pixel, which matches the texture size
// that image() declares. A different size in one place needs the same change in the other.
PixelBuffer px(std::uint8_t v) { return make_pixel_buffer(std::vector<std::uint8_t>(16, v)); }

// A 10 x 10 rectangle at the top edge. The tests vary x0 so that a vertex's x tells which
// rectangle it came from.
ImageRect image(std::string key, double x0, PixelBuffer pixels) {
  return {.key = std::move(key), .x0 = x0, .y0 = 0, .x1 = x0 + 10, .y1 = 10, .rgba = std::move(pixels), .tex_w = 2,
          .tex_h = 2};
}

TEST_F(FramePrepareTest, NothingQueuedBuildsNothing) {
  const auto& f = prepare();
  EXPECT_TRUE(f.rectangles.empty());
  EXPECT_TRUE(f.lines.empty());
  EXPECT_TRUE(f.text.empty());
  EXPECT_TRUE(f.base_groups.empty());
  EXPECT_TRUE(f.overlay_groups.empty());
  EXPECT_TRUE(f.background_groups.empty());
  EXPECT_TRUE(textures.asked.empty());
}

TEST_F(FramePrepareTest, ImageRectanglesOfOneKeyShareOneGroupAtTheFirstPlace) {
  // Key "1" stands on both sides of key "2", so a builder that merged only neighbouring records
  // would give three groups instead of two.
  lists.image_rect_draws = {image("1", 0, px(1)), image("2", 20, px(2)), image("1", 40, px(3))};
  const auto& f = prepare();
  ASSERT_EQ(f.base_groups.size(), 2u);
  EXPECT_EQ(f.base_groups[0].texture, &textures.images["1"]);
  EXPECT_EQ(f.base_groups[0].vertex_count, 8u);
  EXPECT_EQ(f.base_groups[1].texture, &textures.images["2"]);
  // Two quads of four vertices belong to key "1", so key "2" starts at vertex 8.
  EXPECT_EQ(f.base_groups[1].first_vertex, 8u);
  // Key "1" is made from its last rectangle's buffer.
  ASSERT_EQ(textures.asked.size(), 2u);
  EXPECT_EQ(textures.asked[0].second, lists.image_rect_draws[2].rgba);
  // A first, then C, each as one quad with white vertices and the full texture.
  EXPECT_FLOAT_EQ(f.text[0].x, 0);
  // Vertices 0 to 3 are the rectangle at x 0 and 4 to 7 the one at x 40. The rectangle at x 20 was
  // queued between them but comes after both in the buffer.
  EXPECT_FLOAT_EQ(f.text[4].x, 40);
  // Vertices 3 and 1 are opposite corners of the quad, so (0, 0) and (1, 1) together show that the
  // whole texture is spanned.
  EXPECT_FLOAT_EQ(f.text[3].u, 0);
  EXPECT_FLOAT_EQ(f.text[3].v, 0);
  EXPECT_FLOAT_EQ(f.text[1].u, 1);
  EXPECT_FLOAT_EQ(f.text[1].v, 1);
  EXPECT_EQ(f.text[0].rgba, half_color(1, 1, 1, 1));
}

TEST_F(FramePrepareTest, ImagesThatCannotBeDrawnAreSkipped) {
  // Three different reasons to skip: no pixels and no resident texture, 4 bytes where a 2 x 2
  // image needs 16, and, through the next statement, a texture width of zero with a full buffer.
  lists.image_rect_draws = {image("empty", 0, nullptr), image("short", 0, make_pixel_buffer({1, 2, 3, 4})),
                            image("zero", 0, px(1))};
  lists.image_rect_draws[2].tex_w = 0;
  const auto& f = prepare();
  EXPECT_TRUE(f.base_groups.empty());
  // A record without pixels names a resident texture: its key is asked for, and nothing is drawn
  // when there is none.
  ASSERT_EQ(textures.asked.size(), 1u);
  // The short and the zero-width records are dropped before the provider is asked, so they leave
  // no trace in asked.
  EXPECT_EQ(textures.asked[0].first, "empty");
  EXPECT_TRUE(f.text.empty());
}

TEST_F(FramePrepareTest, AResidentTextureIsDrawnByItsKeyWithoutPixels) {
  textures.resident = {"cover"};
  lists.image_rect_draws = {image("cover", 0, nullptr)};
  const auto& f = prepare();
  ASSERT_EQ(f.base_groups.size(), 1u);
  EXPECT_NE(f.base_groups[0].texture, nullptr);
  EXPECT_EQ(f.base_groups[0].vertex_count, 4u);
}

TEST_F(FramePrepareTest, EachPassHasItsGroupsInThePainterOrder) {
  lists.image_rect_draws = {image("base", 0, px(1))};
  lists.background_image_rect_draws = {image("wall", 0, px(2))};
  lists.overlay_image_rect_draws = {image("front", 0, px(3))};
  TextboxInstance text;
  text.text = "Hi";
  text.font_size = 20;
  lists.textbox_draws = {text};
  lists.overlay_textbox_draws = {text};
  const auto& f = prepare();
  ASSERT_EQ(f.background_groups.size(), 1u);
  ASSERT_EQ(f.base_groups.size(), 2u);
  EXPECT_EQ(f.base_groups[0].kind, TexKind::Rgba) << "base images under base glyphs";
  EXPECT_EQ(f.base_groups[1].kind, TexKind::Font);
  ASSERT_EQ(f.overlay_groups.size(), 2u);
  EXPECT_EQ(f.overlay_groups[0].kind, TexKind::Font) << "overlay glyphs under overlay images";
  EXPECT_EQ(f.overlay_groups[1].kind, TexKind::Rgba);
  EXPECT_EQ(f.base_groups[1].vertex_count, 8u) << "two glyph quads";
  // The groups tile the shared buffer without overlapping.
  std::vector<std::pair<uint32_t, uint32_t>> runs;
  // The three passes are gathered in an arbitrary order. Painter order need not be buffer order,
  // which is why the runs are sorted by first vertex before the check.
  for (auto groups : {f.background_groups, f.base_groups, f.overlay_groups}) {
    for (const auto& g : groups) runs.emplace_back(g.first_vertex, g.vertex_count);
  }
  std::sort(runs.begin(), runs.end());
  // next is where the following run must start: a larger first would be a gap and a smaller one an
  // overlap. Here three image quads and two texts of 8 vertices give 3 * 4 + 2 * 8 = 28, which
  // must also be the buffer's size.
  uint32_t next = 0;
  for (const auto& [first, count] : runs) {
    EXPECT_EQ(first, next);
    next = first + count;
  }
  EXPECT_EQ(next, f.text.size());
}

TEST_F(FramePrepareTest, TextBackgroundsJoinTheirPassRectanglesAfterTheFramesOwn) {
  RectangleInstance own;
  own.color = {0, 1, 0, 1};
  own.corner_0 = Vec3{0, 0};
  own.corner_3 = Vec3{5, 5};
  lists.rectangle_draws = {own};
  TextboxInstance text;
  text.text = "A";
  text.background_color = DrawColor::rgb(1, 0, 0);
  lists.textbox_draws = {text};
  TextboxInstance front = text;
  front.background_color = DrawColor::rgb(0, 0, 1);
  lists.overlay_textbox_draws = {front};
  // The returned frame is not needed: the colours are compared on the rectangles kept in the
  // preparer's batches, before they become vertices.
  prepare();
  const auto rects = preparer.rectangle_batch.rects();
  ASSERT_EQ(rects.size(), 2u);
  EXPECT_EQ(rects[0].color, (Color{0, 1, 0, 1}));
  EXPECT_EQ(rects[1].color, (Color{1, 0, 0, 1})) << "a textbox background covers rectangles queued after it";
  const auto overlay = preparer.overlay_rectangle_batch.rects();
  ASSERT_EQ(overlay.size(), 1u);
  EXPECT_EQ(overlay[0].color, (Color{0, 0, 1, 1}));
}

TEST_F(FramePrepareTest, BordersGoToTheLinesAfterTheFramesOwnLines) {
  LineInstance line;
  line.p0 = Vec3{0, 0};
  line.p1 = Vec3{1, 0};
  line.color = {0, 0, 1, 1};
  lists.line_draws = {line};
  RectangleInstance boxed;
  boxed.color = {1, 0, 0, 1};
  boxed.corner_0 = Vec3{0, 0};
  boxed.corner_3 = Vec3{10, 10};
  boxed.border_color = Color{1, 1, 0, 1};
  lists.rectangle_draws = {boxed};
  lists.overlay_rectangle_draws = {boxed};
  const auto& f = prepare();
  // Two vertices for the queued line, then four border edges of two vertices each, 10 in total.
  // Index 2 below is thus the first border vertex.
  ASSERT_EQ(f.lines.size(), 2u + 4u * 2u);
  EXPECT_FLOAT_EQ(unpack_color(f.lines[0].rgba).b, 1) << "the queued line first";
  // Green tells the yellow border from both the blue line and the red fill, which have none.
  EXPECT_FLOAT_EQ(unpack_color(f.lines[2].rgba).g, 1) << "then the rectangle's yellow border";
  EXPECT_EQ(f.overlay_lines.size(), 4u * 2u) << "overlay borders stay in the overlay";
}

TEST_F(FramePrepareTest, LightsGetALabelAndAGizmoUnlessHidden) {
  LightInstance shown;
  shown.label = "Sun";
  LightInstance hidden;
  hidden.show_gizmo = false;
  lists.light_draws = {shown, hidden};
  const auto& f = prepare();
  // Two lights are queued but one box results, so the hidden light adds no label.
  ASSERT_EQ(preparer.text_batch.boxes.size(), 1u);
  EXPECT_EQ(preparer.text_batch.boxes[0].text, "Sun");
  EXPECT_DOUBLE_EQ(preparer.text_batch.boxes[0].font_size, LIGHT_LABEL_FONT_SIZE);
  EXPECT_TRUE(preparer.text_batch.boxes[0].bold);
  // No line was queued, so any line here comes from the visible light's gizmo.
  EXPECT_FALSE(f.lines.empty());
  EXPECT_EQ(f.base_groups.size(), 1u);
}

struct CapacityCase {
  const char* name;
  size_t lines;
  size_t meshes;
  bool fails;
};

// Takes the fixture's lists and preparer from one base and the case from the other.
class FrameCapacityTest : public FramePrepareTest, public testing::WithParamInterface<CapacityCase> {};

TEST_P(FrameCapacityTest, AFrameOverACapacityFailsWhilePreparing) {
  LineInstance line;
  line.p0 = Vec3{0, 0};
  line.p1 = Vec3{1, 1};
  lists.line_draws.assign(GetParam().lines, line);
  lists.object_draws.assign(GetParam().meshes, LegacyMeshInstance{});
  if (GetParam().fails) {
    // The error must leave prepare() itself, so a frame that is too large yields no PreparedFrame
    // to hand on.
    EXPECT_THROW(prepare(), BatchError);
  } else {
    const auto& f = prepare();
    EXPECT_EQ(f.lines.size(), GetParam().lines * 2);
    EXPECT_EQ(f.model_transforms.size(), GetParam().meshes);
  }
}

// Each limit is tried at its value and one above it, with the other count at zero so that a
// failure can have one cause.
INSTANTIATE_TEST_SUITE_P(Cases, FrameCapacityTest,
                         testing::Values(CapacityCase{"lines_at_limit", 8192, 0, false},
                                         CapacityCase{"lines_over", 8193, 0, true},
                                         CapacityCase{"meshes_at_limit", 0, 4096, false},
                                         CapacityCase{"meshes_over", 0, 4097, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// An exported game's screen of outlined rounded buttons: each thin border gives 36 segments, far
// past the 8192 lines a frame may queue, yet the frame draws; its own lines keep their full limit.
struct OutlineCase {
  const char* name;
  size_t outlined;     // unfilled rounded rectangles of width 1, in the base and in the overlay pass
  size_t lines;        // the frame's own lines in each pass
  const char* error;   // null: the frame draws
};

class FrameOutlineTest : public FramePrepareTest, public testing::WithParamInterface<OutlineCase> {};

TEST_P(FrameOutlineTest, OutlinedRoundedRectanglesDrawBesideTheFramesOwnLines) {
  const OutlineCase& c = GetParam();
  RectangleInstance outlined;
  outlined.color = {1, 1, 1, 1};
  outlined.fill = false;
  outlined.width = 1;
  outlined.corner_radius = 6;
  LineInstance line;
  line.p0 = Vec3{0, 0};
  line.p1 = Vec3{1, 1};
  for (size_t i = 0; i < c.outlined; ++i) {
    // Lays the outlines on a grid 80 to a row, 4 pixels apart: number 85 lands at x 20, y 4. They
    // overlap, but no two share a position.
    const double x = static_cast<double>(i % 80) * 4, y = static_cast<double>(i / 80) * 4;
    outlined.corner_0 = Vec3{x, y};
    outlined.corner_3 = Vec3{x + 30, y + 20};
    lists.rectangle_draws.push_back(outlined);
    lists.overlay_rectangle_draws.push_back(outlined);
  }
  lists.line_draws.assign(c.lines, line);
  lists.overlay_line_draws.assign(c.lines, line);
  // The message is compared as well as the type, because it must name the frame's own 8193 lines
  // and leave out the 144000 border segments queued beside them. FAIL() returns from the test and
  // throws nothing, so the catch cannot hide it.
  if (c.error != nullptr) {
    try {
      prepare();
      FAIL() << "the frame was prepared";
    } catch (const BatchError& e) {
      EXPECT_STREQ(e.what(), c.error);
    }
    // Without this return the frame would be prepared a second time below, and its exception would
    // escape the test.
    return;
  }
  const auto& f = prepare();
  EXPECT_TRUE(f.rectangles.empty()) << "thin outlines are lines, not filled geometry";
  // Two vertices a segment: 240 outlines and no own lines give 2 * 36 * 240 = 17280, and 4000
  // outlines with 8192 own lines give 2 * (8192 + 144000) = 304384.
  EXPECT_EQ(f.lines.size(), 2 * (c.lines + 36 * c.outlined));
  EXPECT_EQ(f.overlay_lines.size(), 2 * (c.lines + 36 * c.outlined));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FrameOutlineTest,
    testing::Values(OutlineCase{"exported_game_with_240", 240, 0, nullptr},
                    OutlineCase{"four_thousand", 4000, 0, nullptr},
                    OutlineCase{"four_thousand_and_full_lines", 4000, 8192, nullptr},
                    OutlineCase{"own_lines_over", 4000, 8193, "Too many lines (8193); max is 8192"}),
    [](const auto& info) { return std::string(info.param.name); });

// The front pass replayed from its draws: every record is told apart by its colour (an image by
// its texture), and the ids in the order the draws paint them must be the call order.
struct FrontOrderCase {
  const char* name;
  const char* calls;  // R rectangle, A triangle, T text, I image, L line, one record each; v: a layer down, ^: back up
  std::size_t draws;  // how many draws the pass takes
  // One character is one record, so a case that sets this can have at most ten records, numbered 0
  // to 9.
  const char* painted = nullptr;  // the records in painter order, as digits; null: in call order
};

class FrontPassOrderTest : public FramePrepareTest, public testing::WithParamInterface<FrontOrderCase> {};

// A DrawQueue that reports the pixel camera as enabled and exposes its lists. queued() returns a
// reference, so the queue must outlive the use of it.
class PixelQueue : public DrawQueue {
 public:
  bool pixel_camera_enabled() const override { return true; }
  const DrawLists& queued() const { return lists_; }
};

// Queues the records that the case spells out, prepares one frame, then walks overlay_draws as a
// renderer would and turns vertices and textures back into record ids. Both the order of the ids
// and the number of draws must match the case.
TEST_P(FrontPassOrderTest, TheFrontPassPaintsInCallOrder) {
  const FrontOrderCase& c = GetParam();
  PixelQueue queue;
  const std::string calls = c.calls;
  // Record i is coloured 8 * i / 255 in red, which survives packing to bytes and to half floats.
  const auto colour = [](std::size_t i) { return Color{static_cast<double>(i) * 8 / 255, 0.5, 0.25, 1}; };
  std::size_t records = 0;
  for (const char call : calls) {
    if (call == 'v' || call == '^') {
      // Layer marks change the queue's state for the records that follow and take no id: in
      // "vT^RvR" the ids are T 0, R 1 and R 2.
      queue.set_front_layer(call == 'v' ? -1 : 0);
      continue;
    }
    const std::size_t i = records++;
    // Records start 10 pixels apart while the shapes are 30 to 60 wide, so neighbouring shapes
    // overlap and their order would be visible.
    const double x = static_cast<double>(i) * 10;
    switch (call) {
      case 'R':
        queue.draw_overlay_rectangle({.color = colour(i), .corner_0 = Vec3{x, 0}, .corner_3 = Vec3{x + 50, 50}});
        break;
      case 'A':
        queue.draw_overlay_triangle({.color = colour(i),
                                     .points = std::array<Vec3, 3>{Vec3{x, 0}, Vec3{x + 40, 0}, Vec3{x, 40}}});
        break;
      case 'T':
        queue.draw_overlay_textbox("Ok", {.font_size = 20, .position = {x, 10, 0}, .color = colour(i)});
        break;
      case 'L':
        queue.draw_overlay_line({.color = colour(i), .p0 = Vec3{x, 5}, .p1 = Vec3{x + 60, 5}});
        break;
      case 'I':
        // The id in the key gives each image its own texture, since images of one key would join
        // one group. The replay reads the id back from this key.
        queue.draw_image_rect({.corner_0 = Vec3{x, 0}, .corner_3 = Vec3{x + 30, 30},
                               .texture_key = "image " + std::to_string(i), .rgba_bytes = px(9), .tex_w = 2,
                               .tex_h = 2, .overlay = true});
        break;
    }
  }
  const PreparedFrame& f = preparer.prepare({.lists = queue.queued(), .width = 320, .height = 240}, textures);

  std::vector<std::size_t> painted;
  // Folds the equal ids of one record's vertices into one entry. Only neighbours are folded, so a
  // record painted in two separate places appears twice and fails the comparison.
  const auto paint = [&](std::size_t id) {
    if (painted.empty() || painted.back() != id) painted.push_back(id);
  };
  const auto solid_ids = [&](std::span<const SolidVertex> stream, const OverlayDraw& d) {
    // A fatal assertion leaves just this lambda. That is enough to keep subspan inside the stream,
    // while the test goes on to the next draw.
    ASSERT_LE(d.first + d.count, stream.size());
    // Red is a byte here: record 3 was given 24 / 255, arrives as 24, and 24 / 8 is 3 again.
    for (const SolidVertex& v : stream.subspan(d.first, d.count)) paint(v.rgba.r / 8);
  };
  for (const OverlayDraw& d : f.overlay_draws) {
    switch (d.kind) {
      case OverlayDraw::Kind::Rectangles: solid_ids(f.overlay_rectangles, d); break;
      case OverlayDraw::Kind::Triangles: solid_ids(f.overlay_triangles, d); break;
      case OverlayDraw::Kind::Lines: solid_ids(f.overlay_lines, d); break;
      case OverlayDraw::Kind::Groups:
        // For this kind first and count index draw groups, whereas for the solid kinds they index
        // vertices.
        ASSERT_LE(d.first + d.count, f.overlay_groups.size());
        for (const DrawGroup& g : f.overlay_groups.subspan(d.first, d.count)) {
          if (g.kind == TexKind::Rgba) {
            // An image is found by the address of its texture, not by colour. Dropping the six
            // characters of "image " leaves the id, so "image 4" gives 4.
            for (const auto& [key, texture] : textures.images) {
              if (&texture == g.texture) paint(std::stoul(key.substr(6)));
            }
            continue;
          }
          for (const TextVertex& v : f.text.subspan(g.first_vertex, g.vertex_count)) {
            // Text colours are half floats, so the product comes back slightly off a whole number.
            // Rounding restores it, where truncation could turn record 3 into 2.
            paint(static_cast<std::size_t>(std::lround(half_value(v.rgba.r) * 255 / 8)));
          }
        }
        break;
    }
  }
  std::vector<std::size_t> expected(records);
  std::iota(expected.begin(), expected.end(), std::size_t{0});
  if (c.painted) {
    expected.clear();
    // For "RTvTR^RT" the lower layer holds records 2 and 3 and the default layer 0, 1, 4 and 5,
    // hence "230145".
    for (const char* d = c.painted; *d; ++d) expected.push_back(static_cast<std::size_t>(*d - '0'));
  }
  EXPECT_EQ(painted, expected);
  EXPECT_EQ(f.overlay_draws.size(), c.draws) << "records of kinds in painter order share their draws";
}

// Texts and images share the kind Groups, so "RRAATTIILL" needs four draws and the final "IT" of
// "LIRTALIT" one. Draws also join across layers: "RTvTR^RT" paints T, R, R, T, R, T, and the two
// neighbouring rectangles share a draw, which leaves five.
INSTANTIATE_TEST_SUITE_P(
    Interleavings, FrontPassOrderTest,
    testing::Values(FrontOrderCase{"panel_after_text", "TR", 2}, FrontOrderCase{"text_on_its_panel", "RT", 2},
                    FrontOrderCase{"dialog_over_dialog", "RTTRTRT", 6},
                    FrontOrderCase{"text_under_each_panel", "TRTRTR", 6},
                    FrontOrderCase{"kinds_in_painter_order", "RRAATTIILL", 4},
                    FrontOrderCase{"each_kind_after_a_later_one", "LIRTALIT", 7},
                    FrontOrderCase{"images_and_lines_covered", "ILRTAIR", 7},
                    // A lower layer paints first, whatever the call order, and keeps call order inside.
                    FrontOrderCase{"page_fields_a_layer_down", "RTvTR^RT", 5, "230145"},
                    FrontOrderCase{"layer_down_at_the_start", "vT^RvR", 2, "021"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FramePrepareTest, MeshInstancesAreGroupedByMeshAndTextureInFirstUseOrder) {
  // Mesh 2 is used first and again last, with mesh 1 between, and the x positions 1, 2 and 3 mark
  // the call order.
  lists.object_draws = {{.position = {1, 0, 0}, .mesh_id = 2, .texture_name = "a", .alpha = 0.5},
                        {.position = {2, 0, 0}, .mesh_id = 1, .texture_name = "a"},
                        {.position = {3, 0, 0}, .mesh_id = 2, .texture_name = "a"}};
  const auto& f = prepare();
  ASSERT_EQ(f.mesh_groups.size(), 2u);
  EXPECT_EQ(f.mesh_groups[0].mesh_id, 2);
  EXPECT_EQ(f.mesh_groups[0].instance_count, 2u);
  // The instances end up as x 1, 3, 2: both of mesh 2, then mesh 1 from index 2.
  EXPECT_EQ(f.mesh_groups[1].first_instance, 2u);
  EXPECT_FLOAT_EQ(f.model_transforms[1][3][0], 3) << "call order kept inside a group";
  // Alphas use the same index as the transforms, so reordering the instances must move both
  // together.
  EXPECT_FLOAT_EQ(f.model_alphas[0], 0.5F);
  EXPECT_FLOAT_EQ(f.model_transforms[2][3][0], 2);
}

}  // namespace
}  // namespace morlo::engine
