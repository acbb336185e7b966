// The press chain and its branches: which sources a press keeps, which modes swallow it, what an
// open dialog takes or refuses, the panel, strip, scene and selected-row kinds and the body drag.
#include "designer/interaction/press_router.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "designer/actions/conventions.h"
#include "designer/actions/layers_edits.h"
#include "designer/actions/points_edits.h"
#include "designer/actions/tests/fixture.h"
#include "designer/interaction/drags.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/designer_paths.h"
#include "designer/model/games_library.h"
#include "designer/model/list_presets.h"
#include "designer/model/project_document.h"
#include "designer/scene/object_geometry.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/edit_caret.h"
#include "designer/sprites/session.h"
#include "tests/support/temp_dir.h"

namespace morlo::interaction {
namespace {

using actions::testing::Project;
using model::EditorObject;

// A project, a hit list and a manual clock; boxes outside the scene unless placed.
struct Router : Project {
  sprites::HitList hits;
  actions::ManualClock clock;
  // The clock is one pointer for the whole process, so a second Router takes over from the first.
  // Time stands still unless a test sets it, so two presses in a row are zero apart and count as a
  // double press where a box knows one.
  Router() {
    actions::install_clock(&clock);
    clock.set(10'000);
  }
  // The clock is a member and dies with the Router, so the installed pointer has to be cleared
  // first or later code would use a dead object.
  ~Router() { actions::install_clock(nullptr); }

  // Adds a box at a fixed place and presses inside it. Boxes from earlier calls stay in the list
  // underneath, and the newest one is hit, so a test can press several kinds in turn. The place is
  // outside the scene.
  bool press(std::string_view kind, std::string_view id = {}, std::string_view data = {}, int mods = 0) {
    hits.add(2000, 1600, 2100, 1700, kind, id, data);
    return handle_click(model, settings, session, hits, 2010, 1650, mods);
  }
  // Adds no box: the press meets whatever the test has put into hits, which may be nothing.
  bool press_at(double x, double y, int mods = 0) { return handle_click(model, settings, session, hits, x, y, mods); }
  bool dirty(std::string_view flag) const { return session.dirty.count(std::string(flag)) > 0; }
  EditorObject& textbox(const std::string& name, double x, double y) {
    EditorObject& o = model::append_object(
        state(), EditorObject{.name = name, .kind = std::string(model::KIND_TEXTBOX), .x = x, .y = y, .text = "Hi"});
    // The geometry follows from the text and position, so it is refreshed after both are set and
    // before a test presses the object.
    scene::refresh_object_geometry(&o);
    return o;
  }
};

// Returns what was printed while fn ran. Only one capture of stdout can be open at a time, so fn
// must not start its own.
std::string out_of(const std::function<void()>& fn) {
  ::testing::internal::CaptureStdout();
  fn();
  return ::testing::internal::GetCapturedStdout();
}

// ---- the chain --------------------------------------------------------------------------------

struct SourceCase {
  const char* name;
  const char* kind;
  const char* id;
  bool num_kept;
  bool rgb_kept;
};
class SourceDrop : public ::testing::TestWithParam<SourceCase> {};
// A source is the armed number slot or the chosen swatch, which a later press can paste from. A
// press drops it unless the pressed box can use it. The two are tested on separate Routers so that
// neither affects the other.
TEST_P(SourceDrop, KeepsSourcesOnlyForTheirBoxesAndFooters) {
  const SourceCase c = GetParam();
  Router r;
  // Index 0 has to exist in the palette for the swatch to be a real choice.
  r.settings.rgb_palette = {{1, 0, 0}};
  r.session.selected_num_index = 3;
  r.press(c.kind, c.id);
  EXPECT_EQ(r.session.selected_num_index >= 0, c.num_kept);
  Router q;
  q.settings.rgb_palette = {{1, 0, 0}};
  q.session.selected_rgb_index = 0;
  q.session.multi_rgb = {0};
  q.press(c.kind, c.id);
  EXPECT_EQ(q.session.selected_rgb_index >= 0, c.rgb_kept);
  // Dropping the number slot changes how both the panel and the strip look, so both must be marked
  // for redrawing.
  if (!c.num_kept) {
    EXPECT_TRUE(r.dirty("create") && r.dirty("states"));
  }
}
// A tool cell drops both sources and a column's add button keeps both. A number slot and a numeric
// cell keep the number alone, and a colour cell keeps the swatch alone.
INSTANTIATE_TEST_SUITE_P(Table, SourceDrop,
                         ::testing::Values(SourceCase{"create_cell", "create_tool", "line", false, false},
                                           SourceCase{"column_add", "section_add", "1", true, true},
                                           SourceCase{"number_slot", "num_bank", "4", true, false},
                                           SourceCase{"colour_cell", "create_rgb", "line", false, true},
                                           SourceCase{"numeric_param", "create_param", "line_thick", true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Both presses hit no box at the same point. The first merely drops the swatch and is not taken;
// the second is taken because it commits the open edit, which writes 7 into the setting.
TEST(PressChain, NoBoxDropsTheSwatchAndCommitsAnOpenEdit) {
  Router r;
  r.settings.rgb_palette = {{1, 0, 0}};
  r.session.selected_rgb_index = 0;
  EXPECT_FALSE(r.press_at(3000, 2000));
  EXPECT_EQ(r.session.selected_rgb_index, -1);
  sprites::begin_edit(r.session, "param:line_thick", "7");
  EXPECT_TRUE(r.press_at(3000, 2000));
  EXPECT_FALSE(r.session.editing_text);
  EXPECT_EQ(r.settings.default_line_thickness, 7);
}

// Describes a press made while an action is being assigned, and the one line it must print.
struct GateCase {
  const char* name;
  const char* kind;
  const char* id;
  const char* line;  // empty: silent
};
// While an action is being assigned, a press that cannot feed it is swallowed: it returns true but
// has no other effect than its line.
class AssignmentGate : public ::testing::TestWithParam<GateCase> {};
TEST_P(AssignmentGate, SwallowsWhatCannotFeedAnAction) {
  const GateCase c = GetParam();
  Router r;
  r.session.hitbox_action_mode = true;
  EditorObject& o = r.rect("A", 300, 300);
  bool result = false;
  const std::string out = out_of([&] { result = r.press(c.kind, c.id); });
  EXPECT_TRUE(result);
  EXPECT_EQ(out, std::string(c.line).empty() ? "" : std::string(c.line) + "\n");
  EXPECT_FALSE(r.session.editing_text);
  // The row_field case presses the fill toggle, so an unchanged fill shows that the press did not
  // get through the gate.
  EXPECT_TRUE(o.rect_fill);
}
// The last case is let through and has its normal effect. The rename case is swallowed without a
// line, and editing_text shows that it opened nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, AssignmentGate,
    ::testing::Values(
        GateCase{"row_field", "sel_field", "fill:A", "[hitbox] Set Action active — use Conditions/States/Variables or Cancel"},
        GateCase{"create_cell", "create_param", "line_thick",
                 "[hitbox] Set Action active — use Conditions/States/Variables or Cancel"},
        GateCase{"object_row", "list_row", "obj:A", "[hitbox] Set Action — pick a State, Condition, Variable, or Hitbox"},
        GateCase{"object_rename", "list_rename", "obj:A", ""},
        GateCase{"allowed_kind", "cond_mode", "off", "[hitbox] condition action = Disable"}),
    [](const auto& info) { return std::string(info.param.name); });

// The press is outside the scene, where Play mode does not run the row's normal action but still
// takes the press and explains itself.
TEST(PressChain, PlayModeAnswersOutsideTheSceneWithItsLine) {
  Router r;
  r.session.edit_mode = false;
  bool result = false;
  const std::string out = out_of([&] { result = r.press("list_row", "state:0"); });
  EXPECT_TRUE(result);
  EXPECT_EQ(out, "[mode] Play Mode — click the scene (or Edit Mode button / Esc)\n");
}

TEST(PressChain, PlayModeSceneBoxesAreAnsweredByThePlayClick) {
  Router r;
  EditorObject& a = r.rect("A", 500, 500);
  r.session.edit_mode = false;
  // This box lies inside the scene. In Play mode the play click answers before the boxes are
  // asked, so pressing it must not toggle the fill.
  r.hits.add(400, 400, 600, 600, "sel_field", "fill:" + Project::key(a));
  const std::string out = out_of([&] { r.press_at(1200, 1200); });
  EXPECT_NE(out.find("[play]"), std::string::npos) << out;
  r.press_at(500, 500);
  EXPECT_TRUE(a.rect_fill);
}

TEST(PressChain, AnOpenDialogRefusesStripRowsAndUnknownKindsAreNotTaken) {
  Router r;
  r.session.modal = "points";
  EXPECT_FALSE(r.press("list_row", "state:0"));
  // The dialog has to be closed first; otherwise the unknown kind would be judged by the dialog
  // and not by the normal chain.
  r.session.modal.reset();
  EXPECT_FALSE(r.press("no_such_kind"));
}

TEST(PressChain, CornerHandleWinsOverTheSelectedRowUnderIt) {
  Router r;
  EditorObject& o = r.rect("A", 400, 400, 200, 100);
  actions::select_objects(r.model, r.session, std::vector{Project::key(o)});
  std::optional<model::Point2> corner;
  // Finds a handle by scanning the object's box, 300 to 500 by 350 to 450, with a margin of 20
  // pixels, so the test does not repeat the handle's size or offset.
  for (double x = 280; x <= 520 && !corner; x += 1)
    for (double y = 330; y <= 470 && !corner; y += 1)
      if (resize_corner_hit(r.model, r.session, x, y)) corner = model::Point2{x, y};
  ASSERT_TRUE(corner);
  // Laid over the handle, this box would open a field for typing if the boxes were asked before
  // the handles.
  r.hits.add(corner->x - 5, corner->y - 5, corner->x + 5, corner->y + 5, "sel_field", "x:" + Project::key(o));
  EXPECT_TRUE(r.press_at(corner->x, corner->y));
  EXPECT_TRUE(r.session.resize_active);
  EXPECT_FALSE(r.session.editing_text);
}

// The text must be a whole decimal number that fits an int. 4294967296 is 2 to the power 32 and
// would become 0 if it were cut to 32 bits, so it is refused instead of naming the first entry.
TEST(IdIndex, RangeCheckedBeforeBecomingAnInteger) {
  EXPECT_EQ(detail::id_index("12"), 12);
  // Spaces are trimmed and negative numbers pass, so a caller that needs an index has to use the
  // bounded form.
  EXPECT_EQ(detail::id_index(" -3 "), -3);
  EXPECT_FALSE(detail::id_index("4294967296"));
  EXPECT_FALSE(detail::id_index("1e3"));
  EXPECT_FALSE(detail::id_index("2.5"));
  EXPECT_FALSE(detail::id_index(""));
  // The limit is exclusive: with 3 entries the last valid index is 2.
  EXPECT_FALSE(detail::id_index_below("3", 3));
}

// ---- dialogs ----------------------------------------------------------------------------------

TEST(ModalKinds, StepRoundsPositionsAndHoldsSizes) {
  Router r;
  r.session.modal = "points";
  r.session.points_draft["y2"] = 10.5;
  r.session.points_draft["size_x"] = 0;
  EXPECT_TRUE(r.press("modal_step", "y2", "+"));
  // One step up from 10.5 gives 12 and not 11.5, because positions are held to whole numbers.
  EXPECT_EQ(r.session.points_draft.at("y2"), 12);
  EXPECT_TRUE(r.press("modal_step", "size_x", "-"));
  // A size stops at 0, so the press is taken but changes nothing.
  EXPECT_EQ(r.session.points_draft.at("size_x"), 0);
}

TEST(ModalKinds, FadeEnableAddAndDelete) {
  Router r;
  r.session.modal = "rgb";
  r.session.rgb_draft = {90, 60, 200};
  // Turning the fade on needs two stops, so a second is derived from the draft: red 90 and green
  // 60 become a third, 30 and 20, and blue goes to 255.
  r.press("rgb_fade_enable");
  ASSERT_EQ(r.session.rgb_fade_stops.size(), 2u);
  EXPECT_EQ(r.session.rgb_fade_stops[1], (scene::Rgb255{30, 20, 255}));
  r.press("rgb_fade_stop_add");
  EXPECT_EQ(r.session.rgb_fade_stops.size(), 3u);
  // The added stop becomes the selected one and its colour is loaded into the draft, so editing
  // goes on with the new stop.
  EXPECT_EQ(r.session.rgb_fade_stop_i, 2);
  EXPECT_EQ(r.session.rgb_draft, (scene::Rgb255{45, 30, 240}));
  r.press("rgb_fade_stop_del");
  // Two deletions bring three stops down to one. A single stop is no fade, so the fade turns
  // itself off and the draft takes the colour that is left.
  r.press("rgb_fade_stop_del");
  EXPECT_EQ(r.session.rgb_fade_stops.size(), 1u);
  EXPECT_FALSE(r.session.rgb_fade_enabled);
  EXPECT_EQ(r.session.rgb_draft, r.session.rgb_fade_stops[0]);
  // Stop 99 does not exist. The press is taken and the selection stays on stop 0, so later code
  // does not index past the stops.
  EXPECT_TRUE(r.press("rgb_fade_stop", "99"));
  EXPECT_EQ(r.session.rgb_fade_stop_i, 0);
}

TEST(ModalKinds, NumberSlotSinglePressDiscardsTypingAndPastes) {
  Router r;
  r.session.modal = "points";
  r.session.points_draft["x0"] = 1;
  r.settings.number_bank[3] = 77;
  // The typed 55 has to be discarded before the paste. Committing it afterwards would overwrite
  // the 77 from the slot.
  sprites::begin_edit(r.session, "modal:x0", "55");
  EXPECT_TRUE(r.press("num_bank", "3"));
  EXPECT_FALSE(r.session.editing_text);
  EXPECT_EQ(r.session.points_draft.at("x0"), 77);
  EXPECT_EQ(r.session.selected_num_index, 3);
}

// Dialogs differ in how they treat presses outside themselves: the texture browser takes a strip
// press, while the points dialog refuses it.
TEST(ModalKinds, TextureBrowserSwallowsAndPointsRefusesAStripPress) {
  Router r;
  r.session.modal = "texture_browser";
  EXPECT_TRUE(r.press("section_add", "1"));
  r.session.modal = "points";
  EXPECT_FALSE(r.press("rgb_swatch", "0"));
  // The backdrop of another dialog is taken, yet it must not close this one.
  EXPECT_TRUE(r.press("rgb_picker_backdrop"));
  EXPECT_EQ(r.session.modal, "points");
}

TEST(ModalKinds, CancelOfALayerColourReturnsToLayers) {
  Router r;
  r.session.modal = "layers";
  r.session.layers_colors_draft = {ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0})};
  r.press("layers_swatch", "1");
  EXPECT_EQ(r.session.modal, "rgb");
  // The target remembers which layer the picker was opened for, and so also that closing it must
  // lead back to the layers dialog with its draft intact.
  EXPECT_EQ(r.session.rgb_target, "layers_layer:1");
  r.press("rgb_picker_cancel");
  EXPECT_EQ(r.session.modal, "layers");
  EXPECT_TRUE(r.session.rgb_target.empty());
  EXPECT_EQ(r.session.layers_colors_draft.size(), 2u);
}

// A layer id that is negative, too large or past the end reads as layer 0. 4294967297 would become
// 1 if it were cut to 32 bits, so a result of 0 also shows that the range is checked first.
TEST(ModalKinds, OutOfRangeLayerIdsReadAsLayerZero) {
  for (const char* id : {"-1", "4294967297", "12"}) {
    Router r;
    r.session.modal = "layers";
    r.press("layers_swatch", id);
    EXPECT_EQ(r.session.rgb_target, "layers_layer:0") << id;
    // The first press opened the colour picker, so the layers dialog has to be set again before
    // its gap field can be pressed.
    r.session.modal = "layers";
    r.press("layers_gap_field", id);
    EXPECT_EQ(r.session.edit_target, "modal:layers_gap_0") << id;
  }
}

TEST(ModalKinds, PointsBackdropCancelPutsTheObjectBack) {
  Router r;
  EditorObject& t = r.textbox("T", 500, 500);
  t.pad_left = 4;
  // Opening keeps the object's values for Cancel, so the padding of 4 has to be set before this
  // line and the change to 30 after it.
  actions::open_points_object(r.session, t, "");
  t.pad_left = 30;  // as a live padding push would leave it
  EXPECT_TRUE(r.press("modal_cancel"));
  EXPECT_FALSE(r.session.modal);
  EXPECT_EQ(t.pad_left, 4);
}

// Pairs an open dialog with a press; taken is the value handle_click must return.
struct ModalTakeCase {
  const char* name;
  const char* modal;
  const char* kind;
  bool taken;
};
class ModalTakes : public ::testing::TestWithParam<ModalTakeCase> {};
TEST_P(ModalTakes, EachDialogTakesOrRefuses) {
  const ModalTakeCase c = GetParam();
  Router r;
  r.settings.rgb_palette = {{1, 0, 0}};
  r.session.modal = c.modal;
  EXPECT_EQ(r.press(c.kind, "0"), c.taken);
}
// The same palette swatch is taken under the hitbox actions, settings, rgb and layers dialogs but
// refused under points, so a rule for swatches cannot be shared by all dialogs.
INSTANTIATE_TEST_SUITE_P(
    Table, ModalTakes,
    ::testing::Values(ModalTakeCase{"browser_row", "texture_browser", "list_row", true},
                      ModalTakeCase{"actions_swatch", "hitbox_actions", "rgb_swatch", true},
                      ModalTakeCase{"settings_swatch", "settings", "rgb_swatch", true},
                      ModalTakeCase{"settings_bg_swatch", "settings", "settings_bg_swatch", true},
                      ModalTakeCase{"points_swatch", "points", "rgb_swatch", false},
                      ModalTakeCase{"export_row", "export", "list_row", false},
                      ModalTakeCase{"rgb_swatch", "rgb", "rgb_swatch", true},
                      ModalTakeCase{"layers_swatch_palette", "layers", "rgb_swatch", true},
                      ModalTakeCase{"points_scene", "points", "scene_obj", false},
                      ModalTakeCase{"points_backdrop", "points", "layers_backdrop", true}),
    [](const auto& info) { return std::string(info.param.name); });

// The picker opened from settings starts from the settings draft, not from the saved colour, and
// closing it must go back to settings instead of leaving no dialog open.
TEST(ModalKinds, SettingsBackgroundColourCancelReturnsToSettings) {
  Router r;
  r.session.modal = "settings";
  r.session.settings_draft_scene_bg_255 = {255, 0, 0};
  r.press("settings_bg_open_rgb");
  EXPECT_EQ(r.session.modal, "rgb");
  EXPECT_EQ(r.session.rgb_target, "scene_bg");
  EXPECT_EQ(r.session.rgb_draft, (scene::Rgb255{255, 0, 0}));
  r.press("rgb_picker_close");
  EXPECT_EQ(r.session.modal, "settings");
  r.press("settings_cancel");
  EXPECT_FALSE(r.session.modal);
  EXPECT_EQ(r.session.settings_field, -1);
}

TEST(ModalKinds, RgbsColumnScrollPassesThroughAndOthersAreRefused) {
  Router r;
  r.session.modal = "points";
  // The palette is made long enough for the column to have something to scroll; with a short one
  // the scroll could stay at 0.
  r.settings.rgb_palette.assign(200, {0.5, 0.5, 0.5});
  EXPECT_TRUE(r.press("section_scroll_down", std::to_string(sprites::COL_RGBS)));
  EXPECT_EQ(r.session.section_scroll[sprites::COL_RGBS], 1);
  // Under this dialog the colour column alone may scroll. Another column's number is refused, and
  // so is an id that is not a number.
  EXPECT_FALSE(r.press("section_scroll_down", "1"));
  EXPECT_FALSE(r.press("section_scroll_down", "rgbs"));
}

// ---- Create panel -----------------------------------------------------------------------------

TEST(CreateKinds, ListStepsClampAndWrap) {
  Router r;
  // 80 is the upper limit of the font size and 1 the lower limit of the rows, so both steps change
  // nothing. The list type has no such end: a step back from the first choice wraps to the last.
  r.settings.default_list_font_size = 80;
  r.press("create_action", "list_size_inc");
  EXPECT_EQ(r.settings.default_list_font_size, 80);
  r.settings.default_list_rows = 1;
  r.press("create_action", "list_rows_dec");
  EXPECT_EQ(r.settings.default_list_rows, 1);
  r.settings.default_list_type = std::string(model::LIST_TYPE_CHOICES.front());
  r.press("create_action", "list_kind_dec");
  EXPECT_EQ(r.settings.default_list_type, model::LIST_TYPE_CHOICES.back());
}

TEST(CreateKinds, TogglesFlipTheirDefaults) {
  Router r;
  // The defaults start out false, so one press on each cell must leave them true.
  for (const char* id : {"text_bold", "text_under", "list_wrap", "list_title_btn"}) r.press("create_toggle", id);
  EXPECT_TRUE(r.settings.default_textbox_bold);
  EXPECT_TRUE(r.settings.default_textbox_underlined);
  EXPECT_TRUE(r.settings.default_list_wrap);
  EXPECT_TRUE(r.settings.default_list_title_btn);
  // The flag is per cell, so a toggle can redraw its own cell without the whole panel.
  EXPECT_TRUE(r.dirty(sprites::param("text_bold")));
}

// Without a selection rotate is armed like other tools. With one it turns the object at once and
// must not stay armed.
TEST(CreateKinds, RotateArmsWithoutSelectionAndTurnsWithOne) {
  Router r;
  EXPECT_EQ(out_of([&] { r.press("create_tool", "rotate"); }), "[tool] rotate\n");
  EXPECT_EQ(r.session.selected_tool, "rotate");
  // Disarmed by hand, so that an empty tool after the next press shows that the press did not arm
  // it.
  r.session.selected_tool.reset();
  EditorObject& o = r.rect("A", 300, 300);
  actions::select_objects(r.model, r.session, std::vector{Project::key(o)});
  r.press("create_tool", "rotate");
  EXPECT_FALSE(r.session.selected_tool);
  EXPECT_NE(o.rotation, 0);
  r.press("create_tool", "rectangle");
  // A second press on the armed tool puts it down again.
  r.press("create_tool", "rectangle");
  EXPECT_FALSE(r.session.selected_tool);
}

// Pasting leaves the slot armed, so the same number can go into several cells, and opens the
// slot's own edit, not the edit of the cell pasted into.
TEST(CreateKinds, NumberPasteKeepsTheSlotArmedAndItsEditOpen) {
  Router r;
  r.settings.number_bank[2] = 40;
  r.session.selected_num_index = 2;
  EXPECT_TRUE(r.press("create_param", "line_thick"));
  EXPECT_EQ(r.settings.default_line_thickness, 40);
  EXPECT_EQ(r.session.selected_num_index, 2);
  EXPECT_TRUE(r.session.editing_text);
  EXPECT_EQ(r.session.edit_target, "num_bank:2");
}

// With no swatch chosen, the cell records that it is waiting for a colour. The next swatch paints
// it and ends the wait, so a further swatch does not paint the line again.
TEST(CreateKinds, ColourCellWaitsForTheNextSwatch) {
  Router r;
  r.settings.rgb_palette = {{0, 1, 0}};
  r.press("create_param", "line_rgb");
  EXPECT_EQ(r.session.color_focus, "tool:line");
  r.press("rgb_swatch", "0");
  EXPECT_EQ(r.settings.default_line_color, (Rgb{0, 1, 0}));
  EXPECT_TRUE(r.session.color_focus.empty());
}

// A number cannot be pasted into a text cell, so the armed slot is given up and the cell opens for
// typing.
TEST(CreateKinds, TextCellWithASlotArmedDisarmsAndOpensForTyping) {
  Router r;
  r.session.selected_num_index = 2;
  r.hits.add(2000, 1600, 2100, 1700, "create_param", "text_content");
  // The box is added by hand so that the distance from its left edge is known, since that distance
  // decides where the caret goes.
  r.press_at(2000 + 15, 1650);
  EXPECT_EQ(r.session.selected_num_index, -1);
  EXPECT_TRUE(r.session.editing_text);
  EXPECT_EQ(r.session.edit_target, "param:text_content");
  // 15 pixels in is caret position 2, but the caret cannot go past the end of a shorter text,
  // hence the minimum.
  EXPECT_EQ(r.session.edit_caret, std::min<long long>(2, static_cast<long long>(r.session.edit_buffer.size())));
}

// ---- bottom strip -----------------------------------------------------------------------------

TEST(StripKinds, BackAtTheRootIsNotTaken) {
  Router r;
  // At the root there is no level above, so the press has nothing to do and is reported as not
  // taken.
  r.leave_to_root();
  EXPECT_FALSE(r.press("section_back", "0"));
}

TEST(StripKinds, GamesEditWithoutARowRenamesTheActiveGame) {
  morlo::testing::TempDir temp;
  // The catalog is saved to and read from this directory, so it has to be set before the save and
  // before the press.
  model::set_designer_dir(temp.path() / "designer");
  Json catalog = model::default_catalog();
  catalog["games"] = Json::array({Json{{"id", "alpha"}, {"name", "Alpha"}}, Json{{"id", "beta"}, {"name", "Beta"}}});
  catalog["active"] = "beta";
  ASSERT_TRUE(model::save_catalog(catalog));
  Router r;
  // -1 means that no row is selected. The active game, beta, is then used, and its index 1 is also
  // written back as the selection.
  r.session.selected_game = -1;
  EXPECT_EQ(out_of([&] { r.press("section_edit", std::to_string(sprites::COL_GAMES)); }), "[games] rename 'Beta'\n");
  EXPECT_EQ(r.session.edit_target, "game:1");
  EXPECT_EQ(r.session.edit_buffer, "Beta");
  EXPECT_EQ(r.session.selected_game, 1);
  // Points the shared directory away from the catalog saved above, so a later test does not find
  // these games.
  model::set_designer_dir(temp.path() / "gone");
}

// The id is the name, a colon and the value. Names may contain colons themselves, so "a:b:2" has
// to read as value 2 of "a:b".
TEST(StripKinds, ValueChipSplitsAtTheLastColon) {
  Router r;
  r.state().variables.push_back({.name = "a:b", .value = 1, .values = {1, 2}});
  // A second variable named "a" would be the one hit if the id were split at the first colon, so
  // its unchanged value is checked as well.
  r.state().variables.push_back({.name = "a", .value = 1, .values = {1, 2}});
  r.press("var_value", "a:b:2");
  EXPECT_EQ(r.model.get_variable("a:b")->value, 2);
  EXPECT_EQ(r.model.get_variable("a")->value, 1);
  r.press("var_value", "a:b:2");  // the same chip again deselects, the value stays
  EXPECT_FALSE(r.model.selected_variable);
  EXPECT_EQ(r.model.get_variable("a:b")->value, 2);
}

TEST(StripKinds, ValueDeleteRemovesTheLargestButNeverTheLast) {
  Router r;
  r.state().variables.push_back({.name = "v", .value = 1, .values = {1, 2, 3}});
  r.press("var_value_del", "v");
  EXPECT_EQ(r.model.get_variable("v")->values, (std::vector<long long>{1, 2}));
  // Brought down to one value so that the next press meets the lower limit: a variable has to keep
  // at least one value to hold.
  r.model.get_variable("v")->values = {1};
  EXPECT_EQ(out_of([&] { r.press("var_value_del", "v"); }), "[var] 'v' − → cannot remove (need ≥1 value)\n");
}

// With Ctrl the press works on the swatch selection, so the waiting cell is not painted. The wait
// ends either way, or a later plain press would paint a cell the user had left.
TEST(StripKinds, SwatchPaintsTheFocusOnlyWithoutCtrl) {
  for (const int mods : {0, static_cast<int>(actions::MOD_CONTROL)}) {
    Router r;
    r.settings.rgb_palette = {{1, 0, 0}, {0, 0, 1}};
    r.session.color_focus = "tool:line";
    r.press("rgb_swatch", "1", {}, mods);
    EXPECT_TRUE(r.session.color_focus.empty());
    // One line covers both cases: the default must equal the second swatch exactly when no
    // modifier was held.
    EXPECT_EQ(r.settings.default_line_color == Rgb({0, 0, 1}), mods == 0) << mods;
  }
}

TEST(StripKinds, PressInTheSlotBeingTypedMovesTheCaretOnly) {
  Router r;
  sprites::begin_edit(r.session, "num_bank:5", "12345");
  r.session.selected_num_index = 5;
  r.hits.add(2000, 1600, 2100, 1700, "num_bank", "5");
  r.press_at(2000 + 3 + 15, 1650);
  // The typed text is unchanged, so the press neither commits the edit nor loads the slot's stored
  // number over it. 18 pixels in puts the caret at position 2 of five.
  EXPECT_EQ(r.session.edit_buffer, "12345");
  EXPECT_EQ(r.session.edit_caret, 2);
}

// A rectangle with a hitbox, selected, so assignment can start on it.
EditorObject& hitbox_rect(Router& r) {
  EditorObject& o = r.rect("Btn", 300, 300);
  o.has_hitbox = true;
  actions::select_objects(r.model, r.session, std::vector{Project::key(o)});
  // The selected hitbox is kept apart from the selected objects, so both are set to the same key.
  r.model.selected_hitbox = Project::key(o);
  return o;
}

// Pressing another event while assigning moves the assignment to that event without leaving the
// mode. The same event again is silent, so it does not restart or toggle anything.
TEST(StripKinds, HoverPressSwitchesAssignmentAndTheSameEventChangesNothing) {
  Router r;
  hitbox_rect(r);
  r.press("hitbox_action", "click");
  ASSERT_TRUE(r.session.hitbox_action_mode);
  r.press("hitbox_action", "hover");
  EXPECT_TRUE(r.session.hitbox_action_mode);
  EXPECT_EQ(r.session.hitbox_action_event, "hover");
  EXPECT_TRUE(r.session.hitbox_footer_open);
  EXPECT_EQ(out_of([&] { r.press("hitbox_action", "hover"); }), "");
}

// While assigning, Done ends the mode and prints that mode's line. With only the footer open, it
// closes the footer and says so; printing both would report one press twice.
TEST(StripKinds, DoneEndsAssignmentWithItsOwnLineElseClosesTheFooter) {
  Router r;
  hitbox_rect(r);
  r.press("hitbox_action", "click");
  const std::string ended = out_of([&] { r.press("hitbox_action_done"); });
  EXPECT_FALSE(r.session.hitbox_action_mode);
  EXPECT_EQ(ended.find("Action closed"), std::string::npos) << ended;
  r.session.hitbox_footer_open = true;
  EXPECT_EQ(out_of([&] { r.press("hitbox_action_cancel"); }), "[hitbox] Action closed\n");
  EXPECT_FALSE(r.session.hitbox_footer_open);
}

// The mode button has to pass the gate that swallows other presses during assignment. The
// assignment ends along with the switch, because it makes no sense in Play mode.
TEST(PressChain, ModeButtonEndsAssignmentAndSwitches) {
  Router r;
  hitbox_rect(r);
  r.press("hitbox_action", "click");
  ASSERT_TRUE(r.session.hitbox_action_mode);
  EXPECT_TRUE(r.press("toggle_edit_mode"));
  EXPECT_FALSE(r.session.hitbox_action_mode);
  EXPECT_FALSE(r.session.edit_mode);
}

TEST(PressChain, RowPressArmsAReorderAndSelectsTheRow) {
  Router r;
  r.leave_to_root();
  r.model.add_state();
  // Goes back to the root whatever level add_state leaves current, so that "state:0" names a row
  // of the top level.
  r.leave_to_root();
  // Gives the row the same span from 1600 to 1700 as the box that press() adds, so that the
  // reorder can find the row under the cursor.
  r.session.list_row_layout[1] = {{.index = 0, .y0 = 1600, .y1 = 1700, .x0 = std::nullopt, .x1 = std::nullopt}};
  EXPECT_TRUE(r.press("list_row", "state:0"));
  // The reorder is merely pending after the press; the row is selected at once, so a press without
  // a drag still works as a choice.
  EXPECT_TRUE(r.session.list_drag_pending);
  EXPECT_EQ(r.session.selected_state, 0);
}

// ---- scene ------------------------------------------------------------------------------------

TEST(SceneKinds, PlainPressAddsTopAndDragsPastThreePixels) {
  Router r;
  EditorObject& a = r.rect("A", 300, 300);
  EditorObject& b = r.rect("B", 700, 700);
  actions::select_objects(r.model, r.session, std::vector{Project::key(a)});
  // Added first, so the object's box added next lies above it and wins where they overlap.
  r.hits.add(0, 0, 1500, 1500, "scene_empty");
  r.hits.add(680, 690, 720, 710, "scene_obj", Project::key(b));
  const std::string out = out_of([&] { r.press_at(700, 700); });
  EXPECT_NE(out.find("[select] +add top"), std::string::npos);
  EXPECT_EQ(r.session.multi_objects.size(), 2u);
  EXPECT_EQ(r.model.selected_object, Project::key(b));
  // The move (2,2) is about 2.83 pixels long, under the limit of 3, so nothing moves yet. The move
  // (3,0) reaches it, and the whole distance from the press is then applied to both selected
  // objects.
  EXPECT_FALSE(update_drag(r.model, r.session, 702, 702));
  EXPECT_EQ(b.x, 700);
  EXPECT_TRUE(update_drag(r.model, r.session, 703, 700));
  EXPECT_EQ(b.x, 703);
  EXPECT_EQ(a.x, 303);
  EXPECT_TRUE(end_drag(r.session));
}

// A press on empty scene starts a marquee and leaves the selection alone. It is the release at the
// same point, an empty marquee, that clears it.
TEST(SceneKinds, EmptyPressThenReleaseClearsTheSelection) {
  Router r;
  EditorObject& a = r.rect("A", 300, 300);
  actions::select_objects(r.model, r.session, std::vector{Project::key(a)});
  r.hits.add(0, 0, 1500, 1500, "scene_empty");
  EXPECT_TRUE(r.press_at(1000, 1000));
  EXPECT_TRUE(r.session.marquee_active);
  end_marquee(r.model, r.session, 1000, 1000);
  EXPECT_TRUE(r.session.multi_objects.empty());
  EXPECT_FALSE(r.model.selected_object);
}

// The press is inside both objects and the box belongs to Top. Since Low is already selected, it
// is the one dragged; otherwise an object under another could not be moved after being selected.
TEST(SceneKinds, LowerSelectedObjectOfAStackBecomesTheDragPrimary) {
  Router r;
  EditorObject& low = r.rect("Low", 500, 500, 100, 100);
  EditorObject& top = r.rect("Top", 500, 500, 60, 60);
  actions::select_objects(r.model, r.session, std::vector{Project::key(low)});
  r.hits.add(470, 470, 530, 530, "scene_obj", Project::key(top));
  r.press_at(500, 500);
  EXPECT_EQ(r.model.selected_object, Project::key(low));
  EXPECT_FALSE(actions::is_obj_selected(r.model, r.session, top));
  EXPECT_TRUE(r.session.drag_active);
}

TEST(SceneKinds, ArmedRectangleToolPlacesInsteadOfSelecting) {
  Router r;
  EditorObject& a = r.rect("A", 500, 500);
  // An armed tool comes before selecting, so the press on A becomes the first corner of a new
  // rectangle.
  r.session.selected_tool = "rectangle";
  r.hits.add(480, 490, 520, 510, "scene_obj", Project::key(a));
  EXPECT_TRUE(r.press_at(500, 500));
  EXPECT_FALSE(actions::is_obj_selected(r.model, r.session, a));
  EXPECT_TRUE(r.session.rect_place_start);
}

TEST(SceneKinds, DragThatNeverMovedEndsQuietly) {
  Router r;
  EditorObject& a = r.rect("A", 300, 300);
  actions::select_objects(r.model, r.session, std::vector{Project::key(a)});
  begin_object_drag(r.model, r.session, 300, 300);
  r.session.pending_deselect_key = Project::key(a);
  // Drops the flags set by selecting and starting the drag, so the empty set below speaks for
  // end_drag alone.
  sprites::clear_dirty(r.session);
  EXPECT_FALSE(end_drag(r.session));
  EXPECT_TRUE(r.session.dirty.empty());
  // The key must be cleared even when nothing moved, or it could affect a later release.
  EXPECT_TRUE(r.session.pending_deselect_key.empty());
}

// Pressing a selected textbox opens its text and also prepares a drag. Once the cursor has moved 3
// pixels it is a drag, so the edit is dropped without a commit and the typed X does not reach the
// text.
TEST(SceneKinds, SelectedTextboxEditIsDroppedOnceTheDragMoves) {
  Router r;
  EditorObject& t = r.textbox("T", 700, 700);
  actions::select_objects(r.model, r.session, std::vector{Project::key(t)});
  r.hits.add(600, 600, 800, 800, "scene_obj", Project::key(t));
  r.press_at(700, 700);
  ASSERT_TRUE(r.session.editing_text);
  sprites::insert_char(r.session, "X");
  update_drag(r.model, r.session, 703, 700);
  EXPECT_FALSE(r.session.editing_text);
  EXPECT_EQ(t.text, "Hi");
}

TEST(SceneKinds, BindNeedsTwo) {
  Router r;
  EditorObject& a = r.rect("A", 300, 300);
  actions::select_objects(r.model, r.session, std::vector{Project::key(a)});
  EXPECT_EQ(out_of([&] { r.press("bind_objects"); }), "[bind] need at least 2 selected objects\n");
}

// ---- selected-object rows ---------------------------------------------------------------------

TEST(SelectedKinds, FillOnATextboxOnlyMarks) {
  Router r;
  EditorObject& t = r.textbox("T", 700, 700);
  const bool before = t.rect_fill;
  // Fill does not apply to a textbox. The press still marks the panel for redrawing but must leave
  // the stored value as it was.
  r.press("sel_field", "fill:" + Project::key(t));
  EXPECT_EQ(t.rect_fill, before);
  EXPECT_TRUE(r.dirty("selected"));
}

// Pairs a field of a selected object with the text its edit must start from.
struct SeedCase {
  const char* name;
  const char* field;
  const char* seed;
};
class TypingSeed : public ::testing::TestWithParam<SeedCase> {};
TEST_P(TypingSeed, OpensTheFieldWithItsValue) {
  Router r;
  EditorObject& l = model::append_object(r.state(), EditorObject{.name = "L", .kind = std::string(model::KIND_LIST)});
  l.list_columns = {"A", "B"};
  r.rect("R", 300, 300);
  // The list_wrap case is aimed at the rectangle, which has no such value, to show that the edit
  // then opens empty.
  const std::string ref = std::string(GetParam().field) == "list_wrap" ? "R" : "L";
  r.press("sel_field", std::string(GetParam().field) + ":" + ref);
  ASSERT_TRUE(r.session.editing_text);
  EXPECT_EQ(r.session.edit_buffer, GetParam().seed);
}
// Columns count from 0 in the id and from 1 in the default title, so the missing column 3 is
// offered as "Col 4" while column 1 is the existing "B". The count is seeded from the two columns
// present.
INSTANTIATE_TEST_SUITE_P(Table, TypingSeed,
                         ::testing::Values(SeedCase{"missing_column", "list_col_3", "Col 4"},
                                           SeedCase{"column", "list_col_1", "B"},
                                           SeedCase{"column_count", "list_cols", "2"},
                                           SeedCase{"not_a_list", "list_wrap", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

// The clock does not move between the presses, so the second counts as a double press and opens
// the picker. The first marks the object as waiting for a swatch and opens no dialog.
TEST(SelectedKinds, RgbFieldDoublePressOpensSinglePressFocuses) {
  Router r;
  EditorObject& o = r.rect("A", 300, 300);
  r.press("sel_field", "rgb:" + Project::key(o));
  EXPECT_EQ(r.session.color_focus, "object:A");
  EXPECT_FALSE(r.session.modal);
  r.press("sel_field", "rgb:" + Project::key(o));
  EXPECT_EQ(r.session.modal, "rgb");
}

TEST(SelectedKinds, ArmedSlotPastesIntoANumberFieldButNotIntoText) {
  Router r;
  EditorObject& o = r.rect("A", 300, 300);
  EditorObject& t = r.textbox("T", 700, 700);
  r.settings.number_bank[4] = 12;
  r.session.selected_num_index = 4;
  // The number 12 goes straight into x, and the slot stays armed with its own edit open, ready for
  // another field.
  r.press("sel_field", "x:" + Project::key(o));
  EXPECT_EQ(o.x, 12);
  EXPECT_EQ(r.session.selected_num_index, 4);
  EXPECT_EQ(r.session.edit_target, "num_bank:4");
  // A text field does not take the number: its scene edit opens instead, and the textbox's
  // position stays as it was.
  r.press("sel_field", "text:" + Project::key(t));
  EXPECT_TRUE(r.session.edit_target.starts_with("scene_text:")) << r.session.edit_target;
  EXPECT_EQ(t.x, 700);
}

// The open rename is committed before the press is carried out, so "Old" no longer names anything
// by then. The press must still reach the same object, and the edit it opens has to use the new
// key.
TEST(SelectedKinds, CommittingARenameFirstThenTheRenamedObjectIsOpened) {
  Router r;
  EditorObject& o = r.rect("Old", 300, 300);
  sprites::begin_edit(r.session, "obj:" + Project::key(o), "New");
  r.press("sel_field", "y:Old");
  EXPECT_EQ(o.name, "New");
  // The key is read here, after the rename; one kept from before would hold the old name.
  EXPECT_EQ(r.session.edit_target, "sel:y:" + Project::key(o));
}

// Each opener that turns a flag on before its dialog opens (and with it whatever that flag's refit
// changes: the border's box, corners and stroke width); Cancel puts back every stored field.
struct OpenerCase {
  const char* name;
  std::vector<const char*> presses;  // kind, then the field before the key ("" for the key alone)
  const char* modal;
  const char* cancel;
  // A pointer to a member, so one test body can check a different flag for each case.
  bool model::EditorObject::*flag;
};
class CancelAfterFlag : public ::testing::TestWithParam<OpenerCase> {};
TEST_P(CancelAfterFlag, CancelPutsBackEveryFieldTheOpenerChanged) {
  const OpenerCase& c = GetParam();
  Router r;
  EditorObject& t = r.textbox("T", 700, 700);
  t.border_width = 1;  // the stored stroke differs from the rectangle's width the refit copies
  t.rect_width = 3;
  // The flag has to start off, or the case would not show that the opener turns it on and Cancel
  // turns it off.
  ASSERT_FALSE(t.*c.flag);
  // The object is compared as its complete stored form, so a field that Cancel forgets shows up
  // even if no test names it.
  const std::string before = dump_json(model::object_to_dict(t));
  const std::string key = Project::key(t);
  // Walks the list in pairs of kind and field; the condition i + 1 keeps a lone last entry from
  // being read as a pair.
  for (size_t i = 0; i + 1 < c.presses.size(); i += 2) {
    const std::string field = c.presses[i + 1];
    r.press(c.presses[i], field.empty() ? key : field + ":" + key);
  }
  EXPECT_TRUE(t.*c.flag);
  EXPECT_EQ(r.session.modal, c.modal);
  const std::string cancel = c.cancel;
  // A cancel entry may carry an id after a colon: "modal_cancel:backdrop" presses modal_cancel
  // with the id backdrop. Without a colon the whole text is the kind and the id is empty.
  const size_t colon = cancel.find(':');
  r.press(cancel.substr(0, colon), colon == std::string::npos ? "" : cancel.substr(colon + 1));
  EXPECT_FALSE(t.*c.flag);
  EXPECT_EQ(dump_json(model::object_to_dict(t)), before);
}
INSTANTIATE_TEST_SUITE_P(
    Table, CancelAfterFlag,
    ::testing::Values(
        OpenerCase{"underline_layers", {"sel_field", "ul_layers"}, "layers", "layers_cancel", &EditorObject::underlined},
        OpenerCase{"underline_points", {"sel_field", "ul_points"}, "points", "modal_cancel", &EditorObject::underlined},
        OpenerCase{"border_points", {"sel_border_points", ""}, "points", "modal_cancel", &EditorObject::border},
        OpenerCase{"border_points_backdrop", {"sel_border_points", ""}, "points", "modal_cancel:backdrop",
                   &EditorObject::border}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SelectedKinds, DeletingThePrimaryPromotesTheOther) {
  Router r;
  EditorObject& a = r.rect("A", 300, 300);
  r.rect("B", 700, 700);
  // Copied before the deletion, because the reference a no longer refers to a living object after
  // it.
  const std::string ka = Project::key(a);
  actions::select_objects(r.model, r.session, std::vector<std::string>{"A", "B"}, {.primary = ka});
  r.press("sel_delete", ka);
  ASSERT_TRUE(r.model.selected_object);
  // Looks for the name inside the key, so the test does not depend on the rest of the key's form.
  // Without a new primary, the remaining selected object would have no row to edit.
  EXPECT_NE(r.model.selected_object->find("B"), std::string::npos);
}

}  // namespace
}  // namespace morlo::interaction
