// The scripted host places one object with each create tool on an empty project, the texture
// tool's image taken from the host's designer folder. The transcript and the written project go to
// test_output/scripts/ for a person to read.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>

#include "common/json.h"
#include "designer/actions/tests/fixture.h"
#include "designer/interaction/tests/script_runner.h"
#include "designer/model/project_document.h"
#include "tests/support/png_writer.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
using testing::read_all;

// Starts from a project with no states, runs the placement script over it, then checks the
// transcript for what each step reported and the written project for what was stored.
TEST(DesignerScript, PlacementMakesOneObjectWithEachTool) {
  testing::ScriptRun run = testing::script_paths("placement");
  const fs::path designer = run.project.parent_path() / "placement_designer";
  // A folder left by an earlier run is removed, so the image can come only from this run.
  fs::remove_all(designer);
  // Four bytes per pixel, 8192 in all. The uneven 64 by 32 size is what the texture object is
  // checked against at the end.
  std::vector<std::uint8_t> rgba(64 * 32 * 4, 180);
  ASSERT_TRUE(morlo::testing::write_png(designer / "assets/textures/wood.png", 64, 32, rgba));
  actions::testing::Project start;
  start.empty_forest();
  start.settings.default_texture_path = "assets/textures/wood.png";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before the script run needs it.
  std::ofstream(run.project) << dump_json(model::project_to_dict(start.model, start.settings)) << "\n";
  testing::play_script(run, "designer/interaction/tests/scripts/placement.txt", designer);
  ASSERT_TRUE(run.ok) << read_all(run.transcript);

  const std::string t = read_all(run.transcript);
  // Fragments rather than whole lines; the newline after the last two pins them to the end of a
  // line.
  for (std::string_view line : {"[place] rect corner1 (120,300)", "x180 at (270,390)", "rows=12 wrap=False",
                                "[place] polygon 5-gon as 5 tris", "[place] grid as 6 lines", "place taken\n",
                                "place not taken\n"}) {
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n" << t;
  }
  const Json doc = model::parse_project_text(read_all(run.out));
  ASSERT_EQ(doc["model"]["states"].size(), 1u) << "a root state was made for the first press";
  std::map<std::string, int> kinds;
  std::string typed;
  // Starts at zero, so a project without a texture object fails the size check.
  std::array<double, 2> texture_size{};
  for (const Json& o : doc["model"]["states"][0]["objects"]) {
    ++kinds[o["kind"].get<std::string>()];
    if (o["kind"] == "textbox") typed = o["text"].get<std::string>();
    if (o["kind"] == "texture") texture_size = {o["rect_w"].get<double>(), o["rect_h"].get<double>()};
  }
  // Counts are of stored objects, not tools used: the grid gives 6 of the 7 lines and the
  // five-sided polygon 5 of the 6 triangles, leaving one of each placed singly.
  EXPECT_EQ(kinds, (std::map<std::string, int>{
                       {"line", 7}, {"triangle", 6}, {"rectangle", 1}, {"list", 1}, {"textbox", 1}, {"texture", 1}}));
  EXPECT_EQ(typed, "Placed");
  EXPECT_EQ(texture_size, (std::array<double, 2>{64, 32})) << "the image's own size";
}

}  // namespace
}  // namespace morlo::interaction
