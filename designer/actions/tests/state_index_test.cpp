// The batch resolver gives the model's own lookup answer for every reference form.
#include "designer/actions/state_index.h"

#include <gtest/gtest.h>

#include <random>

#include "designer/actions/tests/fixture.h"
#include "designer/model/bind_groups.h"
#include "designer/model/object_ops.h"
#include "designer/scene/picking.h"

namespace morlo::actions {
namespace {

TEST(StateIndex, AgreesWithTheModelLookup) {
  testing::Project p;
  const std::vector<std::string> kinds = {"rectangle", "textbox", "line", "list"};
  std::mt19937 rng(7);
  for (int i = 0; i < 200; ++i) {
    model::append_object(p.state(), model::EditorObject{.name = "N" + std::to_string(rng() % 60), .kind = kinds[rng() % 4]});
  }
  const StateIndex ix(p.model);
  for (int n = 0; n < 70; ++n) {
    const std::string name = "N" + std::to_string(n);
    for (const std::string& ref : {name, kinds[n % 4] + "/" + name, model::object_key(kinds[(n + 1) % 4], name),
                                   std::string("\x1f") + name, std::string("notakind/") + name}) {
      EXPECT_EQ(ix.find(ref), model::get_object(p.model, ref)) << ref;
    }
  }
  EXPECT_EQ(ix.find(""), nullptr);
}

// What an entry keeps of its object (key, hitbox flag, the two tests) matches the object and the
// scene's own tests, and an object is found by its address in any order of asking.
TEST(StateIndex, EntriesKeepKeysFlagsAndTestsOfTheirObjects) {
  testing::Project p;
  p.condition("On", true);
  p.condition("Off", false);
  std::mt19937 rng(5);
  const std::vector<std::string> kinds = {"rectangle", "textbox", "", "odd\x1fkind"};
  for (int i = 0; i < 90; ++i) {
    model::EditorObject o{.name = "N" + std::to_string(rng() % 40), .kind = kinds[rng() % kinds.size()]};
    o.has_hitbox = rng() % 3 == 0;
    if (rng() % 3 == 0) o.condition_tags = {rng() % 2 ? "On" : "Off"};
    if (rng() % 4 == 0) o.hide_when_conditions = {"On"};
    model::append_object(p.state(), std::move(o));
  }
  const StateIndex ix(p.model);
  ASSERT_EQ(ix.size(), p.state().objects.size());
  for (uint32_t at = 0; at < ix.size(); ++at) {
    model::EditorObject& o = *ix.object_at(at);
    SCOPED_TRACE(model::object_key(o));
    EXPECT_EQ(ix.key_at(at), model::object_key(o));
    EXPECT_EQ(ix.has_hitbox(at), o.has_hitbox);
    if (o.kind == "rectangle" || o.kind == "textbox") {
      EXPECT_TRUE(ix.key_finds_itself(at));
    }
    if (ix.key_finds_itself(at)) {
      EXPECT_EQ(ix.find(model::object_key(o)), ix.object_at(ix.key_owner(at)));
    }
    EXPECT_EQ(ix.condition_active(p.model, at), scene::is_condition_active(p.model, &o));
    EXPECT_EQ(ix.scene_pickable(p.model, at), scene::is_scene_pickable(p.model, &o));
    EXPECT_EQ(ix.scene_pickable(p.model, at), scene::is_scene_pickable(p.model, &o));  // kept answer
    EXPECT_EQ(ix.position_of_object(&o, at > 0 ? at - 1 : 0), at);
  }
  for (uint32_t at = static_cast<uint32_t>(ix.size()); at-- > 0;) {
    EXPECT_EQ(ix.position_of_object(ix.object_at(at), 0), at);  // far from the hint
  }
  const model::EditorObject stranger;
  EXPECT_EQ(ix.position_of_object(&stranger), StateIndex::NONE);
}

TEST(StateIndex, RebuildReusesTheStorageWithoutStaleAnswers) {
  testing::Project p;
  StateIndex ix;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 40 * (round + 1); ++i) p.rect("R" + std::to_string(round) + "_" + std::to_string(i), i, i);
    ix.rebuild(p.model);
    for (int i = 0; i < 40 * (round + 1); ++i) {
      const std::string name = "R" + std::to_string(round) + "_" + std::to_string(i);
      EXPECT_EQ(ix.find(name), model::get_object(p.model, name)) << name;
    }
    p.state().objects.clear();
    ix.rebuild(p.model);
    EXPECT_EQ(ix.find("R" + std::to_string(round) + "_0"), nullptr);
  }
}

// Bind partners by position agree with the model's expansion, trimmed group ids and duplicate
// keys included, and a rebuild after the groups change answers from the new groups.
TEST(StateIndex, BindPartnersAgreeWithTheModelExpansion) {
  testing::Project p;
  std::mt19937 rng(11);
  const std::vector<std::string> groups = {"", "g1", " g1 ", "g2", "g3\t", ""};
  for (int i = 0; i < 120; ++i) {
    model::EditorObject o{.name = "N" + std::to_string(rng() % 50), .kind = rng() % 2 ? "rectangle" : "textbox"};
    o.bind_group = groups[rng() % groups.size()];
    model::append_object(p.state(), std::move(o));
  }
  StateIndex ix;
  for (int round = 0; round < 2; ++round) {
    ix.rebuild(p.model);
    for (uint32_t at = 0; at < ix.size(); ++at) {
      const std::string key = model::object_key(*ix.object_at(at));
      EXPECT_EQ(ix.object_at(ix.key_owner(at)), ix.find(key)) << key;
      std::set<std::string> widened = {model::object_key(*ix.object_at(at))};
      for (const uint32_t other : ix.bind_partners(at)) widened.insert(model::object_key(*ix.object_at(other)));
      // The model reads the key, so it widens by the key owner's group: compare owners only.
      if (ix.key_owner(at) != at) continue;
      const std::vector<std::string> one = {key};
      EXPECT_EQ(widened, model::expand_bound_names(p.model, one)) << key;
    }
    EXPECT_EQ(ix.position_of("no such"), StateIndex::NONE);
    for (auto& o : p.state().objects) o->bind_group = o->bind_group.empty() ? "late" : "";
  }
}

TEST(StateIndex, EmptyAtTheForestRoot) {
  testing::Project p;
  p.rect("A", 1, 1);
  p.leave_to_root();
  EXPECT_EQ(StateIndex(p.model).find("A"), nullptr);
}

}  // namespace
}  // namespace morlo::actions
