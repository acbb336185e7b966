// The RGB Values dialog: openers, the fade draft, OK per target and painting onto objects.
#include "designer/actions/rgb_edits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/conventions.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/layer_colors.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using ::testing::HasSubstr;
using model::EditorSettings;
using testing::Project;

// The same fade that two_stops describes in 0 to 255 units. Where a target also keeps a plain
// colour, that colour is the first stop, red.
const ColorSpec RED_TO_BLUE_V{{{1, 0, 0}, {0, 0, 1}}, FadeDirection::V};

// Returns the stored object, so changes made through the reference reach the project. The kind
// needs an explicit std::string because a string_view does not convert implicitly.
EditorObject& add(Project& p, std::string_view kind, const std::string& name) {
  return model::append_object(p.state(), EditorObject{.name = name, .kind = std::string(kind)});
}

TEST(RgbOpen, FadeRoundTripsThroughOk) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  // The fade is placed in the layer list alone. OK without an edit must give it back unchanged,
  // through 0 to 255 and back to 0 to 1, and also copy it into color_spec.
  r.rect_layer_colors = {RED_TO_BLUE_V};
  open_rgb_object(p.session, r);
  EXPECT_EQ(p.session.rgb_target, "obj:" + Project::key(r));
  EXPECT_EQ(p.session.modal_title, "RGB - R");
  EXPECT_EQ(p.session.rgb_draft, (Rgb255{255, 0, 0}));
  EXPECT_TRUE(p.session.rgb_fade_enabled);
  EXPECT_EQ(p.session.rgb_fade_dir, "v");
  // A failed size check ends the test here, before OK is applied to a draft with the wrong stops.
  ASSERT_EQ(p.session.rgb_fade_stops.size(), 2u);
  apply_rgb(p.session, p.settings, &p.model);
  EXPECT_EQ(model::ensure_rect_layer_colors(r).front(), RED_TO_BLUE_V);
  EXPECT_EQ(r.color_spec, RED_TO_BLUE_V);
  EXPECT_FALSE(p.session.modal);
}

TEST(RgbOpen, ObjectTargetsNameTheKindToo) {
  Project p;
  // The textbox comes first so that a lookup by the shared name alone would paint it. The target
  // carries the kind as well, which leads OK to the rectangle.
  EditorObject& t = add(p, model::KIND_TEXTBOX, "Back");
  EditorObject& r = p.rect("Back", 100, 100);
  open_rgb_object(p.session, r);
  p.session.rgb_draft = {0, 255, 0};
  p.session.rgb_fade_enabled = false;
  apply_rgb(p.session, p.settings, &p.model);
  EXPECT_EQ(r.color, (Rgb{0, 1, 0}));
  EXPECT_NE(t.color, (Rgb{0, 1, 0}));
}

TEST(RgbOpen, BackgroundFadeAndListSlot) {
  Project p;
  p.settings.scene_background_color_spec = RED_TO_BLUE_V;
  open_rgb(p.session, p.settings, "bg");
  EXPECT_EQ(p.session.modal_title, "RGB - bg");
  EXPECT_TRUE(p.session.rgb_fade_enabled);
  EXPECT_EQ(p.session.rgb_draft, (Rgb255{255, 0, 0}));

  EditorObject& list = add(p, model::KIND_LIST, "L");
  // The button colour is refused by this opener, although apply_color_to_object accepts the same
  // slot name when painting directly.
  EXPECT_FALSE(open_rgb_list_slot(p.session, list, "list_btn_rgb"));
  ASSERT_TRUE(open_rgb_list_slot(p.session, list, "list_fg_row"));
  EXPECT_EQ(p.session.modal_title, "RGB - L Row Tx");
  EXPECT_FALSE(p.session.rgb_fade_enabled);
  // A plain colour still seeds one stop, so the fade list is not empty when the dialog opens
  // without a fade.
  EXPECT_EQ(p.session.rgb_fade_stops.size(), 1u);
}

