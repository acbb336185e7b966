// The Points dialog: drafts, the size and point rules, All, pastes, OK and Cancel.
#include "designer/actions/points_edits.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/tests/fixture.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using ::testing::DoubleNear;
using ::testing::HasSubstr;
using model::EditorSettings;
using testing::Project;

using Entries = std::vector<std::pair<std::string, double>>;

// The draft as (key, value) pairs in its own order, the order the dialog lists its fields.
Entries entries(const PointsDraft& d) {
  // The result is compared as a vector, so a field in the wrong position fails a case even when
  // its value is right.
  Entries out;
  for (const auto& entry : d) out.emplace_back(entry.first, entry.second);
  return out;
}

// Holds one kind of dialog. The setup runs on fresh settings before the dialog opens and may be
// null, and kind also becomes the suffix of the test's name.
struct DraftCase {
  std::string kind;
  std::function<void(EditorSettings&)> setup;
  Entries expected;
};
// GoogleTest prints a failing parameter through this operator; without it the report would fall
// back to a dump of raw bytes.
std::ostream& operator<<(std::ostream& os, const DraftCase& c) { return os << c.kind; }

class CreateDraft : public ::testing::TestWithParam<DraftCase> {};
TEST_P(CreateDraft, OpensOnTheDefaults) {
  const DraftCase& c = GetParam();
  Project p;
  if (c.setup) c.setup(p.settings);
  open_points(p.session, p.settings, c.kind);
  EXPECT_EQ(p.session.modal, "points");
  // The three escaped bytes are an em dash in UTF-8. The space after them also ends the last hex
  // escape, which would otherwise take in any hex digits that followed.
  EXPECT_EQ(p.session.modal_title, "Points \xE2\x80\x94 " + c.kind);
  EXPECT_EQ(entries(p.session.points_draft), c.expected);
}
// Sizes are not simply measured from the points. The rectangle keeps corners 450 to 550, which are
// 100 apart, yet shows the stored width of 30. A stored grid height of 0 shows as 100, and a
// stored left padding of 0 shows as 20. The triangle with its second point moved onto the first
// still spans 400 to 500 and 350 to 500, giving 100 by 150. A list opens the dialog with an empty
// draft.
INSTANTIATE_TEST_SUITE_P(
    Kinds, CreateDraft,
    ::testing::Values(
        DraftCase{"line", nullptr, {{"n", 2}, {"x0", 100}, {"y0", 100}, {"x1", 200}, {"y1", 100}, {"size_x", 100}, {"size_y", 0}}},
        DraftCase{"triangle",
                  [](EditorSettings& s) { s.default_tri_x1 = s.default_tri_x0, s.default_tri_y1 = s.default_tri_y0; },
                  {{"n", 3}, {"x0", 400}, {"y0", 500}, {"x1", 400}, {"y1", 500}, {"x2", 500}, {"y2", 350},
                   {"size_x", 100}, {"size_y", 150}}},
        DraftCase{"rectangle", [](EditorSettings& s) { s.default_rect_w = 30; },
                  {{"n", 2}, {"x0", 450}, {"y0", 450}, {"x1", 550}, {"y1", 550}, {"size_x", 30}, {"size_y", 100}}},
        DraftCase{"grid", [](EditorSettings& s) { s.default_grid_sy = 0; },
                  {{"n", 1}, {"x0", 750}, {"y0", 750}, {"size_x", 100}, {"size_y", 100}}},
        DraftCase{"textbox", [](EditorSettings& s) { s.default_textbox_pad_left = 0; },
                  {{"Up", 20}, {"Down", 20}, {"Left", 20}, {"Right", 20}}},
        DraftCase{"underline", [](EditorSettings& s) { s.default_underline_offset = 3; },
                  {{"pad_top", 20}, {"pad_bottom", 20}, {"pad_left", 20}, {"pad_right", 20}, {"box_w", 0}, {"box_h", 0},
                   {"offset", 3}}},
        DraftCase{"list", nullptr, {}}),
    [](const auto& info) { return info.param.kind; });

