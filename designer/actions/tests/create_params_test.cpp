// Create parameters: seeds, commits and the two stepper tables.
#include "designer/actions/create_params.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/tests/fixture.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using model::EditorSettings;
using testing::Project;

// The degree sign in UTF-8. It is a std::string so that a plain literal can be joined to it with a
// plus sign.
const std::string DEG = "\xC2\xB0";

// One parameter key, an optional change to the defaults, and the text its edit field should open
// with.
struct SeedCase {
  std::string key;
  std::function<void(EditorSettings&, Session&)> setup;
  std::string seed;
};
// Lets Google Test name the case by its key in a failure message instead of dumping the bytes of
// the struct.
std::ostream& operator<<(std::ostream& os, const SeedCase& c) { return os << c.key; }

class Seed : public ::testing::TestWithParam<SeedCase> {};
TEST_P(Seed, FormatsTheValue) {
  const SeedCase& c = GetParam();
  Project p;
  // A null setup leaves the project's own defaults in place, so such a case pins the default value
  // itself.
  if (c.setup) c.setup(p.settings, p.session);
  EXPECT_EQ(seed_param(p.settings, p.session, c.key), c.seed);
}
// Angles are brought into one turn and get a degree sign, so -90 shows as 270. A stored zero is
// replaced for some keys: line_select shows 20, rect_width 2 and move_left 5. A centre is worked
// out from the shape's stored corners, and an unknown key gives an empty text. The index is added
// to each test name because rotate_all occurs twice and names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Keys, Seed,
    ::testing::Values(
        SeedCase{"text_content", [](EditorSettings& s, Session&) { s.default_textbox_text = "Hi "; }, "Hi "},
        SeedCase{"text_font", [](EditorSettings& s, Session&) { s.default_textbox_font_type = "Cinzel"; }, "cinzel"},
        SeedCase{"text_size", nullptr, "40"},
        SeedCase{"line_thick", [](EditorSettings& s, Session&) { s.default_line_thickness = 2.5; }, "2.5"},
        SeedCase{"line_width", nullptr, ""},
        SeedCase{"line_select", [](EditorSettings& s, Session&) { s.line_select_thickness = 0; }, "20"},
        SeedCase{"bg_texture", [](EditorSettings& s, Session&) { s.scene_background_texture = "a.png"; }, "a.png"},
        SeedCase{"rect_width", [](EditorSettings& s, Session&) { s.default_rect_width = 0; }, "2"},
        SeedCase{"tri_round", [](EditorSettings& s, Session&) { s.default_corner_radius = 6; }, "6"},
        SeedCase{"poly_layers", [](EditorSettings& s, Session&) { s.default_poly_layers = 3; }, "3"},
        SeedCase{"line_cx", nullptr, "150"},
        SeedCase{"tri_cy", nullptr, "450"},
        SeedCase{"rect_cx", nullptr, "500"},
        SeedCase{"line_angle", [](EditorSettings& s, Session&) { s.default_line_angle = -90; }, "270" + DEG},
        SeedCase{"tri_angle", nullptr, "0" + DEG},
        SeedCase{"text_cx", nullptr, "750"},
        SeedCase{"grid_cy", [](EditorSettings& s, Session&) { s.default_grid_y = 12; }, "12"},
        SeedCase{"poly_angle", [](EditorSettings& s, Session&) { s.default_poly_angle = 45; }, "45" + DEG},
        SeedCase{"under_cx", nullptr, "750"},
        SeedCase{"under_angle", nullptr, "0" + DEG},
        SeedCase{"rotate_add", nullptr, "30" + DEG},
        SeedCase{"rotate_snap_inc", nullptr, "45" + DEG},
        SeedCase{"rotate_snap", nullptr, ""},
        SeedCase{"rotate_all", nullptr, std::string(MIXED_VALUES)},
        SeedCase{"rotate_all",
                 [](EditorSettings& s, Session&) {
                   // The combined field shows a number only when all three values agree. By
                   // default the delta is 30 and the increment 45, so the case before this one
                   // shows the mixed marker.
                   s.default_rotate_delta = s.default_rotate_snap_inc = s.default_rotate_snap_range = 10;
                 },
                 "10"},
        SeedCase{"move_left", [](EditorSettings& s, Session&) { s.default_move_left = 0; }, "5"},
        SeedCase{"move_all", nullptr, "5"},
        SeedCase{"resize_ratio", nullptr, "1"},
        SeedCase{"resize_ratio_b", [](EditorSettings&, Session& se) { se.resize_ui_ratio_b = 4; }, "4"},
        SeedCase{"resize_all", nullptr, std::string(MIXED_VALUES)},
        SeedCase{"nothing_here", nullptr, ""}),
    [](const auto& info) { return info.param.key + std::to_string(info.index); });

