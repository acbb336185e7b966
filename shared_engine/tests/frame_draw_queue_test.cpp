// shared_engine/tests/frame_draw_queue_test.cpp — draw options into the per-frame lists: required
// options, record defaults, textbox camera defaults and effect passes, the overlay twins' reduced
// options, image rectangle passes, the front pass's runs and layers, and the overlay redirect.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "shared_engine/draw_queue.h"
#include "shared_engine/overlay_redirect.h"
#include "shared_engine/text_effects.h"

namespace morlo::engine {
namespace {

// A concrete queue for the tests: it supplies the camera question that DrawQueue asks of its
// subclass and opens the protected lists for checking.
class Queue : public DrawQueue {
 public:
  // The pixel camera is the default here, so tests that do not say otherwise run with y pointing
  // down.
  explicit Queue(bool pixel_camera = true) : pixel_camera_(pixel_camera) {}
  bool pixel_camera_enabled() const override { return pixel_camera_; }
  DrawLists& lists() { return lists_; }

 private:
  bool pixel_camera_;
};

const Color RED{1, 0, 0, 1};
const ColorSpec FADE{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V};

// The base calls refuse a missing colour with an exception, while the overlay calls fill in opaque
// white.
TEST(DrawQueueTest, BaseShapesNeedAColourButOverlayTwinsDefaultToWhite) {
  Queue q;
  EXPECT_THROW(q.draw_rectangle({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}}), std::invalid_argument);
  EXPECT_THROW(q.draw_line({.p0 = Vec3{0, 0}, .p1 = Vec3{1, 1}}), std::invalid_argument);
  EXPECT_THROW(q.draw_triangle({}), std::invalid_argument);
  EXPECT_THROW(q.draw_polygon({}), std::invalid_argument);
  // A refused call must leave no half-filled record behind, or the next frame build would pick it
  // up.
  EXPECT_TRUE(q.lists().empty());

  q.draw_overlay_rectangle({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}});
  q.draw_overlay_line({.p0 = Vec3{0, 0}, .p1 = Vec3{1, 1}});
  q.draw_overlay_triangle({.points = std::array<Vec3, 3>{}});
  EXPECT_EQ(q.lists().overlay_rectangle_draws.at(0).color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(q.lists().overlay_line_draws.at(0).color, (Color{1, 1, 1, 1}));
  EXPECT_EQ(q.lists().overlay_triangle_draws.at(0).color, (Color{1, 1, 1, 1}));
}

// Later records paint over earlier ones, so a list may not be reordered. The centre's x carries
// the call number to check this; the colour is there just because the call requires one.
TEST(DrawQueueTest, CallsKeepTheirOrderWithinOneList) {
  Queue q;
  for (int i = 0; i < 3; ++i) q.draw_rectangle({.color = Color{0.1 * i, 0, 0}, .center = Vec3{double(i), 0}});
  ASSERT_EQ(q.lists().rectangle_draws.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_DOUBLE_EQ(q.lists().rectangle_draws[i].center->x, i);
  q.clear_draw_list();
  EXPECT_TRUE(q.lists().empty());
}

// Records and their vectors may be reused between frames, so what an option leaves unset must be
// cleared and not inherited. The first frame fills the slots with more than the second one asks
// for.
TEST(DrawQueueTest, ReusedStorageNeverCarriesOldContentIntoANewFrame) {
  Queue q;
  q.draw_rectangle({.color = RED, .layers = {{.scale = 0.5, .color = RED}, {.scale = 0.2, .color = RED}},
                    .center = Vec3{0, 0}});
  q.draw_polygon({.color = RED, .points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}});
  q.draw_textbox("A label long enough to live on the heap");
  q.clear_draw_list();

  // Lands in the slot that held two layers and gives none, so its layer list has to come back
  // empty.
  q.draw_rectangle({.color = RED, .center = Vec3{0, 0}});
  q.draw_rectangle({.color = RED, .layers = {{.scale = 0.9, .color = Color{0, 0, 1, 1}}}, .center = Vec3{0, 0}});
  q.draw_polygon({.color = RED, .rel_points = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}});
  q.draw_textbox("Hi");
  const auto& lists = q.lists();
  EXPECT_TRUE(lists.rectangle_draws[0].layers.empty());
  ASSERT_EQ(lists.rectangle_draws[1].layers.size(), 1u);
  EXPECT_DOUBLE_EQ(lists.rectangle_draws[1].layers[0].scale.x, 0.9);
  // The old record in this slot had four points. The new call gives rel_points alone, and a
  // leftover in points would leave the shape defined twice.
  EXPECT_TRUE(lists.polygon_draws[0].points.empty());
  EXPECT_EQ(lists.polygon_draws[0].rel_points.size(), 3u);
  EXPECT_EQ(lists.textbox_draws[0].text, "Hi");
}