// The first vertex sits straight above the centre, so y0 reveals the radius. For a stored size of
// 30 by 10, the expected 735 fits a centre at 750 and a radius of 15, which is half of 30; half of
// 10 would have given 745.
TEST(CreateDraft, PolygonRadiusFromTheStoredSize) {
  Project p;
  open_points(p.session, p.settings, "polygon");
  const PointsDraft& d = p.session.points_draft;
  EXPECT_EQ(d.at("n"), 5);
  EXPECT_EQ(d.at("sides"), 5);
  EXPECT_EQ(d.at("x0"), 750);
  EXPECT_EQ(d.at("y0"), 670);
  p.settings.default_poly_size_x = 30;
  p.settings.default_poly_size_y = 10;
  open_points(p.session, p.settings, "polygon");
  EXPECT_EQ(p.session.points_draft.at("y0"), 735);
}

TEST(CreateDraft, TriangleLinePrintsFractions) {
  Project p;
  ::testing::internal::CaptureStdout();
  // Opening the dialog prints the line, so capture has to begin before this call. Coordinates
  // carry one decimal, and the size is the extent of the points: 600 - 400 = 200 and 500 - 350 =
  // 150.
  open_points(p.session, p.settings, "triangle");
  EXPECT_THAT(::testing::internal::GetCapturedStdout(),
              HasSubstr("[points] triangle create draft n=3 p1=(400.0,500.0) p2=(600.0,500.0) p3=(500.0,350.0) "
                        "size=(200.0,150.0)"));
}

TEST(ObjectDraft, ByKind) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100, 40, 20);
  open_points_object(p.session, r);
  EXPECT_EQ(p.session.modal_kind, "obj:" + Project::key(r));
  EXPECT_EQ(p.session.modal_title, "Points \xE2\x80\x94 R");
  // An object's position is its centre, so a 40 by 20 rectangle at (100, 100) runs from 100 - 20 =
  // 80 to 120 across and from 90 to 110 down.
  EXPECT_EQ(entries(p.session.points_draft),
            (Entries{{"n", 2}, {"x0", 80}, {"y0", 90}, {"x1", 120}, {"y1", 110}, {"size_x", 40},
                                           {"size_y", 20}}));
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = "textbox", .border = true});
  t.rect_w = 150, t.rect_h = 60;
  open_points_object(p.session, t);
  EXPECT_EQ(p.session.points_draft.at("w"), 150);
  // The third argument opens a different dialog on the same object: the title prefix changes and
  // the draft shrinks to the offset alone.
  open_points_object(p.session, t, "underline");
  EXPECT_EQ(p.session.modal_title, "Underline \xE2\x80\x94 T");
  EXPECT_EQ(entries(p.session.points_draft), (Entries{{"offset", 0}}));
  EditorObject& l = model::append_object(p.state(), EditorObject{.name = "L", .kind = "list", .x = 300, .y = 300});
  l.rect_w = 100, l.rect_h = 50;
  open_points_object(p.session, l);
  // Lists are centred on their position too: 300 - 100 / 2 = 250.
  EXPECT_EQ(p.session.points_draft.at("x0"), 250);
  EXPECT_EQ(p.session.points_draft.at("size_y"), 50);
}

TEST(Rules, SizeScalesAndPointResizes) {
  Session s;
  // Both points share x = 10, so the width is 0 and there is nothing to scale. Typing 50 must
  // leave the points where they are and keep the typed size, not divide by zero or snap back to 0.
  draft_xy_size(s.points_draft, {{10, 0}, {10, 40}});
  s.points_draft["size_x"] = 50;
  points_draft_after_edit(s, "size_x");
  EXPECT_EQ(s.points_draft.at("x0"), 10);
  EXPECT_EQ(s.points_draft.at("size_x"), 50);
  // Scaling is about the centre. The points span 0 to 40 with centre 20, so a height of 80 puts
  // them at 20 - 40 = -20 and 20 + 40 = 60.
  s.points_draft["size_y"] = 80;
  points_draft_after_edit(s, "size_y");
  EXPECT_EQ(s.points_draft.at("y0"), -20);
  EXPECT_EQ(s.points_draft.at("y1"), 60);
  // A point edit works the other way round and remeasures the size: x now spans 10 to 30, so the
  // 50 typed earlier gives way to 20.
  s.points_draft["x1"] = 30;
  points_draft_after_edit(s, "x1");
  EXPECT_EQ(s.points_draft.at("size_x"), 20);
}