// One typed text for a parameter key, with the settings it should leave behind. The check is
// called without a null test, so each case must supply one, while setup may be null.
struct ParamCase {
  std::string key;
  std::string text;
  std::function<void(EditorSettings&)> setup;
  std::function<void(const EditorSettings&)> check;
  // The complete set of redraw flags, compared for equality, so a surplus flag fails just as a
  // missing one does.
  std::set<std::string> flags;
};
std::ostream& operator<<(std::ostream& os, const ParamCase& c) { return os << c.key << " " << c.text; }

class ParamCommit : public ::testing::TestWithParam<ParamCase> {};
TEST_P(ParamCommit, WritesTheDefault) {
  const ParamCase& c = GetParam();
  Project p;
  if (c.setup) c.setup(p.settings);
  // Flags left over from building the project would spoil the exact comparison below.
  sprites::clear_dirty(p.session);
  commit_param(p.model, p.settings, p.session, c.key, c.text);
  c.check(p.settings);
  EXPECT_EQ(p.session.dirty, c.flags);
}
// Empty or unreadable text falls back to a default: an empty text_size turns 90 into 40, and "abc"
// gives 20 for line_select. Numbers outside the range are limited, so a size of 500 becomes 200
// and 1e300 layers become 12. Plain angles wrap instead: 725 becomes 5. An unknown key, and
// under_cx too, changes no setting but still raises its own flag.
INSTANTIATE_TEST_SUITE_P(
    Keys, ParamCommit,
    ::testing::Values(
        ParamCase{"text_content", " a ", nullptr,
                  [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_text, " a "); }, {}},
        ParamCase{"text_font", "", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_font_type, "arial"); }, {}},
        ParamCase{"text_size", "", [](EditorSettings& s) { s.default_textbox_font_size = 90; },
                  [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_font_size, 40); }, {}},
        ParamCase{"text_size", "500", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_font_size, 200); }, {}},
        ParamCase{"line_width", "0", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_line_thickness, 1); },
                  {"create_param:line_width"}},
        ParamCase{"line_select", "abc", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.line_select_thickness, 20); },
                  {"create", "scene"}},
        ParamCase{"bg_texture", " t.png ", nullptr,
                  [](const EditorSettings& s) {
                    // A file name is trimmed, whereas text_content above keeps its outer blanks.
                    // Naming a texture also switches the background to texture mode.
                    EXPECT_EQ(s.scene_background_texture, "t.png");
                    EXPECT_EQ(s.scene_background_mode, "texture");
                  },
                  {"create", "scene"}},
        ParamCase{"underline_width", "0.1", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_underline_width, 0.5); },
                  {"create_param:underline_width"}},
        ParamCase{"rect_round", "7", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_corner_radius, 7); },
                  {"create_param:rect_round"}},
        ParamCase{"under_layers", "2.5", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_underline_layers, 2); },
                  {"create_param:under_layers"}},
        ParamCase{"tri_layers", "1e300", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_tri_layers, 12); },
                  {"create_param:tri_layers"}},
        ParamCase{"line_cx", "300", nullptr,
                  [](const EditorSettings& s) {
                    // A new centre moves both ends and keeps the length: 300 minus 50 and 300 plus
                    // 50.
                    EXPECT_EQ(s.default_line_x0, 250);
                    EXPECT_EQ(s.default_line_x1, 350);
                  },
                  {"create_param:line_cx"}},
        ParamCase{"tri_cx", "600", nullptr,
                  [](const EditorSettings& s) {
                    // The first corner lands 100 to the left of the typed centre and the third
                    // corner on it.
                    EXPECT_EQ(s.default_tri_x0, 500);
                    EXPECT_EQ(s.default_tri_x2, 600);
                  },
                  {"create_param:tri_cx"}},
        ParamCase{"rect_cy", "0", nullptr,
                  [](const EditorSettings& s) {
                    // The span of 100 is kept even where it crosses zero, so a negative coordinate
                    // is accepted rather than cut off.
                    EXPECT_EQ(s.default_rect_y0, -50);
                    EXPECT_EQ(s.default_rect_y1, 50);
                  },
                  {"create_param:rect_cy"}},
        ParamCase{"rect_angle", "-30", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_rect_angle, 330); },
                  {"create_param:rect_angle"}},
        ParamCase{"text_cx", "", [](EditorSettings& s) { s.default_textbox_x = 5; },
                  [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_x, 750); }, {"create_param:text_cx"}},
        ParamCase{"grid_angle", "725", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_grid_angle, 5); },
                  {"create_param:grid_angle"}},
        ParamCase{"under_cx", "10", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s, EditorSettings{}); },
                  {"create_param:under_cx"}},
        ParamCase{"rotate_snap", "400", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_rotate_snap_inc, 180); },
                  {"create"}},
        ParamCase{"rotate_snap_tol", "", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_rotate_snap_range, 5); },
                  {"create"}},
        ParamCase{"rotate_all", "200", nullptr,
                  [](const EditorSettings& s) {
                    // Rotation steps are limited, not wrapped: 200 becomes 180 in all three
                    // settings, where a plain angle of 200 would be valid.
                    EXPECT_EQ(s.default_rotate_delta, 180);
                    EXPECT_EQ(s.default_rotate_snap_inc, 180);
                    EXPECT_EQ(s.default_rotate_snap_range, 180);
                  },
                  {"create"}},
        ParamCase{"move_all", "7.5", nullptr,
                  [](const EditorSettings& s) {
                    // One text sets the four directional steps and the two offsets alike. The 7.5
                    // is stored as 8, while under_layers above takes 2.5 to 2; both agree with
                    // rounding a half to the even number.
                    for (double v : {s.default_move_up, s.default_move_down, s.default_move_left, s.default_move_right,
                                     s.default_move_dx, s.default_move_dy}) {
                      EXPECT_EQ(v, 8);
                    }
                  },
                  {"create"}},
        ParamCase{"unknown_key", "3", nullptr, [](const EditorSettings& s) { EXPECT_EQ(s, EditorSettings{}); },
                  {"create_param:unknown_key"}}),
    [](const auto& info) { return info.param.key + std::to_string(info.index); });

