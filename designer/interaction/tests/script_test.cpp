// The scripted host on the sample project: a marquee, a corner resize, a snapped knob turn, a
// cancelled turn, the Play-mode preview across a hover hitbox, a dropdown pick and a wheel step.
// The transcript and the written project go to test_output/scripts/ for a person to read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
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

// A menu with a bind group of three cards, a hover pad that drives a variable, a dropdown and a
// friends-search list.
void write_sample_project(const fs::path& path) {
  Project p;
  p.state().name = "Main Menu";
  p.condition("Menu", true);
  p.state().variables.push_back({.name = "Glow", .value = 1, .values = {1, 2}});
  // The shared bind_group lets a gesture on one card carry the other two. All three sit at y 300,
  // within the marquee's 200 to 400, while the pad at y 700 lies outside, so the script's marquee
  // reports hits=3.
  for (auto [name, x] : {std::pair{"Card A", 300.0}, {"Card B", 420.0}, {"Card C", 540.0}}) {
    p.rect(name, x, 300, 100, 60).bind_group = "bind_1";
  }
  EditorObject& pad = p.rect("Hover Pad", 300, 700, 200, 120);
  pad.has_hitbox = true;
  // Hovering moves Glow from its base 1 to 2, so a preview value leaking into the saved project
  // would show up as a 2.
  pad.hitbox_actions = {Json{{"type", "set_variable"}, {"variable", "Glow"}, {"value", 2}, {"event", "hover"}}};
  EditorObject& dd = model::append_object(p.state(), EditorObject{.name = "Pick", .kind = "list", .x = 900, .y = 300});
  dd.list_type = "dropdown";
  dd.list_items = {{"One"}, {"Two"}, {"Three"}};
  EditorObject& fs_list = model::append_object(p.state(), EditorObject{.name = "Find", .kind = "list", .x = 1000, .y = 1000});
  fs_list.list_type = "friends_search";
  for (int i = 0; i < 30; ++i) fs_list.list_items.push_back({"Friend " + std::to_string(i), "CODE" + std::to_string(i)});
  // The temporary stream closes at the end of this statement, so the whole file is on disk before
  // the host is started on it.
  std::ofstream(path) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
}

using testing::read_all;

TEST(DesignerScript, GesturesOnTheSampleProject) {
  testing::ScriptRun run = testing::script_paths("gestures");
  write_sample_project(run.project);
  testing::play_script(run, "designer/interaction/tests/scripts/gestures.txt");
  ASSERT_TRUE(run.ok) << read_all(run.transcript);
  const fs::path out = run.out, transcript = run.transcript;
  const std::string t = read_all(transcript);
  // Each text is searched from the start of the transcript, so the order of the steps is not
  // checked. The literals are split after \x1f because a hex escape takes in every hex digit that
  // follows, and the C and a of Card would become part of it.
  for (std::string_view line : {
           "[marquee] box=(200,200)-(600,400) hits=3",
           "[resize] begin corner=2 rectangle\x1f" "Card C",
           "[rotate] begin rectangle\x1f" "Card C (3 objects)",
           "[mode] Play Mode",
           "[dropdown] open Pick",
           "[dropdown] pick Two (Pick)",
           "wheel taken",
           "[mode] Edit Mode",
       }) {
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  }
  const Json doc = model::parse_project_text(read_all(out));
  const Json& objects = doc["model"]["states"][0]["objects"];
  ASSERT_TRUE(objects.is_array());
  // Keyed by name so the checks don't depend on the order of objects in the file. Looking up an
  // absent name inserts an empty Json instead of failing there.
  std::map<std::string, Json> by_name;
  for (const Json& o : objects) by_name[o["name"].get<std::string>()] = o;
  // The turn and the resize both begin on Card C; reading Card A shows that they reached the rest
  // of the group.
  EXPECT_EQ(by_name["Card A"]["rotation"].get<double>(), 45.0) << "the snapped turn stands, the cancelled one not";
  EXPECT_GT(by_name["Card A"]["rect_w"].get<double>(), 100.0) << "the resize scaled the whole bind group";
  // Rows count from 0: One is 0, so the picked Two is 1.
  EXPECT_EQ(by_name["Pick"]["list_selected_row"].get<int>(), 1);
  // The dirty line must directly follow the wheel line. Without this, the scroll of 0 checked next
  // would also pass if the list had never moved.
  EXPECT_NE(t.find("wheel taken\n  dirty ['scene']"), std::string::npos) << "the wheel scrolled the friends list";
  EXPECT_EQ(by_name["Find"]["list_scroll"].get<int>(), 0) << "Edit Mode put the friends search back to its base rows";
  EXPECT_EQ(doc["model"]["states"][0]["variables"][0]["value"].get<int>(), 1) << "hover undone on leaving";
}

TEST(DesignerScript, EmptyProjectAndAnUnknownStepFail) {
  const fs::path dir = fs::path(MORLO_TEST_OUTPUT_DIR) / "scripts";
  fs::create_directories(dir);
  const fs::path script = dir / "unknown_step.txt", out = dir / "unknown_step_out.json";
  std::ofstream(script) << "mode play\nfly 1 2\nbox scene_obj \"rectangle\\x1fA\" 0 0 10 10\n";
  // Built by hand because play_script always passes a project; here the host starts with --empty
  // and its standard output becomes the transcript.
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --empty --script \"" + script.string() +
                          "\" --out \"" + out.string() + "\" > \"" + (dir / "unknown_step_transcript.txt").string() + "\"";
  // A host that could not be started would also give a non-zero result, so the transcript checks
  // below are what tie the failure to the unknown step and show that the mode step before it ran.
  EXPECT_NE(std::system(cmd.c_str()), 0);
  const std::string t = read_all(dir / "unknown_step_transcript.txt");
  EXPECT_NE(t.find("error: unknown step fly"), std::string::npos) << t;
  EXPECT_NE(t.find("[mode] Play Mode"), std::string::npos) << t;
  EXPECT_TRUE(fs::exists(out));
}

}  // namespace
}  // namespace morlo::interaction
