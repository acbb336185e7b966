// designer/model/tests/object_ops_test.cpp — making, naming, finding, selecting, deleting, reordering
// and cloning objects of the current state, and the hooks the scene library fills in.
#include "designer/model/object_ops.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/model/bind_groups.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/tests/record_compare.h"

namespace morlo::model {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// A model opened on one state with the given conditions (on when listed in `on`).
EditorModel model_with_conditions(std::vector<std::string> names, std::vector<std::string> on = {}) {
  // Opens a default model; its initial state is current at once, so the tests can add objects
  // without creating a state first.
  EditorModel model;
  for (const std::string& name : names) {
    // Conditions go straight into the current state, in the order of `names`. A name that stands
    // only in `on` is ignored: {"A", "B", "C"} with {"A", "B"} gives A and B on and C off.
    model.current().conditions.push_back(
        {.name = name, .active = std::find(on.begin(), on.end(), name) != on.end()});
  }
  return model;
}

// Lists the current state's objects as "kind:name" in the order they are held, so a single
// ElementsAre checks which objects exist, what they are called and how they are ordered.
std::vector<std::string> names_of(EditorModel& model) {
  std::vector<std::string> names;
  for (const ObjectPtr& o : model.current().objects) names.push_back(o->kind + ":" + o->name);
  return names;
}

// Restores the process-wide hooks after a test that installs some.
class ObjectOpsTest : public ::testing::Test {
 protected:
  // Some tests install lambdas that capture their own locals by reference. Resetting the hooks
  // here keeps a later test from calling one after those locals are gone.
  void TearDown() override { object_hooks() = {}; }
};

// ---- naming ---------------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, TextboxesAreNamedAfterTheirTextAndUniquePerKind) {
  EditorModel model;
  EXPECT_EQ(add_textbox(model, {.text = "Play"})->name, "Play");
  // The first holder of a name carries no number, so the second one is "Play 2", not "Play 1".
  EXPECT_EQ(add_textbox(model, {.text = "Play"})->name, "Play 2");
  EXPECT_EQ(add_rectangle(model)->name, "Rect 1");
  // The reference is a key: kind, U+001F, name. The rectangle may become plain "Play" although a
  // textbox already has that name, because uniqueness is kept per kind.
  ASSERT_TRUE(rename_object(model, "rectangle\x1fRect 1", "Play"));
  EXPECT_THAT(names_of(model), ElementsAre("textbox:Play", "textbox:Play 2", "rectangle:Play"));
  // Textbox names come from their text, so making two of them leaves the counter untouched.
  EXPECT_EQ(model.counters.get("textbox"), 0);
}

TEST_F(ObjectOpsTest, LongAndBlankTextsMakeOneLineNames) {
  EditorModel model;
  const std::string long_text(100, 'x');
  const std::string name = add_textbox(model, {.text = long_text})->name;
  // The limit is 64 characters with the ellipsis counted in: 63 are kept and the mark is the 64th.
  // A name of exactly 64 characters stays whole, as checked below.
  EXPECT_EQ(name, std::string(63, 'x') + "\u2026");
  // Nothing is left after trimming, so the fallback "Txt" is used. It then goes through the same
  // numbering, which makes the next blank text "Txt 2".
  EXPECT_EQ(add_textbox(model, {.text = "  \t "})->name, "Txt");
  EXPECT_EQ(add_textbox(model, {.text = "\n"})->name, "Txt 2");
  // Any run of whitespace, line breaks and tabs included, shrinks to one space, and the ends are
  // trimmed.
  EXPECT_EQ(add_textbox(model, {.text = " Two\n\tlines  here "})->name, "Two lines here");
  EXPECT_EQ(sanitize_object_name(std::string(64, 'y')), std::string(64, 'y'));
  // Length is counted in characters, not bytes. The "ü" takes two bytes in UTF-8, yet 62 more
  // letters and the ellipsis still fit after it; counting bytes could also cut a character in
  // half.
  EXPECT_EQ(sanitize_object_name("ü" + std::string(70, 'e'), "Obj"), "ü" + std::string(62, 'e') + "\u2026");
  EXPECT_EQ(sanitize_object_name("", "Rect"), "Rect");
}