TEST(RgbOpen, PaletteOpenerSeedsTheFadeToo) {
  Project p;
  p.settings.rgb_palette = {{1, 1, 1}, {0, 0, 0}};
  // A fade left over from an earlier dialog.
  p.session.rgb_fade_enabled = true;
  // If these stops survived the opener, switching the fade on and pressing OK would write a
  // near-black fade's colour into the palette. The opener must replace them, so that the single
  // stop left yields the entry's own (0, 0, 0).
  p.session.rgb_fade_stops = {{9, 9, 9}, {8, 8, 8}};
  p.session.rgb_fade_stop_i = 1;
  ASSERT_TRUE(open_palette_rgb(p.session, p.settings, 1));
  EXPECT_EQ(p.session.modal_title, "RGB - palette 1");
  EXPECT_FALSE(p.session.rgb_fade_enabled);
  p.session.rgb_fade_enabled = true;  // the user switches the fade on without adding a stop
  apply_rgb(p.session, p.settings, &p.model);
  EXPECT_EQ(p.settings.rgb_palette[1], (Rgb{0, 0, 0}));
  // The palette has two entries, so index 2 is just past the end and is refused.
  EXPECT_FALSE(open_palette_rgb(p.session, p.settings, 2));
}

TEST(RgbOpen, NestedLayerColourReturnsToTheLayersTitle) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  p.session.modal = "rgb";
  // Two fields share the work in a nested dialog: modal_kind remembers whose layers are being
  // edited, and rgb_target says which layer gets the colour. The title to return to is built from
  // the first.
  p.session.modal_kind = "obj:" + Project::key(r);
  p.session.rgb_target = "layers_layer:0";
  apply_rgb(p.session, p.settings, &p.model);
  EXPECT_EQ(p.session.modal_title, "Layers - R");
  // The earlier OK switched the modal back to the layers dialog, so it has to be set to the colour
  // dialog again.
  p.session.modal = "rgb";
  // No object T is added to the project, so the title must take the name from the key itself. The
  // obj_border prefix selects the "Border layers" wording.
  p.session.modal_kind = "obj_border:" + model::object_key(model::KIND_TEXTBOX, "T");
  p.session.rgb_target = "layers_layer:999999999";
  apply_rgb(p.session, p.settings, &p.model);
  EXPECT_EQ(p.session.modal_title, "Border layers - T");
  // The index is far out of range, yet the draft stops at 12 layers instead of being padded up to
  // it.
  EXPECT_EQ(p.session.layers_colors_draft.size(), 12u);
}

TEST(RgbDraft, OneStopFadeGivesASolidColour) {
  Session s;
  s.rgb_draft = {51, 102, 153};
  s.rgb_fade_enabled = true;
  // With fewer than two stops there is no fade to build, so the result comes from rgb_draft and
  // not from this black stop: 51 / 255 = 0.2, 102 / 255 = 0.4 and 153 / 255 = 0.6.
  s.rgb_fade_stops = {{0, 0, 0}};
  EXPECT_EQ(packed_rgb_result(s), ColorSpec::solid({0.2, 0.4, 0.6}));
}

TEST(RgbDraft, DoublePressOnOneCellOnly) {
  ManualClock clock;
  install_clock(&clock);
  Session s;
  clock.set(10000);
  EXPECT_FALSE(is_rgb_double_click(s, "create:line"));
  clock.advance(300);
  EXPECT_TRUE(is_rgb_double_click(s, "create:line"));
  // A hit does not clear the remembered press, so a third press 300 after the second counts as a
  // double press again.
  clock.advance(300);
  EXPECT_TRUE(is_rgb_double_click(s, "create:line"));
  clock.advance(300);
  // The timing is the same as before; the press fails because it lands on another cell.
  EXPECT_FALSE(is_rgb_double_click(s, "create:rect"));
  // The clock is a local variable, so it must be uninstalled before the test ends or later code
  // would read a destroyed object.
  install_clock(nullptr);
}

// Describes one press of OK. The setup may be null, while check is called without a test for null
// and has to be given. The line is text expected on stdout, and an empty one skips that check.
struct OkCase {
  std::string name;
  std::string target;
  std::function<void(Project&)> setup;
  std::function<void(Project&)> check;
  std::string line;
};
std::ostream& operator<<(std::ostream& os, const OkCase& c) { return os << c.name; }

