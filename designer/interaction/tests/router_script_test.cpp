// The scripted host pressing through the router: boxes found by kind and id, coordinates, a body
// drag continued by moves and ended by the release, and `save` writing the project there and then.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/json.h"
#include "designer/actions/tests/fixture.h"
#include "designer/model/project_document.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;

std::string read_all(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(DesignerScript, RoutedPresses) {
  const fs::path dir = fs::path(MORLO_TEST_OUTPUT_DIR) / "scripts";
  fs::create_directories(dir);
  const fs::path project = dir / "router_presses_project.json";
  {
    actions::testing::Project p;
    p.rect("Panel", 200, 200, 80, 40);
    std::ofstream(project) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
  }
  const fs::path script = fs::path(MORLO_SOURCE_DIR) / "designer/interaction/tests/scripts/router_presses.txt";
  const fs::path out = dir / "router_presses_out.json", transcript = dir / "router_presses_transcript.txt";
  fs::remove(out);
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --project \"" + project.string() +
                          "\" --script \"" + script.string() + "\" --out \"" + out.string() + "\" --transcript \"" +
                          transcript.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_all(transcript);
  const std::string t = read_all(transcript);
  EXPECT_NE(t.find("[tool] rectangle"), std::string::npos) << t;
  EXPECT_NE(t.find("[tool] None"), std::string::npos) << t;
  EXPECT_NE(t.find("[marquee] begin"), std::string::npos) << t;

  const Json doc = model::parse_project_text(read_all(out));
  const Json& panel = doc["model"]["states"][0]["objects"][0];
  EXPECT_EQ(panel["x"].get<double>(), 230);
  EXPECT_EQ(panel["y"].get<double>(), 210);
}

}  // namespace
}  // namespace morlo::interaction
