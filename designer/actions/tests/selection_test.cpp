// The selection model: what select, deselect, toggle, prune and bind sync leave selected, which
// member is primary, and how the hitbox selection follows.
#include "designer/actions/selection.h"

#include <gtest/gtest.h>

#include <random>

#include "designer/actions/tests/fixture.h"
#include "designer/scene/picking.h"
#include "designer/sprites/dirty.h"

namespace morlo::actions {
namespace {

using testing::Project;

// Each test builds a small project, runs selection calls on it and reads the outcome from two
// places: p.model holds the primary object and primary hitbox, p.session holds the multi sets and
// the dirty marks. The fixture's three rectangles are objects[0], [1] and [2], with their keys in
// a, b and c. Those keys differ only in the last letter, so a is the smallest wherever a test
// expects the smallest key. The seeded sequence at the end uses a project of its own and checks
// rules instead of fixed results.
struct Selection : ::testing::Test {
  Project p;
  std::string a, b, c;
  void SetUp() override {
    a = Project::key(p.rect("A", 100, 100));
    b = Project::key(p.rect("B", 200, 100));
    c = Project::key(p.rect("C", 300, 100));
  }
  // An absent primary reads as "", so a comparison with a key fails the test instead of reading an
  // empty optional.
  std::string primary() const { return p.model.selected_object.value_or(""); }
};

TEST_F(Selection, BindGroupSkipsAnInactivePartner) {
  p.condition("Off", false);
  // All three share one group, so selecting a alone would bring in b and c if nothing filtered the
  // partners.
  for (auto* o : {p.state().objects[0].get(), p.state().objects[1].get(), p.state().objects[2].get()}) o->bind_group = "bind_1";
  p.state().objects[2]->condition_tags = {"Off"};
  select_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(p.session.multi_objects, (KeySet{a, b}));
  EXPECT_EQ(drag_object_names(p.model, p.session), (KeySet{a, b}));
}

TEST_F(Selection, PrimaryFallsBackInOrder) {
  select_objects(p.model, p.session, std::vector{c});
  // c leaves the selection and no primary is asked for, which leaves only the smallest key to fall
  // back on.
  select_objects(p.model, p.session, std::vector{a, b});
  EXPECT_EQ(primary(), a) << "the smallest key when the old primary left";
  select_objects(p.model, p.session, std::vector{c}, {.additive = true});
  EXPECT_EQ(primary(), a) << "additive keeps the previous primary";

  p.condition("Off", false);
  p.state().objects[2]->condition_tags = {"Off"};
  // c is asked for as primary but its condition is off. The additive call keeps a selected, so a
  // can stay primary.
  select_objects(p.model, p.session, std::vector{b, c}, {.primary = c, .additive = true});
  EXPECT_EQ(primary(), a) << "a filtered-out primary falls back to the previous one";
  // Without additive a leaves too, so neither the requested nor the previous primary survives.
  select_objects(p.model, p.session, std::vector{b, c}, {.primary = c});
  EXPECT_EQ(primary(), b) << "then to the smallest key";
}

TEST_F(Selection, SceneOnlyHonoursTheVariableGate) {
  // V is 1 and object A shows only at 2, so the gate is closed for A. Only the scene_only call may
  // take that into account.
  p.state().variables.push_back({.name = "V", .value = 1, .values = {1, 2}});
  p.state().objects[0]->show_when_var = "V";
  p.state().objects[0]->show_when_equals = 2;
  select_objects(p.model, p.session, std::vector{a}, {.scene_only = true});
  EXPECT_TRUE(p.session.multi_objects.empty());
  select_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(p.session.multi_objects, KeySet{a});
}

TEST_F(Selection, DeselectRepicksAndClearsHitboxes) {
  for (auto& o : p.state().objects) o->has_hitbox = true;
  select_objects(p.model, p.session, std::vector{a, b, c}, {.primary = a});
  EXPECT_EQ(p.model.selected_hitbox.value_or(""), a);
  // The removed member is the primary itself, which forces a new pick among b and c.
  deselect_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(primary(), b);
  deselect_objects(p.model, p.session, std::vector{b, c});
  EXPECT_FALSE(p.model.selected_object.has_value());
  EXPECT_FALSE(p.model.selected_hitbox.has_value());
  EXPECT_TRUE(p.session.multi_hitboxes.empty());
}

TEST_F(Selection, DeselectDropsAnUnresolvedMemberAsText) {
  // Ghost names no object, so it is written straight into the set. Deselecting it has to match the
  // text, because there is no object to resolve.
  p.session.multi_objects = {"Ghost", a};
  deselect_objects(p.model, p.session, std::vector<std::string>{"Ghost"});
  EXPECT_EQ(p.session.multi_objects, KeySet{a});
}

TEST_F(Selection, HitboxSelectionFollowsObjects) {
  p.state().objects[1]->has_hitbox = true;
  select_objects(p.model, p.session, std::vector{a, b}, {.primary = b});
  EXPECT_EQ(p.session.multi_hitboxes, KeySet{b});
  EXPECT_EQ(p.model.selected_hitbox.value_or(""), b);
  // Neither a nor c has a hitbox, so the old primary hitbox b must go even though objects are
  // still selected.
  select_objects(p.model, p.session, std::vector{a, c});
  EXPECT_TRUE(p.session.multi_hitboxes.empty());
  EXPECT_FALSE(p.model.selected_hitbox.has_value());
}

TEST_F(Selection, ToggleOfAnInactiveObjectChangesAndMarksNothing) {
  p.condition("Off", false);
  p.state().objects[0]->condition_tags = {"Off"};
  select_objects(p.model, p.session, std::vector{b});
  // Cleared here so that a mark found below can come only from the toggle.
  sprites::clear_dirty(p.session);
  toggle_object_multi(p.model, p.session, a);
  EXPECT_EQ(p.session.multi_objects, KeySet{b});
  EXPECT_TRUE(p.session.dirty.empty());
}

TEST_F(Selection, ToggleAddsKeepingThePrimaryAndRemoves) {
  select_objects(p.model, p.session, std::vector{c});
  toggle_object_multi(p.model, p.session, a);
  EXPECT_EQ(p.session.multi_objects, (KeySet{a, c}));
  EXPECT_EQ(primary(), c);
  // The same call now removes a, because a is already a member.
  toggle_object_multi(p.model, p.session, a);
  EXPECT_EQ(p.session.multi_objects, KeySet{c});
}

TEST_F(Selection, PruneOnlyWhenSomethingLostItsCondition) {
  p.condition("On", true);
  p.state().objects[0]->condition_tags = {"On"};
  select_objects(p.model, p.session, std::vector{a, b, c}, {.primary = a});
  sprites::clear_dirty(p.session);
  // With On still active nothing is lost, so the call returns false and must leave no dirty mark.
  EXPECT_FALSE(prune_inactive_selection(p.model, p.session));
  EXPECT_TRUE(p.session.dirty.empty());
  // Turning the condition off does not touch the selection. The prune call is what drops a and
  // moves the primary to b.
  p.state().conditions[0].active = false;
  EXPECT_TRUE(prune_inactive_selection(p.model, p.session));
  EXPECT_EQ(primary(), b);
  EXPECT_EQ(p.session.multi_objects, (KeySet{b, c}));
}

TEST_F(Selection, HideToggleAddsThenRemovesTheActiveConditions) {
  p.condition("A", true);
  p.condition("B", true);
  EditorObject& o = *p.state().objects[0];
  o.hide_when_conditions = {"A"};
  // A and B are both on but only A is listed, so the first toggle adds the missing B. The second
  // finds both listed and removes them.
  EXPECT_EQ(apply_hide_when_toggle(p.model, &o), "[hide] rectangle:A hidden while ['A', 'B'] ON");
  EXPECT_EQ(o.hide_when_conditions, (std::vector<std::string>{"A", "B"}));
  const std::string msg = apply_hide_when_toggle(p.model, &o);
  EXPECT_TRUE(msg.ends_with("(none)")) << msg;
  EXPECT_TRUE(o.hide_when_conditions.empty());
  EXPECT_EQ(apply_hide_when_toggle(p.model, nullptr), "[hide] no object");
}

TEST_F(Selection, HideToggleNeedsAnActiveCondition) {
  EXPECT_EQ(apply_hide_when_toggle(p.model, p.state().objects[0].get()),
            "[hide] turn ON at least one condition first (e.g. Login)");
}

TEST_F(Selection, ClickThroughCyclesDownTheStack) {
  // Three objects stacked over one point: A bottom, C top.
  for (auto& o : p.state().objects) {
    o->x = 500;
    // x was written by hand, so the rectangle is synced from its new centre before a point is
    // tested against it.
    model::rectangle_sync_from_center(*o);
  }
  select_objects(p.model, p.session, std::vector{c});
  // From c on top the next one down is b. From a at the bottom the cycle wraps round to c.
  EXPECT_EQ(cycle_object_at_point(p.model, p.session, 500, 100).value_or(""), b);
  select_objects(p.model, p.session, std::vector{a});
  EXPECT_EQ(cycle_object_at_point(p.model, p.session, 500, 100).value_or(""), c);
  EXPECT_FALSE(cycle_object_at_point(p.model, p.session, 1400, 1400).has_value());
}

TEST_F(Selection, RenameRetargetsKeyAndBareName) {
  EditorObject& o = *p.state().objects[0];
  o.name = "Back";
  // The name was changed after SetUp, so the key in a is out of date and the old key is taken
  // afresh.
  const std::string old_key = Project::key(o);
  o.has_hitbox = true;
  select_objects(p.model, p.session, std::vector{old_key});
  // The sets now hold the object twice, by key and by bare name. Both forms must collapse into the
  // one new key.
  p.session.multi_objects.insert("Back");
  p.session.multi_hitboxes.insert("Back");
  // The object already has its new name when the retarget call runs, so the old key and old name
  // are passed in separately.
  o.name = "Exit";
  retarget_selection_after_rename(p.model, p.session, o, old_key, "Back");
  const std::string nk = Project::key(o);
  EXPECT_EQ(p.session.multi_objects, KeySet{nk});
  EXPECT_EQ(p.session.multi_hitboxes, KeySet{nk});
  EXPECT_EQ(primary(), nk);
  EXPECT_EQ(p.model.selected_hitbox.value_or(""), nk);
}

TEST_F(Selection, MultiSummaryPrintsEscapedKeys) {
  ::testing::internal::CaptureStdout();
  select_objects(p.model, p.session, std::vector{a, b}, {.primary = b});
  // The member list prints the key separator as the visible text \x1f, while the primary is
  // printed raw.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(),
            "[select] multi=['rectangle\\x1fA', 'rectangle\\x1fB'] primary=" + b + "\n");
}

// One seeded sequence of every change, checking the invariants after each step.
TEST(SelectionSequence, InvariantsHoldAfterEveryStep) {
  Project p;
  p.condition("C0", true);
  p.condition("C1", false);
  std::vector<std::string> keys;
  for (int i = 0; i < 12; ++i) {
    EditorObject& o = p.rect("O" + std::to_string(i), 50.0 + 60 * i, 300);
    o.has_hitbox = i % 3 == 0;
    // O1, O5 and O9 start inactive, and O2 and O7 depend on C0. No i below 12 meets both tests, so
    // the second line never replaces the first one's tags.
    if (i % 4 == 1) o.condition_tags = {"C1"};
    if (i % 5 == 2) o.condition_tags = {"C0"};
    // O0 to O8 form three groups of three; O9 to O11 stay unbound.
    if (i < 9) o.bind_group = "bind_" + std::to_string(i / 3);
    keys.push_back(Project::key(o));
  }
  // A key whose kind is empty reads as a bare name, and a repeated key finds the first of the two:
  // both must come out as the general lookups say.
  keys.push_back(Project::key(model::append_object(p.state(), EditorObject{.name = "Bare", .has_hitbox = true})));
  // The twin has the same key as O4 but, unlike O4 (4 % 3 is 1), has a hitbox. A call that landed
  // on the twin would give a hitbox set that differs from the one rebuilt below.
  EditorObject& twin = p.rect("O4", 900, 300);
  twin.has_hitbox = true;
  std::mt19937 rng(31);
  auto pick = [&] { return keys[rng() % keys.size()]; };
  for (int step = 0; step < 400; ++step) {
    switch (rng() % 6) {
      case 0: {
        const bool additive = rng() % 2 == 0, expand = rng() % 3 != 0, scene_only = rng() % 2 == 0;
        // The two picks can be the same key, so repeated input is covered as well.
        select_objects(p.model, p.session, std::vector{pick(), pick()},
                       {.additive = additive, .expand_binds = expand, .scene_only = scene_only});
        break;
      }
      case 1: toggle_object_multi(p.model, p.session, pick()); break;
      case 2: deselect_objects(p.model, p.session, std::vector{pick()}); break;
      case 3: sync_selection_binds(p.model, p.session); break;
      case 4:
        // A flip can make selected objects inactive, so the prune must follow at once or the
        // activity check below would fail.
        p.state().conditions[rng() % 2].active ^= true;
        prune_inactive_selection(p.model, p.session);
        break;
      // The primary is picked independently, so it is often not among the selected keys.
      default: select_objects(p.model, p.session, std::vector{pick()}, {.primary = pick()}); break;
    }
    SCOPED_TRACE("step " + std::to_string(step));
    if (p.model.selected_object) {
      ASSERT_TRUE(p.session.multi_objects.contains(*p.model.selected_object));
    }
    // The expected hitbox set is rebuilt from the resolved members, independently of what the
    // calls stored.
    KeySet with_hitbox;
    for (const std::string& k : p.session.multi_objects) {
      EditorObject* o = resolve_obj(p.model, k);
      ASSERT_NE(o, nullptr);
      ASSERT_TRUE(scene::is_condition_active(p.model, o));
      if (o->has_hitbox) with_hitbox.insert(k);
    }
    ASSERT_EQ(p.session.multi_hitboxes, with_hitbox);
    const KeySet hitboxes = p.session.multi_hitboxes;
    const std::optional<std::string> primary_hitbox = p.model.selected_hitbox;
    // Running the sync once more must change nothing, which shows that every step already left the
    // hitboxes in step with the objects.
    sync_hitbox_selection_from_objects(p.model, p.session);
    ASSERT_EQ(p.session.multi_hitboxes, hitboxes);
    ASSERT_EQ(p.model.selected_hitbox, primary_hitbox);
  }
}

}  // namespace
}  // namespace morlo::actions