class RgbOk : public ::testing::TestWithParam<OkCase> {};
TEST_P(RgbOk, WritesTheTarget) {
  const OkCase& c = GetParam();
  Project p;
  p.session.modal = "rgb";
  // The starting state for the cases is a red draft with one matching stop and no fade; a setup
  // can override it.
  p.session.rgb_draft = {255, 0, 0};
  p.session.rgb_fade_stops = {{255, 0, 0}};
  if (c.setup) c.setup(p);
  // Set after the setup runs, so a case chooses its target through the target field and not inside
  // its setup.
  p.session.rgb_target = c.target;
  ::testing::internal::CaptureStdout();
  apply_rgb(p.session, p.settings, &p.model);
  // Capture must end before the checks run, so that it holds just what OK printed and their own
  // output is not swallowed.
  const std::string out = ::testing::internal::GetCapturedStdout();
  c.check(p);
  if (!c.line.empty()) {
    EXPECT_THAT(out, HasSubstr(c.line));
  }
}

// Turns the draft into a red to blue vertical fade, so the cases using it can tell a target that
// keeps the whole fade from one that keeps a single colour.
void two_stops(Project& p) {
  p.session.rgb_fade_enabled = true;
  p.session.rgb_fade_stops = {{255, 0, 0}, {0, 0, 255}};
  p.session.rgb_fade_dir = "v";
}