// A run is a stretch of front-pass calls that can be drawn kind by kind without changing the
// picture. A new one starts when a call would have to paint over a kind drawn later in that order,
// or when the layer has changed.
TEST(DrawQueueTest, TheFrontPassIsCutIntoRunsAndEveryFrameStartsOnLayerZero) {
  Queue q;
  // The redirect wraps the same queue, so calls through either object end up in the same lists.
  OverlayRedirect front(q);
  q.draw_overlay_rectangle({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}});
  q.draw_overlay_textbox("Title");
  q.draw_overlay_line({.p0 = Vec3{0, 0}, .p1 = Vec3{1, 0}});
  q.draw_overlay_rectangle({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}});  // after a line: a new run
  front.set_front_layer(-1);                                                  // the redirect passes it on
  q.draw_overlay_textbox("Field");                                            // another layer: a new run
  // A layer change alone opens no run; the count below stays at three because nothing is drawn
  // after it.
  q.set_front_layer(100);                                                     // clamped
  const auto& lists = q.lists();
  ASSERT_EQ(lists.overlay_runs.size(), 3u);
  // The numbers say where the run starts in each list, not how much it holds. One rectangle, one
  // line and one text came before the second rectangle, so its run starts at index 1 in all three.
  EXPECT_EQ(lists.overlay_runs[1], (OverlayRun{.rectangles = 1, .lines = 1, .texts = 1, .top = OverlayKind::Rectangle}));
  EXPECT_EQ(lists.overlay_runs[2].layer, -1);
  // "Title" is text 0, so the run on layer -1 starts at text 1, "Field".
  EXPECT_EQ(lists.overlay_runs[2].texts, 1u);
  EXPECT_EQ(lists.overlay_layer, OverlayRun::MAX_LAYER);
  q.clear_draw_list();
  EXPECT_TRUE(q.lists().overlay_runs.empty());
  EXPECT_EQ(q.lists().overlay_layer, 0) << "a layer left set does not carry into the next frame";
}

// An empty anchor means the caller gave none and the camera decides.
struct CameraCase {
  const char* name;
  bool pixel_camera;
  std::optional<std::string> anchor;
  bool expected_y_down;
  const char* expected_anchor;
};

class TextboxCameraDefaultsTest : public testing::TestWithParam<CameraCase> {};

