// common/tests/files_test.cpp — document writes, UTF-8 helpers and the JSON writer's rules.
#include "common/files.h"

#include <cmath>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "common/json.h"
#include "common/utf8.h"
#include "tests/support/temp_dir.h"

namespace morlo {
namespace {

// Covers four things: the text the JSON writer produces, atomic replacement of a file, reading of
// missing or damaged files, and UTF-8 decoding by code point. The file cases work inside a TempDir
// and mostly read back through read_json_file, whose exists and ok flags tell an absent file from
// a malformed one. The writer must refuse a document before its target appears, and parallel
// writers must never expose half a document to a reader.
TEST(JsonWriterTest, IndentTwoKeysInOrderUnitSeparatorEscapedNonAsciiKept) {
  Json doc = Json::object();
  doc["zeta"] = 1;
  // The literal is split after \x1f because a hex escape swallows all hex digits that follow, and
  // C, a and f are hex digits.
  doc["alpha"] = "Rect\x1f" "Caf\xc3\xa9";
  EXPECT_EQ(dump_json(doc), "{\n  \"zeta\": 1,\n  \"alpha\": \"Rect\\u001fCaf\xc3\xa9\"\n}");
}

TEST(JsonWriterTest, RefusesNonFiniteNumbers) {
  Json doc = {{"a", Json::array({1.0, std::nan("")})}};
  EXPECT_THROW(dump_json(doc), std::invalid_argument);
  testing::TempDir dir;
  EXPECT_THROW(write_json_atomic(dir / "doc.json", doc), std::invalid_argument);
  EXPECT_FALSE(std::filesystem::exists(dir / "doc.json"));
}

TEST(AtomicWriteTest, ReplacesTargetAndLeavesNoTemporaries) {
  testing::TempDir dir;
  auto target = dir / "sub" / "state.json";
  write_json_atomic(target, Json{{"v", 1}});
  write_json_atomic(target, Json{{"v", 2}});
  auto read = read_json_file(target);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.value["v"], 2);
  // Only state.json may remain in the folder, so any leftover temporary raises the count above 1.
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(target.parent_path())) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(AtomicWriteTest, ConcurrentWritersNeverLeaveAPartialDocument) {
  testing::TempDir dir;
  auto target = dir / "shared.json";
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&, t] {
      Json doc = {{"writer", t}, {"payload", std::string(20000, static_cast<char>('a' + t))}};
      for (int i = 0; i < 25; ++i) write_json_atomic(target, doc);
    });
  }
  for (int i = 0; i < 50; ++i) {
    auto read = read_json_file(target);
    // The first reads may come before any writer has finished, so a missing file is accepted here,
    // but a file that exists must parse.
    if (read.exists) {
      EXPECT_TRUE(read.ok) << read.error;
    }
  }
  for (auto& w : writers) w.join();
  EXPECT_TRUE(read_json_file(target).ok);
}

TEST(ReadJsonFileTest, MissingMalformedAndMoveAside) {
  testing::TempDir dir;
  EXPECT_FALSE(read_json_file(dir / "none.json").exists);
  testing::write_text(dir / "bad.json", "{not json");
  auto bad = read_json_file(dir / "bad.json");
  EXPECT_TRUE(bad.exists);
  EXPECT_FALSE(bad.ok);
  auto moved = move_aside(dir / "bad.json");
  ASSERT_TRUE(moved);
  EXPECT_FALSE(std::filesystem::exists(dir / "bad.json"));
  EXPECT_EQ(testing::read_text(*moved), "{not json");
  EXPECT_NE(moved->filename().string().find("bad.json.corrupt-"), std::string::npos);
}

TEST(Utf8Test, CountsAndCutsByCodePoint) {
  std::string text = "a\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80z";  // a é € 😀 z
  EXPECT_EQ(utf8_length(text), 5u);
  EXPECT_EQ(utf8_substr(text, 1, 2), "\xc3\xa9\xe2\x82\xac");
  EXPECT_EQ(utf8_substr(text, 4), "z");
  // Index 9 is past the five code points, which gives an empty string and no exception.
  EXPECT_EQ(utf8_substr(text, 9), "");
  EXPECT_EQ(utf8_encode(utf8_decode(text)), text);
  EXPECT_EQ(utf8_decode("\xff" "a"), std::u32string(U"\uFFFDa"));
  // A two-byte lead with nothing after it becomes a single U+FFFD.
  EXPECT_EQ(utf8_decode("\xc3"), std::u32string(U"\uFFFD"));
}

}  // namespace
}  // namespace morlo
