// designer/model/tests/stored_counts_test.cpp — counts read from files are held to what the model
// can build: layer counts of objects and of the create defaults, and the naming counters.
#include <functional>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/layer_colors.h"
#include "designer/model/project_document.h"

namespace morlo::model {
namespace {

// One stored count, where it is read into, and what it reads as.
struct CountCase {
  // This becomes the last part of the test name, so it must be unique in the list and use only
  // letters, digits and underscores.
  const char* name;
  const char* stored;  // an object record or a settings map
  bool settings;       // read by EditorSettings::from_dict, else by object_from_dict
  // Picks the one count to compare. It gets both the object and the settings, so one test body can
  // serve both readers, and each getter ignores the argument it has no use for.
  std::function<int(const EditorObject&, const EditorSettings&)> count;
  int expected;
};

class StoredLayerCountTest : public ::testing::TestWithParam<CountCase> {};

TEST_P(StoredLayerCountTest, IsHeldToTheCreationLimit) {
  const Json stored = Json::parse(GetParam().stored);
  // Only the side chosen by the settings flag is read from the JSON. The other is built with its
  // defaults, so pairing a getter with the wrong flag would compare a default value instead of the
  // stored one.
  const EditorObject object = GetParam().settings ? EditorObject{} : object_from_dict(stored);
  const EditorSettings settings = GetParam().settings ? EditorSettings::from_dict(stored) : EditorSettings{};
  EXPECT_EQ(GetParam().count(object, settings), GetParam().expected);
}

// The getters share the signature of CountCase::count, so a table row can name one directly. A new
// stored count needs a getter here and rows below.
int rect(const EditorObject& o, const EditorSettings&) { return o.rect_layers; }
int tri(const EditorObject& o, const EditorSettings&) { return o.tri_layers; }
int text(const EditorObject& o, const EditorSettings&) { return o.text_layers; }
int underline(const EditorObject& o, const EditorSettings&) { return o.underline_layers; }
int button(const EditorObject& o, const EditorSettings&) { return o.list_btn_tri_layers; }
int default_rect(const EditorObject&, const EditorSettings& s) { return s.default_rect_layers; }
int default_tri(const EditorObject&, const EditorSettings& s) { return s.default_tri_layers; }
int default_text(const EditorObject&, const EditorSettings& s) { return s.default_text_layers; }
int default_underline(const EditorObject&, const EditorSettings& s) { return s.default_underline_layers; }
int default_poly(const EditorObject&, const EditorSettings& s) { return s.default_poly_layers; }

// Only the upper side is limited: 0 and -3 come back as stored, and 5 and 12 are kept. The value
// 9223372036854775807 does not fit an int, so the limit has to act before the number is narrowed;
// taking just its low 32 bits would give -1 and slip under the limit. The text "13" shows that
// counts stored as text are converted first and then limited as well.
INSTANTIATE_TEST_SUITE_P(
    Counts, StoredLayerCountTest,
    ::testing::Values(CountCase{"rect_huge", R"({"rect_layers": 2000000000})", false, rect, MAX_LAYER_COUNT},
                      CountCase{"rect_beyond_int", R"({"rect_layers": 9223372036854775807})", false, rect,
                                MAX_LAYER_COUNT},
                      CountCase{"rect_in_range", R"({"rect_layers": 5})", false, rect, 5},
                      CountCase{"rect_zero_kept", R"({"rect_layers": 0})", false, rect, 0},
                      CountCase{"tri_huge", R"({"tri_layers": 2000000000})", false, tri, MAX_LAYER_COUNT},
                      CountCase{"tri_at_limit", R"({"tri_layers": 12})", false, tri, 12},
                      CountCase{"text_huge", R"({"text_layers": 2000000000})", false, text, MAX_LAYER_COUNT},
                      CountCase{"text_negative_kept", R"({"text_layers": -3})", false, text, -3},
                      CountCase{"underline_huge", R"({"underline_layers": 2000000000})", false, underline,
                                MAX_LAYER_COUNT},
                      CountCase{"underline_as_text", R"({"underline_layers": "13"})", false, underline,
                                MAX_LAYER_COUNT},
                      CountCase{"button_arrow_huge", R"({"list_btn_tri_layers": 2000000000})", false, button,
                                MAX_LAYER_COUNT},
                      CountCase{"default_rect_huge", R"({"default_rect_layers": 2000000000})", true, default_rect,
                                MAX_LAYER_COUNT},
                      CountCase{"default_rect_in_range", R"({"default_rect_layers": 3})", true, default_rect, 3},
                      CountCase{"default_tri_huge", R"({"default_tri_layers": 2000000000})", true, default_tri,
                                MAX_LAYER_COUNT},
                      CountCase{"default_text_huge", R"({"default_text_layers": 2000000000})", true, default_text,
                                MAX_LAYER_COUNT},
                      CountCase{"default_underline_huge", R"({"default_underline_layers": 2000000000})", true,
                                default_underline, MAX_LAYER_COUNT},
                      CountCase{"default_poly_huge", R"({"default_poly_layers": 2000000000})", true, default_poly,
                                MAX_LAYER_COUNT}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StoredLayerCountTest, LayerListsOfAHugeStoredCountStaySmall) {
  // The ensure functions build lists whose length follows the stored count. Without the limit on
  // reading, this record would ask for two thousand million entries in each list.
  EditorObject object = object_from_dict(Json::parse(
      R"({"kind": "rectangle", "rect_layers": 2000000000, "tri_layers": 2000000000, "text_layers": 2000000000,
          "underline_layers": 2000000000})"));
  EXPECT_EQ(ensure_rect_layer_colors(object).size(), size_t(MAX_LAYER_COUNT));
  EXPECT_EQ(ensure_tri_layer_colors(object).size(), size_t(MAX_LAYER_COUNT));
  EXPECT_EQ(ensure_text_layer_colors(object).size(), size_t(MAX_LAYER_COUNT));
  // Gaps lie between neighbouring layers, so there is one fewer than there are layers.
  EXPECT_EQ(ensure_underline_layer_gaps(object).size(), size_t(MAX_LAYER_COUNT - 1));
  // The create defaults have their own reader and their own colour list, so the same limit is
  // checked on that path too.
  EditorSettings settings = EditorSettings::from_dict(Json::parse(R"({"default_rect_layers": 2000000000})"));
  EXPECT_EQ(ensure_settings_rect_layer_colors(settings).size(), size_t(MAX_LAYER_COUNT));
}

TEST(StoredCounterTest, CounterAtTheLargestNumberNeverOverflows) {
  constexpr long long largest = std::numeric_limits<long long>::max();
  // The counter starts at the largest long long. Adding 1 to it would be signed overflow, which is
  // undefined behaviour in C++.
  EditorModel model = model_from_dict(Json::parse(R"({"counters": {"rect": 9223372036854775807}})"));
  ASSERT_EQ(model.counters.get("rect"), largest);
  const std::string first = model.unique_name("rect", "Rect");
  // The name with the largest number is still free, so it is handed out and the counter stays
  // where it is.
  EXPECT_EQ(first, "Rect 9223372036854775807");
  EXPECT_EQ(model.counters.get("rect"), largest);
  // With that name taken, the count goes on from 1 rather than past the largest number.
  append_object(model.current(), {.name = first, .kind = "rectangle"});
  // "Rect 1" is taken as well, so the restarted count has to step over it. It tries 1, finds it
  // used and settles on 2.
  append_object(model.current(), {.name = "Rect 1", .kind = "rectangle"});
  EXPECT_EQ(model.unique_name("rect", "Rect"), "Rect 2");
  // The counter follows the restart down to 2, so later names go on from there and not from the
  // largest number.
  EXPECT_EQ(model.counters.get("rect"), 2);
}

}  // namespace
}  // namespace morlo::model
