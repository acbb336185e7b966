// designer/model/tests/deep_projects_test.cpp — deeply nested projects: the fast parser keeps the one
// nesting limit, chains of child states past their limit are refused when read and when written, and
// the walks over the states forest take any depth.
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/json.h"
#include "common/loose.h"
#include "designer/model/designer_paths.h"
#include "designer/model/editor_model.h"
#include "designer/model/hitbox_actions.h"
#include "designer/model/object_ops.h"
#include "designer/model/project_document.h"
#include "designer/model/project_files.h"
#include "tests/support/temp_dir.h"

namespace morlo::model {
namespace {

using ::testing::HasSubstr;

// Checks two separate limits: how deeply JSON text may nest and how many levels of child states a
// project may hold. Generated text goes to the parsers, stored chains go to the reader, and chains
// built directly in a model go to the writer, so each side is shown to refuse by itself. Other
// tests walk a chain of 100000 states, where one recursive call per level could exhaust the stack.
// The saving test changes the process-wide designer directory and must put it back.
std::string nested_lists(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// A stored model whose one root state has child states `levels` deep in all, built in memory.
Json stored_chain(int levels) {
  // Built from the deepest state outward, without recursion: for 3 levels it starts with S3, wraps
  // it in S2 and then in S1. At least one level is expected.
  Json state = Json{{"name", "S" + std::to_string(levels)}, {"children", Json::array()}};
  for (int level = levels - 1; level >= 1; --level) {
    Json parent = Json{{"name", "S" + std::to_string(level)}, {"children", Json::array()}};
    // Moving matters for long chains; a copy would duplicate everything built so far at each
    // level.
    parent["children"].push_back(std::move(state));
    state = std::move(parent);
  }
  return Json{{"states", Json::array({std::move(state)})}};
}

// The text of such a stored model, written out without the writer (which refuses it).
std::string chain_text(int levels) {
  // Each state adds two levels of nesting, its map and its children list, on top of the outer map
  // and states list, so 20000 states nest 40002 deep.
  std::string text = "{\"states\": [";
  for (int level = 1; level <= levels; ++level) text += "{\"name\": \"S" + std::to_string(level) + "\", \"children\": [";
  for (int level = 1; level <= levels; ++level) text += "]}";
  return text + "]}";
}

// A model whose one root state has child states `levels` deep in all; the deepest holds a hitbox.
EditorModel model_chain(int levels) {
  EditorModel model;
  // States a new model starts with are removed so that S1 is states[0] and the sole root.
  model.states.clear();
  EditorState* state = &append_child(model.states, "S1");
  // Each child goes into the newest state's own list, so the lists above are not touched while the
  // pointer moves down.
  for (int level = 2; level <= levels; ++level) state = &append_child(state->children, "S" + std::to_string(level));
  EditorObject& deepest = append_object(*state, {.name = "Deepest", .kind = "rectangle", .has_hitbox = true});
  deepest.condition_tags = {"Open"};  // seeding adds the action that closes it
  return model;
}

struct DeepTextCase {
  // Becomes part of the test's name, where the test library accepts only letters, digits and
  // underscores.
  const char* name;
  std::string text;
};

class DeepProjectTextTest : public ::testing::TestWithParam<DeepTextCase> {};

TEST_P(DeepProjectTextTest, FailsToParseLikeMalformedText) {
  try {
    parse_project_text(GetParam().text);
    ADD_FAILURE() << "the text parsed";
  } catch (const std::runtime_error& e) {
    // The exact message is compared, so a refusal for some other syntax error would not pass.
    EXPECT_EQ(std::string(e.what()), json_depth_error());
  }
  // The general parser must refuse the same text, but it reports this through its result instead
  // of throwing.
  EXPECT_FALSE(parse_json(GetParam().text).ok);
}

INSTANTIATE_TEST_SUITE_P(
    Documents, DeepProjectTextTest,
    ::testing::Values(DeepTextCase{"one_past_the_limit", nested_lists(MAX_JSON_DEPTH + 1)},
                      DeepTextCase{"lists_300000_deep", nested_lists(300000)},
                      DeepTextCase{"settings_extra_300000_deep",
                                   "{\"settings\": {\"extra\": {\"x\": " + nested_lists(300000) + "}}}"},
                      DeepTextCase{"child_states_20000_deep", chain_text(20000)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DeepProjectTextTest, TextAtTheLimitParsesAsTheGeneralParserGivesIt) {
  // The outer map is itself one level, so one list fewer reaches the limit exactly. The member
  // after the deep value checks that parsing continues correctly once the nesting closes.
  const std::string text = "{\"a\": " + nested_lists(MAX_JSON_DEPTH - 1) + ", \"b\": 1}";
  const JsonParse general = parse_json(text);
  ASSERT_TRUE(general.ok);
  EXPECT_EQ(parse_project_text(text), general.value);
}

TEST(DeepStatesTest, ChainPastTheLimitIsRefusedWhenRead) {
  // One value lies just past the limit and the other far beyond it, where a reader that recursed
  // before checking could run out of stack.
  for (const int levels : {MAX_STATE_DEPTH + 1, 20000}) {
    try {
      model_from_dict(stored_chain(levels));
      ADD_FAILURE() << levels << " levels were read";
    } catch (const ConversionError& e) {
      EXPECT_THAT(e.what(), HasSubstr("child states nest deeper than 200 levels"));
    }
  }
}

TEST(DeepStatesTest, DeepestReadableChainIsWrittenAndReadBack) {
  // The deepest allowed chain goes from model to text and back. Its 200 states need about twice as
  // many levels of maps and lists, so the text limit must leave room for the state limit.
  EditorModel model = model_from_dict(stored_chain(MAX_STATE_DEPTH));
  const std::string text = dump_json(project_to_dict(model, EditorSettings{}));
  ProjectContent back = project_from_dict(parse_project_text(text));
  const std::vector<FlatState> rows = back.model.all_states_flat();
  ASSERT_EQ(rows.size(), size_t(MAX_STATE_DEPTH));
  EXPECT_EQ(rows.back().state->name, "S200");
  // A path holds one index per level, the root's included.
  EXPECT_EQ(rows.back().path.size(), size_t(MAX_STATE_DEPTH));
}

TEST(DeepStatesTest, ChainPastTheLimitIsNeverWritten) {
  EditorModel model = model_chain(MAX_STATE_DEPTH + 1);
  EXPECT_THROW(model_to_dict(model), std::invalid_argument);
  EXPECT_THROW(state_to_dict(*model.states[0]), std::invalid_argument);
  // Depth counts from the state passed in: without its root, the chain of 201 is exactly 200 deep.
  EXPECT_NO_THROW(state_to_dict(*model.states[0]->children[0]));  // a subtree within the limit copies

  EditorModel deeper = model_chain(100000);
  const morlo::testing::TempDir dir;
  // Kept for the last line of the test. The checks in between use EXPECT, which does not leave the
  // test on failure, so the restoring line is still reached.
  const std::filesystem::path previous = designer_dir();
  set_designer_dir(dir.path());
  const std::filesystem::path target = dir / "project.json";
  ::testing::internal::CaptureStdout();
  // Saving turns the refusal into a false result and a console message, and it must leave no file
  // at the target.
  EXPECT_FALSE(try_save(deeper, EditorSettings{}, target));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_THAT(out, HasSubstr("refusing to write the project: child states nest deeper than 200 levels"));
  EXPECT_FALSE(std::filesystem::exists(target));
  set_designer_dir(previous);
}

TEST(DeepStatesTest, WalksOverTheForestTakeAnyDepth) {
  constexpr int levels = 100000;
  EditorModel model = model_chain(levels);
  // Only the deepest state holds an object with a hitbox, so exactly one action is added.
  EXPECT_EQ(model.ensure_default_hitbox_actions_all(), 1);
  EditorObject* deepest = find_object_anywhere(model, "Deepest");
  ASSERT_NE(deepest, nullptr);
  EXPECT_TRUE(deepest->hitbox_defaults_seeded);
  const auto path = model.find_state_path_by_name("S100000");
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(path->size(), size_t(levels));
  // Every state is the first child of its parent, so each index is 0.
  EXPECT_EQ(path->back(), 0);
  deepest->x = 100.0;
  EditorSettings settings;
  ::testing::internal::CaptureStdout();
  // The returned factor must also have been applied at the bottom of the chain, where x goes from
  // 100 to 150.
  EXPECT_EQ(migrate_scene_size(model, settings, 1000.0), 1.5);
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(deepest->x, 150.0);
}

TEST(DeepStatesTest, FlatListOfNestedStatesKeepsOrderPathsAndLabels) {
  EditorModel model;
  model.states.clear();
  EditorState& a = append_child(model.states, "A");
  append_child(append_child(a.children, "B").children, "");
  append_child(a.children, "D");
  append_child(model.states, "E");
  const std::vector<FlatState> rows = model.all_states_flat();
  ASSERT_EQ(rows.size(), 5u);
  std::vector<std::string> labels;
  std::vector<std::vector<int>> paths;
  for (const FlatState& row : rows) {
    labels.push_back(row.label);
    paths.push_back(row.path);
  }
  // Parents come before their children, and a whole branch before the next sibling. The unnamed
  // state is shown as State.
  EXPECT_EQ(labels, (std::vector<std::string>{"A", "A > B", "A > B > State", "A > D", "E"}));
  // Each number is a position among siblings: D is the second child of A, so its path is 0, 1.
  EXPECT_EQ(paths, (std::vector<std::vector<int>>{{0}, {0, 0}, {0, 0, 0}, {0, 1}, {1}}));
}

}  // namespace
}  // namespace morlo::model
