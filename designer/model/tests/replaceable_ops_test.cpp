// designer/model/tests/replaceable_ops_test.cpp — the four operations that a client replaces on its
// played model, and the model's own uses of them reaching the replacement.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/model/editor_model.h"
#include "designer/model/hitbox_actions.h"

namespace morlo::model {
namespace {

using testing::ElementsAre;

// Common starting point: "Home" and "Friends" are on and "Store" is off, as a condition is
// inactive unless set. The expected call lists below depend on this order.
EditorModel model_with_conditions() {
  EditorModel model;
  model.current().conditions = {{.name = "Home", .active = true}, {.name = "Friends", .active = true}, {.name = "Store"}};
  return model;
}

// Records every name switched through set_condition_mode, then passes the call on.
struct ModeRecorder {
  // One entry per call, written as name:mode, for example "Home:off".
  std::vector<std::string> calls;

  // The stored operation captures this, so the recorder must stay alive and in place for as long
  // as the model may switch conditions.
  void install(EditorModel& model) {
    // The wrapper needs the old operation in its capture, so it is fetched first by this call and
    // the wrapper is set by the next.
    SetConditionModeOp previous = model.replace_set_condition_mode(nullptr);
    model.replace_set_condition_mode([this, previous](EditorModel& m, std::string_view name, std::string_view mode) {
      // Noted before the call is passed on, so an attempt is recorded whatever the operation
      // returns.
      calls.push_back(std::string(name) + ":" + std::string(mode));
      return previous(m, name, mode);
    });
  }
};

// "Store" is already off and must not appear in the calls; only conditions that are on get
// switched.
TEST(ReplaceableOpsTest, DisableCurrentConditionsGoesThroughTheReplacement) {
  EditorModel model = model_with_conditions();
  ModeRecorder recorder;
  recorder.install(model);
  EXPECT_TRUE(model.disable_current_conditions());
  EXPECT_THAT(recorder.calls, ElementsAre("Home:off", "Friends:off"));
  EXPECT_TRUE(model.active_condition_names().empty());
}

// The button is never added to the model: its tags alone decide what is switched off. "Home" is on
// as well but is not among the tags, so no call is made for it.
TEST(ReplaceableOpsTest, OwningConditionsGoThroughTheReplacement) {
  EditorModel model = model_with_conditions();
  ModeRecorder recorder;
  recorder.install(model);
  const EditorObject button{.name = "B", .condition_tags = {"Friends"}};
  EXPECT_TRUE(model.disable_object_owning_conditions(&button));
  EXPECT_THAT(recorder.calls, ElementsAre("Friends:off"));
}

TEST(ReplaceableOpsTest, ConditionActionsOfAClickGoThroughTheReplacement) {
  EditorModel model = model_with_conditions();
  // "Store" exists in both states and starts off in both, while "Cart" is on only here. The calls
  // thus show which state the click works on after navigating.
  append_child(model.states, "Shop").conditions = {{.name = "Store"}, {.name = "Cart", .active = true}};
  EditorObject& nav = append_object(model.current(), {.name = "Nav",
                                                      .has_hitbox = true,
                                                      .hitbox_actions = {{{"type", "navigate"}, {"to_state", "Shop"}},
                                                                         {{"type", "condition"}, {"condition_id", "Store"}, {"mode", "on"}}},
                                                      .condition_tags = {"Home"}});
  ModeRecorder recorder;
  recorder.install(model);
  EXPECT_TRUE(model.run_hitbox_actions(&nav));
  // Pass 3 turns off what is on at the destination, pass 4 runs the condition action.
  EXPECT_THAT(recorder.calls, ElementsAre("Cart:off", "Store:on"));
  // The list holds "Store" alone; the starting state would still give "Home" and "Friends", which
  // the click never switched.
  EXPECT_THAT(model.active_condition_names(), ElementsAre("Store"));
}

TEST(ReplaceableOpsTest, VisibleHitboxesListThroughTheReplacement) {
  EditorModel model = model_with_conditions();
  append_object(model.current(), {.name = "Shown", .has_hitbox = true});
  // Its tag "Store" is off, so the model's own listing leaves this object out. It can reach the
  // hitboxes only through the replacement.
  EditorObject& extra = append_object(model.current(), {.name = "Injected", .has_hitbox = true, .condition_tags = {"Store"}});
  int calls = 0;
  EXPECT_TRUE(model.visible_objects_are_plain());
  VisibleObjectsOp previous = model.replace_visible_objects(nullptr);
  model.replace_visible_objects([&, previous](EditorModel& m) {
    ++calls;
    std::vector<EditorObject*> objects = previous(m);
    objects.push_back(&extra);
    return objects;
  });
  const std::vector<EditorObject*> hitboxes = model.visible_hitboxes();
  // One request for hitboxes asks the replacement once.
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(hitboxes.size(), 2u);
  EXPECT_EQ(hitboxes[1], &extra);
  // The plain variant bypasses the replacement and still finds just "Shown".
  EXPECT_EQ(model.plain_visible_objects().size(), 1u);
  EXPECT_FALSE(model.visible_objects_are_plain());
  model.replace_visible_objects(previous);  // the model's own again
  EXPECT_TRUE(model.visible_objects_are_plain());
}

TEST(ReplaceableOpsTest, WrapperAroundClickRestoresItsConditions) {
  // The client keeps "Friends" on whatever a click does, as its Friends/Chat wrapper does.
  EditorModel model = model_with_conditions();
  EditorObject& close = append_object(model.current(), {.name = "Close",
                                                        .has_hitbox = true,
                                                        .hitbox_actions = {disable_current_condition_action()},
                                                        .condition_tags = {"Home", "Friends"}});
  RunHitboxActionsOp previous = model.replace_run_hitbox_actions(nullptr);
  model.replace_run_hitbox_actions([previous](EditorModel& m, EditorObject* object, std::string_view event) {
    // The click has to run first: it turns "Friends" off, and switching it on beforehand would be
    // undone. The click's own result is kept and returned to the caller.
    const bool result = previous(m, object, event);
    m.set_condition_mode("Friends", "on");
    return result;
  });
  EXPECT_TRUE(model.run_hitbox_actions(&close));
  EXPECT_THAT(model.active_condition_names(), ElementsAre("Friends"));
}

// Each replace call returns the operation it displaced. The second replacement calls the captured
// plain one, skipping the first, so only "second" is logged; it also ignores the requested "Home"
// and forces "Store".
TEST(ReplaceableOpsTest, SetActiveConditionsCanBeReplacedAndChained) {
  EditorModel model = model_with_conditions();
  std::vector<std::string> order;
  SetActiveConditionsOp plain = model.replace_set_active_conditions([&](EditorModel& m, std::span<const std::string> names) {
    order.push_back("first");
    m.plain_set_active_conditions(names);
  });
  SetActiveConditionsOp first = model.replace_set_active_conditions([&, plain](EditorModel& m, std::span<const std::string>) {
    order.push_back("second");
    // The operation takes a span, which owns nothing, so the names need a vector that lives
    // through the call.
    const std::vector<std::string> forced = {"Store"};
    plain(m, forced);
  });
  ASSERT_TRUE(first);
  model.set_active_conditions(std::vector<std::string>{"Home"});
  EXPECT_THAT(order, ElementsAre("second"));
  EXPECT_THAT(model.active_condition_names(), ElementsAre("Store"));
}

// Replacements belong to one model, not to the class. The false can only come from the
// replacement, since the same call on the other model returns true.
TEST(ReplaceableOpsTest, OtherInstancesKeepThePlainBehaviour) {
  EditorModel wrapped = model_with_conditions();
  EditorModel plain = model_with_conditions();
  wrapped.replace_set_condition_mode([](EditorModel&, std::string_view, std::string_view) { return false; });
  EXPECT_FALSE(wrapped.set_condition_mode("Store", "on"));
  EXPECT_TRUE(plain.set_condition_mode("Store", "on"));
  EXPECT_THAT(plain.active_condition_names(), ElementsAre("Home", "Friends", "Store"));
}

// The operation receives the model as an argument, so after the move it acts on the new owner; a
// captured reference to source would not. The count of 2 is one call each for "Home" and
// "Friends".
TEST(ReplaceableOpsTest, MovedModelKeepsItsReplacementsActingOnItself) {
  EditorModel source = model_with_conditions();
  int seen = 0;
  source.replace_set_condition_mode([&seen](EditorModel& m, std::string_view name, std::string_view mode) {
    ++seen;
    // Must be the plain variant: set_condition_mode would enter this replacement again without
    // end.
    return m.plain_set_condition_mode(name, mode);
  });
  EditorModel moved = std::move(source);
  EXPECT_TRUE(moved.disable_current_conditions());
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(moved.active_condition_names().empty());
}

}  // namespace
}  // namespace morlo::model
