// tools/client_ui/tests/client_ui_test.cpp — the generator writes one file and one set of covers:
// the same bytes on every run, a document the reader takes back and the writer gives again
// unchanged, and a clear stop when a font it measures with is missing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "common/json.h"
#include "designer/model/project_document.h"
#include "shared_engine/font_registry.h"
#include "tests/support/temp_dir.h"
#include "designer/scene/object_geometry.h"
#include "tools/client_ui/client_ui.h"
#include "tools/client_ui/layout_kit.h"

namespace morlo::client_ui {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

const char* const WRITTEN_FILES[] = {"ui_scenes/client_ui.json", "assets/store/tavlo_3d.png",
                                     "assets/store/stakkor_3d.png", "assets/store/tavlo_3d_detail.png",
                                     "assets/store/stakkor_3d_detail.png"};

int run_generator(const fs::path& out) {
  const std::string command = std::string("\"") + MORLO_CLIENT_UI_GEN + "\" --out \"" + out.string() + "\"";
  return std::system(command.c_str());
}

TEST(ClientUiGeneratorTest, TwoRunsOfTheProgramWriteTheSameBytes) {
  morlo::testing::TempDir first, second;
  ASSERT_EQ(run_generator(first.path()), 0);
  ASSERT_EQ(run_generator(second.path()), 0);
  for (const char* file : WRITTEN_FILES) {
    SCOPED_TRACE(file);
    const std::string a = read_bytes(first / file);
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == read_bytes(second / file));
  }
}

TEST(ClientUiGeneratorTest, TheBuildTreeHoldsWhatTheProgramWrites) {
  morlo::testing::TempDir out;
  ASSERT_EQ(run_generator(out.path()), 0);
  const fs::path shell = fs::path(MORLO_BINARY_DIR) / "shell";
  for (const char* file : WRITTEN_FILES) {
    SCOPED_TRACE(file);
    EXPECT_TRUE(read_bytes(shell / file) == read_bytes(out / file));
  }
}

TEST(ClientUiGeneratorTest, TheDocumentReadsBackAndWritesAgainUnchanged) {
  model::ProjectContent project = build_client_ui_project();
  const Json written = client_ui_document(project);
  const std::string text = written.dump(2);
  model::ProjectContent again = model::project_from_dict(model::parse_project_text(text));
  EXPECT_EQ(client_ui_document(again).dump(2), text);

  ASSERT_EQ(again.model.states.size(), 1u);
  EXPECT_EQ(again.model.states[0]->name, ROOT_STATE);
  EXPECT_TRUE(again.model.states[0]->children.empty());
  EXPECT_EQ(written["version"], 1);
  EXPECT_EQ(written["scene_w"], 1500.0);
  EXPECT_EQ(written["scene_h"], 1500.0);
  EXPECT_EQ(written["model"]["state_path"], Json::array({0}));
  // The settings are the designer's defaults, as the writer gives them.
  EXPECT_EQ(written["settings"], model::EditorSettings{}.to_dict());
}

TEST(ClientUiGeneratorTest, OnlyLoginStartsOn) {
  model::ProjectContent project = build_client_ui_project();
  const auto& conditions = project.model.states[0]->conditions;
  for (const auto& c : conditions) EXPECT_EQ(c.active, c.name == "Login") << c.name;
}

// A font folder without Lilita One and a system without fonts: the generator refuses to measure.
TEST(ClientUiGeneratorTest, StopsWithAClearMessageWhenALayoutFontIsMissing) {
  morlo::testing::TempDir empty;
  engine::set_font_folders({.engine_dir = empty.path(), .system_dirs = {empty.path()}});
  try {
    build_client_ui_project();
    ADD_FAILURE() << "built without its fonts";
  } catch (const GeneratorError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Lilita One"));
    EXPECT_THAT(e.what(), ::testing::HasSubstr("cannot be loaded"));
  }
  engine::reset_font_folders();
  EXPECT_NO_THROW(require_layout_fonts());
}

// Texts the renderer has no glyph for would show as "?", so the generator refuses them.
TEST(ClientUiGeneratorTest, RefusesATextTheRendererCannotDraw) {
  model::EditorState state;
  detail::Layout out(state);
  for (const char* text : {"\u4E2D Store", "Store \U0001F600", "Store\x01"}) {
    EXPECT_THROW(out.text({.name = "Back", .text = text}, detail::lbl(detail::Face::A, 16, detail::TX)), GeneratorError)
        << text;
  }
  EXPECT_NO_THROW(out.text({.name = "Back", .text = "\u2039 Store \u00B7 \u2013\u2014\u2022"},
                           detail::lbl(detail::Face::A, 16, detail::TX)));
}

// Boxes whose measured text outgrew the planned size keep the edge the client aligns them by.
struct KeptEdge {
  const char* name;
  double right;
};

class ClientUiKeptEdgeTest : public ::testing::TestWithParam<KeptEdge> {};

TEST_P(ClientUiKeptEdgeTest, KeepsItsRightEdgeAndHoldsItsText) {
  model::ProjectContent project = build_client_ui_project();
  model::EditorObject* found = nullptr;
  for (auto& o : project.model.states[0]->objects) {
    if (o->name == GetParam().name) found = o.get();
  }
  ASSERT_NE(found, nullptr);
  const scene::Aabb box = scene::object_aabb(*found);
  EXPECT_NEAR(box.x1, GetParam().right, 1.0);
  EXPECT_GE(box.x1 - box.x0, scene::textbox_ink_size(*found).w);
}

INSTANTIATE_TEST_SUITE_P(Boxes, ClientUiKeptEdgeTest,
                         ::testing::Values(KeptEdge{"12", 424}, KeptEdge{"12 2", 424}, KeptEdge{"Match Status", 636}),
                         [](const auto& info) {
                           std::string n = info.param.name;
                           for (char& c : n) c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return n;
                         });

TEST(ClientUiGeneratorTest, TheProgramFailsWithoutItsFolder) {
  const std::string command = std::string("\"") + MORLO_CLIENT_UI_GEN + "\" > /dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace morlo::client_ui
