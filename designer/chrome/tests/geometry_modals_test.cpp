// designer/chrome/tests/geometry_modals_test.cpp — the Box Padding, Triangle Geometry, Rectangle
// Geometry and Points dialogs: their shared frame and target order, the texts their fields show,
// which field is hot, the edit binding and where their fields and buttons sit.
#include <gtest/gtest.h>

#include <functional>

#include "designer/chrome/chrome_text.h"
#include "designer/chrome/geometry_modals.h"
#include "designer/chrome/tests/chrome_fixture.h"

namespace morlo::chrome {
namespace {

using namespace detail;
using namespace testing;

// Checks four dialogs by putting their drawing and their targets into one list and matching the
// two by rectangle: a target gives the place, and the text or fill found there is what the user
// would see. Only the draw function gets the edit controller, so typed text shows up in the drawn
// texts while a target's edit_text still comes from the draft. The shared frame is tested once
// with a table of cases, and the sections after it cover what differs in each dialog. The expected
// positions rely on a 3840 x 2160 design window.
template <typename Register, typename Draw>
ChromeDrawLists both(Register reg, Draw draw, const ChromeState& state, scene::TextEditController* edit = nullptr) {
  ChromeDrawLists lists;
  draw(lists, state, edit);
  reg(lists, state);
  return lists;
}

// Wraps both() with this dialog's two functions. The result is a new list on each call, so a test
// that keeps pointers or references to targets has to store the list in a variable first.
ChromeDrawLists padding(const ChromeState& s, scene::TextEditController* e = nullptr) {
  return both(register_padding_picker_hits, draw_padding_picker, s, e);
}
ChromeDrawLists triangle(const ChromeState& s, scene::TextEditController* e = nullptr) {
  return both(register_tri_geom_hits, draw_tri_geom_modal, s, e);
}
ChromeDrawLists rectangle(const ChromeState& s, scene::TextEditController* e = nullptr) {
  return both(register_rect_geom_hits, draw_rect_geom_modal, s, e);
}
ChromeDrawLists points(const ChromeState& s, scene::TextEditController* e = nullptr) {
  return both(register_extra_geom_hits, draw_extra_geom_modal, s, e);
}

std::vector<std::string> field_texts(const ChromeDrawLists& lists, std::string_view kind) {
  std::vector<std::string> out;
  for (const HitTarget* h : hits_of(lists, kind)) {
    const ChromeText* t = text_in(lists, h->rect);
    out.push_back(t ? t->text : "<none>");
  }
  return out;
}

// Hot means a fill of exactly this rectangle in the hot button colour; a rectangle without a fill
// counts as not hot.
bool is_hot(const ChromeDrawLists& lists, const Rect& r) {
  const auto* fill = fill_of(lists, r);
  return fill && same_color(*fill->color, model::COL_BUTTON_HOT);
}

// Returns the targets' own index values, not their positions in the list, in registration order.
std::vector<int> hot_indices(const ChromeDrawLists& lists, std::string_view kind) {
  std::vector<int> out;
  for (const HitTarget* h : hits_of(lists, kind)) {
    if (is_hot(lists, h->rect)) out.push_back(h->index);
  }
  return out;
}

// Starts an edit bound by kind and state_index together; a dialog shows the buffer only in the
// field where both match. Keep the result in a variable, because drawing takes its address and
// writes the text position into its session.
scene::TextEditController editing(std::string kind, int state_index, std::string text) {
  scene::TextEditController edit([] { return 0.0; });
  edit.begin(std::move(kind), std::move(text), {.state_index = state_index});
  return edit;
}

// Makes keys k0, k1 and so on whose values equal their numbers, so a field's text tells which key
// it shows. Fields come from the "_keys" array and not from the other entries of the draft; with
// n_keys at 0 it is not written at all.
ChromeState points_state(int n_keys, std::string kind = {}) {
  ChromeState s;
  s.extra_geom_kind = std::move(kind);
  Json keys = Json::array();
  for (int i = 0; i < n_keys; ++i) {
    keys.push_back("k" + std::to_string(i));
    s.extra_geom_draft["k" + std::to_string(i)] = i;
  }
  if (n_keys > 0) s.extra_geom_draft["_keys"] = keys;
  return s;
}

// ---- the frame all four share ---------------------------------------------------------------------

struct FrameCase {
  // Names the test case and also selects the points dialog in the tests, which needs a draft with
  // keys before it has fields.
  const char* name;
  std::function<ChromeDrawLists(const ChromeState&)> build;
  // Takes no state, so for the points dialog it is right for three keys only.
  std::function<Rect()> dialog;
  const char* prefix;  // of the backdrop, OK, Cancel and close kinds
  const char* backdrop;
  const char* field_kind;
  // Field targets alone, without the backdrop and the three buttons.
  int fields;
  const char* title;
  double title_size;
};

class ModalFrameTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<FrameCase> {};

// Pins the target order by position: backdrop at 0, fields from 1, then OK, Cancel and close. With
// the five padding fields that makes 9 targets, with OK at 6.
TEST_P(ModalFrameTest, BackdropFirstThenFieldsThenButtonsOnTop) {
  const FrameCase& c = GetParam();
  const ChromeState state = std::string_view(c.name) == "points" ? points_state(3) : ChromeState{};
  const ChromeDrawLists lists = c.build(state);
  const Rect d = c.dialog();
  ASSERT_EQ(lists.hits.size(), static_cast<size_t>(c.fields + 4));
  EXPECT_EQ(lists.hits.front().kind, c.backdrop);
  EXPECT_EQ(lists.hits.front().rect, (Rect{0, 0, 3840, 2160}));
  for (int i = 0; i < c.fields; ++i) {
    EXPECT_EQ(lists.hits[1 + i].kind, c.field_kind);
    EXPECT_EQ(lists.hits[1 + i].index, i);
    EXPECT_TRUE(d.contains(lists.hits[1 + i].rect.x, lists.hits[1 + i].rect.y));
  }
  const std::string p = c.prefix;
  const size_t b = 1 + c.fields;
  EXPECT_EQ(lists.hits[b].kind, p + "_ok");
  // The 80 pixel buttons leave 20 between them and 20 to the right edge, and end 16 above the
  // bottom. For the padding dialog, which ends at (2130, 1250), OK starts at (1930, 1202).
  EXPECT_EQ(lists.hits[b].rect, (Rect{d.x1() - 200, d.y1() - 48, 80, 32}));
  EXPECT_EQ(lists.hits[b + 1].kind, p + "_cancel");
  EXPECT_EQ(lists.hits[b + 1].rect, (Rect{d.x1() - 100, d.y1() - 48, 80, 32}));
  EXPECT_EQ(lists.hits[b + 2].kind, p + "_close");
  const Rect close{d.x1() - 40, d.y + 12, 28, 28};
  EXPECT_EQ(lists.hits[b + 2].rect, close);

  // The opaque body comes first, the close box is red with its X, the title sits top-left.
  ASSERT_FALSE(lists.rectangles.empty());
  // Compares addresses, not just colours: the body has to be the very first rectangle, or it would
  // cover what was drawn before it.
  EXPECT_EQ(fill_of(lists, d), &lists.rectangles.front());
  EXPECT_TRUE(same_color(*lists.rectangles.front().color, model::COL_PANEL));
  ASSERT_NE(fill_of(lists, close), nullptr);
  EXPECT_TRUE(same_color(*fill_of(lists, close)->color, CLOSE_RED));
  EXPECT_EQ(texts_in(lists, close), std::vector<std::string>{"X"});
  const ChromeText& title = lists.texts.front();
  EXPECT_EQ(title.text, c.title);
  EXPECT_EQ(title.options.position.x, d.x + 16);
  EXPECT_EQ(title.options.position.y, d.y + 14);
  EXPECT_EQ(title.options.font_size, c.title_size);
  EXPECT_TRUE(title.options.bold);
}

// Uses eight points keys, the largest number of fields that dialog shows. Its last field then ends
// at 56 + 46 * 7 + 36 = 414 and OK starts at 466 - 48 = 418, which leaves exactly the 4 pixels
// asked for below.
TEST_P(ModalFrameTest, FieldsStayInsideTheDialogAndClearOfTheButtons) {
  const FrameCase& c = GetParam();
  const ChromeState state = std::string_view(c.name) == "points" ? points_state(8) : ChromeState{};
  const ChromeDrawLists lists = c.build(state);
  // The points dialog's height depends on its keys, so its rectangle must come from the same state
  // that was drawn.
  const Rect d = std::string_view(c.name) == "points" ? extra_geom_dialog(state) : c.dialog();
  const Rect ok = hit(lists, std::string(c.prefix) + "_ok").rect;
  for (const HitTarget* f : hits_of(lists, c.field_kind)) {
    EXPECT_GE(f->rect.x, d.x) << f->index;
    EXPECT_LE(f->rect.x1(), d.x1()) << f->index;
    EXPECT_LE(f->rect.y1() + 4, ok.y) << "field " << f->index << " runs into the button row";
  }
}

// The builders are wrapped in lambdas because a default argument is lost when a function is stored
// in std::function, and the table calls them with the state alone. The points case fixes its
// rectangle at three keys to match points_state(3), and it is the one with an 18 px title.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, ModalFrameTest,
    ::testing::Values(
        FrameCase{"padding", [](const ChromeState& s) { return padding(s); }, model::padding_picker_rect,
                  "pad_picker", "pad_picker_backdrop", "pad_field", 5, "Box Padding", 20},
        FrameCase{"triangle", [](const ChromeState& s) { return triangle(s); }, model::triangle_geom_modal_rect,
                  "tri_geom", "tri_geom_backdrop", "tri_geom_field", 9, "Triangle Geometry", 20},
        FrameCase{"rectangle", [](const ChromeState& s) { return rectangle(s); }, model::rectangle_geom_modal_rect,
                  "rect_geom", "rect_geom_backdrop", "rect_geom_field", 5, "Rectangle Geometry", 20},
        FrameCase{"points", [](const ChromeState& s) { return points(s); }, [] { return model::extra_geom_modal_rect(3); },
                  "extra_geom", "extra_geom_backdrop", "extra_geom_field", 3, "Points", 18}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Box Padding ---------------------------------------------------------------------------------

struct PadTextCase {
  const char* name;
  // Top, Bottom, Left, Right. All has no value of its own here and shows the first entry.
  std::array<double, 4> draft;
  std::vector<std::string> shown;  // Top, Bottom, Left, Right, All
};

class PaddingTextTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<PadTextCase> {};

// The drawn text and the text an edit starts from must be the same. Numbers keep six significant
// digits and drop trailing zeros, so 1.23456789 gives 1.23457, 4.0 gives 4 and 1e20 gives 1e+20.
TEST_P(PaddingTextTest, FieldsShowTheDraftAndAllShowsTheTop) {
  ChromeState s;
  s.pad_draft = GetParam().draft;
  const ChromeDrawLists lists = padding(s);
  EXPECT_EQ(field_texts(lists, "pad_field"), GetParam().shown);
  std::vector<std::string> edit_texts;
  for (const HitTarget* h : hits_of(lists, "pad_field")) edit_texts.push_back(h->edit_text);
  EXPECT_EQ(edit_texts, GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Drafts, PaddingTextTest,
    ::testing::Values(PadTextCase{"default", {4, 4, 4, 4}, {"4", "4", "4", "4", "4"}},
                      PadTextCase{"all_is_top", {2, 6, 4, 4}, {"2", "6", "4", "4", "2"}},
                      PadTextCase{"fraction_and_whole", {2.5, 4.0, 0.125, 10}, {"2.5", "4", "0.125", "10", "2.5"}},
                      PadTextCase{"six_digits", {1.23456789, -3, 1e20, 0}, {"1.23457", "-3", "1e+20", "0", "1.23457"}}),
    [](const auto& info) { return std::string(info.param.name); });

class PaddingHotTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<int> {};

// -1 stands for no focus and must leave all five fields plain; 0 to 3 are the four sides and 4 is
// All.
TEST_P(PaddingHotTest, OnlyTheFocusedChannelIsHot) {
  ChromeState s;
  s.pad_field = GetParam();
  const std::vector<int> want = GetParam() < 0 ? std::vector<int>{} : std::vector<int>{GetParam()};
  EXPECT_EQ(hot_indices(padding(s), "pad_field"), want);
}

INSTANTIATE_TEST_SUITE_P(Channels, PaddingHotTest, ::testing::Values(-1, 0, 1, 2, 3, 4));

TEST_F(SyntheticAtlasTest, PaddingRowsLabelsAndFieldTargets) {
  const ChromeDrawLists lists = padding({});
  // Centred in the window: (3840 - 420) / 2 = 1710 and (2160 - 340) / 2 = 910. The literals below
  // build on these two numbers.
  EXPECT_EQ(model::padding_picker_rect(), (Rect{1710, 910, 420, 340}));
  const auto fields = hits_of(lists, "pad_field");
  ASSERT_EQ(fields.size(), 5u);
  const char* labels[] = {"Top", "Bottom", "Left", "Right", "All"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(fields[i]->rect, (Rect{1710 + 108, 910 + 72 + 42 * i, 120, 32}));
    // The edit kind differs from the target kind here, so an edit of this dialog has to be started
    // as "pad_channel" and not as "pad_field".
    EXPECT_EQ(fields[i]->edit_kind, "pad_channel");
    EXPECT_EQ(fields[i]->font_size, 14);
    EXPECT_FALSE(fields[i]->bold);
    // The text point is the field's centre, half of 120 across and half of 32 down.
    EXPECT_EQ(fields[i]->text_x, fields[i]->rect.x + 60);
    EXPECT_EQ(fields[i]->text_y, fields[i]->rect.y + 16);
    bool found = false;
    for (const ChromeText& t : lists.texts) {
      // Both text and place are compared, so a label drawn beside the wrong field is not accepted.
      found |= t.text == labels[i] && t.options.position.x == 1738 && t.options.position.y == fields[i]->rect.y + 8;
    }
    EXPECT_TRUE(found) << labels[i];
  }
}

// State index 1 is Bottom, so only that field shows the buffer and the others keep the default 4.
// Drawing also moves the session to the field's centre and makes it bold, although the target
// itself is not bold.
TEST_F(SyntheticAtlasTest, PaddingEditShowsTypedTextAtItsFieldCentre) {
  auto edit = editing("pad_channel", 1, "12.5");
  const ChromeDrawLists lists = padding({}, &edit);
  EXPECT_EQ(field_texts(lists, "pad_field"), (std::vector<std::string>{"4", "12.5", "4", "4", "4"}));
  const Rect bottom = hits_of(lists, "pad_field")[1]->rect;
  EXPECT_EQ(edit.session->x, bottom.x + 60);
  EXPECT_EQ(edit.session->y, bottom.y + 16);
  EXPECT_EQ(edit.session->anchor, "center");
  EXPECT_EQ(edit.session->font_size, 14);
  EXPECT_TRUE(edit.session->bold);
  // The edit alone does not make the field hot in this dialog.
  EXPECT_TRUE(hot_indices(lists, "pad_field").empty());

  // The same index under another dialog's kind must not bind: Bottom keeps its draft value and the
  // session's position is left untouched.
  auto other = editing("rect_geom_field", 1, "99");
  EXPECT_EQ(field_texts(padding({}, &other), "pad_field")[1], "4");
  EXPECT_EQ(other.session->x, 0);
}

struct PressCase {
  const char* name;
  int dx, dy;  // from the dialog's top-left; negative: outside it
  const char* kind;
  int index;
};

class PaddingPressTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<PressCase> {};

// The backdrop lies under the whole dialog, so a control is found only if the lookup prefers
// targets registered after it. The title, the labels and the body register nothing, so a press
// there reports the backdrop just as one outside the dialog does.
TEST_P(PaddingPressTest, PressesLandOnControlsOrTheBackdrop) {
  const ChromeDrawLists lists = padding({});
  const Rect d = model::padding_picker_rect();
  const HitTarget* h = hit_target_at(lists, d.x + GetParam().dx, d.y + GetParam().dy);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->kind, GetParam().kind);
  EXPECT_EQ(h->index, GetParam().index);
}

// Fields span 108 to 228 across and OK spans 220 to 300, so x = 225 lies in both columns and only
// the height separates them: All ends at 272 and OK starts at 292.
INSTANTIATE_TEST_SUITE_P(
    Points, PaddingPressTest,
    ::testing::Values(PressCase{"outside", -300, -200, "pad_picker_backdrop", 0},
                      PressCase{"on_the_title", 40, 20, "pad_picker_backdrop", 0},
                      PressCase{"on_a_label", 40, 82, "pad_picker_backdrop", 0},
                      PressCase{"right_of_the_fields", 300, 120, "pad_picker_backdrop", 0},
                      PressCase{"all_field", 160, 270, "pad_field", 4},
                      // Where OK once lay over the Right and All fields, they now take the press.
                      PressCase{"right_field_right_edge", 225, 214, "pad_field", 3},
                      PressCase{"all_field_right_edge", 225, 260, "pad_field", 4},
                      PressCase{"ok", 240, 300, "pad_picker_ok", 0},
                      PressCase{"close", 400, 20, "pad_picker_close", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Triangle Geometry ---------------------------------------------------------------------------

TEST_F(SyntheticAtlasTest, TriangleEmptyDraftShowsZeros) {
  // Three points, three lengths and three angles, in channel order; only the angles carry the
  // degree sign.
  const std::vector<std::string> want = {"[0, 0]", "[0, 0]", "[0, 0]", "0", "0", "0", "0\u00B0", "0\u00B0", "0\u00B0"};
  EXPECT_EQ(field_texts(triangle({}), "tri_geom_field"), want);
  ChromeState nulls;
  // A draft that is JSON null must read like one without values, not fail on the key lookup.
  nulls.tri_geom_draft = Json();
  EXPECT_EQ(field_texts(triangle(nulls), "tri_geom_field"), want);
}

struct TriTextCase {
  const char* name;
  const char* key;
  Json value;
  const char* shown;
  // Differs from shown for angles only, where the degree sign is left out so that the edit starts
  // from a plain number.
  const char* edit_text;
};

class TriangleTextTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<TriTextCase> {};

// Sets one key and finds its field by that key, so the other eight stay at their zero forms.
TEST_P(TriangleTextTest, ValuesShowInTheirKindsForm) {
  const TriTextCase& c = GetParam();
  ChromeState s;
  s.tri_geom_draft[c.key] = c.value;
  const ChromeDrawLists lists = triangle(s);
  const HitTarget& h = hit(lists, "tri_geom_field", c.key);
  ASSERT_NE(text_in(lists, h.rect), nullptr);
  EXPECT_EQ(text_in(lists, h.rect)->text, c.shown);
  EXPECT_EQ(h.edit_text, c.edit_text);
}

// Values are rounded to one decimal, and a value that is whole or nearly so loses its fraction:
// 59.9999999 becomes 60. 60.25 lies exactly halfway and goes to the even digit, 60.2. 100.04 is
// not near enough to a whole number and stays 100.0, while -20 has no decimals. A point that is
// not a pair falls back to zeros.
INSTANTIATE_TEST_SUITE_P(
    Values, TriangleTextTest,
    ::testing::Values(TriTextCase{"near_whole_angle", "a1", 59.9999999, "60\u00B0", "60"},
                      TriTextCase{"halfway_angle_to_even", "a2", 60.25, "60.2\u00B0", "60.2"},
                      TriTextCase{"length", "l3", 12.5, "12.5", "12.5"},
                      TriTextCase{"point", "p2", Json::array({100.04, -20}), "[100.0, -20]", "[100.0, -20]"},
                      TriTextCase{"point_not_a_pair", "p1", Json("x"), "[0, 0]", "[0, 0]"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SyntheticAtlasTest, TriangleAngleTwoTargetStartsFromTheBareNumber) {
  ChromeState s;
  s.tri_geom_draft["a2"] = 45;
  const ChromeDrawLists lists = triangle(s);
  const HitTarget& a2 = hit(lists, "tri_geom_field", "a2");
  // Angles are the third section and a2 its second column: 2 * 3 + 1 = 7.
  EXPECT_EQ(a2.index, 7);
  EXPECT_EQ(a2.edit_kind, "tri_geom_field");
  EXPECT_EQ(a2.edit_text, "45");
  EXPECT_EQ(a2.font_size, 14);
  EXPECT_FALSE(a2.bold);
  // Section by section, column by column: the targets run in channel order with their keys.
  const auto fields = hits_of(lists, "tri_geom_field");
  for (int ch = 0; ch < 9; ++ch) {
    EXPECT_EQ(fields[ch]->index, ch);
    EXPECT_EQ(fields[ch]->name, TRI_GEOM_FIELDS[ch].key);
  }
}

TEST_F(SyntheticAtlasTest, TriangleGridColumnsRowsAndLabels) {
  const Rect d = model::triangle_geom_modal_rect();
  const ChromeDrawLists lists = triangle({});
  const auto fields = hits_of(lists, "tri_geom_field");
  for (int ch = 0; ch < 9; ++ch) {
    const int r = ch / 3, c = ch % 3;
    // The column step of 194 is a 182 pixel field and a gap of 12. Channel 7 has r = 2 and c = 1,
    // so it sits at d.x + 318, d.y + 210.
    EXPECT_EQ(fields[ch]->rect, (Rect{d.x + 124 + 194 * c, d.y + 82 + 64 * r, 182, 32})) << ch;
  }
  // "Point 1" is 7 bold 12 px characters of 12 px: centred over the first column.
  bool label = false, title = false;
  for (const ChromeText& t : lists.texts) {
    label |= t.text == "Point 1" && t.options.position.x == d.x + 124 + 91 - 42 && t.options.position.y == d.y + 64;
    title |= t.text == "Angles:" && t.options.position.x == d.x + 24 && t.options.position.y == d.y + 210 + 6;
  }
  EXPECT_TRUE(label);
  EXPECT_TRUE(title);
}

struct WidthCase {
  int dialog_w;
  int field_w;
};

class TriangleWidthTest : public ::testing::TestWithParam<WidthCase> {};

// Calls the layout function with a made-up rectangle, so it needs no atlas or window. Column
// positions follow from the field width: the first is 124 right of the dialog's x of 10, and the
// next ones are a field and a 12 pixel gap further on.
TEST_P(TriangleWidthTest, FieldsNeverNarrowerThanAHundred) {
  const TriGeomLayout lay = tri_geom_layout(Rect{10, 20, GetParam().dialog_w, 560});
  EXPECT_EQ(lay.field_w, GetParam().field_w);
  EXPECT_EQ(lay.column_x, (std::array<int, 3>{134, 134 + lay.field_w + 12, 134 + 2 * (lay.field_w + 12)}));
}

// The widths fit (w - 172) / 3 cut to whole pixels: 720 gives 548 / 3 = 182, 723 gives 183 and 724
// gives 184. 472 gives exactly 100, and 400 would give 76 and is held at 100.
INSTANTIATE_TEST_SUITE_P(Widths, TriangleWidthTest,
                         ::testing::Values(WidthCase{720, 182}, WidthCase{724, 184}, WidthCase{723, 183},
                                           WidthCase{472, 100}, WidthCase{400, 100}, WidthCase{100, 100}));

// Typed text and the hot fill are separate here: the edit replaces the text of channel 7, but the
// fill changes only once tri_geom_field names it. The Rectangle and Points dialogs differ, where
// an edit alone is enough.
TEST_F(SyntheticAtlasTest, TriangleEditShowsTypedTextButOnlyFocusMakesHot) {
  auto edit = editing("tri_geom_field", 7, "33");
  ChromeState s;
  const ChromeDrawLists lists = triangle(s, &edit);
  const HitTarget& a2 = hit(lists, "tri_geom_field", "a2");
  EXPECT_EQ(text_in(lists, a2.rect)->text, "33");
  // Half of the 182 pixel field.
  EXPECT_EQ(edit.session->x, a2.rect.x + 91);
  EXPECT_TRUE(hot_indices(lists, "tri_geom_field").empty());
  s.tri_geom_field = 7;
  EXPECT_EQ(hot_indices(triangle(s, &edit), "tri_geom_field"), std::vector<int>{7});
}

// ---- Rectangle Geometry --------------------------------------------------------------------------

TEST_F(SyntheticAtlasTest, RectangleEmptyDraftShowsZeros) {
  EXPECT_EQ(field_texts(rectangle({}), "rect_geom_field"),
            (std::vector<std::string>{"[0, 0]", "[0, 0]", "[0, 0]", "0", "0"}));
}

// Keys absent from the draft, here tl and br, show zeros beside the ones that are set. 80.25 is
// halfway and goes to the even digit, 80.2, while 200 keeps no decimals.
TEST_F(SyntheticAtlasTest, RectangleLinesTargetsAndValues) {
  ChromeState s;
  s.rect_geom_draft = Json{{"center", {750, 750.5}}, {"w", 200}, {"h", 80.25}};
  const ChromeDrawLists lists = rectangle(s);
  EXPECT_EQ(field_texts(lists, "rect_geom_field"),
            (std::vector<std::string>{"[750, 750.5]", "[0, 0]", "[0, 0]", "200", "80.2"}));
  const Rect d = model::rectangle_geom_modal_rect();
  const HitTarget& w = hit(lists, "rect_geom_field", "w");
  EXPECT_EQ(w.index, 3);
  EXPECT_EQ(w.edit_kind, "rect_geom_field");
  EXPECT_EQ(w.edit_text, "200");
  // Lines are 46 apart, so Width, the fourth, starts at 52 + 138 = 190 below the dialog's top.
  EXPECT_EQ(w.rect, (Rect{d.x + 106, d.y + 52 + 46 * 3, 506, 32}));
  bool title = false;
  for (const ChromeText& t : lists.texts) {
    title |= t.text == "Width:" && t.options.position.x == d.x + 16 && t.options.position.y == w.rect.y + 6;
  }
  EXPECT_TRUE(title);
}

// A field is hot when it is edited or focused. With the focus on 1 and the edit on 4 both are hot,
// so the focus does not replace the edit's mark.
TEST_F(SyntheticAtlasTest, RectangleEditedFieldIsHotWithoutFocus) {
  auto edit = editing("rect_geom_field", 4, "9");
  ChromeState s;
  ASSERT_EQ(s.rect_geom_field, -1);
  const ChromeDrawLists lists = rectangle(s, &edit);
  EXPECT_EQ(hot_indices(lists, "rect_geom_field"), std::vector<int>{4});
  EXPECT_EQ(text_in(lists, hit(lists, "rect_geom_field", "h").rect)->text, "9");
  s.rect_geom_field = 1;
  EXPECT_EQ(hot_indices(rectangle(s, &edit), "rect_geom_field"), (std::vector<int>{1, 4}));
}

// Every geometry dialog draws its OK and Cancel alike, and the All field of Box Padding ends well
// above them.
TEST_F(SyntheticAtlasTest, GeometryDialogsShareOneOkAndCancel) {
  ChromeState pts;
  pts.extra_geom_kind = "line";
  // The points dialog gets a key and a value so that it is compared with a field in place, like
  // the other three.
  pts.extra_geom_draft = Json{{"_keys", {"start"}}, {"_labels", {"Start"}}, {"start", {1, 2}}};
  const std::pair<const char*, ChromeDrawLists> dialogs[] = {
      {"pad_picker", padding({})}, {"tri_geom", triangle({})}, {"rect_geom", rectangle({})},
      {"extra_geom", points(pts)}};
  for (const auto& [prefix, lists] : dialogs) {
    const Rect ok = hit(lists, std::string(prefix) + "_ok").rect;
    const Rect cancel = hit(lists, std::string(prefix) + "_cancel").rect;
    EXPECT_TRUE(same_color(*fill_of(lists, ok)->color, model::COL_BUTTON_HOT)) << prefix;
    EXPECT_TRUE(same_color(text_in(lists, ok)->options.color, model::COL_TEXT)) << prefix;
    EXPECT_EQ(text_in(lists, ok)->options.font_size, 14) << prefix;
    EXPECT_TRUE(same_color(*fill_of(lists, cancel)->color, model::COL_BUTTON)) << prefix;
    EXPECT_TRUE(same_color(text_in(lists, cancel)->options.color, model::COL_DIM)) << prefix;
    EXPECT_EQ(text_in(lists, cancel)->options.font_size, 13) << prefix;
  }
  const ChromeDrawLists pad = padding({});
  // All ends at 72 + 42 * 4 + 32 = 272 and OK starts at 340 - 48 = 292, so the gap is 20 and the
  // limit leaves 4 to spare.
  EXPECT_GE(hit(pad, "pad_picker_ok").rect.y - hits_of(pad, "pad_field")[4]->rect.y1(), 16);
}

// ---- Points --------------------------------------------------------------------------------------

TEST_F(SyntheticAtlasTest, PointsWithoutKeysIsAnEmptyDialog) {
  ChromeState s;
  const ChromeDrawLists lists = points(s);
  const Rect d = extra_geom_dialog(s);
  EXPECT_EQ(d.w, 480);
  // The same height as with one key, so the dialog does not shrink below that.
  EXPECT_EQ(d.h, 268);
  EXPECT_TRUE(hits_of(lists, "extra_geom_field").empty());
  std::vector<std::string> kinds;
  for (const HitTarget& h : lists.hits) kinds.push_back(h.kind);
  EXPECT_EQ(kinds, (std::vector<std::string>{"extra_geom_backdrop", "extra_geom_ok", "extra_geom_cancel",
                                             "extra_geom_close"}));
  std::vector<std::string> texts;
  for (const ChromeText& t : lists.texts) texts.push_back(t.text);
  // Texts come in drawing order, with the close box's X before OK and Cancel, whereas the close
  // target is registered last.
  EXPECT_EQ(texts, (std::vector<std::string>{"Points", "X", "OK", "Cancel"}));
}

struct ExtraTextCase {
  const char* name;
  Json value;
  const char* shown;
};

class PointsTextTest : public ::testing::TestWithParam<ExtraTextCase> {};

// Tests the formatting function directly, so no atlas or dialog is needed.
TEST_P(PointsTextTest, ValuesShowAsPairsNumbersOrText) {
  EXPECT_EQ(extra_geom_display(GetParam().value), GetParam().shown);
}

// Only the first two numbers of an array are shown. Numbers keep six significant digits, which
// turns 7.0000001 into 7, and text that reads as a number is formatted like one, so "3.50" becomes
// 3.5. Other text is shown unchanged.
INSTANTIATE_TEST_SUITE_P(Values, PointsTextTest,
                         ::testing::Values(ExtraTextCase{"pair_of_three", Json::array({120, 80, 0}), "[120, 80]"},
                                           ExtraTextCase{"whole_float", Json(12.0), "12"},
                                           ExtraTextCase{"fraction", Json(2.5), "2.5"},
                                           ExtraTextCase{"near_whole", Json(7.0000001), "7"},
                                           ExtraTextCase{"six_digits", Json(0.1234567), "0.123457"},
                                           ExtraTextCase{"number_text", Json("3.50"), "3.5"},
                                           ExtraTextCase{"word", Json("auto"), "auto"},
                                           ExtraTextCase{"missing", Json(), ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct TitleCase {
  const char* kind;
  const char* title;
};

class PointsTitleTest : public ::testing::TestWithParam<TitleCase> {};

// The first letter is raised and the rest lowered, so "LINE" becomes "Line Points".
TEST_P(PointsTitleTest, KindWordCapitalisedBeforePoints) {
  EXPECT_EQ(extra_geom_title(GetParam().kind), GetParam().title);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PointsTitleTest,
                         ::testing::Values(TitleCase{"poly", "Poly Points"}, TitleCase{"underline", "Underline Points"},
                                           TitleCase{"LINE", "Line Points"}, TitleCase{"", "Points"}));

struct HeightCase {
  int keys;
  int height;
};

class PointsHeightTest : public SyntheticAtlasTest, public ::testing::WithParamInterface<HeightCase> {};

// OK is placed from the dialog's bottom edge, so it must move down as the dialog grows; the dialog
// itself stays centred in the 2160 pixel height.
TEST_P(PointsHeightTest, DialogGrowsWithTheShownFields) {
  const ChromeState s = points_state(GetParam().keys);
  const Rect d = extra_geom_dialog(s);
  EXPECT_EQ(d.h, GetParam().height);
  EXPECT_EQ(d.y, (2160 - d.h) / 2);
  const ChromeDrawLists lists = points(s);
  EXPECT_EQ(hit(lists, "extra_geom_ok").rect.y1(), d.y1() - 16);
}

// Up to four keys the heights fit 220 + 48 per key, so 3 gives 364. They then stop at 420 until
// the fields need more: eight end at 414, and 4 pixels of gap plus 48 for the button row make 466.
// Ten keys show eight fields, hence the same height.
INSTANTIATE_TEST_SUITE_P(Keys, PointsHeightTest,
                         ::testing::Values(HeightCase{1, 268}, HeightCase{3, 364}, HeightCase{4, 412},
                                           HeightCase{5, 420}, HeightCase{7, 420}, HeightCase{8, 466},
                                           HeightCase{10, 466}));

// Keys past the eighth get neither a target nor a text. Since k8 has the value 8, finding "k8" or
// "8" among the texts would mean that a ninth row was drawn.
TEST_F(SyntheticAtlasTest, PointsTenKeysShowAndTargetEight) {
  const ChromeState s = points_state(10, "grid");
  const ChromeDrawLists lists = points(s);
  const auto fields = hits_of(lists, "extra_geom_field");
  ASSERT_EQ(fields.size(), 8u);
  const Rect d = extra_geom_dialog(s);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(fields[i]->index, i);
    EXPECT_EQ(fields[i]->name, "k" + std::to_string(i));
    EXPECT_EQ(fields[i]->edit_text, std::to_string(i));
    EXPECT_TRUE(fields[i]->bold);
    // The field ends 24 before the right edge of the 480 pixel dialog: 126 + 330 = 456.
    EXPECT_EQ(fields[i]->rect, (Rect{d.x + 126, d.y + 56 + 46 * i, 330, 36}));
  }
  for (const ChromeText& t : lists.texts) {
    EXPECT_NE(t.text, "k8");
    EXPECT_NE(t.text, "8");
  }
  EXPECT_EQ(lists.texts.front().text, "Grid Points");
}

// Labels are matched to keys by position, so a "_labels" array shorter than "_keys" leaves the
// later rows with their key as label. A key without a value, here "end", still gets its row and
// target.
TEST_F(SyntheticAtlasTest, PointsLabelsFallBackToKeys) {
  ChromeState s;
  s.extra_geom_draft = Json{{"_keys", {"start", "end", "length"}},
                            {"_labels", {"Start"}},
                            {"start", {10, 20}},
                            {"length", 50}};
  const ChromeDrawLists lists = points(s);
  const auto fields = hits_of(lists, "extra_geom_field");
  ASSERT_EQ(fields.size(), 3u);
  EXPECT_EQ(field_texts(lists, "extra_geom_field"), (std::vector<std::string>{"[10, 20]", "", "50"}));
  const char* want[] = {"Start", "end", "length"};
  for (int i = 0; i < 3; ++i) {
    bool found = false;
    for (const ChromeText& t : lists.texts) {
      // Labels start 102 left of their field, which is 24 inside the dialog's left edge.
      found |= t.text == want[i] && t.options.position.x == fields[i]->rect.x - 102 &&
               t.options.position.y == fields[i]->rect.y + 8;
    }
    EXPECT_TRUE(found) << want[i];
  }
}

// Focus on row 0 and an edit on row 2 make both hot, and only the edited row swaps its draft value
// for the buffer.
TEST_F(SyntheticAtlasTest, PointsEditedAndFocusedRowsAreHot) {
  ChromeState s = points_state(4);
  s.extra_geom_field = 0;
  auto edit = editing("extra_geom_field", 2, "77");
  const ChromeDrawLists lists = points(s, &edit);
  EXPECT_EQ(hot_indices(lists, "extra_geom_field"), (std::vector<int>{0, 2}));
  EXPECT_EQ(field_texts(lists, "extra_geom_field"), (std::vector<std::string>{"0", "1", "77", "3"}));
  const Rect f = hits_of(lists, "extra_geom_field")[2]->rect;
  // The centre of a 330 x 36 field, so 165 across and 18 down; these fields are taller than the 32
  // pixel ones of the other dialogs.
  EXPECT_EQ(edit.session->x, f.x + 165);
  EXPECT_EQ(edit.session->y, f.y + 18);
}

}  // namespace
}  // namespace morlo::chrome