// The byte \x1f separates kind from name in an object key. In these literals the next letter, S or
// G, is not a hex digit and so ends the escape; a name beginning with A to F would be absorbed
// into it. "Score: Top" contains a colon, so the slot has to be split off at the last colon, not
// the first. In the log the separator appears escaped.
INSTANTIATE_TEST_SUITE_P(
    Targets, RgbOk,
    ::testing::Values(
        OkCase{"LayerPadsAndReturns", "layers_layer:3",
               [](Project& p) {
                 p.session.modal_kind = "triangle";
                 p.session.layers_colors_draft = {ColorSpec::solid({0, 0, 0})};
               },
               [](Project& p) {
                 const auto& c = p.session.layers_colors_draft;
                 // Layer 3 is written into a list of one, so indexes 1 and 2 are filled with the
                 // default colour and the length becomes 4. The assert protects the indexing
                 // below.
                 ASSERT_EQ(c.size(), 4u);
                 EXPECT_EQ(c[1], ColorSpec::solid(DEFAULT_LAYER_RGB));
                 EXPECT_EQ(c[2], ColorSpec::solid(DEFAULT_LAYER_RGB));
                 EXPECT_EQ(c[3], ColorSpec::solid({1, 0, 0}));
                 EXPECT_EQ(p.session.layers_focus, 3);
                 EXPECT_EQ(p.session.modal, "layers");
                 EXPECT_EQ(p.session.modal_title, "Layers - triangle");
               },
               ""},
        OkCase{"SettingsDraft", "scene_bg", two_stops,
               [](Project& p) {
                 // The settings dialog has its own draft, so the fade goes there and control
                 // returns to that dialog. The flat copy beside it holds the first stop in 0 to
                 // 255 units.
                 EXPECT_EQ(p.session.settings_draft_scene_bg_color_spec, RED_TO_BLUE_V);
                 EXPECT_EQ(p.session.settings_draft_scene_bg_255, (std::array<double, 3>{255, 0, 0}));
                 EXPECT_EQ(p.session.modal, "settings");
               },
               ""},
        OkCase{"Background", "bg_rgb", two_stops,
               [](Project& p) {
                 // The scene keeps a flat colour and a full spec side by side, and OK must update
                 // both: red in one, the whole fade in the other.
                 EXPECT_EQ(p.settings.scene_background_color, (Rgb{1, 0, 0}));
                 EXPECT_EQ(p.settings.scene_background_color_spec, RED_TO_BLUE_V);
                 EXPECT_FALSE(p.session.modal);
               },
               "[bg] applied color from RGB modal"},
        OkCase{"ListSlotNameWithColon", "obj_list:list\x1fScore: Top:list_bg_row_a",
               [](Project& p) { add(p, model::KIND_LIST, "Score: Top"); },
               [](Project& p) { EXPECT_EQ(p.state().objects.at(0)->list_bg_row_a, (Rgb{1, 0, 0})); },
               "[list_rgb] modal apply"},
        OkCase{"ListSlotMissFallsThrough", "obj_list:list\x1fGone:list_bg_row_a", nullptr,
               [](Project& p) { EXPECT_FALSE(p.session.modal); }, "[list_rgb] modal apply miss name=list\\x1fGone"},
        OkCase{"PaletteAppend", "palette:-2", [](Project& p) { p.settings.rgb_palette = {{0, 0, 0}}; },
               [](Project& p) {
                 // Target -2 appends instead of replacing. One entry becomes two, and both the
                 // single and the multiple selection move to the new index 1.
                 EXPECT_EQ(p.settings.rgb_palette.size(), 2u);
                 EXPECT_EQ(p.session.selected_rgb_index, 1);
                 EXPECT_EQ(p.session.multi_rgb, (std::set<int>{1}));
               },
               ""},
        OkCase{"PalettePastEnd", "palette:7",
               [](Project& p) { p.settings.rgb_palette = std::vector<Rgb>(5, Rgb{0, 0, 0}); },
               [](Project& p) {
                 // Index 7 lies outside a palette of five. Nothing is written and nothing is
                 // appended, but the dialog still closes.
                 EXPECT_EQ(p.settings.rgb_palette, std::vector<Rgb>(5, Rgb{0, 0, 0}));
                 EXPECT_FALSE(p.session.modal);
               },
               ""},
        OkCase{"CreateTextboxWritesFirstLayer", "textbox",
               [](Project& p) { p.settings.default_text_layer_colors = {ColorSpec::solid({0, 0, 1})}; },
               [](Project& p) {
                 // The layer list began as blue. Its first entry must change together with the
                 // flat colour, or the two would disagree about what a new textbox looks like.
                 EXPECT_EQ(p.settings.default_textbox_color, (Rgb{1, 0, 0}));
                 EXPECT_EQ(p.settings.default_text_layer_colors.front(), ColorSpec::solid({1, 0, 0}));
               },
               ""},
        OkCase{"CreateUnderlineKeepsFadeAndText", "underline", two_stops,
               [](Project& p) {
                 EXPECT_EQ(p.settings.default_underline_layer_colors.front(), RED_TO_BLUE_V);
                 // Painting the underline also turns it on for new textboxes, while the text
                 // colour stays black.
                 EXPECT_TRUE(p.settings.default_textbox_underlined);
                 EXPECT_EQ(p.settings.default_textbox_color, (Rgb{0, 0, 0}));
               },
               ""},
        OkCase{"CreateRectangleFade", "rectangle", two_stops,
               [](Project& p) {
                 EXPECT_EQ(p.settings.default_rect_layer_colors.front(), RED_TO_BLUE_V);
                 EXPECT_EQ(p.settings.default_rect_color, (Rgb{1, 0, 0}));
               },
               ""},
        OkCase{"CreateGrid", "grid", nullptr,
               [](Project& p) { EXPECT_EQ(p.settings.default_grid_color, (Rgb{1, 0, 0})); }, ""},
        OkCase{"UnknownKindWritesNothing", "whatever", nullptr,
               [](Project& p) {
                 // Comparing the whole settings object catches a stray write to any field that its
                 // equality covers.
                 EXPECT_EQ(p.settings, EditorSettings{});
                 EXPECT_FALSE(p.session.modal);
               },
               ""}),
    [](const auto& info) { return info.param.name; });

// An empty slot asks for the kind's default place to paint. As in the other tables, setup may be
// null and check may not.
struct PaintCase {
  std::string name;
  std::string_view kind;
  std::string slot;
  std::function<void(EditorObject&)> setup;
  std::function<void(EditorObject&)> check;
};
std::ostream& operator<<(std::ostream& os, const PaintCase& c) { return os << c.name; }

