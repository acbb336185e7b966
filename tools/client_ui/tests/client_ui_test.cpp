// tools/client_ui/tests/client_ui_test.cpp — the generator writes one file and one set of covers:
// the same bytes on every run, a document the reader takes back and the writer gives again
// unchanged, and a clear stop when a font it measures with is missing; and the looks its values
// show: the active tabs carry only page tags, the game page's cards are one card on one left edge
// above the dock, the sign-in forms keep a normal rhythm, red text reads on its card.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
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
#include "tools/client_ui/tests/layout_view.h"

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

// ---- looks -------------------------------------------------------------------------------------

using model::EditorObject;

EditorObject& must(model::ProjectContent& project, std::string_view name) {
  EditorObject* o = testing::find(project, name);
  if (o == nullptr) throw std::runtime_error("missing " + std::string(name));
  return *o;
}

scene::Aabb box_of(EditorObject& o) { return scene::object_aabb(o); }

// The client draws an object tagged with a dialog's condition as part of that dialog (square, no
// underline) and takes it for the dialog being open, so a tab twin carries page conditions only.
TEST(ClientUiLookTest, EveryTabTwinIsTaggedWithPagesOnly) {
  model::ProjectContent project = testing::read_back_project();
  for (const char* twin :
       {"Home 3", "Store Dark", "Library 2", "Events 4", "Settings 2", "Free Games Tab On", "Profile Tab On"}) {
    const EditorObject& o = must(project, twin);
    ASSERT_FALSE(o.condition_tags.empty()) << twin;
    for (const std::string& tag : o.condition_tags) {
      const auto& pages = testing::page_conditions();
      EXPECT_NE(std::find(pages.begin(), pages.end(), tag), pages.end()) << twin << " is tagged " << tag;
      EXPECT_NE(tag, "Events: Are you Sure?") << twin << " is tagged with the Events confirmation";
    }
  }
}

class ClientUiGamePageTest : public ::testing::TestWithParam<std::string> {};

// The cover card, "About this game" and the price panel: one card look; the heading and the
// description's box on one left edge, 24 inside the card; the paragraph's box starts under the
// heading at a normal gap; both columns end above the dock's launchers (y 992).
TEST_P(ClientUiGamePageTest, OneCardLookOnOneLeftEdgeAboveTheDock) {
  model::ProjectContent project = testing::read_back_project();
  const std::string g = GetParam();
  EditorObject& video = must(project, g + " Video [Cont]");
  EditorObject& about = must(project, g + " About Card");
  EditorObject& info = must(project, g + " Info Card");
  for (EditorObject* card : {&about, &info}) {
    EXPECT_EQ(card->rect_layer_colors, video.rect_layer_colors) << card->name;
    EXPECT_EQ(card->rect_layer_gaps, video.rect_layer_gaps) << card->name;
    EXPECT_EQ(card->corner_radius, video.corner_radius) << card->name;
    EXPECT_LE(box_of(*card).y1, 976.0) << card->name;
  }
  EXPECT_DOUBLE_EQ(box_of(about).y1, box_of(info).y1);
  EXPECT_DOUBLE_EQ(box_of(video).y0, box_of(info).y0);

  EditorObject& head = must(project, g + " About Head");
  EditorObject& desc = must(project, g + " Description");
  const double card_left = box_of(about).x0;
  EXPECT_NEAR(box_of(head).x0, card_left + 24, 0.5);
  EXPECT_NEAR(desc.x - desc.box_width / 2 + desc.pad_left, box_of(head).x0, 0.5);
  const double gap = (desc.y - desc.box_height / 2 + desc.pad_top) - box_of(head).y1;
  EXPECT_GE(gap, 8.0);
  EXPECT_LE(gap, 24.0);
  EXPECT_LE(desc.y + desc.box_height / 2, box_of(about).y1 - 16);
  // Light text on the dark card, in the body face.
  EXPECT_EQ(head.text_layer_colors, (model::ColorList{detail::solid(detail::TX)}));
  EXPECT_EQ(desc.text_layer_colors, (model::ColorList{detail::solid(detail::TX)}));
  EXPECT_EQ(desc.font_type, "arial");
}