// These keys do two things: they store the amount as the new default and turn the selected objects
// at once. The add key accepts the text with its degree sign, as the seed writes it.
TEST(ParamCommit, RotateKeysStoreTheDeltaAndTurnTheSelection) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  // Without a selection only the default would change, and the checks on r would prove nothing.
  select_objects(p.model, p.session, std::vector{Project::key(r)});
  commit_param(p.model, p.settings, p.session, "rotate_add", "15" + DEG);
  EXPECT_EQ(p.settings.default_rotate_delta, 15);
  EXPECT_EQ(r.rotation, 15);
  // Subtracting the same 15 brings the rotation from 15 back to 0, so the typed amount stays
  // positive and the key gives the direction.
  commit_param(p.model, p.settings, p.session, "rotate_sub", "15");
  EXPECT_EQ(r.rotation, 0);
  EXPECT_TRUE(p.session.dirty.contains("create_param:rotate_sub"));
}

TEST(ParamCommit, MoveKeyStoresAndMoves) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  select_objects(p.model, p.session, std::vector{Project::key(r)});
  // The object starts at y 100 and down is the positive direction, so 12 takes it to 112.
  commit_param(p.model, p.settings, p.session, "move_down", "12");
  EXPECT_EQ(p.settings.default_move_down, 12);
  EXPECT_EQ(r.y, 112);
}

// The same commit has two targets: with an object selected it writes to that object, otherwise to
// the values that the resize fields show.
TEST(ParamCommit, ResizeAllWithAndWithoutSelection) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100, 120, 80);
  // Only the primary selection is set here, not the multi-selection, and that is enough for the
  // resize to find the object.
  p.model.selected_object = Project::key(r);
  commit_param(p.model, p.settings, p.session, "resize_all", "3");
  // Equal parts mean a 1:1 ratio, so the 80 high rectangle grows to its width of 120. That is
  // already a multiple of the snap step 3 and stays as it is.
  EXPECT_EQ(r.rect_w, 120);
  EXPECT_EQ(r.rect_h, 120);
  EXPECT_TRUE(r.resize_snap_on);
  EXPECT_EQ(r.resize_snap_step, 3);
  EXPECT_TRUE(r.resize_ratio_lock);

  // A second project with nothing selected, so that the first commit cannot influence the seeds
  // read here.
  Project q;
  commit_param(q.model, q.settings, q.session, "resize_all", "3");
  // The ratio is the first part over the second, 3 over 3, and therefore shows 1 although 3 was
  // typed.
  EXPECT_EQ(seed_param(q.settings, q.session, "resize_ratio"), "1");
  EXPECT_EQ(seed_param(q.settings, q.session, "resize_ratio_a"), "3");
  EXPECT_EQ(seed_param(q.settings, q.session, "resize_ratio_b"), "3");
  EXPECT_EQ(seed_param(q.settings, q.session, "resize_snap_step"), "3");
  // Both parts and the snap step now agree, so the combined field shows the number instead of the
  // mixed marker it has by default.
  EXPECT_EQ(seed_param(q.settings, q.session, "resize_all"), "3");
}

