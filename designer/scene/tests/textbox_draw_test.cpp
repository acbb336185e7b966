// designer/scene/tests/textbox_draw_test.cpp — a textbox against the recording renderer: its text
// layers with their insets and colours, the underline and effect on the innermost layer only, the
// attached rectangle of a bordered textbox under its text, rotation, opacity and a live text.
#include "designer/scene/textbox_draw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "designer/scene/object_geometry.h"
#include "shared_engine/font_registry.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::scene {
namespace {

using morlo::testing::DrawCall;
using morlo::testing::RecordingRenderer;

class TextboxDrawTest : public ::testing::Test {
 protected:
  // Runs once before the suite's first test and not before each one, so the tests below share the
  // font state it sets up.
  static void SetUpTestSuite() { engine::reset_font_folders(); }

  static EditorObject textbox(std::string text = "Store") {
    EditorObject o{.name = "t", .kind = std::string(model::KIND_TEXTBOX), .x = 300, .y = 200, .text = std::move(text)};
    return o;
  }
  // GoogleTest builds a new fixture for each test, so the recording starts empty. Only a test that
  // draws twice has to reset it.
  RecordingRenderer rr;
};

TEST_F(TextboxDrawTest, ThreeLayersOutermostFirstWithGrowingInsetsAndOnlyTheInnermostUnderlinedWithTheEffect) {
  auto o = textbox();
  o.text_layers = 3;
  o.text_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0}), ColorSpec::solid({0, 0, 1})};
  o.text_layer_gaps = {2, 3};
  o.underlined = true;
  o.underline_width = 3;
  o.underline_offset = 2;
  o.underline_layers = 2;
  o.underline_layer_colors = {ColorSpec::solid({0.5, 0.5, 0.5}), ColorSpec{{{1, 1, 0}, {0, 1, 1}}}};
  // Underline layers follow the same pattern as text layers: two colours need one gap between
  // them.
  o.underline_layer_gaps = {1.5};
  o.font_effect = "neon";
  draw_textbox(rr, o);
  const auto boxes = rr.textboxes();
  ASSERT_EQ(boxes.size(), 3u);
  // Each inset is the sum of the gaps so far: 0 for the outermost layer, then 2, then 2 + 3 = 5.
  const double insets[] = {0, 2, 5};
  const engine::Color colors[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
  for (size_t k = 0; k < 3; ++k) {
    const auto& opt = boxes[k]->options;
    EXPECT_EQ(boxes[k]->text, "Store");
    EXPECT_DOUBLE_EQ(opt.glyph_inset_px, insets[k]) << k;
    EXPECT_EQ(opt.color, colors[k]) << k;
    // Index 2 is the innermost layer, drawn last and so on top. Outer layers carrying the
    // underline or the effect too would repeat it beneath.
    EXPECT_EQ(opt.underlined, k == 2) << k;
    EXPECT_EQ(opt.font_effect, k == 2 ? "neon" : "none") << k;
    EXPECT_EQ(opt.underline_layer_colors.has_value(), k == 2) << k;
    EXPECT_EQ(opt.position, (engine::Vec3{300, 200, 0}));
    EXPECT_EQ(opt.anchor, "center");
    EXPECT_EQ(opt.y_down, true);
    EXPECT_FALSE(opt.border);
    EXPECT_DOUBLE_EQ(opt.padding, 0);
    EXPECT_EQ(opt.pad_left, 0.0);
    EXPECT_DOUBLE_EQ(opt.box_width, 0);
  }
  // One clock reading for the whole textbox, so animated layers stay in step.
  ASSERT_TRUE(boxes[0]->options.effect_time.has_value());
  // Two unset optionals also compare equal, so the check above that a time is present has to come
  // first.
  EXPECT_EQ(boxes[0]->options.effect_time, boxes[2]->options.effect_time);
  const auto& under = boxes[2]->options;
  EXPECT_DOUBLE_EQ(under.underline_width, 3);
  EXPECT_DOUBLE_EQ(under.underline_offset, 2);
  ASSERT_EQ(under.underline_layer_colors->size(), 2u);
  EXPECT_EQ((*under.underline_layer_colors)[1], (engine::Color{1, 1, 0, 1}));  // a fade's primary
  EXPECT_EQ(*under.underline_layer_gaps, std::vector<double>{1.5});
}

TEST_F(TextboxDrawTest, NegativeGapsDoNotPullALayerOutward) {
  auto o = textbox();
  o.text_layers = 3;
  o.text_layer_colors = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0}), ColorSpec::solid({0, 0, 1})};
  // A negative gap counts as 0 before it is added, so the last layer ends at 0 + 3 = 3. Adding
  // first would give -4 + 3 = -1 and lose the second gap.
  o.text_layer_gaps = {-4, 3};
  draw_textbox(rr, o);
  const auto boxes = rr.textboxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_DOUBLE_EQ(boxes[1]->options.glyph_inset_px, 0);
  EXPECT_DOUBLE_EQ(boxes[2]->options.glyph_inset_px, 3);
}