INSTANTIATE_TEST_SUITE_P(Games, ClientUiGamePageTest, ::testing::Values("Tavlo", "Stakkor"));

// The client shows a refused sign-in as one L18 line centred at y 610: that line is the gap between
// the password field and the button, with room either side and nothing more; the registration's
// title stands clear of its first label.
TEST(ClientUiLookTest, TheSignInFormsKeepANormalRhythm) {
  model::ProjectContent project = testing::read_back_project();
  const double field_bottom = box_of(must(project, "Rect 68")).y1;
  const double button_top = box_of(must(project, "Login 4")).y0;
  constexpr double ERROR_Y = 610, ERROR_HALF = 11;
  EXPECT_LE(field_bottom + 12, ERROR_Y - ERROR_HALF);
  EXPECT_GE(button_top - 12, ERROR_Y + ERROR_HALF);
  EXPECT_LE(button_top - field_bottom, 64.0);

  const double title_bottom = box_of(must(project, "Register Title")).y1;
  const double label_top = box_of(must(project, "Reg Label Email")).y0;
  EXPECT_GE(label_top - title_bottom, 32.0);
  // Each form's objects inside its card.
  for (const auto& [card, tag] : {std::pair{"Login Card", "Login"}, std::pair{"Register Card", "Register"}}) {
    const scene::Aabb c = box_of(must(project, card));
    for (auto& o : testing::root(project).objects) {
      if (o->condition_tags != std::vector<std::string>{tag} || o->name == card) continue;
      const scene::Aabb b = box_of(*o);
      EXPECT_TRUE(b.x0 >= c.x0 + 16 && b.x1 <= c.x1 - 16 && b.y0 >= c.y0 + 16 && b.y1 <= c.y1 - 16)
          << o->name << " leaves " << card;
    }
  }
}

// The WCAG contrast of two colours.
double relative_luminance(const Rgb& c) {
  auto lin = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(c[0]) + 0.7152 * lin(c[1]) + 0.0722 * lin(c[2]);
}
double contrast(const Rgb& a, const Rgb& b) {
  const double la = relative_luminance(a), lb = relative_luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Red labels of the pages read at 4.5:1 on the card they stand on (its innermost fill).
TEST(ClientUiLookTest, RedTextReadsOnItsCard) {
  model::ProjectContent project = testing::read_back_project();
  for (const auto& [label, card] : {std::pair{"Log Out", "Profile Panel"}, std::pair{"Settings Log Out", "Settings Account Card"}}) {
    EditorObject& text = must(project, label);
    EditorObject& under = must(project, card);
    const scene::Aabb c = box_of(under);
    ASSERT_TRUE(text.x > c.x0 && text.x < c.x1 && text.y > c.y0 && text.y < c.y1) << label;
    const Rgb fg = color_primary(text.text_layer_colors.front());
    const Rgb bg = color_primary(under.rect_layer_colors.back());
    EXPECT_GE(contrast(fg, bg), 4.5) << label;
  }
  EXPECT_LT(contrast(detail::ERR, detail::S1), 4.5);  // why the text has a colour of its own
  for (const Rgb& surface : {detail::BG, detail::S1, detail::S2}) EXPECT_GE(contrast(detail::ERR_TX, surface), 4.5);
}

TEST(ClientUiGeneratorTest, TheProgramFailsWithoutItsFolder) {
  const std::string command = std::string("\"") + MORLO_CLIENT_UI_GEN + "\" > /dev/null 2>&1";
  EXPECT_NE(std::system(command.c_str()), 0);
}

}  // namespace
}  // namespace morlo::client_ui