// The y direction follows the camera whatever the anchor is. The anchor follows it just when it is
// unset: top_left under the pixel camera, center under the world camera. An explicit value is
// kept.
TEST_P(TextboxCameraDefaultsTest, YDirectionAndAnchorFollowTheCamera) {
  const auto& c = GetParam();
  Queue q(c.pixel_camera);
  q.draw_textbox("Hi", {.anchor = c.anchor});
  ASSERT_EQ(q.lists().textbox_draws.size(), 1u);
  EXPECT_EQ(q.lists().textbox_draws[0].y_down, c.expected_y_down);
  EXPECT_EQ(q.lists().textbox_draws[0].anchor, c.expected_anchor);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextboxCameraDefaultsTest,
                         testing::Values(CameraCase{"pixel", true, std::nullopt, true, "top_left"},
                                         CameraCase{"world", false, std::nullopt, false, "center"},
                                         CameraCase{"pixel_explicit", true, "center", true, "center"},
                                         CameraCase{"world_explicit", false, "top_left", false, "top_left"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A width of 0 cannot be used to ask for no line: it reads as unset and becomes 2 for the
// underline and 1 for the border. To have no border the flag must be off, and then the given
// border colour is dropped as well.
TEST(DrawQueueTest, TextboxZeroWidthsReadAsDefaultsAndABorderlessBoxKeepsNoBorderColour) {
  Queue q;
  q.draw_textbox("A", {.underline_width = 0, .border = false, .border_color = RED, .border_width = 0});
  const auto& box = q.lists().textbox_draws.at(0);
  EXPECT_EQ(box.text, "A");
  EXPECT_DOUBLE_EQ(box.underline_width, 2.0);
  EXPECT_DOUBLE_EQ(box.border_width, 1.0);
  EXPECT_FALSE(box.border_color.has_value());

  q.draw_textbox("B", {.border = true, .border_color = RED});
  EXPECT_EQ(q.lists().textbox_draws.at(1).border_color, DrawColor::rgba(1, 0, 0, 1));
}

TEST(DrawQueueTest, EffectPassesAreQueuedBeforeTheMainRecord) {
  const double white[3] = {1, 1, 1};
  // Computed with the effect, font size and time that the textbox call below uses, so its offsets
  // and alphas are the ones to expect in the queue.
  const auto passes = effect_draw_passes("shadow-multiple", white, 20.0, 0.0);
  ASSERT_FALSE(passes.empty());

  Queue q;
  q.draw_textbox("Fx", {.font_size = 20, .position = {100, 50, 0}, .underlined = true, .background_color = RED,
                        .border = true, .transparency = 0.5, .font_effect = "shadow-multiple", .effect_time = 0.0});
  const auto& boxes = q.lists().textbox_draws;
  // One record per pass plus the main text, which is queued last so that it is painted over its
  // own effect.
  ASSERT_EQ(boxes.size(), passes.size() + 1);
  for (size_t i = 0; i < passes.size(); ++i) {
    EXPECT_DOUBLE_EQ(boxes[i].position[0], 100 + passes[i].dx);
    EXPECT_DOUBLE_EQ(boxes[i].position[1], 50 + passes[i].dy);  // y down under the pixel camera
    // The box's own transparency multiplies the pass's alpha, so a pass with alpha 0.4 in a box at
    // 0.5 is drawn at 0.2.
    EXPECT_DOUBLE_EQ(boxes[i].transparency, 0.5 * passes[i].alpha);
    // Passes carry the glyphs alone. A background, border or underline on them would be painted
    // once per pass, shifted by the pass's offset.
    EXPECT_FALSE(boxes[i].background_color.has_value());
    EXPECT_FALSE(boxes[i].border);
    EXPECT_FALSE(boxes[i].underlined);
  }
  const auto& main = boxes.back();
  EXPECT_DOUBLE_EQ(main.position[0], 100);
  EXPECT_TRUE(main.underlined);
  EXPECT_TRUE(main.border);
  EXPECT_EQ(main.background_color, DrawColor::rgba(1, 0, 0, 1));

  // Emptied first so that the count below covers these two calls. Neither "none" nor an unknown
  // effect name adds a pass or throws, so two calls make two records.
  q.clear_draw_list();
  q.draw_textbox("Plain", {.font_effect = "none"});
  q.draw_textbox("Unknown", {.font_effect = "no-such-effect"});
  EXPECT_EQ(q.lists().textbox_draws.size(), 2u);
}

// The second call adds widths, padding, an effect and an inset that the overlay version ignores,
// so both records must come out alike, with the defaults in those fields.
TEST(DrawQueueTest, OverlayTextboxReadsOnlyTheBasicOptions) {
  Queue q;
  q.draw_overlay_textbox("Menu", {.font_size = 18, .color = RED, .padding = 3});
  q.draw_overlay_textbox("Menu", {.font_size = 18, .color = RED, .underline_width = 7, .border_width = 4,
                                  .padding = 3, .pad_left = 40, .box_width = 500, .font_effect = "neon",
                                  .glyph_inset_px = 2});
  const auto& boxes = q.lists().overlay_textbox_draws;
  ASSERT_EQ(boxes.size(), 2u);  // no effect passes either
  for (const auto& box : boxes) {
    EXPECT_DOUBLE_EQ(box.font_size, 18);
    EXPECT_DOUBLE_EQ(box.padding, 3);
    EXPECT_DOUBLE_EQ(box.underline_width, 2.0);
    EXPECT_DOUBLE_EQ(box.border_width, 1.0);
    EXPECT_FALSE(box.pad_left.has_value());
    EXPECT_DOUBLE_EQ(box.box_width, 0.0);
    EXPECT_DOUBLE_EQ(box.glyph_inset_px, 0.0);
  }
}

// Overlay records hold flat colours, so the fade is dropped from the shape and from its layers
// while the plain colour remains. The corner radius survives for rectangles (14) and is reset to 0
// for triangles (5 was asked for).
TEST(DrawQueueTest, OverlayShapesDrawFlatColoursAndOnlyRectanglesRound) {
  Queue q;
  q.draw_overlay_rectangle({.color = RED, .layers = {{.scale = 0.5, .color = RED, .color_spec = FADE}},
                            .corner_0 = Vec3{0, 0}, .corner_3 = Vec3{4, 4}, .corner_radius = 14, .color_spec = FADE});
  // A faded shell handed on by redirected base-pass code is drawn in its flat colour, not refused.
  q.draw_overlay_triangle({.color = RED, .layers = {{.scale = 0.5, .color = RED, .color_spec = FADE}},
                           .points = std::array<Vec3, 3>{}, .corner_radius = 5, .color_spec = FADE});
  const auto& rect = q.lists().overlay_rectangle_draws.at(0);
  EXPECT_FALSE(rect.color_spec.has_value());
  EXPECT_DOUBLE_EQ(rect.corner_radius, 14.0);  // rounded corners are the rectangle twin's own
  ASSERT_EQ(rect.layers.size(), 1u);
  EXPECT_FALSE(rect.layers[0].color_spec.has_value());
  const auto& tri = q.lists().overlay_triangle_draws.at(0);
  EXPECT_FALSE(tri.color_spec.has_value());
  EXPECT_DOUBLE_EQ(tri.corner_radius, 0.0);
  ASSERT_EQ(tri.layers.size(), 1u);
  EXPECT_FALSE(tri.layers[0].color_spec.has_value());

  // The same fade through the base call is kept, which shows that dropping it belongs to the
  // overlay calls and not to the shared record.
  q.draw_rectangle({.color = RED, .corner_0 = Vec3{0, 0}, .corner_3 = Vec3{4, 4}, .color_spec = FADE});
  EXPECT_EQ(q.lists().rectangle_draws.at(0).color_spec, FADE);
}

// A line given by centre and length is accepted without an error, but those options are not
// carried over. The record then has no end points, and the failure comes later, when endpoints()
// is asked for.
TEST(DrawQueueTest, OverlayLineKnowsOnlyEndPoints) {
  Queue q;
  q.draw_overlay_line({.color = RED, .center = Vec3{5, 5}, .length = 10, .rotation_z = 0});
  const auto& line = q.lists().overlay_line_draws.at(0);
  EXPECT_FALSE(line.center.has_value());
  EXPECT_THROW(line.endpoints(), BatchError);
}

// The last field is a pointer to the member list the image should land in, so one test body can
// check every pass.
struct ImagePassCase {
  const char* name;
  bool overlay;
  bool background;
  std::vector<ImageRect> DrawLists::*list;
};

class ImageRectPassTest : public testing::TestWithParam<ImagePassCase> {};

TEST_P(ImageRectPassTest, GoesToItsPassWithBackgroundWinning) {
  const auto& c = GetParam();
  Queue q;
  // Sixteen bytes are 2 by 2 pixels of four channels, matching tex_w and tex_h below.
  auto pixels = make_pixel_buffer(std::vector<std::uint8_t>(16, 255));
  q.draw_image_rect({.corner_0 = Vec3{1, 2, 9}, .corner_3 = Vec3{3, 4}, .texture_key = "k", .rgba_bytes = pixels,
                     .tex_w = 2, .tex_h = 2, .overlay = c.overlay, .background = c.background});
  const auto& lists = q.lists();
  // Summed over the three passes to prove that the image was queued once and not in a second pass
  // as well.
  const size_t total = lists.image_rect_draws.size() + lists.background_image_rect_draws.size() +
                       lists.overlay_image_rect_draws.size();
  EXPECT_EQ(total, 1u);
  ASSERT_EQ((lists.*c.list).size(), 1u);
  const auto& rect = (lists.*c.list)[0];
  EXPECT_EQ(rect.key, "k");
  EXPECT_EQ(rect.rgba, pixels);  // the very buffer, so the texture cache can skip it
  EXPECT_DOUBLE_EQ(rect.x0, 1);
  EXPECT_DOUBLE_EQ(rect.y1, 4);
}

// The "both" case sets the two flags together and expects the background list, so background takes
// precedence over overlay.
INSTANTIATE_TEST_SUITE_P(Cases, ImageRectPassTest,
                         testing::Values(ImagePassCase{"base", false, false, &DrawLists::image_rect_draws},
                                         ImagePassCase{"overlay", true, false, &DrawLists::overlay_image_rect_draws},
                                         ImagePassCase{"background", false, true,
                                                       &DrawLists::background_image_rect_draws},
                                         ImagePassCase{"both", true, true, &DrawLists::background_image_rect_draws}),
                         [](const auto& info) { return std::string(info.param.name); });

// Only one corner is given. The error comes from the draw call itself, where the caller at fault
// is still on the stack, and not from later batch building.
TEST(DrawQueueTest, ImageRectWithoutCornersFailsAtOnce) {
  Queue q;
  EXPECT_THROW(q.draw_image_rect({.corner_0 = Vec3{0, 0}, .tex_w = 1, .tex_h = 1}), std::invalid_argument);
}

// With three positions, two meshes and three textures, two objects are queued and the surplus is
// dropped without an error. Entry 1 pairs mesh 5 with texture "b" at the default alpha of 1.
TEST(DrawQueueTest, DrawObjectsPairsUpToTheShortestSequence) {
  Queue q;
  const std::vector<Vec3> positions = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  const std::vector<int> meshes = {4, 5};
  const std::vector<std::string> textures = {"a", "b", "c"};
  q.draw_objects(positions, meshes, textures);
  ASSERT_EQ(q.lists().object_draws.size(), 2u);
  EXPECT_EQ(q.lists().object_draws[1].mesh_id, 5);
  EXPECT_EQ(q.lists().object_draws[1].texture_name, "b");
  EXPECT_DOUBLE_EQ(q.lists().object_draws[1].alpha, 1.0);
}

TEST(OverlayRedirectTest, SendsTheFourBaseShapesToTheOverlayAndPassesTheRestThrough) {
  Queue q;
  OverlayRedirect front(q);
  // Calls go through the interface, as in drawing code that does not know it has been redirected.
  DrawApi& api = front;
  api.draw_rectangle({.color = RED, .corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}});
  api.draw_triangle({.color = RED, .points = std::array<Vec3, 3>{}});
  api.draw_line({.color = RED, .p0 = Vec3{0, 0}, .p1 = Vec3{1, 1}});
  api.draw_textbox("Chat", {.pad_left = 12});
  api.draw_polygon({.color = RED, .points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}});
  // Polygons and images are handed on unchanged, so this one, with its overlay flag unset, stays
  // in the base list even though it was drawn through the redirect.
  api.draw_image_rect({.corner_0 = Vec3{0, 0}, .corner_3 = Vec3{1, 1}, .tex_w = 1, .tex_h = 1});

  const auto& lists = q.lists();
  EXPECT_EQ(lists.overlay_rectangle_draws.size(), 1u);
  EXPECT_EQ(lists.overlay_triangle_draws.size(), 1u);
  EXPECT_EQ(lists.overlay_line_draws.size(), 1u);
  ASSERT_EQ(lists.overlay_textbox_draws.size(), 1u);
  // A redirected textbox obeys the overlay rules, so the left padding given above is lost.
  EXPECT_FALSE(lists.overlay_textbox_draws[0].pad_left.has_value());
  EXPECT_TRUE(lists.rectangle_draws.empty());
  EXPECT_TRUE(lists.textbox_draws.empty());
  EXPECT_EQ(lists.polygon_draws.size(), 1u);
  EXPECT_EQ(lists.image_rect_draws.size(), 1u);
  // The camera question is answered by the wrapped queue, so code that lays itself out by it
  // behaves the same behind the redirect.
  EXPECT_TRUE(front.pixel_camera_enabled());
}

}  // namespace
}  // namespace morlo::engine