// One press of a stepper: the key, a sign of 1 or -1 for the direction, and the settings before
// and after.
struct StepCase {
  std::string key;
  int sign;
  std::function<void(EditorSettings&)> setup;
  std::function<void(const EditorSettings&)> check;
};
std::ostream& operator<<(std::ostream& os, const StepCase& c) { return os << c.key << c.sign; }

class SettingsStep : public ::testing::TestWithParam<StepCase> {};
// Steps work on the settings alone, so no project or session is needed.
TEST_P(SettingsStep, StepsWithinBounds) {
  const StepCase& c = GetParam();
  EditorSettings s;
  if (c.setup) c.setup(s);
  step_settings(s, c.key, c.sign);
  c.check(s);
}
// Covers both limits and the step sizes. Line thickness stays at 1 and triangle width at 64, while
// the underline may go down to 0.5. The font size moves from 40 to 42 in one press. Box height
// jumps to 48 on its first step up and then grows by 10, to 58. An unknown key must leave the
// settings equal to a fresh set.
INSTANTIATE_TEST_SUITE_P(
    Keys, SettingsStep,
    ::testing::Values(
        StepCase{"line_thick", -1, [](EditorSettings& s) { s.default_line_thickness = 1; },
                 [](const EditorSettings& s) { EXPECT_EQ(s.default_line_thickness, 1); }},
        StepCase{"triangle_width", 1, [](EditorSettings& s) { s.default_tri_width = 64; },
                 [](const EditorSettings& s) { EXPECT_EQ(s.default_tri_width, 64); }},
        StepCase{"under_width", -1, [](EditorSettings& s) { s.default_underline_width = 1; },
                 [](const EditorSettings& s) { EXPECT_EQ(s.default_underline_width, 0.5); }},
        StepCase{"text_border_round", 1, nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_corner_radius, 1); }},
        StepCase{"text_size", 1, nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_textbox_font_size, 42); }},
        StepCase{"text_bth", 1, [](EditorSettings& s) { s.default_textbox_border_width = 0, s.default_rect_width = 0; },
                 [](const EditorSettings& s) {
                   // Both widths start at 0 and end at 3, which fits a zero width being read as 2,
                   // as the rect_width seed shows. The step also turns the border on, since a
                   // width without a border would not be seen.
                   EXPECT_EQ(s.default_textbox_border_width, 3);
                   EXPECT_EQ(s.default_rect_width, 3);
                   EXPECT_TRUE(s.default_textbox_border);
                 }},
        StepCase{"text_bw", 1, nullptr,
                 [](const EditorSettings& s) {
                   // The textbox and rectangle defaults are kept equal. From a fresh set one step
                   // up gives 120, and the next case shows that one step down gives 1.
                   EXPECT_EQ(s.default_box_width, 120);
                   EXPECT_EQ(s.default_rect_w, 120);
                 }},
        StepCase{"text_bw", -1, nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_box_width, 1); }},
        StepCase{"text_box_height", 1, nullptr, [](const EditorSettings& s) { EXPECT_EQ(s.default_box_height, 48); }},
        StepCase{"text_bh", 1, [](EditorSettings& s) { s.default_box_height = 48; },
                 [](const EditorSettings& s) { EXPECT_EQ(s.default_box_height, 58); }},
        StepCase{"nope", 1, nullptr, [](const EditorSettings& s) { EXPECT_EQ(s, EditorSettings{}); }}),
    [](const auto& info) { return info.param.key + std::to_string(info.index); });

// Moves through the font list as a ring, in both directions.
TEST(CycleFont, WrapsAndTreatsUnknownAsFirst) {
  EditorSettings s;
  const std::vector<std::string> fonts = font_list();
  // Stops the test here if the list is empty, because back() and front() need at least one
  // element.
  ASSERT_FALSE(fonts.empty());
  s.default_textbox_font_type = "no such font";
  // An unknown name counts as position 0, so one step back wraps to the last font, and the
  // following step forward wraps to the first.
  cycle_font(s, -1);
  EXPECT_EQ(s.default_textbox_font_type, fonts.back());
  cycle_font(s, 1);
  EXPECT_EQ(s.default_textbox_font_type, fonts.front());
}

// One press on a field of a single object. The name becomes the test name without an index, so it
// has to be unique and made of letters and digits.
struct ObjectStepCase {
  std::string name;
  std::string_view kind;
  std::string field;
  int sign;
  std::function<void(EditorObject&)> setup;
  std::function<void(const EditorObject&)> check;
};
std::ostream& operator<<(std::ostream& os, const ObjectStepCase& c) { return os << c.name; }