TEST_F(ObjectOpsTest, RenameKeepsNamesUniqueWithinTheKind) {
  EditorModel model;
  add_textbox(model, {.text = "Back"});
  add_textbox(model, {.text = "Play"});
  add_rectangle(model);
  // Puts a rectangle on the name that the textbox is about to take, to show that it does not push
  // the textbox on to "Play 3".
  rename_object(model, "Rect 1", "Play 2");
  // The new name is trimmed to "Play", which the other textbox holds, so it becomes "Play 2". The
  // literal is split after \x1f because B, a and c are hex digits and would otherwise be read as
  // part of the escape.
  EXPECT_EQ(rename_object(model, "textbox\x1f" "Back", "  Play  "), std::optional<std::string>("Play 2"));
  // An object's own name does not count as taken, so renaming it to what it is already called
  // changes nothing and adds no further number.
  EXPECT_EQ(rename_object(model, "Play 2", "Play 2"), std::optional<std::string>("Play 2"));
  EXPECT_FALSE(rename_object(model, "Nobody", "X"));
  // A blank new name is refused; it is not replaced by a fallback as blank text is when a textbox
  // is made.
  EXPECT_FALSE(rename_object(model, "Play", "   "));
  EXPECT_FALSE(rename_object(model, "", "X"));
}

TEST_F(ObjectOpsTest, RenameCarriesSelectionsAndValueControls) {
  // Runs once with the bare name and once with the full key; both must lead to the same updates.
  for (const std::string reference : {"Back", "textbox\x1f" "Back"}) {
    EditorModel model;
    add_textbox(model, {.text = "Back"});
    model.current().variables.push_back(
        {.name = "V", .value_controls = {{.value = 2, .mode = "hover", .hitboxes = {"Back", "Other"}}}});
    model.global_variables.push_back({.name = "G", .value_controls = {{.value = 3, .mode = "click", .hitboxes = {"Back"}}}});
    // Stored here as a bare name, but expected as a full key after the rename. The object
    // selection needs no setup because adding the textbox already selected it.
    model.selected_hitbox = "Back";
    ASSERT_EQ(rename_object(model, reference, "Home"), std::optional<std::string>("Home"));
    // Value controls refer to hitboxes by bare name, so "Back" is replaced by "Home" in its place
    // and "Other" is left alone. The global variables' controls are updated in the same way.
    EXPECT_THAT(model.current().variables[0].value_controls[0].hitboxes, ElementsAre("Home", "Other"));
    EXPECT_THAT(model.global_variables[0].value_controls[0].hitboxes, ElementsAre("Home"));
    EXPECT_EQ(model.selected_object, std::optional<std::string>("textbox\x1fHome"));
    EXPECT_EQ(model.selected_hitbox, std::optional<std::string>("textbox\x1fHome"));
  }
}

TEST_F(ObjectOpsTest, RenameLeavesASelectionOfAnotherKindAlone) {
  EditorModel model;
  add_textbox(model, {.text = "Back"});
  add_rectangle(model);
  rename_object(model, "Rect 1", "Back");
  // Both objects are now called "Back", and only the kind in the key tells them apart. Comparing
  // bare names during the rename would wrongly move this selection to "Play".
  model.selected_object = "rectangle\x1f" "Back";
  rename_object(model, "textbox\x1f" "Back", "Play");
  EXPECT_EQ(model.selected_object, std::optional<std::string>("rectangle\x1f" "Back"));
}

TEST_F(ObjectOpsTest, TextEditsRenameTheTextboxOnlyWhenAsked) {
  EditorModel model;
  add_textbox(model, {.text = "Start"});
  add_textbox(model, {.text = "Quit"});
  // With SyncName::No only the text changes, so references to the textbox by its name keep
  // working.
  EditorObject* edited = set_textbox_text(model, "Start", "Qu", SyncName::No);
  ASSERT_NE(edited, nullptr);
  EXPECT_EQ(edited->name, "Start");
  EXPECT_EQ(edited->text, "Qu");
  // With SyncName::Yes the name follows the text. "Quit" belongs to the other textbox, so this one
  // becomes "Quit 2".
  set_textbox_text(model, "textbox\x1fStart", "Quit", SyncName::Yes);
  EXPECT_EQ(edited->name, "Quit 2");
  // Syncing a second time is stable: "Quit" is still taken by the other textbox, and the object's
  // own "Quit 2" does not count against it.
  EXPECT_EQ(sync_textbox_name_from_text(model, *edited), std::optional<std::string>("Quit 2"));
  EXPECT_EQ(set_textbox_text(model, "Nobody", "x"), nullptr);
  // Only textboxes can take a name from their text; for any other kind the sync returns an empty
  // result.
  EditorObject* rect = add_rectangle(model);
  EXPECT_FALSE(sync_textbox_name_from_text(model, *rect));
}

TEST_F(ObjectOpsTest, TextEditFallsBackToTheTextboxOfThatName) {
  EditorModel model;
  add_rectangle(model);
  rename_object(model, "Rect 1", "Title");
  EditorObject* title = add_textbox(model, {.text = "Title"});
  // The key points to a rectangle, which is no target for a text edit, so the call uses the
  // textbox with the same name part instead of returning null.
  EXPECT_EQ(set_textbox_text(model, "rectangle\x1fTitle", "Hello", SyncName::No), title);
  EXPECT_EQ(title->text, "Hello");
}

