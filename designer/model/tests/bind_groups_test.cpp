// designer/model/tests/bind_groups_test.cpp — forming, merging, dissolving and tidying bind groups.
#include "designer/model/bind_groups.h"

#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "designer/model/object_ops.h"

namespace morlo::model {
namespace {

using ::testing::ElementsAre;

// Checks how bind groups form, merge, dissolve and expand, using small models built in memory.
// Most tests create named rectangles with given groups, run one operation and compare the whole
// object list as name=group strings in list order. Where the kind of an object matters, objects
// are appended by hand so that two can share a name. The last test compares a large generated
// model with a plainly written search. Each test builds its own model, so none depends on another.
std::string key(std::string_view kind, std::string_view name) { return object_key(kind, name); }

// A state holding the named rectangles, each in the group given beside it ("" for none).
EditorModel rectangles(std::vector<std::pair<std::string, std::string>> named_groups) {
  EditorModel model;
  for (const auto& [name, group] : named_groups) {
    append_object(model.current(), {.name = name, .kind = "rectangle", .bind_group = group});
  }
  return model;
}

std::vector<std::string> groups_of(EditorModel& model) {
  std::vector<std::string> out;
  // The group is shown exactly as stored, so an expected B=bind_2 also proves that surrounding
  // spaces were removed.
  for (const ObjectPtr& o : model.current().objects) out.push_back(o->name + "=" + o->bind_group);
  return out;
}

TEST(BindGroupsTest, OneObjectWithoutPartnersIsNotBound) {
  EditorModel model = rectangles({{"A", ""}, {"B", ""}});
  const std::string names[] = {"A", "Nobody", ""};
  // Only A names an object, and one object with no group has nothing to bind with, so no id is
  // returned and the model stays unchanged.
  EXPECT_FALSE(bind_objects(model, names));
  EXPECT_THAT(groups_of(model), ElementsAre("A=", "B="));
}

TEST(BindGroupsTest, BindingJoinsTheOneExistingGroup) {
  EditorModel model = rectangles({{"A", "bind_2"}, {"B", " bind_2 "}, {"C", ""}});
  const std::string names[] = {"A", "C"};
  // B is not named, yet its padded id counts as the same group and is rewritten without the
  // spaces.
  EXPECT_EQ(bind_objects(model, names), std::optional<std::string>("bind_2"));
  EXPECT_THAT(groups_of(model), ElementsAre("A=bind_2", "B=bind_2", "C=bind_2"));
}

TEST(BindGroupsTest, BindingMembersOfTwoGroupsMergesThemUnderAFreshId) {
  EditorModel model = rectangles({{"A", "bind_1"}, {"B", "bind_1"}, {"C", "bind_3"}, {"D", "bind_3"}, {"E", ""}});
  const std::string names[] = {"A", "C"};
  // The unnamed members B and D move along with A and C. The fresh id is the lowest free number,
  // 2, between the held 1 and 3.
  EXPECT_EQ(bind_objects(model, names), std::optional<std::string>("bind_2"));
  EXPECT_THAT(groups_of(model), ElementsAre("A=bind_2", "B=bind_2", "C=bind_2", "D=bind_2", "E="));
}

TEST(BindGroupsTest, FreshIdsSkipEveryHeldId) {
  EditorModel model = rectangles({{"A", "bind_1"}, {"B", "bind_2"}, {"C", ""}, {"D", ""}});
  // Asking for an id does not reserve it: the bind that follows gets bind_3 as well.
  EXPECT_EQ(alloc_bind_group(model), "bind_3");
  const std::string names[] = {"C", "D"};
  EXPECT_EQ(bind_objects(model, names), std::optional<std::string>("bind_3"));
  // After going back, the objects made above no longer count: bind_1 is free again, and C and D
  // name nothing to bind or unbind.
  model.go_back();
  EXPECT_EQ(alloc_bind_group(model), "bind_1");
  EXPECT_FALSE(bind_objects(model, names));
  EXPECT_EQ(unbind_objects(model, names), 0);
}

TEST(BindGroupsTest, UnbindingClearsThePartnersToo) {
  EditorModel model = rectangles({{"A", "bind_1"}, {"B", "bind_1"}, {"C", "bind_1"}, {"D", ""}});
  const std::string names[] = {"A", "D"};
  // The count is of objects cleared, A, B and C; D had no group and adds nothing.
  EXPECT_EQ(unbind_objects(model, names), 3);
  EXPECT_THAT(groups_of(model), ElementsAre("A=", "B=", "C=", "D="));
}

TEST(BindGroupsTest, DeletingAPartnerDissolvesAPairOnly) {
  EditorModel model = rectangles({{"A", "bind_1"}, {"B", "bind_1"}, {"C", "bind_2"}, {"D", "bind_2"}, {"E", "bind_2"}});
  // Removing B leaves A alone, so its group is cleared, while removing E still leaves two members
  // in bind_2.
  delete_object(model, "B");
  delete_object(model, "E");
  EXPECT_THAT(groups_of(model), ElementsAre("A=", "C=bind_2", "D=bind_2"));
}

TEST(BindGroupsTest, TidyingClearsTheLoneMemberOnly) {
  EditorModel model;
  append_object(model.current(), {.name = "Back", .kind = "rectangle", .bind_group = "bind_1"});
  append_object(model.current(), {.name = "Back", .kind = "textbox", .bind_group = "bind_2"});
  append_object(model.current(), {.name = "X", .kind = "textbox", .bind_group = "bind_2"});
  // Two objects are called Back, so members must be told apart by object, not by name. The checks
  // go by index for the same reason.
  prune_singleton_bind_groups(model);
  EXPECT_EQ(model.current().objects[0]->bind_group, "");
  EXPECT_EQ(model.current().objects[1]->bind_group, "bind_2");
  EXPECT_EQ(model.current().objects[2]->bind_group, "bind_2");
}

TEST(BindGroupsTest, ExpansionFollowsTheObjectTheReferenceFinds) {
  EditorModel model;
  append_object(model.current(), {.name = "Back", .kind = "textbox", .bind_group = "bind_1"});
  append_object(model.current(), {.name = "Back", .kind = "rectangle", .bind_group = "bind_2"});
  append_object(model.current(), {.name = "T", .kind = "line", .bind_group = "bind_1"});
  append_object(model.current(), {.name = "R", .kind = "line", .bind_group = "bind_2"});
  const std::string bare[] = {"Back"};
  // The bare name finds the textbox, which comes first in the list, and so brings in T from
  // bind_1. Results come in sorted key order, not list order.
  EXPECT_THAT(expand_bound_names(model, bare), ElementsAre(key("line", "T"), key("textbox", "Back")));
  const std::string keyed[] = {key("rectangle", "Back")};
  EXPECT_THAT(expand_bound_names(model, keyed), ElementsAre(key("line", "R"), key("rectangle", "Back")));
  // The kind/name form picks the rectangle just as its key does, and a reference that finds
  // nothing adds nothing.
  const std::string ref[] = {"rectangle/Back", "Ghost"};
  EXPECT_THAT(expand_bound_names(model, ref), ElementsAre(key("line", "R"), key("rectangle", "Back")));
}

TEST(BindGroupsTest, GroupQueries) {
  EditorModel model = rectangles({{"A", " bind_5 "}, {"B", ""}, {"C", "bind_5"}});
  EXPECT_EQ(bind_group_of(model, "A"), "bind_5");
  EXPECT_EQ(bind_group_of(model, "B"), "");
  EXPECT_EQ(bind_group_of(model, "Nobody"), "");
  EXPECT_THAT(objects_in_bind_group(model, "bind_5 "), ElementsAre(key("rectangle", "A"), key("rectangle", "C")));
  // A blank id finds no objects, although B's group is empty too.
  EXPECT_TRUE(objects_in_bind_group(model, "  ").empty());
}

// A large box of references, against the rule read plainly: each reference's first match in list
// order, then every object of its group.
TEST(ExpandBoundNames, LargeBoxMatchesThePlainRule) {
  EditorModel model;
  EditorState& state = model.current();
  const std::vector<std::string> kinds = {"rectangle", "textbox", "line"};
  for (int i = 0; i < 300; ++i) {
    // With 300 objects and 250 names, N0 to N49 occur twice with different kinds: N0 is a
    // rectangle at index 0 and a textbox at index 250.
    EditorObject& o = append_object(state, EditorObject{.name = "N" + std::to_string(i % 250), .kind = kinds[i % 3]});
    // Dividing by 3 gives groups of at most three, and every fourth object stays out: index 3 has
    // no group, so bind_1 holds only indexes 4 and 5.
    if (i % 4 != 3) o.bind_group = " bind_" + std::to_string(i / 3) + " ";
  }
  std::vector<std::string> refs;
  for (int i = 0; i < 400; i += 3) {
    // The names N252, N255 and N258 are produced here, and no object has them.
    refs.push_back("N" + std::to_string(i % 260));                           // bare, some missing
    refs.push_back(kinds[i % 3] + "/N" + std::to_string(i % 250));           // ref
    refs.push_back(object_key(kinds[(i + 1) % 3], "N" + std::to_string(i % 250)));  // key
  }
  refs.push_back("");
  std::set<std::string> expected;
  for (const std::string& r : refs) {
    const EditorObject* first = nullptr;
    for (const ObjectPtr& o : state.objects) {
      if (!r.empty() && object_matches_reference(*o, r)) {
        first = o.get();
        break;
      }
    }
    if (first == nullptr) continue;
    // The found object belongs to the result even when it has no group.
    expected.insert(object_key(*first));
    const std::string group = bind_group_of(model, object_key(*first));
    if (group.empty()) continue;
    for (const std::string& k : objects_in_bind_group(model, group)) expected.insert(k);
  }
  EXPECT_EQ(expand_bound_names(model, refs), expected);
}

}  // namespace
}  // namespace morlo::model
