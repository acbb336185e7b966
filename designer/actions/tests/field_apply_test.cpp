// Selected-object field apply: fields by kind, with their readings, clamps and follow-ups.
#include "designer/actions/field_apply.h"

#include <gtest/gtest.h>

#include <functional>

#include "designer/actions/tests/fixture.h"
#include "designer/model/geometry.h"

namespace morlo::actions {
namespace {

using testing::Project;

// Runs a table of single-field edits through apply_sel_field and checks the object each edit was
// aimed at. A FieldCase carries the kind, the field name and the raw text as a user would type it,
// plus an optional setup that shapes the object before the edit and a check that reads it
// afterwards. One parameterised body builds a fresh project per case, so no state passes from one
// row to the next. The rules for empty input, clamps and derived geometry therefore live in the
// table rows. Two plain tests at the end cover a rename and a key that matches no object.
struct FieldCase {
  std::string name;
  std::string_view kind;
  std::string field;
  std::string raw;
  std::function<void(EditorObject&)> setup;
  std::function<void(const EditorObject&)> check;
};
// GoogleTest uses this operator to show the parameter of a failing case; without it the struct
// would be printed as raw bytes.
std::ostream& operator<<(std::ostream& os, const FieldCase& c) { return os << c.name; }

class FieldApply : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldApply, WritesTheField) {
  const FieldCase& c = GetParam();
  Project p;
  // The reference is kept across the edit, so the check reads the very object stored in the state
  // and not a copy. The kind is a string_view, which needs the explicit std::string to fill the
  // field.
  EditorObject& o = model::append_object(p.state(), EditorObject{.name = "O", .kind = std::string(c.kind)});
  // A nullptr in the table becomes an empty std::function, and calling that would throw, hence the
  // test first.
  if (c.setup) c.setup(o);
  // The key is taken after setup, so it describes the object as the edit will find it.
  apply_sel_field(p.model, model::object_key(o), c.field, c.raw);
  c.check(o);
}

// The midpoint is (20, 30), with 20 between the x ends and 40 between the y ends; the line rows
// work from these numbers.
void line_10_10_30_50(EditorObject& o) { o.x0 = 10, o.y0 = 10, o.x1 = 30, o.y1 = 50; }
// The centroid x is (0 + 30 + 60) / 3 = 30, the start point for the "cx" row.
void tri_0_30_60(EditorObject& o) { o.tx0 = 0, o.tx1 = 30, o.tx2 = 60, o.ty0 = 0, o.ty1 = 10, o.ty2 = 0; }

// Rows without a setup lean on the values of a freshly appended object: "cx" on a rectangle must
// leave x at 500, and an empty "fill" flips rect_fill from true to false. Rotations wrap into one
// turn, so 370 gives 10 and -90 gives 270, while empty text gives 0. The closing lambda turns each
// row's name into its test name, so names must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Fields, FieldApply,
    ::testing::Values(
        FieldCase{"FontSizeHigh", model::KIND_TEXTBOX, "font_size", "300", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.font_size, 200); }},
        FieldCase{"FontSizeLow", model::KIND_TEXTBOX, "font_size", "4", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.font_size, 8); }},
        FieldCase{"FontSizeEmptyKeeps", model::KIND_LIST, "font_size", "", [](EditorObject& o) { o.font_size = 33; },
                  [](const EditorObject& o) { EXPECT_EQ(o.font_size, 33); }},
        FieldCase{"FontTypeLowered", model::KIND_TEXTBOX, "font_type", " Cinzel ", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.font_type, "cinzel"); }},
        FieldCase{"FontTypeEmpty", model::KIND_TEXTBOX, "font_type", "", [](EditorObject& o) { o.font_type = "x"; },
                  [](const EditorObject& o) { EXPECT_EQ(o.font_type, "arial"); }},
        FieldCase{"ColumnsEmptyIsOne", model::KIND_LIST, "list_cols", "", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.list_columns, (model::TextList{"Username"})); }},
        FieldCase{"ColumnsFilledAndCut", model::KIND_LIST, "list_cols", "3",
                  [](EditorObject& o) {
                    // One heading against three requested columns, with one row too short and one
                    // too long, makes a single edit show both the filling and the cutting.
                    o.list_columns = {"Name"};
                    o.list_items = {{"a"}, {"b", "c", "d", "e"}};
                  },
                  [](const EditorObject& o) {
                    // Filler headings are numbered from 1 by position, so the second column
                    // becomes "Col 2".
                    EXPECT_EQ(o.list_columns, (model::TextList{"Name", "Col 2", "Col 3"}));
                    // Rows follow the column count: "a" gains two empty cells, and the four-cell
                    // row loses "e".
                    EXPECT_EQ(o.list_items, (model::TextRows{{"a", "", ""}, {"b", "c", "d"}}));
                  }},
        FieldCase{"ColumnNameExtends", model::KIND_LIST, "list_col_4", "Score",
                  [](EditorObject& o) { o.list_columns = {"A", "B"}; },
                  [](const EditorObject& o) {
                    // The number in the field name counts from 0, so list_col_4 is the fifth
                    // heading. Two exist, so "Col 3" and "Col 4" fill the gap before "Score"
                    // lands.
                    EXPECT_EQ(o.list_columns, (model::TextList{"A", "B", "Col 3", "Col 4", "Score"}));
                  }},
        FieldCase{"ColumnNameEmpty", model::KIND_LIST, "list_col_4", "",
                  [](EditorObject& o) { o.list_columns = {"A", "B"}; },
                  [](const EditorObject& o) { EXPECT_EQ(o.list_columns.at(4), "Col 5"); }},
        FieldCase{"ColumnIndexPastEightIgnored", model::KIND_LIST, "list_col_999999999", "X",
                  [](EditorObject& o) { o.list_columns = {"A"}; },
                  [](const EditorObject& o) { EXPECT_EQ(o.list_columns, (model::TextList{"A"})); }},
        FieldCase{"ListRowsClamped", model::KIND_LIST, "list_rows", "1e300", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.list_rows, 100); }},
        FieldCase{"BoxWidthBelowEightIsNone", model::KIND_TEXTBOX, "box_width", "5",
                  [](EditorObject& o) { o.text = "Hi"; },
                  [](const EditorObject& o) {
                    // The border box is the text and its pads (20 each side), not a typed size.
                    EXPECT_TRUE(o.border);
                    // More than 40 means the text adds its own width to the two pads.
                    EXPECT_GT(o.rect_w, 40);
                    EXPECT_LT(o.rect_w, 100);
                  }},
        FieldCase{"BoxWidthGrowsTheBox", model::KIND_TEXTBOX, "box_width", "400",
                  [](EditorObject& o) { o.text = "Hi"; },
                  [](const EditorObject& o) {
                    // 400 is wider than "Hi" with its pads, so the typed width decides, and it is
                    // kept in box_width as well as in the resulting rectangle.
                    EXPECT_EQ(o.rect_w, 400);
                    EXPECT_EQ(o.box_width, 400);
                  }},
        FieldCase{"PadClamped", model::KIND_TEXTBOX, "pad_left", "-3", nullptr,
                  [](const EditorObject& o) {
                    // -3 is raised to 0, yet editing the pad still turns the border on.
                    EXPECT_EQ(o.pad_left, 0);
                    EXPECT_TRUE(o.border);
                  }},
        FieldCase{"BorderWidth", model::KIND_TEXTBOX, "border_width", "0.1", nullptr,
                  [](const EditorObject& o) {
                    // 0.1 is raised to the floor of 0.5, and both width fields must take the
                    // clamped value. 0.5 is exact in binary, so plain equality works.
                    EXPECT_EQ(o.border_width, 0.5);
                    EXPECT_EQ(o.rect_width, 0.5);
                  }},
        FieldCase{"FillEmptyToggles", model::KIND_RECTANGLE, "fill", "", nullptr,
                  [](const EditorObject& o) { EXPECT_FALSE(o.rect_fill); }},
        FieldCase{"FillTextSetsOn", model::KIND_TRIANGLE, "fill", "x", [](EditorObject& o) { o.tri_fill = false; },
                  [](const EditorObject& o) { EXPECT_TRUE(o.tri_fill); }},
        FieldCase{"WidthAtLeastOne", model::KIND_LINE, "width", "0", line_10_10_30_50,
                  [](const EditorObject& o) { EXPECT_EQ(o.line_width, 1); }},
        FieldCase{"RoundAnyKind", model::KIND_LIST, "round", "-4", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.corner_radius, 0); }},
        FieldCase{"LayersZero", model::KIND_RECTANGLE, "layers", "0", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.rect_layers, 1); }},
        FieldCase{"LayersTwenty", model::KIND_TRIANGLE, "layers", "20", nullptr,
                  [](const EditorObject& o) {
                    // 20 is cut to 12. Each layer has a colour, but gaps lie between neighbouring
                    // layers, so there is one fewer: 12 - 1 = 11.
                    EXPECT_EQ(o.tri_layers, 12);
                    EXPECT_EQ(o.tri_layer_colors.size(), 12u);
                    EXPECT_EQ(o.tri_layer_gaps.size(), 11u);
                  }},
        FieldCase{"TextboxLayers", model::KIND_TEXTBOX, "layers", "3", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.text_layer_colors.size(), 3u); }},
        FieldCase{"RectangleXWhole", model::KIND_RECTANGLE, "x", "10.5", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.x, 10); }},
        FieldCase{"RectangleHeight", model::KIND_RECTANGLE, "h", "0", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.rect_h, 1); }},
        FieldCase{"RectangleRot370", model::KIND_RECTANGLE, "rot", "370", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.rotation, 10); }},
        FieldCase{"RectangleRotEmpty", model::KIND_RECTANGLE, "rot", "", [](EditorObject& o) { o.rotation = 30; },
                  [](const EditorObject& o) { EXPECT_EQ(o.rotation, 0); }},
        FieldCase{"RectangleOtherFieldNothing", model::KIND_RECTANGLE, "cx", "5", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.x, 500); }},
        FieldCase{"LineMovesByMidpoint", model::KIND_LINE, "x", "100", line_10_10_30_50,
                  [](const EditorObject& o) {
                    // The midpoint moves from 20 to 100, a shift of 80 for both ends: 10 becomes
                    // 90 and 30 becomes 110. The y values stay, so length and slope are kept.
                    EXPECT_EQ(o.x0, 90);
                    EXPECT_EQ(o.x1, 110);
                    EXPECT_EQ(o.y0, 10);
                    EXPECT_EQ(o.y1, 50);
                  }},
        FieldCase{"LineEnd", model::KIND_LINE, "y1", "10", line_10_10_30_50,
                  [](const EditorObject& o) {
                    // Moving one end leaves the other in place. The line now runs from (10, 10) to
                    // (30, 10), so the stored length and angle must be worked out again as 20 and
                    // 0.
                    EXPECT_EQ(o.y1, 10);
                    EXPECT_EQ(o.line_length, 20);
                    EXPECT_EQ(o.line_angle, 0);
                  }},
        FieldCase{"TriangleByCentroid", model::KIND_TRIANGLE, "cx", "50", tri_0_30_60,
                  [](const EditorObject& o) {
                    // The centroid goes from 30 to 50, so each corner shifts by 20 and the shape
                    // is unchanged.
                    EXPECT_EQ(o.tx0, 20);
                    EXPECT_EQ(o.tx1, 50);
                    EXPECT_EQ(o.tx2, 80);
                  }},
        FieldCase{"TriangleXIgnored", model::KIND_TRIANGLE, "x", "5", tri_0_30_60,
                  [](const EditorObject& o) { EXPECT_EQ(o.tx0, 0); }},
        FieldCase{"TextboxRot", model::KIND_TEXTBOX, "rot", "-90", nullptr,
                  [](const EditorObject& o) { EXPECT_EQ(o.rotation, 270); }},
        FieldCase{"ListWidthFloor", model::KIND_LIST, "list_w", "10", nullptr,
                  [](const EditorObject& o) { EXPECT_GE(o.list_w, 40); }}),
    [](const auto& info) { return info.param.name; });

// The table's suite is registered as Fields/FieldApply, so this plain TEST can share the name
// without mixing two fixture classes in one suite.
TEST(FieldApply, TextRenamesTheTextboxAfterIt) {
  Project p;
  EditorObject& o = model::append_object(p.state(), EditorObject{.name = "T", .kind = std::string(model::KIND_TEXTBOX)});
  // The textbox is looked up by its old name, and the edit then changes that name, so the checks
  // go through the reference and not through a second lookup.
  apply_sel_field(p.model, "T", "text", "Play now");
  EXPECT_EQ(o.text, "Play now");
  EXPECT_EQ(o.name, "Play now");
}

// The project does hold a rectangle, so falling back to some other object would show up as an x of
// 5.
TEST(FieldApply, UnknownObjectChangesNothing) {
  Project p;
  EditorObject& r = p.rect("R", 100, 100);
  apply_sel_field(p.model, "Nope", "x", "5");
  EXPECT_EQ(r.x, 100);
}

}  // namespace
}  // namespace morlo::actions