TEST_F(ObjectOpsTest, SyncRenamesTheVeryTextboxWhenNamesRepeat) {
  // Objects read from a project are taken as they are, so two textboxes may share a name.
  EditorModel model;
  EditorObject& first = append_object(model.current(), {.name = "Same", .kind = "textbox", .text = "Same"});
  // `first` stays valid while the list grows, because the list holds ObjectPtr entries and the
  // objects themselves do not move.
  EditorObject& second = append_object(model.current(), {.name = "Same", .kind = "textbox", .text = "Other"});
  // The sync must work on the object passed in. Looking it up again by the name "Same" would find
  // `first` and rename the wrong one.
  EXPECT_EQ(sync_textbox_name_from_text(model, second), std::optional<std::string>("Other"));
  EXPECT_EQ(first.name, "Same");
  EXPECT_EQ(second.name, "Other");
}

// ---- lookup ---------------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, LookupByBareNameKeyAndRef) {
  EditorModel model;
  EditorObject* text = add_textbox(model, {.text = "Back"});
  EditorObject* rect = add_rectangle(model);
  rename_object(model, "Rect 1", "Back");
  // A bare name gives the first match in list order, here the textbox, which was added earlier.
  EXPECT_EQ(get_object(model, "Back"), text);
  EXPECT_EQ(get_object(model, "rectangle\x1f" "Back"), rect);
  // "kind/name" is accepted as a readable form of the key and picks the kind in the same way.
  EXPECT_EQ(get_object(model, "rectangle/Back"), rect);
  EXPECT_EQ(get_object(model, "Back", "rectangle"), rect);
  // An explicit kind argument overrides the kind written in the reference.
  EXPECT_EQ(get_object(model, "textbox/Back", "rectangle"), rect);
  // A kind that does not match gives null; there is no fallback to the bare name.
  EXPECT_EQ(get_object(model, "line/Back"), nullptr);
  EXPECT_EQ(get_object(model, ""), nullptr);
  // objects_named drops the kind from the reference and returns every object with that name, in
  // list order.
  EXPECT_THAT(objects_named(model, "rectangle/Back"), ElementsAre(text, rect));
}

TEST_F(ObjectOpsTest, FindAnywhereSearchesTheForestDepthFirst) {
  EditorModel model;
  model.add_state();  // the child "State 1", now current
  EditorObject* deep = add_rectangle(model);
  // Returns to the parent so that the next state becomes a sibling of "State 1". The rectangle
  // then sits in a branch that is neither current nor the last one added.
  model.go_back();
  model.add_state();  // "State 2"
  model.go_back();
  // get_object looks only at the current state, so the rectangle in "State 1" is out of its reach;
  // find_object_anywhere covers the other states as well.
  EXPECT_EQ(get_object(model, "Rect 1"), nullptr);
  EXPECT_EQ(find_object_anywhere(model, "Rect 1"), deep);
  EXPECT_EQ(find_object_anywhere(model, "rectangle/Rect 1"), deep);
  EXPECT_EQ(find_object_anywhere(model, "Rect 1", "line"), nullptr);
}

TEST_F(ObjectOpsTest, SelectingStoresTheKeyOrTheTextAsGiven) {
  EditorModel model;
  add_rectangle(model);
  // Adding the rectangle already selected it. Without this reset the check below would pass even
  // if select_object did nothing.
  clear_object_selection(model);
  select_object(model, "Rect 1");
  EXPECT_EQ(model.selected_object, std::optional<std::string>("rectangle\x1fRect 1"));
  // A reference that matches no object is kept as the text given, without an error.
  select_object(model, "Ghost");
  EXPECT_EQ(model.selected_object, std::optional<std::string>("Ghost"));
  // Unlike select_object, this does not turn the name into a key, even though "Rect 1" exists.
  select_hitbox(model, "Rect 1");
  EXPECT_EQ(model.selected_hitbox, std::optional<std::string>("Rect 1"));
  clear_object_selection(model);
  EXPECT_FALSE(model.selected_object || model.selected_hitbox);
}