class ObjectStep : public ::testing::TestWithParam<ObjectStepCase> {};
TEST_P(ObjectStep, StepsTheField) {
  const ObjectStepCase& c = GetParam();
  // The kind is a string_view, which does not turn into a std::string without an explicit
  // conversion.
  EditorObject o{.name = "O", .kind = std::string(c.kind)};
  if (c.setup) c.setup(o);
  step_object(o, c.field, c.sign);
  c.check(o);
}
// Steps on an object of the kind each field belongs to. Floors hold at 1 for a line, 0 for
// rounding and 1 for a box height that starts at 5; rows stop at 100. An empty list cannot scroll,
// so its position stays 0. The list type runs as a ring, and a rectangle ignores a list field and
// keeps its 12 rows.
INSTANTIATE_TEST_SUITE_P(
    Fields, ObjectStep,
    ::testing::Values(
        ObjectStepCase{"TextboxWidthTurnsBorderOn", model::KIND_TEXTBOX, "width", 1, nullptr,
                       [](const EditorObject& o) {
                         // A textbox holds its border width in two fields, which must stay equal,
                         // and stepping either way of drawing it needs the border switched on.
                         EXPECT_EQ(o.rect_width, 3);
                         EXPECT_EQ(o.border_width, 3);
                         EXPECT_TRUE(o.border);
                       }},
        ObjectStepCase{"LineWidthFloor", model::KIND_LINE, "width", -1, [](EditorObject& o) { o.line_width = 1; },
                       [](const EditorObject& o) { EXPECT_EQ(o.line_width, 1); }},
        ObjectStepCase{"UnderlineWidth", model::KIND_TEXTBOX, "ul_width", -1, [](EditorObject& o) { o.underline_width = 1; },
                       [](const EditorObject& o) {
                         // The underline has a lower floor than a line, so 1 can go down to 0.5.
                         // Changing its width also switches the underline on.
                         EXPECT_EQ(o.underline_width, 0.5);
                         EXPECT_TRUE(o.underlined);
                       }},
        ObjectStepCase{"UnderlineRound", model::KIND_TEXTBOX, "underline_round", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.underline_corner_radius, 1); }},
        ObjectStepCase{"RoundFloor", model::KIND_RECTANGLE, "round", -1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.corner_radius, 0); }},
        ObjectStepCase{"ButtonTriWidth", model::KIND_LIST, "list_btn_tri_width", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_btn_tri_width, 2); }},
        ObjectStepCase{"FontSize", model::KIND_TEXTBOX, "font_size", -1, [](EditorObject& o) { o.font_size = 9; },
                       [](const EditorObject& o) { EXPECT_EQ(o.font_size, 8); }},
        ObjectStepCase{"ScrollEmptyList", model::KIND_LIST, "list_scroll", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_scroll, 0); }},
        ObjectStepCase{"RowsCeiling", model::KIND_LIST, "list_rows", 1, [](EditorObject& o) { o.list_rows = 100; },
                       [](const EditorObject& o) { EXPECT_EQ(o.list_rows, 100); }},
        ObjectStepCase{"ColumnsUp", model::KIND_LIST, "list_cols", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_columns.size(), 3u); }},
        ObjectStepCase{"TypeDownFromFriends", model::KIND_LIST, "list_type", -1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_type, "dropdown"); }},
        ObjectStepCase{"BorderWidthHalfStep", model::KIND_LIST, "list_border_width", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_border_width, 2); }},
        ObjectStepCase{"BoxWidthFirstStep", model::KIND_TEXTBOX, "box_width", 1, [](EditorObject& o) { o.rect_w = 0; },
                       [](const EditorObject& o) {
                         // A box width of 0 means no size has been set, and the first step up goes
                         // straight to 120, as it does for the defaults. Both width fields receive
                         // it and the border comes on.
                         EXPECT_EQ(o.rect_w, 120);
                         EXPECT_EQ(o.box_width, 120);
                         EXPECT_TRUE(o.border);
                       }},
        ObjectStepCase{"BoxHeightDown", model::KIND_TEXTBOX, "rect_h", -1, [](EditorObject& o) { o.rect_h = 5; },
                       [](const EditorObject& o) { EXPECT_EQ(o.rect_h, 1); }},
        ObjectStepCase{"RectangleIgnoresListField", model::KIND_RECTANGLE, "list_rows", 1, nullptr,
                       [](const EditorObject& o) { EXPECT_EQ(o.list_rows, 12); }}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace morlo::actions
