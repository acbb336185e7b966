// shell/services/tests/update_archive_test.cpp — the package's digest and the refusal of zip
// members that could land outside the folder they are unpacked into.
#include "shell/services/update_archive.h"

#include <gtest/gtest.h>

#include "shell/services/tests/update_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using update_testing::write_zip;
using update_testing::ZipEntry;
namespace fs = std::filesystem;

// The comparison is on text, so upper-case digits would fail even when the digest value is right.
TEST(PackageDigestTest, Sha256AsLowerCaseHex) {
  TempDir dir;
  write_text(dir / "abc", "abc");
  EXPECT_EQ(sha256_file(dir / "abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  // Across the 1 MiB read pieces.
  const std::string big((1 << 20) + 3, 'x');
  // The text is 1,048,576 + 3 bytes, so the last read returns just 3. Hashing the whole buffer
  // again, or stopping after one piece, would give another digest than the one-shot helper.
  write_text(dir / "big", big);
  EXPECT_EQ(sha256_file(dir / "big"), update_testing::sha256_hex(big));
  // A file that can't be opened must throw, since a digest of no bytes would look like a valid
  // result.
  EXPECT_THROW(sha256_file(dir / "missing"), UpdateError);
}

// One row of the member table. A mode of 0 stands for an archive that gives no Unix mode, and safe
// is the expected verdict.
struct MemberCase {
  const char* name;
  std::string member;
  unsigned mode;
  bool safe;
};

class ZipMemberTest : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ZipMemberTest, DecidesWhetherMemberMayBeUnpacked) {
  // is_dir stays false even for the "folder" row, so that row passes on its name and mode alone.
  ZipMember member{.name = GetParam().member, .is_dir = false, .unix_mode = std::nullopt};
  if (GetParam().mode != 0) member.unix_mode = GetParam().mode;
  // An empty reason means the member is accepted. The reason is also printed on failure, to show
  // which rule refused the name.
  EXPECT_EQ(unsafe_member_reason(member).empty(), GetParam().safe) << unsafe_member_reason(member);
}

// The octal modes carry the file type: 0100000 regular, 040000 folder, 0120000 symbolic link,
// 010000 fifo. "a/../../evil" enters a, returns to the root and then climbs one above it.
// "..hidden" is refused although it climbs nowhere, while "a..b" passes because its dots are
// inside the name. The NUL row needs the explicit length 11 (6 + 1 + 4), or the string would end
// at "ok.txt" and pass.
INSTANTIATE_TEST_SUITE_P(
    Members, ZipMemberTest,
    ::testing::Values(MemberCase{"plain_file", "Morlo/morlo", 0100755, true},
                      MemberCase{"folder", "Morlo/assets/", 040755, true},
                      MemberCase{"dots_inside_a_name", "a..b/c.txt", 0, true},
                      MemberCase{"absolute", "/etc/passwd", 0, false},
                      MemberCase{"parent_at_start", "../evil", 0, false},
                      MemberCase{"begins_with_two_dots", "..hidden", 0, false},
                      MemberCase{"parent_inside", "a/../../evil", 0, false},
                      MemberCase{"parent_at_end", "a/..", 0, false},
                      MemberCase{"drive_qualified", "C:/Windows/evil.dll", 0, false},
                      MemberCase{"drive_relative", "c:evil", 0, false},
                      MemberCase{"symbolic_link", "Morlo/link", 0120777, false},
                      MemberCase{"fifo", "Morlo/pipe", 010644, false},
                      MemberCase{"nul_inside", std::string("ok.txt\0../x", 11), 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// list_zip turns the backslash into a slash before check_member_names runs, so the name check can
// recognise "..\" as a step to the parent.
TEST(ZipMemberTest, BackslashesReadAsSlashes) {
  TempDir dir;
  write_zip(dir / "p.zip", {{.name = "..\\evil.txt", .content = "x"}});
  const std::vector<ZipMember> members = list_zip(dir / "p.zip");
  ASSERT_EQ(members.size(), 1u);
  EXPECT_EQ(members[0].name, "../evil.txt");
  EXPECT_THROW(check_member_names(members), UpdateError);
}

TEST(ExtractZipTest, UnpacksFilesFoldersAndProgramBits) {
  TempDir dir;
  write_zip(dir / "p.zip", {{.name = "bin/", .content = "", .mode = 040755},
                            {.name = "bin/tool", .content = "#!", .mode = 0100755},
                            {.name = "data/readme.txt", .content = "hello"}});
  // An older file already sits at a member's path, so the test also shows that unpacking replaces
  // existing content.
  write_text(dir / "out" / "data" / "readme.txt", "old");
  extract_zip(dir / "p.zip", dir / "out");
  EXPECT_EQ(read_text(dir / "out" / "data" / "readme.txt"), "hello");
  EXPECT_EQ(read_text(dir / "out" / "bin" / "tool"), "#!");
  EXPECT_NE(fs::status(dir / "out" / "bin" / "tool").permissions() & fs::perms::owner_exec, fs::perms::none);
}

TEST(ExtractZipTest, UnsafeMemberStopsBeforeAnythingIsWritten) {
  TempDir dir;
  // The harmless member comes first on purpose. If names were checked one by one while unpacking,
  // first.txt would already be on disk when the second was refused.
  write_zip(dir / "p.zip", {{.name = "first.txt", .content = "1"}, {.name = "a/../../evil.txt", .content = "x"}});
  try {
    extract_zip(dir / "p.zip", dir / "out");
    FAIL() << "unpacked an unsafe member";
  } catch (const UpdateError& e) {
    EXPECT_STREQ(e.what(), "refusing unsafe zip path: a/../../evil.txt");
  }
  EXPECT_FALSE(fs::exists(dir / "out" / "first.txt"));
  // From out, the path a/../../evil.txt resolves to evil.txt beside out, which is where an escaped
  // file would appear.
  EXPECT_FALSE(fs::exists(dir / "evil.txt"));
}

TEST(ExtractZipTest, SymbolicLinkMemberRefused) {
  TempDir dir;
  // In a zip, a symbolic link is a member whose mode has the link type and whose content is the
  // target path, here /etc.
  write_zip(dir / "p.zip", {{.name = "link", .content = "/etc", .mode = 0120777}});
  EXPECT_THROW(extract_zip(dir / "p.zip", dir / "out"), UpdateError);
  // symlink_status looks at the link itself. Plain exists would follow it and miss a link whose
  // target is absent.
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "out" / "link")));
}

// The member name "assets/planted.txt" has nothing wrong in it. The refusal has to come from what
// is already on disk, where out/assets points to a folder outside out.
TEST(ExtractZipTest, LinkAlreadyInTargetCannotLeadOutside) {
  TempDir dir;
  fs::create_directories(dir / "out");
  fs::create_directories(dir / "elsewhere");
  fs::create_directory_symlink(dir / "elsewhere", dir / "out" / "assets");
  write_zip(dir / "p.zip", {{.name = "assets/planted.txt", .content = "x"}});
  EXPECT_THROW(extract_zip(dir / "p.zip", dir / "out"), UpdateError);
  EXPECT_FALSE(fs::exists(dir / "elsewhere" / "planted.txt"));
}

// The member check's refusal of an archive; empty when it passes.
std::string member_check_refusal(const fs::path& archive) {
  // An UpdateError from list_zip is returned just like one from the name check, so callers compare
  // the full text to know which refusal they got.
  try {
    check_member_names(list_zip(archive));
  } catch (const UpdateError& e) {
    return e.what();
  }
  return {};
}

TEST(ExtractZipTest, StoredNulInNameRefused) {
  TempDir dir;
  write_zip(dir / "p.zip", {{.name = "okXevil.txt", .content = "x", .mode = 0}});
  // Put a NUL where the X is, in the local header and in the central directory.
  std::string bytes = update_testing::file_bytes(dir / "p.zip");
  // The X is at offset 2 of the match. Overwriting it in place keeps lengths and offsets valid,
  // and the zip checksum covers content, not names, so the archive stays readable.
  for (std::size_t at = bytes.find("okXevil"); at != std::string::npos; at = bytes.find("okXevil", at + 1)) {
    bytes[at + 2] = '\0';
  }
  write_text(dir / "p.zip", bytes);
  // libzip reads the archive and shows the name without its NUL; the stored name is refused.
  EXPECT_EQ(member_check_refusal(dir / "p.zip"), "refusing unsafe zip path: ok evil.txt");
  EXPECT_THROW(extract_zip(dir / "p.zip", dir / "out"), UpdateError);
  // "ok" is the file that would appear if the name were cut at its NUL.
  EXPECT_FALSE(fs::exists(dir / "out" / "ok"));
}

TEST(ExtractZipTest, FakeEndRecordInTheCommentCannotHideANul) {
  TempDir dir;
  write_text(dir / "p.zip", update_testing::zip_hiding_nuls_behind_a_fake_end_record(
                                {{.name = "plain.txt", .content = "p"}, {.name = "okXevil.txt", .content = "x"}}));
  EXPECT_EQ(member_check_refusal(dir / "p.zip"), "refusing unsafe zip path: ok evil.txt");
  EXPECT_THROW(extract_zip(dir / "p.zip", dir / "out"), UpdateError);
  // plain.txt is an acceptable member, so its absence shows that the refusal came before any
  // writing.
  EXPECT_FALSE(fs::exists(dir / "out" / "plain.txt"));
  EXPECT_FALSE(fs::exists(dir / "out" / "ok evil.txt"));
}

TEST(ExtractZipTest, CommentHoldingAnEndRecordSignatureIsHarmless) {
  TempDir dir;
  std::string bytes = update_testing::zip_bytes({{.name = "a/readme.txt", .content = "hello"}});
  const std::string comment = std::string("PK\x05\x06", 4) + "not an end record";
  // A zip without a comment ends with a two-byte little-endian comment length of zero. The comment
  // has 4 + 17 = 21 bytes, so setting the low byte is enough; a comment over 255 bytes would need
  // both.
  bytes[bytes.size() - 2] = static_cast<char>(comment.size());
  write_text(dir / "p.zip", bytes + comment);
  extract_zip(dir / "p.zip", dir / "out");
  EXPECT_EQ(read_text(dir / "out" / "a" / "readme.txt"), "hello");
}

TEST(ExtractZipTest, NotAZipIsReported) {
  TempDir dir;
  write_text(dir / "p.zip", "this is not a zip archive");
  EXPECT_THROW(list_zip(dir / "p.zip"), UpdateError);
}

// The match ignores case and looks at the end of the name: "Morlo/MORLO.EXE" ends with
// "Morlo.exe", whatever folder it is in.
TEST(PackageExecutableTest, AnyMemberEndingWithTheProgramName) {
  const std::vector<ZipMember> members = {{.name = "Morlo/", .is_dir = true}, {.name = "Morlo/MORLO.EXE"}};
  EXPECT_TRUE(holds_executable(members, "Morlo.exe"));
  EXPECT_FALSE(holds_executable({{.name = "Morlo/readme.txt"}}, "Morlo.exe"));
}

}  // namespace
}  // namespace morlo::services
