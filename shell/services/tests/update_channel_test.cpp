// shell/services/tests/update_channel_test.cpp — the client's version, the update channel settings
// and the comparison of version texts.
#include "shell/services/update_channel.h"

#include <gtest/gtest.h>

#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

using morlo::testing::TempDir;
using morlo::testing::write_text;
namespace fs = std::filesystem;

// Temporary folder layout shared by the tests below. install_root and data_dir are the same path
// on purpose, so a search that didn't drop duplicates would visit it twice. The constructor only
// sets paths; each test writes the files it needs.
struct Folders {
  TempDir temp;
  UpdateFolders folders;
  FileOps files;
  Folders() {
    folders.install_root = temp / "install";
    folders.data_dir = temp / "install";
    folders.internal_dir = temp / "install" / "_internal";
    folders.shell_dir = temp / "shell";
  }
};

// Four fields name three distinct folders, and the order is part of the contract: the readers of
// version.json and update_channel.json stop at the first usable file.
TEST(UpdateFoldersTest, SearchOrderLooksInEachFolderOnce) {
  Folders f;
  const std::vector<fs::path> order = f.folders.search_order();
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], f.temp / "install");
  EXPECT_EQ(order[1], f.temp / "install" / "_internal");
  EXPECT_EQ(order[2], f.temp / "shell");
}

// With an empty install_dir the shell folder takes its place. The search then has two entries,
// since the shell folder and the install root are now one path.
TEST(UpdateFoldersTest, SourceRunUsesShellFolderAsInstallRoot) {
  const Paths paths{.shell_dir = "/src/shell", .user_root = "/u/Morlo", .install_dir = {}, .installed = false};
  const UpdateFolders folders = update_folders(paths);
  EXPECT_EQ(folders.install_root, fs::path("/src/shell"));
  EXPECT_EQ(folders.internal_dir, fs::path("/src/shell/_internal"));
  EXPECT_EQ(folders.search_order().size(), 2u);
}

// A blank version and an unparsable file are both skipped rather than ending the search, so the
// third folder answers, with the blanks around 1.4.2 trimmed.
TEST(CurrentVersionTest, FirstNonEmptyVersionInSearchOrder) {
  Folders f;
  write_text(f.temp / "install" / "version.json", R"({"version": "   "})");
  write_text(f.temp / "install" / "_internal" / "version.json", "not json");
  write_text(f.temp / "shell" / "version.json", R"({"version": " 1.4.2 "})");
  EXPECT_EQ(read_current_version(f.files, f.folders), "1.4.2");
  // The second read uses the same arguments and must see the new file, so the version can't be
  // cached between calls. The install folder now wins over the shell folder.
  write_text(f.temp / "install" / "version.json", R"({"version": "2.0"})");
  EXPECT_EQ(read_current_version(f.files, f.folders), "2.0");
}

// "0.0.0" keeps the comparison working without a version file: an offered 0.0.1 or above counts as
// newer.
TEST(CurrentVersionTest, NoVersionFileGivesZero) {
  Folders f;
  EXPECT_EQ(read_current_version(f.files, f.folders), "0.0.0");
}

// One channel file, given as raw JSON text, and the interval in seconds expected from it.
struct IntervalCase {
  const char* name;
  std::string file;
  int expected;
};

class CheckIntervalTest : public ::testing::TestWithParam<IntervalCase> {};

TEST_P(CheckIntervalTest, ReadsIntervalWithFloor) {
  Folders f;
  write_text(f.temp / "install" / "update_channel.json", GetParam().file);
  EXPECT_EQ(read_channel_config(f.files, f.folders, "https://d/v1/client/update").check_interval_sec, GetParam().expected);
}