class PaintObject : public ::testing::TestWithParam<PaintCase> {};
TEST_P(PaintObject, ByKind) {
  const PaintCase& c = GetParam();
  // The object stands alone, outside any project, so painting has to work from the object and the
  // slot alone and must create the layer lists whose first entry the checks read.
  EditorObject o{.name = "O", .kind = std::string(c.kind)};
  if (c.setup) c.setup(o);
  apply_color_to_object(o, RED_TO_BLUE_V, c.slot);
  c.check(o);
}
// A list with an empty slot paints its title background. A textbox without a border must keep its
// border layer list empty, so painting the text does not bring one into being.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PaintObject,
    ::testing::Values(
        PaintCase{"Rectangle", model::KIND_RECTANGLE, "", nullptr,
                  [](EditorObject& o) {
                    EXPECT_EQ(o.rect_layer_colors.front(), RED_TO_BLUE_V);
                    EXPECT_EQ(o.color, (Rgb{1, 0, 0}));
                  }},
        PaintCase{"Triangle", model::KIND_TRIANGLE, "", nullptr,
                  [](EditorObject& o) { EXPECT_EQ(o.tri_layer_colors.front(), RED_TO_BLUE_V); }},
        PaintCase{"BorderedTextbox", model::KIND_TEXTBOX, "", [](EditorObject& o) { o.border = true; },
                  [](EditorObject& o) {
                    // A bordered textbox splits the fade: the text takes the first stop as a solid
                    // colour, and the border layer takes the whole fade.
                    EXPECT_EQ(o.text_layer_colors.front(), ColorSpec::solid({1, 0, 0}));
                    EXPECT_EQ(o.rect_layer_colors.front(), RED_TO_BLUE_V);
                  }},
        PaintCase{"PlainTextboxLeavesBorder", model::KIND_TEXTBOX, "", nullptr,
                  [](EditorObject& o) { EXPECT_TRUE(o.rect_layer_colors.empty()); }},
        PaintCase{"ListSlot", model::KIND_LIST, "list_fg_header", nullptr,
                  [](EditorObject& o) { EXPECT_EQ(o.list_fg_header, (Rgb{1, 0, 0})); }},
        PaintCase{"ListDefaultSlot", model::KIND_LIST, "", nullptr,
                  [](EditorObject& o) { EXPECT_EQ(o.list_bg_title, (Rgb{1, 0, 0})); }},
        PaintCase{"ListButton", model::KIND_LIST, "list_btn_rgb", nullptr,
                  [](EditorObject& o) {
                    // The button's flat background and its first layer must agree, whichever of
                    // the two is read.
                    EXPECT_EQ(o.list_btn_bg, (Rgb{1, 0, 0}));
                    EXPECT_EQ(color_primary(o.list_btn_layer_colors.front()), (Rgb{1, 0, 0}));
                  }},
        PaintCase{"ListButtonTriangle", model::KIND_LIST, "list_btn_tri", nullptr,
                  [](EditorObject& o) { EXPECT_EQ(o.list_btn_tri, (Rgb{1, 0, 0})); }},
        PaintCase{"Line", model::KIND_LINE, "", nullptr,
                  [](EditorObject& o) {
                    // A line has no layer list in this check; the colour goes into the flat field
                    // and the fade into color_spec.
                    EXPECT_EQ(o.color, (Rgb{1, 0, 0}));
                    EXPECT_EQ(o.color_spec, RED_TO_BLUE_V);
                  }}),
    [](const auto& info) { return info.param.name; });

TEST(CreateColour, PaintedTextboxColourSurvivesTheLayerList) {
  EditorSettings s;
  // With a list already present, changing the flat colour alone would leave the first layer blue,
  // and ensure_settings_text_layer_colors would go on returning that. Setting the colour must
  // therefore update both.
  s.default_text_layer_colors = {ColorSpec::solid({0, 0, 1})};
  ASSERT_TRUE(set_create_color(s, "textbox", ColorSpec::solid({0, 1, 0})));
  // What placement reads once a list exists.
  EXPECT_EQ(color_primary(model::ensure_settings_text_layer_colors(s).front()), (Rgb{0, 1, 0}));
  EXPECT_EQ(s.default_textbox_color, (Rgb{0, 1, 0}));
  // Lists have no create colour here, so the call reports false.
  EXPECT_FALSE(set_create_color(s, "list", ColorSpec::solid({0, 1, 0})));
}

}  // namespace
}  // namespace morlo::actions