// ---- creation -------------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, NewObjectsTakeTheActiveTagsAndTheSelectedGate) {
  EditorModel model = model_with_conditions({"A", "B", "C"}, {"A", "B"});
  model.current().variables.push_back({.name = "Tab", .value = 3, .values = {1, 3}});
  // The selected variable becomes the gate of new objects, compared against its value at that
  // moment, here 3.
  model.selected_variable = "Tab";
  EditorObject* first = add_rectangle(model);
  EditorObject* second = add_line(model);
  EXPECT_THAT(first->condition_tags, ElementsAre("A", "B"));
  EXPECT_EQ(first->show_when_var, "Tab");
  EXPECT_EQ(first->show_when_equals, 3);
  // New objects are appended, so the latest is last in the list, and it also becomes the
  // selection.
  EXPECT_EQ(model.current().objects.back().get(), second);
  EXPECT_EQ(model.selected_object, std::optional<std::string>("line\x1fLine 1"));
}

TEST_F(ObjectOpsTest, NothingIsMadeOrNumberedAtTheForestRoot) {
  EditorModel model;
  // Leaving the only root state leaves no state open, so there is no place to add, delete or
  // rename objects.
  model.go_back();
  EXPECT_EQ(add_rectangle(model), nullptr);
  EXPECT_EQ(add_object(model, "generic"), nullptr);
  EXPECT_EQ(add_list(model), nullptr);
  EXPECT_EQ(add_texture(model, {.path = "a.png"}), nullptr);
  // A refused creation must not use up a number, or the first object made later would not be "Rect
  // 1".
  EXPECT_EQ(model.counters.get("rect"), 0);
  EXPECT_EQ(model.counters.get("object"), 0);
  EXPECT_EQ(model.counters.get("list"), 0);
  EXPECT_FALSE(delete_object(model, "Rect 1"));
  EXPECT_FALSE(rename_object(model, "Rect 1", "X"));
}

TEST_F(ObjectOpsTest, TextboxDefaults) {
  EditorModel model;
  // The radius and the layer count are out of range: a negative radius becomes 0 and zero layers
  // become one. The font type is stored in lower case.
  EditorObject* t = add_textbox(model, {.font_type = "Cinzel", .corner_radius = -3.0, .text_layers = 0});
  EXPECT_EQ(t->name, "New Text");
  EXPECT_EQ(t->text, "New Text");
  EXPECT_EQ(t->font_type, "cinzel");
  EXPECT_EQ(t->font_size, 32.0);
  EXPECT_EQ(t->x, 500.0);
  EXPECT_EQ(t->y, 480.0);
  EXPECT_EQ(t->pad_top, 4.0);
  EXPECT_EQ(t->corner_radius, 0.0);
  EXPECT_EQ(t->text_layers, 1);
  // The layer colours are filled to match the corrected layer count, with the text colour as a
  // solid. The size is asserted because the next line reads the first entry.
  ASSERT_EQ(t->text_layer_colors.size(), 1u);
  EXPECT_EQ(t->text_layer_colors[0], ColorSpec::solid({0.12, 0.12, 0.14}));
  EXPECT_EQ(t->color, (Rgb{0.12, 0.12, 0.14}));
  EXPECT_FALSE(t->has_hitbox);
}

TEST_F(ObjectOpsTest, ShapeLimits) {
  EditorModel model;
  EditorObject* rect = add_rectangle(model, {.w = 10.0, .h = 4.0, .corner_radius = 9.0});
  // The corner radius is limited to half the shorter side: min(10, 4) / 2 = 2.
  EXPECT_EQ(rect->corner_radius, 2.0);
  // The edges come from the default centre at 500, 500 and the size: 500 - 10 / 2 = 495 on the
  // left and 500 + 4 / 2 = 502 for the second y edge.
  EXPECT_EQ(rect->rect_x0, 495.0);
  EXPECT_EQ(rect->rect_y1, 502.0);
  // Width, height, stroke and layer count have a lower limit of 1, which covers zero and negative
  // input.
  EditorObject* thin = add_rectangle(model, {.w = 0.0, .h = -5.0, .rect_width = 0.2, .rect_layers = 0});
  EXPECT_EQ(thin->rect_w, 1.0);
  EXPECT_EQ(thin->rect_h, 1.0);
  EXPECT_EQ(thin->rect_width, 1.0);
  EXPECT_EQ(thin->rect_layers, 1);
  // Layers are capped at 12, and the colour list is sized to the capped count, not to the 20 asked
  // for.
  EditorObject* tri = add_triangle(model, {.tri_width = 0.5, .tri_layers = 20});
  EXPECT_EQ(tri->tri_layers, 12);
  EXPECT_EQ(tri->tri_layer_colors.size(), 12u);
  EXPECT_EQ(tri->tri_width, 1.0);
  EXPECT_EQ(tri->color, (Rgb{0.35, 0.55, 0.95}));
  EXPECT_DOUBLE_EQ(tri->x, 500.0);
  EXPECT_DOUBLE_EQ(tri->y, 450.0);
}