// A grid has one point, so measuring its extent would give a size of 0. Editing the point must
// therefore leave the stored 64 alone, both in the draft and after OK.
TEST(Rules, GridPointEditKeepsTheGridSize) {
  Project p;
  p.settings.default_grid_sx = 64;
  open_points(p.session, p.settings, "grid");
  commit_points_field(p.session, &p.model, "x0", "300");
  EXPECT_EQ(p.session.points_draft.at("size_x"), 64);
  apply_points(p.session, p.settings, &p.model);
  EXPECT_EQ(p.settings.default_grid_x, 300);
  EXPECT_EQ(p.settings.default_grid_sx, 64);
}

TEST(Apply, LineDefaultsLengthAndAngle) {
  for (const auto& [y0, y1, angle] : std::vector<std::tuple<double, double, double>>{{0, 10, 315}, {10, 0, 45}}) {
    Project p;
    open_points(p.session, p.settings, "line");
    // The coordinates go straight into the draft without the edit rule, so size_x still holds its
    // opening value of 100. The length must come from the points: the square root of 10 * 10 + 10
    // * 10 is about 14.142.
    p.session.points_draft["x0"] = 0, p.session.points_draft["y0"] = y0;
    p.session.points_draft["x1"] = 10, p.session.points_draft["y1"] = y1;
    apply_points(p.session, p.settings, &p.model);
    EXPECT_THAT(p.settings.default_line_length, DoubleNear(14.142, 1e-3));
    // Angles run counter-clockwise from the right while y grows downwards, so a line falling to
    // the right is 315, not -45, and a rising one is 45.
    EXPECT_EQ(p.settings.default_line_angle, angle);
    EXPECT_TRUE(p.session.dirty.contains("create"));
  }
}

TEST(Apply, PolygonSidesFromThePoints) {
  Project p;
  open_points(p.session, p.settings, "polygon");
  // The dialog opened with five sides. Seven vertices replace them, and OK must store 7 along with
  // the centre x of 100, not the x of a vertex.
  draft_xy_size(p.session.points_draft, regular_poly_pts(100, 100, 7, 50));
  apply_points(p.session, p.settings, &p.model);
  EXPECT_EQ(p.settings.default_poly_sides, 7);
  EXPECT_EQ(p.settings.default_poly_x, 100);
}

// The dialog shows 20 in place of a stored 0, and OK writes back what is shown, so accepting
// without an edit still changes the setting.
TEST(Apply, UntouchedPaddingStoresTwenty) {
  Project p;
  p.settings.default_textbox_pad_top = 0;
  open_points(p.session, p.settings, "textbox");
  apply_points(p.session, p.settings, &p.model);
  EXPECT_EQ(p.settings.default_textbox_pad_top, 20);
  EXPECT_FALSE(p.session.modal);
}

TEST(Apply, TriangleObjectMovesAndRoundsAgain) {
  Project p;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = "triangle"});
  open_points_object(p.session, t);
  // A fractional coordinate is rounded on its way into the object, so 10.4 is stored as 10.
  p.session.points_draft["x0"] = 10.4;
  apply_points(p.session, p.settings, &p.model);
  EXPECT_EQ(t.tx0, 10);
  EXPECT_TRUE(p.session.dirty.contains(sprites::obj(model::object_key(t))));
}

TEST(Apply, KeyedTargetReachesTheRightKind) {
  Project p;
  // The textbox is added first on purpose: a lookup by name alone would find it and resize it
  // instead of the rectangle. The kind inside the key tells the two apart.
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "Back", .kind = "textbox"});
  EditorObject& r = p.rect("Back", 100, 100, 40, 20);
  open_points_object(p.session, r);
  p.session.points_draft["size_x"] = 90;
  apply_points(p.session, p.settings, &p.model);
  EXPECT_EQ(r.rect_w, 90);
  EXPECT_EQ(t.rect_w, 100);
  // A bare name still resolves, to the first object of that name.
  open_points_object(p.session, t, "underline");
  p.session.modal_kind = "obj_ul:Back";
  p.session.points_draft["offset"] = 6;
  apply_points(p.session, p.settings, &p.model);
  // Accepting an offset also switches the underline on.
  EXPECT_EQ(t.underline_offset, 6);
  EXPECT_TRUE(t.underlined);
}

