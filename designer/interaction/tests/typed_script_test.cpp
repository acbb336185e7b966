// The scripted host typing values: fields of a rectangle picked with a box, the Create panel's
// rotate step, a number slot and an emptied text size. Transcript and project go to
// test_output/scripts/ for a person to read.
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

TEST(DesignerScript, TypedValues) {
  const fs::path dir = fs::path(MORLO_TEST_OUTPUT_DIR) / "scripts";
  fs::create_directories(dir);
  const fs::path project = dir / "typed_values_project.json";
  {
    actions::testing::Project p;
    p.rect("Panel", 200, 200, 80, 40);
    p.settings.default_textbox_font_size = 64;
    std::ofstream(project) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
  }
  const fs::path script = fs::path(MORLO_SOURCE_DIR) / "designer/actions/tests/scripts/typed_values.txt";
  const fs::path out = dir / "typed_values_out.json", transcript = dir / "typed_values_transcript.txt";
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --project \"" + project.string() +
                          "\" --script \"" + script.string() + "\" --out \"" + out.string() + "\" --transcript \"" +
                          transcript.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0) << read_all(transcript);
  const std::string t = read_all(transcript);
  EXPECT_NE(t.find("[marquee] box=(100,100)-(300,300) hits=1"), std::string::npos) << t;
  EXPECT_NE(t.find("[num] bank[2] = 1250"), std::string::npos) << t;

  const Json doc = model::parse_project_text(read_all(out));
  const Json& panel = doc["model"]["states"][0]["objects"][0];
  EXPECT_EQ(panel["rect_w"].get<double>(), 120);
  // 370 typed is 10; the rotate step then adds the typed delta of 15.
  EXPECT_EQ(panel["rotation"].get<double>(), 25);
  const Json& settings = doc["settings"];
  EXPECT_EQ(settings["default_rotate_delta"].get<double>(), 15);
  EXPECT_EQ(settings["number_bank"][2].get<long long>(), 1250);
  EXPECT_EQ(settings["default_textbox_font_size"].get<double>(), 40);
}

}  // namespace
}  // namespace morlo::interaction