TEST_F(ObjectOpsTest, LinesInBothModes) {
  EditorModel model;
  // Without a line_mode the line is defined by its end points. The length follows from them,
  // sqrt(30² + 40²) = 50, and x is the midpoint, 15.
  EditorObject* plain = add_line(model, {.x0 = 0, .y0 = 0, .x1 = 30, .y1 = 40, .line_angle = 77.0});
  EXPECT_EQ(plain->line_mode, "endpoints");
  EXPECT_DOUBLE_EQ(plain->line_length, 50.0);
  EXPECT_DOUBLE_EQ(plain->x, 15.0);
  // In polar mode the second point is worked out from the first: x1 = 10 + 20 · cos 90° and y1 =
  // 10 - 20 · sin 90° = -10. The checks allow a small error because the cosine is not exactly zero
  // in floating point.
  EditorObject* polar = add_line(model, {.x0 = 10, .y0 = 10, .line_mode = "polar", .line_angle = 90.0, .line_length = 20.0});
  EXPECT_EQ(polar->line_mode, "polar");
  EXPECT_NEAR(polar->x1, 10.0, 1e-9);
  EXPECT_NEAR(polar->y1, -10.0, 1e-9);  // 90 degrees points up the screen
  EXPECT_EQ(polar->name, "Line 2");
  EXPECT_EQ(polar->color, (Rgb{0.9, 0.9, 0.95}));
}

TEST_F(ObjectOpsTest, ListLimitsAndRows) {
  EditorModel model;
  // Too large a font is cut to 80, but zero rows mean "not given" and become the default 12. With
  // no items passed, 100 rows are made.
  EditorObject* big = add_list(model, {.font_size = 100.0, .list_rows = 0});
  EXPECT_EQ(big->font_size, 80.0);
  EXPECT_EQ(big->list_rows, 12);
  EXPECT_EQ(big->list_items.size(), 100u);
  EXPECT_EQ(big->list_title, "Friends List");
  EXPECT_EQ(big->x, 750.0);
  EXPECT_FALSE(big->has_hitbox);
  // A zero font size falls back to the default 18, while too many rows are capped at 100. Asking
  // for a title button also switches the hitbox on.
  EditorObject* tall = add_list(model, {.font_size = 0.0, .list_rows = 500, .list_title_btn = true});
  EXPECT_EQ(tall->list_rows, 100);
  EXPECT_EQ(tall->font_size, 18.0);
  EXPECT_TRUE(tall->has_hitbox);
  EXPECT_TRUE(tall->list_title_btn);
  // The colour map replaces only the slots it names; the title background changes and the title
  // text keeps its default.
  EditorObject* given = add_list(model, {.items = TextRows{{"ada", "1"}}, .colors = {{"list_bg_title", {1, 0, 0}}}});
  EXPECT_EQ(given->list_items, (TextRows{{"ada", "1"}}));
  EXPECT_EQ(given->list_bg_title, (Rgb{1, 0, 0}));
  EXPECT_EQ(given->list_fg_title, DEFAULT_LIST_FG_TITLE);
  EXPECT_EQ(given->name, "List 3");
}

TEST_F(ObjectOpsTest, DropdownWithoutRowsHoldsTheResolutions) {
  EditorModel model;
  EditorObject* dropdown = add_list(model, {.list_type = "dropdown"});
  // Asserted, because the checks below read row 5, which is also the row preselected by its
  // zero-based index.
  ASSERT_EQ(dropdown->list_items.size(), 16u);
  EXPECT_EQ(dropdown->list_selected_row, 5);
  EXPECT_EQ(dropdown->list_items[5], (std::vector<std::string>{"1920x1080"}));
  EXPECT_EQ(dropdown->list_rows, 1);
  EXPECT_FALSE(dropdown->list_dropdown_open);
}

TEST_F(ObjectOpsTest, BlankTexturePathMakesNothing) {
  EditorModel model;
  // The path is trimmed before it is tested, so spaces count as no path. The refusal comes before
  // numbering, which is why the next texture is still "Tex 1".
  EXPECT_EQ(add_texture(model, {.path = "   "}), nullptr);
  EXPECT_EQ(model.counters.get("texture"), 0);
  EXPECT_TRUE(model.current().objects.empty());
  // The width of 2 is raised to the minimum of 4, and the left edge follows from the raised value:
  // 750 - 4 / 2 = 748. The height keeps its default of 128.
  EditorObject* tex = add_texture(model, {.path = " art/sky.png ", .w = 2.0});
  EXPECT_EQ(tex->name, "Tex 1");
  EXPECT_EQ(tex->texture_path, "art/sky.png");
  EXPECT_EQ(tex->rect_w, 4.0);
  EXPECT_EQ(tex->rect_h, 128.0);
  EXPECT_EQ(tex->rect_x0, 748.0);
}

