// The Layers dialog: loading stacks, changing the count, OK per target and Cancel.
#include "designer/actions/layers_edits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/actions/tests/fixture.h"
#include "designer/model/layer_colors.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using ::testing::HasSubstr;
using model::EditorSettings;
using testing::Project;

// Three unequal channels, so a colour with swapped or dropped channels would not compare equal to
// it.
const ColorSpec C = ColorSpec::solid({0.1, 0.2, 0.3});

// The count drives the other drafts: growing repeats the existing colour, and n layers keep n - 1
// gaps. Going from 1 to 3 gives three colours and two gaps of 20; going back to 2 drops the last
// of each.
TEST(Count, OneToThreeAndBackToTwo) {
  Session s;
  s.layers_colors_draft = {C};
  resize_layers_draft(s, 3);
  EXPECT_EQ(s.layers_colors_draft, (std::vector<ColorSpec>{C, C, C}));
  EXPECT_EQ(s.layers_gaps_draft, (std::vector<double>{20, 20}));
  // Index 2 is the last of three layers. After the cut to two it would point past the end, so the
  // resize has to pull it back to 1.
  s.layers_focus = 2;
  resize_layers_draft(s, 2);
  EXPECT_EQ(s.layers_colors_draft, (std::vector<ColorSpec>{C, C}));
  EXPECT_EQ(s.layers_gaps_draft, (std::vector<double>{20}));
  EXPECT_EQ(s.layers_focus, 1);
  EXPECT_EQ(s.layers_draft, 2);
  // Pairs of requested and resulting count. Results stay within 1 to 12, and 2.5 goes to the even
  // 2. The value 1e300 must be limited before it becomes an int, because it does not fit one. The
  // session is shared, so the cases run from 1 to 12 to 2 layers.
  for (const auto& [asked, got] : std::vector<std::pair<double, int>>{{0, 1}, {99, 12}, {1e300, 12}, {2.5, 2}}) {
    resize_layers_draft(s, asked);
    EXPECT_EQ(s.layers_draft, got) << asked;
  }
}

TEST(Count, CopiedFadesAreIndependent) {
  Session s;
  s.layers_colors_draft = {ColorSpec{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V}};
  resize_layers_draft(s, 2);
  // Recolours one stop of the copy. If both layers shared their stops, the first would lose its
  // red.
  s.layers_colors_draft[1].stops[0] = {0, 1, 0};
  EXPECT_EQ(s.layers_colors_draft[0].stops[0], (Rgb{1, 0, 0}));
}

TEST(Open, PolygonUsesTheTriangleDefaults) {
  Project p;
  // Storing 2 under the triangle default shows where the draft comes from: the title keeps the
  // word polygon while the shape and the stored values are the triangle's.
  p.settings.default_tri_layers = 2;
  open_layers(p.session, p.settings, "polygon");
  EXPECT_EQ(p.session.layers_shape, "triangle");
  EXPECT_EQ(p.session.modal_title, "Layers - polygon");
  EXPECT_EQ(p.session.layers_draft, 2);
  resize_layers_draft(p.session, 4);
  apply_layers(p.session, p.settings, &p.model);
  EXPECT_EQ(p.settings.default_tri_layers, 4);
  EXPECT_EQ(p.settings.default_tri_layer_colors.size(), 4u);
  EXPECT_EQ(p.session.dirty.count("create"), 1u);
}

TEST(Apply, BorderLayersTurnTheBorderOn) {
  Project p;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = "textbox", .color = {1, 0, 0}});
  open_layers_object(p.session, t, p.settings, "rectangle");
  EXPECT_EQ(p.session.modal_kind, "obj_border:" + Project::key(t));
  EXPECT_EQ(p.session.modal_title, "Border layers - T");
  p.session.layers_colors_draft = {C, C};
  // Gaps cannot be negative once applied, so -5 is stored as 0.
  p.session.layers_gaps_draft = {-5};
  apply_layers(p.session, p.settings, &p.model);
  EXPECT_TRUE(t.border);
  EXPECT_EQ(t.rect_layers, 2);
  EXPECT_EQ(t.rect_layer_gaps, (std::vector<double>{0}));
  // The border's first layer is C, yet the text box keeps its own red: a border stack must not
  // leak into the text colour.
  EXPECT_EQ(t.color, (Rgb{1, 0, 0}));
  EXPECT_TRUE(p.session.dirty.contains(sprites::obj(Project::key(t))));
}

TEST(Apply, UnderlineTargetTurnsTheUnderlineOn) {
  Project p;
  open_layers(p.session, p.settings, "underline");
  EXPECT_TRUE(p.settings.default_textbox_underlined);
  // Opening has already switched the underline on, so it is switched off by hand here. The last
  // check can then pass only if applying switches it on again.
  p.settings.default_textbox_underlined = false;
  apply_layers(p.session, p.settings, &p.model);
  EXPECT_TRUE(p.settings.default_textbox_underlined);
}

TEST(Apply, ListButtonWritesItsStackAndColour) {
  Project p;
  EditorObject& l = model::append_object(p.state(), EditorObject{.name = "L", .kind = "list"});
  open_layers_list_btn(p.session, l, "tri");
  EXPECT_EQ(p.session.modal_title, "Btn Tri layers - L");
  EXPECT_EQ(p.session.layers_shape, "triangle");
  p.session.layers_colors_draft = {ColorSpec::solid({0, 1, 0}), C};
  p.session.layers_gaps_draft = {3};
  apply_layers(p.session, p.settings, &p.model);
  EXPECT_EQ(l.list_btn_tri_layers, 2);
  // The first layer's colour is also written to the plain colour field, which keeps the two in
  // step.
  EXPECT_EQ(l.list_btn_tri, (Rgb{0, 1, 0}));
  EXPECT_EQ(l.list_btn_tri_layer_gaps, (std::vector<double>{3}));
}

TEST(Apply, GoneObjectWritesNothing) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  open_layers_object(p.session, r, p.settings);
  resize_layers_draft(p.session, 5);
  // The target disappears while the dialog is open, so r must not be used after this line.
  // Applying has to look the object up again by its key.
  p.state().objects.clear();
  const EditorSettings before = p.settings;
  ::testing::internal::CaptureStdout();
  apply_layers(p.session, p.settings, &p.model);
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[layers] modal apply miss obj:rectangle\\x1fR"));
  EXPECT_EQ(p.settings, before);
  EXPECT_FALSE(p.session.modal);
}

TEST(Cancel, UndoesTheUnderlineTurnedOnAtOpening) {
  Project p;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = "textbox"});
  open_layers_object(p.session, t, p.settings, "underline");
  // Without this the final checks would prove nothing, since there would be no underline for
  // Cancel to undo.
  ASSERT_TRUE(t.underlined);
  cancel_layers(p.session, &p.model);
  EXPECT_FALSE(t.underlined);
  EXPECT_TRUE(t.underline_layer_colors.empty());
  EXPECT_FALSE(p.session.modal);
}

TEST(Entries, CopyAndCount) {
  EXPECT_EQ(copy_layer_entry(ColorSpec{}), ColorSpec::solid({0.35, 0.55, 0.95}));
  EXPECT_EQ(safe_layer_count(std::nullopt), 1);
  // Halves go to the even neighbour, so 3.5 becomes 4 while 2.5 above becomes 2.
  EXPECT_EQ(safe_layer_count(3.5), 4);
  EditorObject r{.name = "R", .kind = "rectangle"};
  sync_object_layers(r, 40);
  EXPECT_EQ(r.rect_layers, 12);
}

}  // namespace
}  // namespace morlo::actions
