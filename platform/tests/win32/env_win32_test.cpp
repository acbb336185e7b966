// platform/tests/win32/env_win32_test.cpp — the environment and per-user folders as a Windows program
// sees them: %LOCALAPPDATA% first, the known folders when it is missing, text outside ASCII kept.
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "platform/tests/win32/win32_test_support.h"

namespace morlo::platform {
namespace {

using win32_testing::ScopedEnv;
using win32_testing::utf8_path;
namespace fs = std::filesystem;

const std::string WIDE_TEXT = "C:\\Users\\Zo\xC3\xAB \xE2\x9C\x93\\AppData\\Local";  // "Zoë ✓"

TEST(Win32EnvTest, LocalAppDataWinsWhenSetAndKeepsItsText) {
  ScopedEnv local("LOCALAPPDATA", WIDE_TEXT);
  EXPECT_EQ(get_env("LOCALAPPDATA"), WIDE_TEXT);
  EXPECT_EQ(user_data_dir(), utf8_path(WIDE_TEXT));
  EXPECT_EQ(environment().at("LOCALAPPDATA"), WIDE_TEXT);
}

// Without the variables (or with them empty) the known folders answer, and they are the very folders
// the system's own variables named.
TEST(Win32EnvTest, KnownFoldersStandInForMissingVariables) {
  const auto system_local = get_env("LOCALAPPDATA");
  const auto system_profile = get_env("USERPROFILE");
  ASSERT_TRUE(system_local && system_profile);
  for (const std::optional<std::string>& value : {std::optional<std::string>(), std::optional<std::string>("")}) {
    ScopedEnv local("LOCALAPPDATA", value);
    ScopedEnv profile("USERPROFILE", value);
    EXPECT_TRUE(fs::equivalent(user_data_dir(), utf8_path(*system_local)));
    EXPECT_TRUE(fs::equivalent(home_dir(), utf8_path(*system_profile)));
  }
  EXPECT_EQ(home_dir(), utf8_path(*system_profile));
  EXPECT_TRUE(fs::is_directory(user_data_dir()));
  EXPECT_TRUE(fs::is_directory(desktop_dir()));
  EXPECT_EQ(desktop_dir().filename(), "Desktop");
}

TEST(Win32EnvTest, MissingVariableIsAbsentAndEmptyOneIsEmpty) {
  ScopedEnv gone("MORLO_WIN32_NOT_SET", std::nullopt);
  EXPECT_EQ(get_env("MORLO_WIN32_NOT_SET"), std::nullopt);
  ScopedEnv empty("MORLO_WIN32_EMPTY", "");
  EXPECT_EQ(get_env("MORLO_WIN32_EMPTY"), "");
}

TEST(Win32EnvTest, EnvironmentHoldsNoPerDriveEntries) {
  for (const auto& [name, value] : environment()) EXPECT_FALSE(name.empty() || name[0] == '=') << name;
  EXPECT_TRUE(environment().contains("PATH") || environment().contains("Path"));
}

TEST(Win32EnvTest, FontsFolderAndOwnProgram) {
  const std::vector<fs::path> fonts = system_font_dirs();
  ASSERT_FALSE(fonts.empty());
  const auto windir = get_env("WINDIR");
  ASSERT_TRUE(windir);
  EXPECT_TRUE(fs::equivalent(fonts.front(), utf8_path(*windir) / "Fonts"));
  EXPECT_EQ(executable_path().filename(), "morlo_platform_win32_tests.exe");
  EXPECT_TRUE(fs::is_regular_file(executable_path()));
}

}  // namespace
}  // namespace morlo::platform