TEST_F(ObjectOpsTest, GenericObjectsAndClonesShareTheirCounter) {
  EditorModel model;
  EXPECT_EQ(add_object(model, "generic")->name, "Object 1");
  EditorObject* made = add_object(model, "rectangle");  // any kind but textbox makes a generic object
  EXPECT_EQ(made->kind, "generic");
  EXPECT_EQ(made->name, "Object 2");
  // Clones use the shorter word "Obj" but draw on the same counter, so the number goes on from 2
  // to 3.
  EXPECT_EQ(clone_object(model, made)->name, "Obj 3");
  EXPECT_EQ(add_object(model, "textbox", {.text = "Hi"})->kind, "textbox");
}

TEST_F(ObjectOpsTest, CreationLinesOnTheConsole) {
  EditorModel model = model_with_conditions({"A", "B"}, {"A", "B"});
  ::testing::internal::CaptureStdout();
  add_rectangle(model);
  add_list(model, {.list_wrap = true});
  // Sizes are printed as whole numbers: 100.4 as 100 and 50.5 as 50, so a half is not rounded up
  // to 51.
  add_texture(model, {.path = "sky.png", .w = 100.4, .h = 50.5});
  // With no condition active the next object has no tags, and its line then ends in "(base state)"
  // instead of a list.
  model.set_active_conditions({});
  add_line(model);
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("[create] Rect 1 kind=rectangle tags=['A', 'B']\n"));
  EXPECT_THAT(out, HasSubstr("[create] List 1 kind=list type=friends items=100 vis_rows=12 wrap=True size=200x200 "
                             "tags=['A', 'B']\n"));
  EXPECT_THAT(out, HasSubstr("[create] Tex 1 kind=texture path=sky.png size=100x50 tags=['A', 'B']\n"));
  EXPECT_THAT(out, HasSubstr("[create] Line 1 kind=line tags=(base state)\n"));
}

// ---- hooks ----------------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, ListLayoutRunsThroughTheHooks) {
  std::vector<std::string> calls;
  // The hook sees the object after it was named, as the recorded "colors List 1" shows.
  object_hooks().ensure_list_colors = [&](EditorObject& o) { calls.push_back("colors " + o.name); };
  object_hooks().list_metrics = [&](EditorObject& o) {
    calls.push_back("metrics " + o.name);
    // The hook writes to the object itself. The width must still be 333 at the end, so add_list
    // may not set it again after the hook has run.
    o.list_w = 333.0;
  };
  EditorModel model;
  EditorObject* list = add_list(model);
  // Colours come before metrics, and each hook runs exactly once per list made.
  EXPECT_THAT(calls, ElementsAre("colors List 1", "metrics List 1"));
  EXPECT_EQ(list->list_w, 333.0);
}

TEST_F(ObjectOpsTest, FailingHooksDoNotStopTheObject) {
  // An exception from a hook must stay inside the operation: the list keeps its default width of
  // 200, and the clone is added although clearing its bake throws.
  object_hooks().list_metrics = [](EditorObject&) { throw std::runtime_error("no font"); };
  object_hooks().clear_bake = [](EditorObject&) { throw std::runtime_error("no atlas"); };
  EditorModel model;
  EditorObject* list = add_list(model);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->list_w, 200.0);
  EXPECT_NE(clone_object(model, list), nullptr);
  EXPECT_EQ(model.current().objects.size(), 2u);
}

// ---- hitbox flag ----------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, SwitchingAHitboxOnSeedsItsActionsOnce) {
  EditorModel model = model_with_conditions({"A"}, {"A"});
  EditorObject* rect = add_rectangle(model);
  model.selected_hitbox = "Earlier";
  // Switching on selects the hitbox by its full key, replacing the earlier selection, and seeds an
  // action for condition "A" with mode "off".
  ASSERT_TRUE(toggle_object_hitbox(model, "Rect 1"));
  EXPECT_TRUE(rect->has_hitbox);
  EXPECT_EQ(model.selected_hitbox, std::optional<std::string>("rectangle\x1fRect 1"));
  ASSERT_EQ(rect->hitbox_actions.size(), 1u);
  EXPECT_EQ(rect->hitbox_actions[0]["condition_id"], "A");
  EXPECT_EQ(rect->hitbox_actions[0]["mode"], "off");
  // Selects something else first, to show that switching off clears no selection that belongs to
  // another hitbox.
  model.selected_hitbox = "Earlier";
  toggle_object_hitbox(model, "Rect 1");
  EXPECT_FALSE(rect->has_hitbox);
  EXPECT_EQ(model.selected_hitbox, std::optional<std::string>("Earlier"));
  // The third toggle switches the hitbox on again. The actions were seeded the first time, so
  // there is still one entry, not two.
  toggle_object_hitbox(model, "Rect 1");
  EXPECT_EQ(rect->hitbox_actions.size(), 1u);
  EXPECT_FALSE(toggle_object_hitbox(model, "Nobody"));
}

