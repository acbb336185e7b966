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
#include "designer/model/editor_layout.h"
#include "designer/interaction/tests/script_runner.h"
#include "designer/model/project_document.h"

namespace morlo::interaction {
namespace {

namespace fs = std::filesystem;
using testing::read_all;

TEST(DesignerScript, RoutedPresses) {
  testing::ScriptRun run = testing::script_paths("router_presses");
  {
    actions::testing::Project p;
    p.rect("Panel", 200, 200, 80, 40);
    std::ofstream(run.project) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
  }
  fs::remove(run.out);
  testing::play_script(run, "designer/interaction/tests/scripts/router_presses.txt");
  ASSERT_TRUE(run.ok) << read_all(run.transcript);
  const std::string t = read_all(run.transcript);
  EXPECT_NE(t.find("[tool] rectangle"), std::string::npos) << t;
  EXPECT_NE(t.find("[tool] None"), std::string::npos) << t;
  EXPECT_NE(t.find("[marquee] begin"), std::string::npos) << t;

  // Saved mid-script: the drag after the save is not in the file.
  const Json doc = model::parse_project_text(read_all(run.out));
  const Json& panel = doc["model"]["states"][0]["objects"][0];
  EXPECT_EQ(panel["x"].get<double>(), 230);
  EXPECT_EQ(panel["y"].get<double>(), 210);
}

// A rectangle's Layers, its first layer's swatch, a palette press inside the RGB Values dialog, OK
// twice and save: the saved layer colour is the palette's, also when the strip or the dialog was
// redrawn alone before the palette press.
struct PaletteCase {
  const char* script;
  size_t swatch;
};
class PaletteInRgbValues : public ::testing::TestWithParam<PaletteCase> {};
TEST_P(PaletteInRgbValues, TheSavedLayerColourIsTheSwatchs) {
  const PaletteCase& c = GetParam();
  testing::ScriptRun run = testing::script_paths(c.script);
  model::PaletteList palette;
  for (int i = 0; i < 60; ++i) palette.push_back({i / 64.0, 1.0 - i / 64.0, 0.5});
  {
    actions::testing::Project p;
    p.rect("Panel", 200, 200, 80, 40);
    p.settings.rgb_palette = palette;
    std::ofstream(run.project) << dump_json(model::project_to_dict(p.model, p.settings)) << "\n";
  }
  fs::remove(run.out);
  testing::play_script(run, std::string("designer/interaction/tests/scripts/") + c.script + ".txt");
  ASSERT_TRUE(run.ok) << read_all(run.transcript);
  const std::string t = read_all(run.transcript);
  EXPECT_NE(t.find("[rgb] palette[" + std::to_string(c.swatch) + "]"), std::string::npos) << t;

  const model::ProjectContent saved = model::project_from_dict(model::parse_project_text(read_all(run.out)));
  const model::EditorObject& panel = *saved.model.states.at(0)->objects.at(0);
  ASSERT_FALSE(panel.rect_layer_colors.empty()) << t;
  const Rgb want = palette[c.swatch];
  const Rgb got = panel.rect_layer_colors[0].stops.at(0);
  for (int ch = 0; ch < 3; ++ch) EXPECT_NEAR(got[ch], want[ch], 1.0 / 255) << "channel " << ch << "\n" << t;
}
INSTANTIATE_TEST_SUITE_P(Scripts, PaletteInRgbValues,
                         ::testing::Values(PaletteCase{"palette_in_rgb", 4}, PaletteCase{"palette_in_rgb_redrawn", 7}),
                         [](const auto& info) { return std::string(info.param.script); });

TEST(DesignerScript, LayoutListsTheHostsOwnBoxes) {
  const fs::path listing = testing::script_paths("host_layout").transcript;
  const std::string cmd = std::string("\"") + MORLO_DESIGNER_SCRIPT_PATH + "\" --layout --empty > \"" +
                          listing.string() + "\"";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::istringstream lines(read_all(listing));
  int slots = 0, tools = 0;
  std::string mode_line;
  for (std::string line; std::getline(lines, line);) {
    slots += line.starts_with("num_bank ");
    tools += line.starts_with("create_tool ");
    if (line.starts_with("toggle_edit_mode ")) mode_line = line;
  }
  EXPECT_EQ(slots, 25);
  EXPECT_GE(tools, 8);
  const model::Rect r = model::edit_mode_button_rect();
  EXPECT_EQ(mode_line, "toggle_edit_mode - " + std::to_string(r.x) + " " + std::to_string(r.y) + " " +
                           std::to_string(r.x + r.w) + " " + std::to_string(r.y + r.h));
}

}  // namespace
}  // namespace morlo::interaction
