// designer/model/tests/fade_spelling_test.cpp — a fade direction is written back as the file spelt
// it (an alias stays an alias), while drawing reads its meaning and a new direction writes its name.
#include <string>

#include <gtest/gtest.h>

#include "designer/model/editor_settings.h"
#include "designer/model/layer_colors.h"
#include "designer/model/project_document.h"

namespace morlo::model {
namespace {

struct SpellingCase {
  const char* name;
  const char* text;  // the stored direction text
  FadeDirection meaning;
};

// A stored fade map of two stops with the given direction text, in the form the writers give.
Json fade(const std::string& direction) {
  return Json{{"stops", Json::array({Json::array({1.0, 0.0, 0.0}), Json::array({0.0, 0.0, 1.0})})},
              {"direction", direction}};
}

class FadeSpellingTest : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(FadeSpellingTest, ObjectRecordGivesTheFileBack) {
  Json stored = object_to_dict(EditorObject{.name = "Box", .kind = "rectangle"});
  stored["color_spec"] = fade(GetParam().text);
  stored["rect_layer_colors"] = Json::array({fade(GetParam().text), Json::array({0.2, 0.3, 0.4})});
  EditorObject read = object_from_dict(stored);
  ASSERT_TRUE(read.color_spec.has_value());
  EXPECT_EQ(read.color_spec->direction, GetParam().meaning);
  EXPECT_EQ(read.rect_layer_colors.at(0).direction, GetParam().meaning);
  EXPECT_EQ(object_to_dict(read), stored);
  // Bringing the layers into form for drawing keeps the meaning and the spelling.
  ensure_rect_layer_colors(read);
  EXPECT_EQ(read.rect_layer_colors.at(0).direction, GetParam().meaning);
  EXPECT_EQ(object_to_dict(read)["rect_layer_colors"][0]["direction"], GetParam().text);
}

TEST_P(FadeSpellingTest, SettingsGiveTheFileBack) {
  Json stored = EditorSettings{}.to_dict();
  stored["default_tri_layer_colors"] = Json::array({fade(GetParam().text)});
  stored["default_text_layer_colors"] = Json::array({fade(GetParam().text)});
  stored["scene_background_color_spec"] = fade(GetParam().text);
  const EditorSettings read = EditorSettings::from_dict(stored);
  ASSERT_TRUE(read.scene_background_color_spec.has_value());
  EXPECT_EQ(read.scene_background_color_spec->direction, GetParam().meaning);
  EXPECT_EQ(read.default_tri_layer_colors.at(0).direction, GetParam().meaning);
  EXPECT_EQ(read.to_dict(), stored);
}

INSTANTIATE_TEST_SUITE_P(Texts, FadeSpellingTest,
                         ::testing::Values(SpellingCase{"name", "v", FadeDirection::V},
                                           SpellingCase{"alias", "TB", FadeDirection::V},
                                           SpellingCase{"padded_alias", " RL ", FadeDirection::HRev},
                                           SpellingCase{"long_alias", "Diagonal_Rev", FadeDirection::DRev},
                                           SpellingCase{"capitalised_name", "H_REV", FadeDirection::HRev},
                                           SpellingCase{"unknown_word", "sideways", FadeDirection::H},
                                           SpellingCase{"padded_unknown", "  up  ", FadeDirection::H}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FadeSpellingTest, OlderDirKeyIsWrittenUnderDirectionAsSpelt) {
  const EditorObject read = object_from_dict(
      Json::parse(R"({"color_spec": {"stops": [[1.0, 0.0, 0.0], [0.0, 0.0, 1.0]], "dir": "tb"}})"));
  EXPECT_EQ(object_to_dict(read)["color_spec"], fade("tb"));
}

TEST(FadeSpellingTest, ANewDirectionWritesItsName) {
  ColorSpec spec = unpack_color_spec(fade("TB"));
  ASSERT_EQ(spec.direction, FadeDirection::V);
  spec.direction = FadeDirection::D;
  EXPECT_EQ(pack_color_entry(spec), fade("d"));
  spec.direction = FadeDirection::H;  // the stale text read as V; an unknown word would read as H
  EXPECT_EQ(pack_color_entry(spec), fade("h"));
  ColorSpec unknown = unpack_color_spec(fade("sideways"));
  unknown.direction = FadeDirection::VRev;
  EXPECT_EQ(pack_color_entry(unknown), fade("v_rev"));
}

TEST(FadeSpellingTest, SpellingDoesNotMakeEntriesDiffer) {
  EXPECT_EQ(unpack_color_spec(fade("TB")), unpack_color_spec(fade("v")));
  EXPECT_NE(unpack_color_spec(fade("TB")), unpack_color_spec(fade("BT")));
}

}  // namespace
}  // namespace morlo::model