TEST_F(ObjectOpsTest, DeletingAHitboxKeepsItsActions) {
  EditorModel model = model_with_conditions({"A"}, {"A"});
  EditorObject* rect = add_rectangle(model);
  toggle_object_hitbox(model, "Rect 1");
  EXPECT_TRUE(delete_hitbox(model));  // the selected hitbox
  EXPECT_FALSE(rect->has_hitbox);
  EXPECT_EQ(rect->hitbox_actions.size(), 1u);
  // The flag outlives the hitbox; because of it, switching the hitbox on later does not seed the
  // kept actions a second time.
  EXPECT_TRUE(rect->hitbox_defaults_seeded);
  EXPECT_FALSE(model.selected_hitbox.has_value());
  EXPECT_FALSE(delete_hitbox(model, "Rect 1"));  // no hitbox any more
}

// ---- deletion and order ---------------------------------------------------------------------------

TEST_F(ObjectOpsTest, DeletionByKeyRemovesOnlyThatKind) {
  EditorModel model;
  add_textbox(model, {.text = "Back"});
  add_rectangle(model);
  rename_object(model, "Rect 1", "Back");
  // Both objects are called "Back", so the kind in the key decides which one goes.
  EXPECT_TRUE(delete_object(model, "rectangle\x1f" "Back"));
  EXPECT_THAT(names_of(model), ElementsAre("textbox:Back"));
  // The textbox "Back" is still there, but a key whose kind has no match must not fall back to it.
  EXPECT_FALSE(delete_object(model, "rectangle\x1f" "Back"));
}

TEST_F(ObjectOpsTest, DeletionWithoutANameTakesTheSelection) {
  EditorModel model;
  add_rectangle(model);
  add_line(model);
  // Adding the line selected it. Without an object selection the deletion falls back to the
  // selected hitbox, which names the rectangle.
  model.selected_object.reset();
  model.selected_hitbox = "Rect 1";
  EXPECT_TRUE(delete_object(model));
  EXPECT_THAT(names_of(model), ElementsAre("line:Line 1"));
  // A selection that pointed to the deleted object is cleared, so the next call without a name
  // finds nothing to delete.
  EXPECT_FALSE(model.selected_hitbox.has_value());
  EXPECT_FALSE(delete_object(model));  // nothing selected
  model.selected_object = "line\x1fLine 1";
  EXPECT_TRUE(delete_object(model));
  EXPECT_FALSE(model.selected_object.has_value());
}

TEST_F(ObjectOpsTest, DeletionDissolvesAGroupLeftAlone) {
  EditorModel model;
  EditorObject* a = add_rectangle(model);
  add_rectangle(model);
  const std::string both[] = {"Rect 1", "Rect 2"};
  ASSERT_TRUE(bind_objects(model, both));
  // Removing one of two bound objects leaves a group with a single member, which is dissolved by
  // emptying that member's bind_group.
  delete_object(model, "Rect 2");
  EXPECT_EQ(a->bind_group, "");
}

TEST_F(ObjectOpsTest, ReorderingMovesWithinTheDrawingOrder) {
  EditorModel model = model_with_conditions({"A"});
  add_rectangle(model);
  // A is on only while the line is added, so only the line is tagged with it. Once A is off the
  // line is hidden and takes up no row.
  model.set_condition_mode("A", "on");
  add_line(model);  // tagged A
  model.set_condition_mode("A", "off");
  add_triangle(model);
  // Rect 1 and Tri 1 are listed; Line 1 is hidden and keeps its place.
  ASSERT_TRUE(reorder_listable_objects(model, 1, 0));
  // Rows 0 and 1 stand for places 0 and 2 of the full list. Moving row 1 to 0 exchanges the
  // objects in those two places, and the hidden line stays at place 1.
  EXPECT_THAT(names_of(model), ElementsAre("triangle:Tri 1", "line:Line 1", "rectangle:Rect 1"));
  EXPECT_FALSE(reorder_listable_objects(model, 0, 0));
  // No object has a hitbox here, so there are no hitbox rows to move.
  EXPECT_FALSE(reorder_listable_hitboxes(model, 0, 1));
}

