// A menu built from an empty project by presses alone: two states, a rectangle and a typed textbox, a
// navigate action on the rectangle, a Play-mode click that runs it, and the saved project. The
// transcript and the project go to test_output/scripts/.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "common/json.h"
#include "designer/interaction/tests/script_runner.h"
#include "designer/model/project_document.h"

namespace morlo::interaction {
namespace {

using testing::read_all;

TEST(DesignerScript, MenuFromEmpty) {
  testing::ScriptRun run = testing::script_paths("menu_from_empty");
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --empty --script \"" +
                          MORLO_SOURCE_DIR + "/designer/interaction/tests/scripts/menu_from_empty.txt\" --out \"" +
                          run.out.string() + "\" --transcript \"" + run.transcript.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_all(run.transcript);
  const std::string t = read_all(run.transcript);
  for (const char* line : {"[bottom] add state → State 1", "[rename] state 'State 1' → 'Menu'", "[tool] rectangle",
                           "[place] Rect 1 300x120 at (750,660)", "[edit] scene text ",
                           "[hitbox] 'Rect 1' click → navigate to 'Game'", "[mode] Play Mode ",
                           "[play] hitbox 'Rect 1' click actions ran → path=[1]"})
    EXPECT_NE(t.find(line), std::string::npos) << line;

  const Json doc = model::parse_project_text(read_all(run.out));
  const Json& states = doc["model"]["states"];
  ASSERT_EQ(states.size(), 2u);
  EXPECT_EQ(states[0]["name"], "Menu");
  EXPECT_EQ(states[1]["name"], "Game");
  const Json* rect = nullptr;
  const Json* text = nullptr;
  for (const Json& o : states[0]["objects"]) {
    if (o["kind"] == "rectangle" && o["name"] == "Rect 1") rect = &o;
    if (o["kind"] == "textbox") text = &o;
  }
  ASSERT_TRUE(rect && text);
  EXPECT_TRUE((*rect)["has_hitbox"].get<bool>());
  ASSERT_EQ((*rect)["hitbox_actions"].size(), 1u);
  EXPECT_EQ((*rect)["hitbox_actions"][0]["type"], "navigate");
  EXPECT_EQ((*rect)["hitbox_actions"][0]["to_state"], "Game");
  EXPECT_EQ((*rect)["hitbox_actions"][0]["event"], "click");
  EXPECT_EQ((*text)["text"], "PLAY");
}

}  // namespace
}  // namespace morlo::interaction
