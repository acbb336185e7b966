// The Play-mode preview: hover episodes and their undo, the press against hitboxes and lists, and
// the dropdown, friends-search, wheel and scrollbar widgets.
#include <gtest/gtest.h>

#include <cmath>

#include "designer/actions/tests/fixture.h"
#include "designer/interaction/mode.h"
#include "designer/interaction/play_lists.h"
#include "designer/interaction/play_preview.h"
#include "designer/scene/friends_search.h"
#include "designer/scene/list_layout.h"
#include "designer/sprites/dirty.h"

namespace morlo::interaction {
namespace {

using actions::testing::Project;
using model::EditorObject;

// Builds an action that sets V. The event decides when it runs, so a hitbox can carry actions for
// hover, leave and click in one list.
Json set_var(const std::string& event, long long value) {
  return Json{{"type", "set_variable"}, {"variable", "V"}, {"value", value}, {"event", event}};
}
// The condition is referred to by its name in condition_id.
Json cond_on(const std::string& event, const std::string& name) {
  return Json{{"type", "condition"}, {"condition_id", name}, {"mode", "on"}, {"event", event}};
}

// Each test starts in Play mode with V at 1 and both conditions off, so V reading 1 again means
// that a hover was undone.
struct Play : ::testing::Test {
  Project p;
  void SetUp() override {
    p.state().variables.push_back({.name = "V", .value = 1, .values = {1, 2, 3}});
    // The order counts: cond(0) is Left and cond(1) is Clicked.
    p.condition("Left", false);
    p.condition("Clicked", false);
    set_edit_mode(p.model, p.session, false);
  }
  // x and y are the centre, so a hitbox at 500 with width 400 covers 300 to 700. The returned
  // reference stays usable while more objects are added, because the state holds its objects
  // through pointers.
  EditorObject& hitbox(const std::string& name, double x, double y, std::vector<Json> acts, double w = 200) {
    EditorObject& o = p.rect(name, x, y, w, 200);
    o.has_hitbox = true;
    o.hitbox_actions = std::move(acts);
    return o;
  }
  // Appends the list on top of what is already there, with rows named by index so that a test can
  // tell which one was picked.
  EditorObject& list(const std::string& name, const std::string& type, double x, double y, int items) {
    EditorObject& o = model::append_object(p.state(), EditorObject{.name = name, .kind = std::string(model::KIND_LIST), .x = x, .y = y});
    o.list_type = type;
    for (int i = 0; i < items; ++i) o.list_items.push_back({"Row " + std::to_string(i), "code" + std::to_string(i)});
    scene::list_metrics(o);
    return o;
  }
  long long v() { return p.state().variables[0].value; }
  bool cond(int i) { return p.state().conditions[static_cast<size_t>(i)].active; }
};

// At x 600 both hitboxes are under the cursor and their actions run from the bottom up, so V goes
// to 2 and then 3. At 400 Bottom alone remains: V is put back to 1 and Bottom's action applied
// again, giving 2. Off both, V returns to 1.
TEST_F(Play, OverlappingHoverHitboxesStackOnTheSnapshot) {
  hitbox("Bottom", 500, 500, {set_var("hover", 2), cond_on("leave", "Left")}, 400);
  hitbox("Top", 600, 500, {set_var("hover", 3)});
  EXPECT_TRUE(play_mode_hover(p.model, p.session, 600, 500));
  EXPECT_EQ(v(), 3);
  EXPECT_FALSE(play_mode_hover(p.model, p.session, 610, 500)) << "a resting cursor changes nothing";
  EXPECT_TRUE(play_mode_hover(p.model, p.session, 400, 500));
  EXPECT_EQ(v(), 2);
  EXPECT_FALSE(cond(0)) << "dropping out of a still non-empty set runs no leave";
  EXPECT_TRUE(play_mode_hover(p.model, p.session, 1400, 1400));
  EXPECT_EQ(v(), 1);
  // The leave action runs after the undo and its effect stays, so Left is on while V is back at
  // its starting value.
  EXPECT_TRUE(cond(0));
  EXPECT_TRUE(p.session.play_hover_set.empty());
  EXPECT_FALSE(p.session.play_hover_undo.has_value());
}

// The order is undo first, then click. Restoring the snapshot after the click could overwrite what
// the click had just set.
TEST_F(Play, PressWhileHoveringUndoesHoverThenRunsClick) {
  hitbox("H", 500, 500, {set_var("hover", 2), cond_on("click", "Clicked")});
  play_mode_hover(p.model, p.session, 500, 500);
  ASSERT_EQ(v(), 2);
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(play_mode_click(p.model, p.session, 500, 500));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[play] hitbox 'H' click actions ran → path=[0]\n");
  EXPECT_EQ(v(), 1);
  EXPECT_TRUE(cond(1));
  // The hover ends with the press, so the next move starts from an empty set and takes a new
  // snapshot.
  EXPECT_TRUE(p.session.play_hover_set.empty());
  EXPECT_TRUE(p.session.dirty.contains(std::string(sprites::CREATE)));
}

// A press looks for the topmost hitbox that has a click action, not simply the topmost hitbox, so
// Upper lets it through to Lower.
TEST_F(Play, LowerClickHitboxBeatsUpperHoverOnly) {
  hitbox("Lower", 500, 500, {cond_on("click", "Clicked")});
  hitbox("Upper", 500, 500, {set_var("hover", 2)});
  play_mode_click(p.model, p.session, 500, 500);
  EXPECT_TRUE(cond(1));
}

TEST_F(Play, OutsideTheSceneAndMisses) {
  // x 1500 is already outside the scene, so the press is not taken. Inside the scene a miss is
  // still taken and is logged with rounded coordinates.
  EXPECT_FALSE(play_mode_click(p.model, p.session, 1500, 10));
  ::testing::internal::CaptureStdout();
  EXPECT_TRUE(play_mode_click(p.model, p.session, 10.4, 20.6));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[play] click miss at (10,21)\n");
}

TEST_F(Play, ListAboveAHitboxTakesThePress) {
  hitbox("Under", 500, 500, {cond_on("click", "Clicked")}, 800);
  // Added after the hitbox, so the list is above it. Stacking follows the order of the object
  // list, and swapping these two lines gives the case tested next.
  EditorObject& dd = list("Menu", "dropdown", 500, 500, 3);
  EXPECT_TRUE(play_mode_click(p.model, p.session, 500, 500));
  EXPECT_TRUE(dd.list_dropdown_open);
  EXPECT_FALSE(cond(1));
}

TEST_F(Play, HitboxAboveAListOrTheListsOwnHitboxRunsActions) {
  EditorObject& dd = list("Menu", "dropdown", 500, 500, 3);
  hitbox("Over", 500, 500, {cond_on("click", "Clicked")}, 800);
  play_mode_click(p.model, p.session, 500, 500);
  EXPECT_TRUE(cond(1));
  EXPECT_FALSE(dd.list_dropdown_open);

  // Resets the condition so that the second half proves its own press. Removing the last object
  // takes away Over and leaves the dropdown in place.
  p.state().conditions[1].active = false;
  p.state().objects.pop_back();
  // With a click action of its own, the list runs that action and does not open.
  dd.has_hitbox = true;
  dd.hitbox_actions = {cond_on("click", "Clicked")};
  play_mode_click(p.model, p.session, 500, 500);
  EXPECT_TRUE(cond(1));
  EXPECT_FALSE(dd.list_dropdown_open);
}

// y is the centre, so opening has to move it down by half the added height to keep the top edge
// still. The top is therefore worked out before opening.
TEST_F(Play, DropdownGrowsDownwardsKeepingItsTop) {
  EditorObject& dd = list("Menu", "dropdown", 500, 300, 5);
  const double closed_h = scene::list_metrics(dd).h;
  const double top = dd.y - closed_h / 2;
  list_dropdown_set_open(dd, true);
  const double open_h = scene::list_metrics(dd).h;
  EXPECT_GT(open_h, closed_h);
  EXPECT_NEAR(dd.y - open_h / 2, top, 1e-9);
  EXPECT_NEAR(dd.y, top + open_h / 2, 1e-9);
}

TEST_F(Play, DropdownHeaderClosesAndThirdRowPicksRowTwo) {
  EditorObject& dd = list("Menu", "dropdown", 500, 300, 5);
  list_dropdown_set_open(dd, true);
  scene::ListMetrics m = scene::list_metrics(dd);
  double y0 = dd.y - m.h / 2;
  // One pixel above the end of the header, the press is still on the header and not on the first
  // row, so it closes the list and picks nothing.
  ASSERT_TRUE(try_list_dropdown_click(p.model, p.session, dd, dd.x, y0 + m.title_h + m.header_h - 1));
  EXPECT_FALSE(dd.list_dropdown_open);
  EXPECT_EQ(dd.list_selected_row, -1);

  list_dropdown_set_open(dd, true);
  // An open dropdown ignores the scroll position. The press is 2.5 rows below the bands, which is
  // row 2; adding the scroll of 3 would give 5, past the last of five rows.
  dd.list_scroll = 3;
  // Opening changed both the height and the centre, so the box has to be measured again before the
  // press point is computed.
  m = scene::list_metrics(dd);
  y0 = dd.y - m.h / 2;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(try_list_dropdown_click(p.model, p.session, dd, dd.x, y0 + m.bands_h() + 2.5 * m.unit_h));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[dropdown] pick Row 2 (Menu)\n");
  EXPECT_EQ(dd.list_selected_row, 2);
  EXPECT_FALSE(dd.list_dropdown_open);
}

TEST_F(Play, AddModeRowTogglesItsTrimmedUpperCode) {
  EditorObject& fs = list("Find", "friends_search", 500, 500, 0);
  fs.list_friends_mode = "add";
  auto press_row = [&] {
    // The row is put back before each press, so the second press finds Bob again. The code "ab12 "
    // is trimmed and raised to AB12 before it is stored, and that form is what the second press
    // removes.
    fs.list_items = {{"Bob", "ab12 "}};
    const scene::ListMetrics m = scene::list_metrics(fs);
    const double rows_top = fs.y - m.h / 2 + m.bands_h();
    ASSERT_TRUE(try_friends_search_click(p.model, p.session, fs, fs.x, rows_top + m.unit_h / 2));
  };
  press_row();
  EXPECT_EQ(scene::picked_friend_codes(fs), (std::set<std::string>{"AB12"}));
  press_row();
  EXPECT_TRUE(scene::picked_friend_codes(fs).empty());
}

TEST_F(Play, BaseToolbarSwitchesMode) {
  EditorObject& fs = list("Find", "friends_search", 500, 500, 2);
  const scene::ListMetrics m = scene::list_metrics(fs);
  ASSERT_GT(m.toolbar_h, 0.5);
  const double x0 = fs.x - m.w / 2;
  // The button positions come from the same layout function the scene offers, so the press lands
  // in the middle of the second button whatever the font measures.
  const auto xs = scene::base_toolbar_btn_xs(x0, m.w, m.fs, {.font = m.font});
  const double band_y = fs.y - m.h / 2 + m.title_h + m.toolbar_h / 2;
  ::testing::internal::CaptureStdout();
  ASSERT_TRUE(try_friends_search_click(p.model, p.session, fs, (xs[1].x0 + xs[1].x1) / 2, band_y));
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[friends_search] Search Find\n");
  EXPECT_EQ(fs.list_friends_mode, "search");
  EXPECT_TRUE(fs.list_friends_query_focus);
}

TEST_F(Play, WheelUpAtTheTopIsStillTaken) {
  EditorObject& l = list("Friends", "friends", 500, 500, 30);
  // Drops the flags left by the setup, so a scene flag found below can come only from the wheel.
  sprites::clear_dirty(p.session);
  // Already at row 0, the list cannot scroll up. The wheel is still taken, but nothing is marked
  // for redrawing because nothing changed.
  EXPECT_TRUE(play_mode_list_wheel(p.model, p.session, 500, 500, 1.0));
  EXPECT_EQ(l.list_scroll, 0);
  EXPECT_FALSE(p.session.dirty.contains(std::string(sprites::SCENE)));
  EXPECT_TRUE(play_mode_list_wheel(p.model, p.session, 500, 500, -1.0));
  EXPECT_EQ(l.list_scroll, 1);
  EXPECT_FALSE(play_mode_list_wheel(p.model, p.session, 1400, 1400, -1.0));
}

TEST_F(Play, TrackPressBelowTheThumbJumpsAndStartsADrag) {
  EditorObject& l = list("Friends", "friends", 500, 500, 30);
  const auto g = scene::list_scrollbar_geom(&l);
  ASSERT_TRUE(g.has_value());
  const double y = g->thumb_y1 + (g->track_y1 - g->thumb_y1) / 2;
  // The jump centres the thumb on the press. With a track of 100 and a thumb of 20 at its top, y
  // is 60 and the fraction is (60 - 10) / 80 = 0.625; a max_scroll of 20 gives 12.5, which
  // nearbyint rounds to 12.
  const double frac = std::clamp((y - g->track_y0 - g->thumb_h / 2) / std::max(1.0, g->track_h - g->thumb_h), 0.0, 1.0);
  ASSERT_TRUE(play_mode_list_scrollbar_press(p.model, p.session, g->track_x, y));
  EXPECT_EQ(l.list_scroll, static_cast<int>(std::nearbyint(frac * g->max_scroll)));
  EXPECT_TRUE(p.session.play_list_scroll_dragging);
  // Above the thumb's travel the fraction is held at 0, so the list goes to its first row and not
  // below it.
  EXPECT_TRUE(play_mode_list_scrollbar_drag(p.model, p.session, g->track_x, g->track_y0));
  EXPECT_EQ(l.list_scroll, 0);
  play_mode_list_scrollbar_release(p.session);
  EXPECT_FALSE(play_mode_list_scrollbar_drag(p.model, p.session, g->track_x, g->track_y1));
}

TEST_F(Play, ThumbDragEndsWhenItsListIsGone) {
  EditorObject& l = list("Friends", "friends", 500, 500, 30);
  const auto g = scene::list_scrollbar_geom(&l);
  ASSERT_TRUE(play_mode_list_scrollbar_press(p.model, p.session, g->track_x, g->thumb_y0 + 1));
  // Destroys the list that is being dragged, so l must not be read after this. The drag has to
  // notice that the list is gone and end itself.
  p.state().objects.clear();
  EXPECT_FALSE(play_mode_list_scrollbar_drag(p.model, p.session, 0, 0));
  EXPECT_FALSE(p.session.play_list_scroll_dragging);
}

TEST_F(Play, EditModeWidgetsDoNothing) {
  EditorObject& dd = list("Menu", "dropdown", 500, 300, 3);
  EditorObject& l = list("Friends", "friends", 500, 900, 30);
  // The objects are the same as in the Play tests, so the mode alone accounts for the refusals.
  set_edit_mode(p.model, p.session, true);
  EXPECT_FALSE(try_list_dropdown_click(p.model, p.session, dd, 500, 300));
  EXPECT_FALSE(dd.list_dropdown_open);
  EXPECT_FALSE(play_mode_list_wheel(p.model, p.session, 500, 900, -1));
  const auto g = scene::list_scrollbar_geom(&l);
  EXPECT_FALSE(play_mode_list_scrollbar_press(p.model, p.session, g->track_x, g->thumb_y1 + 5));
  EXPECT_EQ(l.list_scroll, 0);
}

TEST_F(Play, VariableHoverControlFollowsTheCursorWithoutHoverActions) {
  hitbox("Pad", 500, 500, {});
  // The control names the hitbox by its name and works although Pad has no actions. When the
  // cursor leaves, V goes back to 1.
  p.state().variables[0].value_controls = {{.value = 3, .mode = "hover", .hitboxes = {"Pad"}}};
  EXPECT_TRUE(play_mode_hover(p.model, p.session, 500, 500));
  EXPECT_EQ(v(), 3);
  EXPECT_TRUE(play_mode_hover(p.model, p.session, 1400, 1400));
  EXPECT_EQ(v(), 1);
}

}  // namespace
}  // namespace morlo::interaction