TEST_F(ObjectOpsTest, HitboxRowsReorderAmongTheHitboxesOnly) {
  EditorModel model;
  add_rectangle(model);
  add_line(model);
  add_triangle(model);
  toggle_object_hitbox(model, "Rect 1");
  toggle_object_hitbox(model, "Tri 1");
  // There are two hitbox rows, 0 and 1. The target 2 lies past the last one and moves Rect 1 to
  // the end; the line has no hitbox and keeps its place.
  ASSERT_TRUE(reorder_listable_hitboxes(model, 0, 2));
  EXPECT_THAT(names_of(model), ElementsAre("triangle:Tri 1", "line:Line 1", "rectangle:Rect 1"));
}

// ---- cloning --------------------------------------------------------------------------------------

TEST_F(ObjectOpsTest, CloneCopiesTheRecordWithANewNameTagsAndGate) {
  // The source is made while Z is on and tagged with it. The active set changes before the clone,
  // so tags copied from the source would show up as a failure.
  EditorModel model = model_with_conditions({"A", "B", "Z"}, {"Z"});
  add_rectangle(model);
  add_rectangle(model);
  EditorObject* source = add_rectangle(model, {.x = 320.0, .y = 140.0, .rect_layers = 2, .corner_radius = 6.0});
  toggle_object_hitbox(model, "Rect 3");
  source->bind_group = "bind_4";
  // Gives the source a gate while no variable is selected. The copy must come out without one,
  // since the gate is taken from the current selection, not from the source.
  source->show_when_var = "Old";
  const std::string ab[] = {"A", "B"};
  model.set_active_conditions(ab);
  bool cleared = false;
  object_hooks().clear_bake = [&](EditorObject&) { cleared = true; };

  ::testing::internal::CaptureStdout();
  EditorObject* copy = clone_object(model, source);
  const std::string out = ::testing::internal::GetCapturedStdout();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, source);
  EXPECT_EQ(copy->name, "Rect 4");
  EXPECT_THAT(copy->condition_tags, ElementsAre("A", "B"));
  EXPECT_EQ(copy->show_when_var, "");
  EXPECT_EQ(copy->show_when_equals, 1);
  EXPECT_TRUE(cleared);
  // Compares the whole record, so a field that cloning forgets to copy is named in the failure.
  // The name, tags and gate variable are the only ones that may differ.
  EXPECT_THAT(test::differing_fields(*copy, *source), ElementsAre("name", "condition_tags", "show_when_var"));
  EXPECT_EQ(copy->hitbox_actions, source->hitbox_actions);
  // The copy joins the source's bind group and gets none of its own.
  EXPECT_EQ(copy->bind_group, "bind_4");
  EXPECT_EQ(model.current().objects.back().get(), copy);
  EXPECT_EQ(model.selected_object, std::optional<std::string>("rectangle\x1fRect 4"));
  EXPECT_EQ(out, "[clone] Rect 4 kind=rectangle tags=['A', 'B'] (from Rect 3)\n");
}

TEST_F(ObjectOpsTest, CloneTakesTheSelectedGateAndAGivenName) {
  EditorModel model;
  model.current().variables.push_back({.name = "Tab", .value = 2, .values = {1, 2}});
  // Empty text gives the source the name "Txt", yet its clone is called "New Text"; the clone's
  // name is therefore not taken from the source's name.
  EditorObject* source = add_textbox(model, {.text = ""});
  model.selected_variable = "Tab";
  ::testing::internal::CaptureStdout();
  EditorObject* copy = clone_object(model, source);
  EditorObject* named = clone_object(model, source, "Txt");
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(copy->name, "New Text");
  EXPECT_EQ(copy->show_when_var, "Tab");
  // The gate compares with the variable's value at the time of cloning, here 2.
  EXPECT_EQ(copy->show_when_equals, 2);
  EXPECT_EQ(named->name, "Txt");  // a given name is used as it is, even when taken
  EXPECT_THAT(out, HasSubstr("[clone] New Text kind=textbox tags=(base state) var=Tab==2 (from Txt)\n"));
  EXPECT_EQ(clone_object(model, nullptr), nullptr);
}

TEST_F(ObjectOpsTest, CloneOfAListKeepsItsRows) {
  EditorModel model;
  EditorObject* list = add_list(model, {.items = TextRows{{"a", "1"}, {"b", "2"}}});
  // Set after creation, so that the copy can be seen to take the source's current row and not the
  // one a new list starts with.
  list->list_selected_row = 1;
  EditorObject* copy = clone_object(model, list);
  EXPECT_EQ(copy->name, "List 2");
  EXPECT_EQ(copy->list_items, list->list_items);
  EXPECT_EQ(copy->list_selected_row, 1);
}

}  // namespace
}  // namespace morlo::model
