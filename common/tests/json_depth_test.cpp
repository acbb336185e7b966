// common/tests/json_depth_test.cpp — the one nesting limit of every document: deeper text parses as
// malformed, deeper values are never written, and the walks over a value need no call stack per level.
#include <filesystem>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/files.h"
#include "common/json.h"
#include "tests/support/temp_dir.h"

namespace morlo {
namespace {

using ::testing::HasSubstr;

// `levels` lists inside each other, or `levels` maps each holding the next under "a".
std::string nested_lists(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }
// The innermost value is the scalar 1, which adds no level, so the depth equals levels:
// nested_maps(2) gives {"a":{"a":1}}.
std::string nested_maps(size_t levels) {
  std::string text;
  for (size_t i = 0; i < levels; ++i) text += "{\"a\":";
  return text + "1" + std::string(levels, '}');
}

// A value `levels` lists deep, built in memory without any parser.
Json deep_value(size_t levels) {
  // The empty list already counts as one level, so the loop starts at 1 and adds levels - 1
  // wrappers.
  Json value = Json::array();
  for (size_t i = 1; i < levels; ++i) {
    Json outer = Json::array();
    // Moving passes the nested value on whole; a copy here would repeat the entire inner value for
    // each added level.
    outer.push_back(std::move(value));
    value = std::move(outer);
  }
  return value;
}

// One row of the limit table: name becomes the test's suffix, and parses says whether the text
// must be accepted.
struct DepthCase {
  const char* name;
  std::string text;
  bool parses;
};

class JsonDepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(JsonDepthTest, TextDeeperThanTheLimitIsMalformed) {
  const JsonParse parsed = parse_json(GetParam().text);
  EXPECT_EQ(parsed.ok, GetParam().parses);
  if (GetParam().parses) {
    // The library's own parser supplies the expected value for accepted texts.
    EXPECT_EQ(parsed.value, Json::parse(GetParam().text));
  } else {
    // A refused text must carry exactly the depth message and leave a null value, so no partly
    // built document reaches the caller.
    EXPECT_EQ(parsed.error, json_depth_error());
    EXPECT_TRUE(parsed.value.is_null());
  }
}

// Lists and maps are each tried at the limit and one past it, which catches an off-by-one in
// either kind. The unclosed text is also incomplete, yet it must report the depth error, so the
// limit has to be noticed before the end of the input.
INSTANTIATE_TEST_SUITE_P(
    Documents, JsonDepthTest,
    ::testing::Values(DepthCase{"lists_at_the_limit", nested_lists(MAX_JSON_DEPTH), true},
                      DepthCase{"maps_at_the_limit", nested_maps(MAX_JSON_DEPTH), true},
                      DepthCase{"lists_one_past", nested_lists(MAX_JSON_DEPTH + 1), false},
                      DepthCase{"maps_one_past", nested_maps(MAX_JSON_DEPTH + 1), false},
                      DepthCase{"lists_300000_deep", nested_lists(300000), false},
                      DepthCase{"maps_300000_deep", nested_maps(300000), false},
                      DepthCase{"unclosed_300000_deep", std::string(300000, '['), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(JsonParseTest, GivesWhatTheLibraryParserGives) {
  // The text mixes a repeated key, whose two values differ in type, with the largest unsigned
  // 64-bit integer, which a signed integer could not hold.
  const std::string text = R"({"b": [1, 2.5, "x", null, true, {"c": {}}], "a": -3, "b": {"k": [[]]}, "u": 18446744073709551615})";
  const JsonParse parsed = parse_json(text);
  ASSERT_TRUE(parsed.ok);
  EXPECT_EQ(parsed.value, Json::parse(text));
  EXPECT_EQ(parsed.value.dump(), Json::parse(text).dump());  // keys in written order, a repeated key's last value
  const JsonParse broken = parse_json("{\"a\": [1, 2}");
  EXPECT_FALSE(broken.ok);
  EXPECT_THAT(broken.error, HasSubstr("parse error"));
  // A complete document followed by more content is malformed as a whole.
  EXPECT_FALSE(parse_json("[1] 2").ok);
}

TEST(JsonDepthTest, DeepFileReadsAsDamagedAndIsMovedAside) {
  testing::TempDir dir;
  const std::filesystem::path path = dir / "shared.json";
  testing::write_text(path, "{\"friends\": " + nested_lists(300000) + "}");
  const JsonFileRead read = read_json_file(path);
  EXPECT_TRUE(read.exists);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.error, json_depth_error());
  const auto aside = move_aside(path);
  ASSERT_TRUE(aside.has_value());
  EXPECT_FALSE(std::filesystem::exists(path));
  // The list contributes 300000 opening and 300000 closing brackets; the 12 characters before it
  // and the final brace make the other 13. An equal size shows that the damaged text was kept in
  // full.
  EXPECT_EQ(testing::read_text(*aside).size(), 300000u * 2 + 13);
}

TEST(JsonDepthTest, WalksOfADeepValueUseNoStackPerLevel) {
  const Json deep = deep_value(300000);
  EXPECT_EQ(json_depth(deep), 300000);
  EXPECT_TRUE(json_all_finite(deep));
  EXPECT_EQ(json_depth(Json(3)), 0);
  // The levels are the outer map, the list under a, the map inside it and the empty list under b,
  // which makes 4. An empty container counts as a level, while a scalar such as 3 has depth 0.
  EXPECT_EQ(json_depth(Json::parse(R"({"a": [1, {"b": []}], "c": 2})")), 4);
}

TEST(JsonDepthTest, ValueDeeperThanTheLimitIsNeverWritten) {
  // A value exactly at the limit must still be written, and must come back equal when parsed.
  EXPECT_EQ(Json::parse(dump_json(deep_value(MAX_JSON_DEPTH), -1)), deep_value(MAX_JSON_DEPTH));
  testing::TempDir dir;
  // Both the first refused depth and an extreme one must throw, and neither may leave a file
  // behind.
  for (const size_t levels : {size_t(MAX_JSON_DEPTH) + 1, size_t(300000)}) {
    EXPECT_THROW(dump_json(deep_value(levels)), std::invalid_argument);
    EXPECT_THROW(write_json_atomic(dir / "doc.json", deep_value(levels)), std::invalid_argument);
    EXPECT_FALSE(std::filesystem::exists(dir / "doc.json"));
  }
  // The message is caught by hand because EXPECT_THROW checks only the type. It must contain the
  // same depth text that the parser reports.
  std::string message;
  try {
    dump_json(deep_value(MAX_JSON_DEPTH + 1));
  } catch (const std::invalid_argument& e) {
    message = e.what();
  }
  EXPECT_THAT(message, HasSubstr(json_depth_error()));
}

}  // namespace
}  // namespace morlo
