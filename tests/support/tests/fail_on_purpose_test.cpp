// tests/support/tests/fail_on_purpose_test.cpp — a test whose only job is to fail when asked, so a
// person trying scripts/test sees its closing summary name a failed test. scripts/test asks it with
// FAIL_ON_PURPOSE=1 when given MORLO_TEST_FAIL_ON_PURPOSE=1 (no MORLO_ name: a launched game passes
// those on, and the launch tests check them).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(FailOnPurpose, FailsWhenAsked) {
  const char* asked = std::getenv("FAIL_ON_PURPOSE");
  EXPECT_NE(std::string(asked ? asked : ""), "1") << "failing on purpose: FAIL_ON_PURPOSE=1 is set";
}

}  // namespace