TEST_F(TextboxDrawTest, RotationGoesOverNegatedInRadiansWithOpacityAndFont) {
  auto o = textbox();
  o.rotation = 90;
  o.transparency = 0.4;
  o.bold = true;
  // An empty font name and a size of 0 both mean "not set" and fall back to arial and 28.
  o.font_type = "";
  o.font_size = 0;
  draw_textbox(rr, o);
  ASSERT_EQ(rr.textboxes().size(), 1u);
  const auto& opt = rr.textboxes()[0]->options;
  EXPECT_NEAR(opt.rotation_z, -std::numbers::pi / 2, 1e-12);
  EXPECT_DOUBLE_EQ(opt.transparency, 0.4);
  EXPECT_TRUE(opt.bold);
  EXPECT_EQ(opt.font_type, "arial");
  EXPECT_DOUBLE_EQ(opt.font_size, 28);
  EXPECT_FALSE(opt.underlined);
  // A size that is set but tiny is raised to 4 and does not fall back to 28. This asks the size
  // function directly, with no second draw.
  o.font_size = 2;
  EXPECT_DOUBLE_EQ(textbox_font_size(o), 4);
}

TEST_F(TextboxDrawTest, BorderedTextboxDrawsItsTurnedRectangleFirstUnderTheText) {
  auto o = textbox();
  o.border = true;
  o.rotation = 30;
  o.rect_layer_colors = {ColorSpec::solid({0.2, 0.3, 0.4})};
  o.box_width = 300;
  o.box_height = 100;
  draw_textbox(rr, o);
  const auto sequence = rr.sequence();
  ASSERT_GE(sequence.size(), 2u);
  // The recorded order is the drawing order, so the rectangle has to come first or it would cover
  // the text.
  EXPECT_EQ(sequence.front(), DrawCall::Rectangle);
  EXPECT_EQ(sequence.back(), DrawCall::Textbox);
  const auto* rect = rr.rectangles()[0];
  ASSERT_TRUE(rect->center.has_value());
  EXPECT_EQ(*rect->center, (engine::Vec3{300, 200, 0}));
  EXPECT_NEAR(rect->rotation_z, -30 * std::numbers::pi / 180, 1e-12);
  ASSERT_TRUE(rect->lengths.has_value());
  EXPECT_DOUBLE_EQ(rect->lengths->width, 300);  // the explicit box holds the text
  EXPECT_DOUBLE_EQ(rect->lengths->height, 100);
  EXPECT_EQ(rect->color, (engine::Color{0.2, 0.3, 0.4, 1}));
  // Drawing writes the computed size back into the object, so the object is changed by the call
  // and can't be passed as a constant.
  EXPECT_DOUBLE_EQ(o.rect_w, 300);  // the attached rectangle was brought up to date
}

TEST_F(TextboxDrawTest, BorderedTextboxRectangleGrowsWithALongerText) {
  auto o = textbox("A much longer caption than the box was made for");
  o.border = true;
  // The box is a minimum and not a limit: where the text needs more than 50, the rectangle takes
  // the width of the content.
  o.box_width = 50;
  o.box_height = 20;
  draw_textbox(rr, o);
  ASSERT_EQ(rr.rectangles().size(), 1u);
  const double content_w = textbox_content_size(o).w;
  EXPECT_NEAR(rr.rectangles()[0]->lengths->width, content_w, 1e-9);
  // Makes sure the caption really is wider than the box; otherwise the width check above would not
  // show any growth.
  EXPECT_GT(content_w, 50);
}

TEST_F(TextboxDrawTest, PlainTextboxQueuesNoRectangle) {
  auto o = textbox();
  draw_textbox(rr, o);
  EXPECT_EQ(rr.count(DrawCall::Rectangle), 0u);
  EXPECT_EQ(rr.count(DrawCall::Textbox), 1u);
}

TEST_F(TextboxDrawTest, LiveTextReplacesTheStoredTextEvenWhenEmpty) {
  auto o = textbox("Stored");
  // With two layers, each draw records the text twice, which shows that the live text reaches
  // every layer and not only the top one.
  o.text_layers = 2;
  draw_textbox(rr, o, std::string_view("Typed"));
  EXPECT_EQ(rr.texts(), (std::vector<std::string>{"Typed", "Typed"}));
  rr.reset();
  // An empty live text is still a live text, different from passing none. Falling back to the
  // stored text here would bring "Stored" back on screen as soon as the user deleted the last
  // character.
  draw_textbox(rr, o, std::string_view(""));
  EXPECT_EQ(rr.texts(), (std::vector<std::string>{"", ""}));
  EXPECT_EQ(o.text, "Stored");
}

}  // namespace
}  // namespace morlo::scene