// Zero is treated like a missing value and gives the default 300, while other values below the
// floor are raised to 30, so -5 and 10 both give 30. Text is accepted when it holds a number:
// "120" gives 120, but "soon" falls back to 300.
INSTANTIATE_TEST_SUITE_P(Values, CheckIntervalTest,
                         ::testing::Values(IntervalCase{"ten_gives_thirty", R"({"check_interval_sec": 10})", 30},
                                           IntervalCase{"zero_gives_default", R"({"check_interval_sec": 0})", 300},
                                           IntervalCase{"missing_gives_default", R"({"check_on_launch": false})", 300},
                                           IntervalCase{"six_hundred_kept", R"({"check_interval_sec": 600})", 600},
                                           IntervalCase{"thirty_kept", R"({"check_interval_sec": 30})", 30},
                                           IntervalCase{"negative_gives_thirty", R"({"check_interval_sec": -5})", 30},
                                           IntervalCase{"text_number_read", R"({"check_interval_sec": "120"})", 120},
                                           IntervalCase{"unreadable_gives_default", R"({"check_interval_sec": "soon"})", 300}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ChannelConfigTest, DefaultsWithoutFile) {
  Folders f;
  const UpdateChannelConfig config = read_channel_config(f.files, f.folders, "https://d/v1/client/update");
  EXPECT_EQ(config.manifest_url, "https://d/v1/client/update");
  EXPECT_TRUE(config.check_on_launch);
  EXPECT_EQ(config.check_interval_sec, 300);
  EXPECT_TRUE(config.allow_local_updates_folder);
  EXPECT_EQ(config.local_updates_dir, "updates");
  // The relative "updates" is resolved to a folder under the installation. Install root and data
  // folder coincide here, so this test doesn't tell which of them is the base.
  EXPECT_EQ(local_updates_folder(config, f.folders), f.temp / "install" / "updates");
}

// Files are not merged. The empty object is passed over, the _internal file is chosen, and its
// blank address falls back to the caller's default, not to the address in the shell file. The
// number 0 reads as false, and an absolute updates folder is used as it stands.
TEST(ChannelConfigTest, FirstNonEmptyObjectWinsAndBlankUrlKeepsDefault) {
  Folders f;
  write_text(f.temp / "install" / "update_channel.json", "{}");
  write_text(f.temp / "install" / "_internal" / "update_channel.json",
             R"({"manifest_url": "  ", "check_on_launch": false, "allow_local_updates_folder": 0,
                 "local_updates_dir": "/opt/updates"})");
  write_text(f.temp / "shell" / "update_channel.json", R"({"manifest_url": "https://other/x"})");
  const UpdateChannelConfig config = read_channel_config(f.files, f.folders, "https://d/v1/client/update");
  EXPECT_EQ(config.manifest_url, "https://d/v1/client/update");
  EXPECT_FALSE(config.check_on_launch);
  EXPECT_FALSE(config.allow_local_updates_folder);
  EXPECT_EQ(local_updates_folder(config, f.folders), fs::path("/opt/updates"));
}

// The broken file must not end the search or throw. The default address is empty here, so the
// result can only come from the shell file.
TEST(ChannelConfigTest, MalformedFileCountsAsMissing) {
  Folders f;
  write_text(f.temp / "install" / "update_channel.json", "{broken");
  write_text(f.temp / "shell" / "update_channel.json", R"({"manifest_url": "https://other/x"})");
  EXPECT_EQ(read_channel_config(f.files, f.folders, "").manifest_url, "https://other/x");
}

// A pair of version texts, with newer telling whether the offered one should replace the current
// one.
struct VersionCase {
  const char* name;
  std::string offered;
  std::string current;
  bool newer;
};

class VersionCompareTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCompareTest, OfferedIsNewerOnlyWhenGreater) {
  EXPECT_EQ(is_newer_version(GetParam().offered, GetParam().current), GetParam().newer);
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, VersionCompareTest,
    ::testing::Values(VersionCase{"ten_after_nine", "1.10", "1.9", true},
                      VersionCase{"shorter_equal_prefix_is_older", "1.2", "1.2.0", false},
                      VersionCase{"longer_with_zero_is_newer", "1.2.0", "1.2", true},
                      VersionCase{"major_beats_minor", "2", "1.99.99", true},
                      VersionCase{"same_is_not_newer", "1.4.2", "1.4.2", false},
                      VersionCase{"older_is_not_newer", "1.4.1", "1.4.2", false},
                      VersionCase{"nonzero_against_missing", "0.0.1", "0.0.0", true},
                      VersionCase{"four_numbers_against_missing", "0.0.0.0", "0.0.0", true},
                      VersionCase{"zero_is_not_newer_than_zero", "0", "0.0.0", false},
                      VersionCase{"digits_of_a_piece_joined", "1.2-beta3", "1.22", true},
                      VersionCase{"letters_only_piece_is_zero", "1.beta", "1.0", false},
                      VersionCase{"leading_zeros_ignored", "1.010", "1.9", true},
                      VersionCase{"numbers_beyond_64_bits", "1.100000000000000000000", "1.99999999999999999999", true}),
    [](const auto& info) { return std::string(info.param.name); });

// A piece without digits becomes an empty string, and even an empty version has one such piece.
// compare_versions counts it as zero, which is why "" equals "0".
TEST(VersionKeyTest, PiecesKeepOnlyTheirDigits) {
  EXPECT_EQ(version_key("1.2-beta3"), (std::vector<std::string>{"1", "23"}));
  EXPECT_EQ(version_key(""), (std::vector<std::string>{""}));
  EXPECT_EQ(compare_versions("", "0"), 0);
}

// A version text and whether is_plain_version should accept it.
struct PlainVersionCase {
  const char* name;
  std::string version;
  bool plain;
};

class PlainVersionTest : public ::testing::TestWithParam<PlainVersionCase> {};

TEST_P(PlainVersionTest, OnlyLettersDigitsDotsPlusMinus) {
  EXPECT_EQ(is_plain_version(GetParam().version), GetParam().plain);
}

// "." and ".." are made of allowed characters but are refused as a whole, because as path parts
// they mean the current and the parent folder. The empty text has no forbidden character either
// and still fails. The accented letter guards against a letter test that accepts more than ASCII.
INSTANTIATE_TEST_SUITE_P(Texts, PlainVersionTest,
                         ::testing::Values(PlainVersionCase{"release", "2.1.0", true},
                                           PlainVersionCase{"prerelease_and_build", "2.1.0-rc1+build.7", true},
                                           PlainVersionCase{"dot", ".", false},
                                           PlainVersionCase{"dot_dot", "..", false},
                                           PlainVersionCase{"parent_path", "../../evil", false},
                                           PlainVersionCase{"slash", "2.0/x", false},
                                           PlainVersionCase{"backslash", "2.0\\x", false},
                                           PlainVersionCase{"blank_inside", "2.0 beta", false},
                                           PlainVersionCase{"drive", "C:2", false},
                                           PlainVersionCase{"non_ascii_letter", "2.0\u00E9", false},
                                           PlainVersionCase{"empty", "", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::services
