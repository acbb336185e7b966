// designer/interaction/tests/lists_script_test.cpp — the scripted host on the bottom lists: two
// states added and renamed, a condition dragged to the front, two states that link each other
// copied and pasted, and a state entered by a double click. The transcript and the written project
// go to test_output/scripts/ for a person to read.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/json.h"
#include "designer/actions/tests/fixture.h"
#include "designer/interaction/tests/script_runner.h"
#include "designer/model/project_document.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
using actions::testing::Project;
using model::EditorObject;

// Main Menu, opened, with conditions A, B and C and two children, Shop and Help, whose buttons
// navigate to each other.
void write_lists_project(const fs::path& path) {
  Project p;
  p.state().name = "Main Menu";
  for (const char* c : {"A", "B", "C"}) p.condition(c, false);
  auto& shop = model::append_child(p.state().children, "Shop");
  auto& help = model::append_child(p.state().children, "Help");
  model::append_object(shop, EditorObject{.name = "To Help", .kind = "rectangle", .has_hitbox = true})
      .hitbox_actions = {Json{{"type", "navigate"}, {"to_state", "Help"}, {"event", "click"}}};
  model::append_object(help, EditorObject{.name = "To Shop", .kind = "rectangle", .has_hitbox = true})
      .hitbox_actions = {Json{{"type", "navigate"}, {"to_state", "Shop"}, {"event", "click"}}};
  std::ofstream(path) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
}

using testing::read_all;

std::string target_of(const Json& state) {
  return state["objects"][0]["hitbox_actions"][0]["to_state"].get<std::string>();
}

TEST(DesignerScript, ListsAddRenameDragCopyPasteAndEnter) {
  testing::ScriptRun run = testing::script_paths("lists");
  write_lists_project(run.project);
  testing::play_script(run, "designer/actions/tests/scripts/lists.txt");
  ASSERT_TRUE(run.ok) << read_all(run.transcript);
  const fs::path out = run.out, transcript = run.transcript;
  const std::string t = read_all(transcript);
  for (std::string_view line : {
           "[list_drag] cond 2 → 0",
           "[clipboard] copied 2 state(s): ['Shop', 'Help']",
           "[clipboard] pasted 2 state(s): ['Shop 2', 'Help 2']",
           "[states] enter 'Options' path=[0, 2]",
       }) {
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  }
  const Json doc = model::parse_project_text(read_all(out));
  const Json& menu = doc["model"]["states"][0];
  std::vector<std::string> children, conditions;
  for (const Json& s : menu["children"]) children.push_back(s["name"].get<std::string>());
  for (const Json& c : menu["conditions"]) conditions.push_back(c["name"].get<std::string>());
  EXPECT_EQ(children, (std::vector<std::string>{"Shop", "Help", "Options", "Credits", "Shop 2", "Help 2"}));
  EXPECT_EQ(conditions, (std::vector<std::string>{"C", "A", "B"}));
  EXPECT_EQ(target_of(menu["children"][4]), "Help 2") << "the pasted Shop leads to the pasted Help";
  EXPECT_EQ(target_of(menu["children"][5]), "Shop 2");
  EXPECT_EQ(target_of(menu["children"][0]), "Help") << "the copied states keep their links";
  EXPECT_EQ(doc["model"]["state_path"], Json::array({0, 2}));
}

}  // namespace
}  // namespace morlo::interaction
