// tests/support/tests/fail_on_purpose_test.cpp — a test whose only job is to fail when asked, so a
// person trying scripts/test sees its closing summary name a failed test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(FailOnPurpose, FailsWhenAsked) {
  const char* asked = std::getenv("MORLO_TEST_FAIL_ON_PURPOSE");
  EXPECT_NE(std::string(asked ? asked : ""), "1") << "failing on purpose: MORLO_TEST_FAIL_ON_PURPOSE=1 is set";
}

}  // namespace
