// designer/scene/tests/ordered_draft_test.cpp — the dialog draft keeps the order its keys were filled
// in through every way of writing it, and reads like a map.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "designer/scene/ordered_draft.h"

namespace morlo::scene {
namespace {

std::vector<std::string> keys(const OrderedDraft& draft) {
  std::vector<std::string> out;
  for (const auto& [k, v] : draft) out.push_back(k);
  return out;
}

TEST(OrderedDraft, KeepsFillOrderNotKeyOrder) {
  OrderedDraft draft;
  draft["Up"] = 4;
  draft["Down"] = 5;
  draft.try_emplace("Left", 6);
  draft.insert_or_assign("Right", 7);
  EXPECT_EQ(keys(draft), (std::vector<std::string>{"Up", "Down", "Left", "Right"}));
  EXPECT_EQ(draft.begin()->first, "Up");
  EXPECT_EQ(draft.begin()->second, 4);

  const OrderedDraft listed{{"x0", 1}, {"y0", 2}, {"size_x", 3}, {"x0", 99}};
  EXPECT_EQ(keys(listed), (std::vector<std::string>{"x0", "y0", "size_x"}));
  EXPECT_EQ(listed.at("x0"), 1);  // the first of a repeated key wins
}

TEST(OrderedDraft, RewritingAKeyKeepsItsPlace) {
  OrderedDraft draft{{"a", 1}, {"b", 2}, {"c", 3}};
  draft["a"] = 10;
  EXPECT_FALSE(draft.try_emplace("b", 20).second);
  EXPECT_FALSE(draft.insert_or_assign("c", 30).second);
  EXPECT_EQ(keys(draft), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(draft.at("a"), 10);
  EXPECT_EQ(draft.at("b"), 2);
  EXPECT_EQ(draft.at("c"), 30);
  EXPECT_EQ(draft.size(), 3u);
}

TEST(OrderedDraft, LookupEraseAndClearActLikeAMap) {
  OrderedDraft draft{{"x0", 1}, {"y0", 2}, {"x1", 3}};
  EXPECT_EQ(draft.count("y0"), 1u);
  EXPECT_EQ(draft.count("y1"), 0u);
  EXPECT_TRUE(draft.find("y1") == draft.end());
  EXPECT_THROW((void)draft.at("y1"), std::out_of_range);
  EXPECT_EQ(draft.size(), 3u);  // neither count, find nor at added a key
  EXPECT_EQ(draft["y1"], 0);    // operator[] does, at the end
  EXPECT_EQ(keys(draft).back(), "y1");

  EXPECT_EQ(draft.erase("y0"), 1u);
  EXPECT_EQ(draft.erase("y0"), 0u);
  EXPECT_EQ(keys(draft), (std::vector<std::string>{"x0", "x1", "y1"}));
  draft["y0"] = 5;  // a key put back after its erase goes last
  EXPECT_EQ(keys(draft).back(), "y0");
  draft.erase(draft.find("x0"));
  EXPECT_EQ(keys(draft).front(), "x1");

  EXPECT_NE(draft, (OrderedDraft{{"y1", 0}, {"x1", 3}, {"y0", 5}}));  // order counts in equality
  EXPECT_EQ(draft, (OrderedDraft{{"x1", 3}, {"y1", 0}, {"y0", 5}}));
  draft.clear();
  EXPECT_TRUE(draft.empty());
  EXPECT_TRUE(draft.begin() == draft.end());
}

}  // namespace
}  // namespace morlo::scene