TEST(Apply, GoneObjectWritesNothing) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  open_points_object(p.session, r);
  // The object disappears while its dialog is open, so r must not be used from here on. OK still
  // closes the dialog and marks "create", but the settings must stay equal to the defaults.
  p.state().objects.clear();
  apply_points(p.session, p.settings, &p.model);
  EXPECT_FALSE(p.session.modal);
  EXPECT_TRUE(p.session.dirty.contains("create"));
  EXPECT_EQ(p.settings, EditorSettings{});
}

TEST(All, SetsEveryFieldByClass) {
  Project p;
  open_points(p.session, p.settings, "textbox");
  points_set_all(p.session, 12, &p.model);
  EXPECT_EQ(entries(p.session.points_draft), (Entries{{"Up", 12}, {"Down", 12}, {"Left", 12}, {"Right", 12}}));
  // Paddings cannot go below zero, so -3 is stored as 0 in all four fields, which therefore still
  // match.
  points_set_all(p.session, -3, &p.model);
  EXPECT_EQ(p.session.points_draft.at("Left"), 0);
  EXPECT_TRUE(points_values_match(p.session.points_draft));
  p.session.points_draft["Up"] = 5;
  EXPECT_FALSE(points_values_match(p.session.points_draft));
  // The All value is the first field the dialog lists.
  EXPECT_EQ(points_all_value(p.session.points_draft), 5);
  EXPECT_EQ(points_numeric_keys(p.session.points_draft), (std::vector<std::string>{"Up", "Down", "Left", "Right"}));
}

TEST(Paste, ChannelsGapsAndDraftFields) {
  Project p;
  // A banked 300 is above the channel range and is cut to 255 in red, green and blue alike.
  p.settings.number_bank[0] = 300;
  p.session.selected_num_index = 0;
  EXPECT_TRUE(paste_number_into_focus(&p.model, p.settings, p.session, "rgb_all"));
  EXPECT_EQ(p.session.rgb_draft, (scene::Rgb255{255, 255, 255}));
  EXPECT_FALSE(paste_number_into_focus(&p.model, p.settings, p.session, "rgb_3"));
  p.settings.number_bank[0] = 9;
  // Pasting at index 5 into a list of two fills indexes 2, 3 and 4 with 20 before writing the 9,
  // so six gaps result.
  p.session.layers_gaps_draft = {1, 2};
  EXPECT_TRUE(paste_number_into_focus(&p.model, p.settings, p.session, "layers_gap_5"));
  EXPECT_EQ(p.session.layers_gaps_draft, (std::vector<double>{1, 2, 20, 20, 20, 9}));
  // A huge index must be refused before the list is padded, or the draft would grow to that
  // length.
  EXPECT_FALSE(paste_number_into_focus(&p.model, p.settings, p.session, "layers_gap_999999999"));
  open_points(p.session, p.settings, "line");
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(paste_number_into_focus(&p.model, p.settings, p.session, "x1"));
  EXPECT_THAT(::testing::internal::GetCapturedStdout(), HasSubstr("[num] paste 9 \xE2\x86\x92 x1"));
  // The paste goes through the point rule as well: x0 is 100 and x1 becomes 9, so the width is
  // remeasured as 91.
  EXPECT_EQ(p.session.points_draft.at("size_x"), 91);
  EXPECT_FALSE(paste_number_into_focus(&p.model, p.settings, p.session, "nope"));
  // An index of -1 means no number is selected, so even a field that accepted a paste above now
  // refuses it.
  p.session.selected_num_index = -1;
  EXPECT_FALSE(paste_number_into_focus(&p.model, p.settings, p.session, "rgb_all"));
}

TEST(Cancel, RestoresPadsPushedLive) {
  Project p;
  EditorObject& t = model::append_object(p.state(), EditorObject{.name = "T", .kind = "textbox", .text = "Hi"});
  const double rect_w = t.rect_w;
  open_points_object(p.session, t);
  commit_points_field(p.session, &p.model, "Left", "90");
  // Committing a padding changes the object before OK and turns its border on. These two asserts
  // establish that, since the checks after Cancel would otherwise pass with nothing to undo.
  ASSERT_EQ(t.pad_left, 90);  // the live push
  ASSERT_TRUE(t.border);
  cancel_points(p.session, &p.model);
  EXPECT_EQ(t.pad_left, 20);
  EXPECT_FALSE(t.border);
  EXPECT_EQ(t.rect_w, rect_w);
  EXPECT_FALSE(p.session.modal);
}

}  // namespace
}  // namespace morlo::actions
