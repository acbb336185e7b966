// shell/services/tests/packages_test.cpp — game packages: ids, what a folder launches, checked
// installs that happen whole or not at all, and downloads from the fake server with the token rules.
#include <gtest/gtest.h>

#include <fstream>

#include "shell/services/tests/store_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::TempDir;
using morlo::testing::write_text;
using namespace store_testing;

// An id as callers may give it, and the id under which packages are kept.
struct AliasCase {
  const char* id;
  const char* canonical;
};

class CanonicalIdTest : public ::testing::TestWithParam<AliasCase> {};

TEST_P(CanonicalIdTest, MapsAliasesAndKeepsOtherIds) { EXPECT_EQ(canonical_id(GetParam().id), GetParam().canonical); }

// Two rows map an alias, one shows that an id already in its final form maps to itself, and one
// that an unknown id passes through. Mapping twice therefore does no harm, but a mapped id is not
// proof that the catalog knows it.
INSTANTIATE_TEST_SUITE_P(Table, CanonicalIdTest,
                         ::testing::Values(AliasCase{"com.morlo.3d-stakkor", "com.local.3d-stakkor"},
                                           AliasCase{"com.morlo.3d-tavlo", "com.local.3d-tavlo"},
                                           AliasCase{"com.local.3d-tavlo", "com.local.3d-tavlo"},
                                           AliasCase{"com.other.game", "com.other.game"}));

// The address to fetch, the configured server address, and whether the token may go along. The
// label serves as the test name.
struct BearerCase {
  const char* label;
  const char* url;
  const char* server;
  bool allowed;
};

class BearerAllowedTest : public ::testing::TestWithParam<BearerCase> {};

// Scheme, host and port must all match the configured server, with the host compared without
// regard to case. On top of that the scheme must be https, unless the host is loopback.
TEST_P(BearerAllowedTest, OnlyTheServersOwnOriginOverHttpsOrLoopback) {
  EXPECT_EQ(bearer_allowed(GetParam().url, GetParam().server), GetParam().allowed);
}

// In "user_info_trick" everything before the @ is user info and the real host comes after it, so
// comparing the beginnings of the two texts would wrongly allow it. "plain_http" has matching
// origins and is refused for its scheme alone. "other_port" compares 444 with the implied 443.
// Paths play no part, as the first row shows.
INSTANTIATE_TEST_SUITE_P(
    Table, BearerAllowedTest,
    ::testing::Values(BearerCase{"same_https", "https://api.example.com/files/a.zip", "https://api.example.com/base", true},
                      BearerCase{"host_case", "https://API.example.com/a", "https://api.example.com", true},
                      BearerCase{"plain_http", "http://api.example.com/a", "http://api.example.com", false},
                      BearerCase{"loopback_http", "http://127.0.0.1:8080/a", "http://127.0.0.1:8080", true},
                      BearerCase{"other_port", "https://api.example.com:444/a", "https://api.example.com", false},
                      BearerCase{"other_host", "https://cdn.example.com/a", "https://api.example.com", false},
                      BearerCase{"scheme_change", "http://api.example.com/a", "https://api.example.com", false},
                      BearerCase{"user_info_trick", "https://api.example.com@evil.com/a", "https://api.example.com", false},
                      BearerCase{"no_server", "https://api.example.com/a", "", false}),
    [](const auto& info) { return std::string(info.param.label); });

class PackagesTest : public ::testing::Test {
 protected:
  // Members are built in the order they are declared: the services need the world, and the
  // reference needs the services. Changing the order would use an object before it exists.
  test::TestWorld world;
  StoreServices services{world, {}};
  Packages& packages = services.packages;

  // install_dir gives no value for an id outside the catalog. Dereferencing it is fine here
  // because this id is in it.
  fs::path tavlo_dir() { return *packages.install_dir(TAVLO_ID); }

  // A zip file in the world's folder.
  fs::path zip_file(const std::vector<ZipEntry>& entries, const std::string& name = "pkg.zip") {
    fs::path path = world.root.path() / name;
    write_zip(path, entries);
    return path;
  }

  // The old version goes in by the normal install path, so the tests that follow replace a real
  // install. They look for the text "old" to tell whether it is still there.
  void install_old_version() {
    fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "old"}}, "old.zip");
    ASSERT_TRUE(packages.install_from_zip(TAVLO_ID, zip, sha256_hex(update_testing::file_bytes(zip))).ok);
  }

  // Nothing but the install folders themselves is left in the install root.
  std::vector<std::string> root_entries() {
    // A directory iterator promises no order, so the names are sorted before they are compared. A
    // staging or backup folder left behind by an install would appear as an extra name.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(packages.install_root())) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PackagesTest, InstallFoldersLieUnderTheInstallRootForCatalogIdsOnly) {
  // The alias leads to the folder of the final id, so both ids share one install. Ids the catalog
  // does not know get no folder at all, which keeps text such as "../../outside" from ever
  // becoming a path.
  EXPECT_EQ(packages.install_dir("com.morlo.3d-tavlo"), world.user_root() / "Games" / "com.local.3d-tavlo");
  EXPECT_FALSE(packages.install_dir("../../outside").has_value());
  EXPECT_FALSE(packages.install_dir("com.other.game").has_value());
  fs::path zip = zip_file({{.name = "main.exe", .content = "x"}});
  OpResult refused = packages.install_from_zip("../evil", zip, sha256_hex(update_testing::file_bytes(zip)));
  EXPECT_FALSE(refused.ok);
  EXPECT_FALSE(fs::exists(world.user_root() / "evil"));
  // The refusal comes before anything is created; not even the install root exists afterwards.
  EXPECT_FALSE(fs::exists(packages.install_root()));
}

// Both programs are there, so only the preference for the product's own program name over the
// general "main.exe" can decide.
TEST_F(PackagesTest, ExecutableSearchPrefersTheNamedPrograms) {
  write_text(tavlo_dir() / "main.exe", "m");
  write_text(tavlo_dir() / "3D_Tavlo.exe", "t");
  std::optional<LaunchDescription> launch = packages.installed_launch(TAVLO_ID);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->type, "executable");
  EXPECT_EQ(launch->path, tavlo_dir() / "3D_Tavlo.exe");
}

TEST_F(PackagesTest, UninstallersAndRuntimeInstallersAreNotLaunchable) {
  write_text(tavlo_dir() / "uninstall.exe", "u");
  write_text(tavlo_dir() / "vcruntime140.exe", "v");
  // With nothing but these two files the product does not count as installed. Being installed
  // means having something to launch, not merely a folder with files in it.
  EXPECT_FALSE(packages.installed_launch(TAVLO_ID));
  EXPECT_FALSE(packages.is_installed(TAVLO_ID));
  // The extension is matched without regard to case, and a program with an unfamiliar name is
  // accepted when nothing better is found.
  write_text(tavlo_dir() / "Other.EXE", "o");
  EXPECT_EQ(packages.installed_launch(TAVLO_ID)->path, tavlo_dir() / "Other.EXE");
}

TEST_F(PackagesTest, ManifestNamingAMissingFileFallsBackToTheSearch) {
  // The manifest is readable but points at nothing. That must not make the product unusable while
  // the folder still holds a program the search can find.
  write_text(tavlo_dir() / MANIFEST_NAME, R"({"entry": {"type": "executable", "path": "bin/missing"}})");
  write_text(tavlo_dir() / "main.exe", "m");
  EXPECT_EQ(packages.installed_launch(TAVLO_ID)->path, tavlo_dir() / "main.exe");
}

// The manifest gives neither a script nor a module, so "main.py" is filled in and the install
// folder becomes the working directory. The test does not create main.py, so the description is
// returned without checking for it.
TEST_F(PackagesTest, PythonModuleWithoutScriptRunsMainPyInTheInstallFolder) {
  write_text(tavlo_dir() / MANIFEST_NAME, R"({"entry": {"type": "python_module"}})");
  std::optional<LaunchDescription> launch = packages.installed_launch(TAVLO_ID);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->type, "python");
  EXPECT_EQ(launch->cwd, tavlo_dir());
  EXPECT_EQ(launch->module_or_script, "main.py");
}

TEST_F(PackagesTest, ManifestEntryOutsideTheInstallFolderIsNeverLaunched) {
  // The file outside really exists. The refusal must therefore come from where it lies and not
  // from its being missing. The install folder holds no program either, so the fallback search
  // cannot supply a launch.
  write_text(packages.install_root() / "elsewhere" / "tool", "x");
  write_text(tavlo_dir() / MANIFEST_NAME, R"({"entry": {"type": "executable", "path": "../elsewhere/tool"}})");
  EXPECT_FALSE(packages.installed_launch(TAVLO_ID));
  // Now the path is absolute. Joining an absolute path to a folder with std::filesystem drops the
  // folder, so a plain join would not keep it inside.
  write_text(tavlo_dir() / MANIFEST_NAME,
             Json{{"entry", {{"type", "executable"}, {"path", (packages.install_root() / "elsewhere" / "tool").string()}}}}.dump());
  EXPECT_FALSE(packages.installed_launch(TAVLO_ID));
  // Script entries need the same limit as programs, though they are described by a different key.
  write_text(tavlo_dir() / MANIFEST_NAME, R"({"entry": {"type": "python", "module_or_script": "../../x.py"}})");
  EXPECT_FALSE(packages.installed_launch(TAVLO_ID));
}

TEST_F(PackagesTest, SingleTopFolderIsUnpackedIntoTheInstallFolderWithItsExecutableBit) {
  // The modes carry the file type in their upper bits: 040000 marks a folder and 0100000 a regular
  // file. Since all members share the top folder "Tavlo", it is taken off, and
  // "Tavlo/data/board.txt" ends up as "data/board.txt".
  fs::path zip = zip_file({{.name = "Tavlo/", .mode = 040755},
                           {.name = "Tavlo/run", .content = "#!/bin/sh\n", .mode = 0100755},
                           {.name = "Tavlo/data/board.txt", .content = "board", .mode = 0100644}});
  OpResult result = packages.install_from_zip(TAVLO_ID, zip, sha256_hex(update_testing::file_bytes(zip)));
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.message, "Installed com.local.3d-tavlo");
  EXPECT_EQ(read_text(tavlo_dir() / "data" / "board.txt"), "board");
  EXPECT_FALSE(fs::exists(tavlo_dir() / "Tavlo"));
#ifndef _WIN32
  // The permission comes from the mode stored in the archive: 0755 leaves the program runnable,
  // while 0644 leaves the text file without the bit. Losing it would make the installed game
  // impossible to start.
  EXPECT_NE(fs::status(tavlo_dir() / "run").permissions() & fs::perms::owner_exec, fs::perms::none);
  EXPECT_EQ(fs::status(tavlo_dir() / "data" / "board.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
#endif
  EXPECT_EQ(root_entries(), std::vector<std::string>{"com.local.3d-tavlo"});
}

TEST_F(PackagesTest, TopLevelFilesInstallAsTheyAreAndReplaceTheOldFolderWhole) {
  install_old_version();
  // This file is in no archive. If the new version were unpacked over the old folder it would
  // survive, so its absence below shows that the folder as a whole was exchanged.
  write_text(tavlo_dir() / "stale.txt", "left over");
  fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "new"}, {.name = "readme.txt", .content = "r"}});
  ASSERT_TRUE(packages.install_from_zip(TAVLO_ID, zip, sha256_hex(update_testing::file_bytes(zip))).ok);
  EXPECT_EQ(read_text(tavlo_dir() / "3D_Tavlo.exe"), "new");
  EXPECT_EQ(read_text(tavlo_dir() / "readme.txt"), "r");
  EXPECT_FALSE(fs::exists(tavlo_dir() / "stale.txt"));
  EXPECT_EQ(root_entries(), std::vector<std::string>{"com.local.3d-tavlo"});
}

TEST_F(PackagesTest, DigestInCapitalsWithBlanksMatches) {
  fs::path zip = zip_file({{.name = "main.exe", .content = "x"}});
  std::string digest = sha256_hex(update_testing::file_bytes(zip));
  // The lambda takes an unsigned char because toupper is undefined for negative values other than
  // EOF.
  std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
  EXPECT_TRUE(packages.install_from_zip(TAVLO_ID, zip, "  " + digest + "\n").ok);
}

TEST_F(PackagesTest, WrongOrMissingDigestChangesNothing) {
  install_old_version();
  fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "new"}});
  // The first digest has the right form but the wrong value; the second is empty. A missing digest
  // must fail like a wrong one and not be taken as leave to skip the check.
  for (const std::string& digest : {std::string(64, '0'), std::string()}) {
    OpResult result = packages.install_from_zip(TAVLO_ID, zip, digest);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message, "Package hash mismatch");
    EXPECT_EQ(read_text(tavlo_dir() / "3D_Tavlo.exe"), "old");
  }
}

TEST_F(PackagesTest, ArchiveThatFailsHalfwayLeavesTheOldInstallAndNoLeftovers) {
  install_old_version();
  // The second member's stored bytes are damaged, so unpacking fails after the first was written.
  // (Large members are stored uncompressed, so the damage shows as a checksum error.)
  fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "new"}, {.name = "big.bin", .content = std::string(70000, 'a')}});
  std::string bytes = update_testing::file_bytes(zip);
  // The first match is the name in the member's own header, since the list of members comes at the
  // end of the archive. Skipping its 7 characters and 1000 more lands inside the 70000 stored
  // bytes, well clear of any header.
  std::size_t data = bytes.find("big.bin") + 7 + 1000;
  for (std::size_t i = data; i < data + 10; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
  write_text(zip, bytes);
  // The digest is taken from the damaged bytes, so the hash check passes and the failure happens
  // during unpacking, which is the step under test.
  OpResult result = packages.install_from_zip(TAVLO_ID, zip, sha256_hex(bytes));
  EXPECT_FALSE(result.ok);
  // The good first member had the new text, so reading "old" shows that unpacking does not write
  // into the live folder. The root listing then shows that the half-unpacked files were cleared
  // away.
  EXPECT_EQ(read_text(tavlo_dir() / "3D_Tavlo.exe"), "old");
  EXPECT_EQ(root_entries(), std::vector<std::string>{"com.local.3d-tavlo"});
}

// A member name as stored in the archive, with its Unix mode including the file type bits, since
// either can be the reason for the refusal.
struct UnsafeCase {
  const char* label;
  std::string name;
  unsigned mode;
};

// The fixture already derives from testing::Test, so only the parameter interface is added.
// TestWithParam would bring in a second Test base.
class UnsafeMemberTest : public PackagesTest, public ::testing::WithParamInterface<UnsafeCase> {};

TEST_P(UnsafeMemberTest, RefusesTheWholeArchiveAndKeepsTheOldInstall) {
  install_old_version();
  const UnsafeCase& unsafe = GetParam();
  // A harmless member comes first. One bad member must stop the whole archive, not just be left
  // out.
  fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "new"}, {.name = unsafe.name, .content = "x", .mode = unsafe.mode}});
  OpResult result = packages.install_from_zip(TAVLO_ID, zip, sha256_hex(update_testing::file_bytes(zip)));
  EXPECT_FALSE(result.ok);
  std::string shown = unsafe.name;
  // The message shows the name with forward slashes, the form in which it is judged: the backslash
  // case is reported as "a/../b".
  std::replace(shown.begin(), shown.end(), '\\', '/');
  EXPECT_EQ(result.message, "Refusing unsafe zip path: " + shown);
  EXPECT_EQ(read_text(tavlo_dir() / "3D_Tavlo.exe"), "old");
  EXPECT_EQ(root_entries(), std::vector<std::string>{"com.local.3d-tavlo"});
}

// "a/../b" would end up inside the folder and is still refused, because any ".." part counts. The
// last three names are harmless, so only the type bits can refuse them: 0120000 is a symbolic
// link, 0010000 a pipe and 0020000 a character device.
INSTANTIATE_TEST_SUITE_P(Members, UnsafeMemberTest,
                         ::testing::Values(UnsafeCase{"parent_inside", "a/../b", 0100644},
                                           UnsafeCase{"parent_first", "../x", 0100644},
                                           UnsafeCase{"parent_last", "a/..", 0100644},
                                           UnsafeCase{"absolute", "/x", 0100644},
                                           UnsafeCase{"backslash_parent", "a\\..\\b", 0100644},
                                           UnsafeCase{"drive", "C:/x", 0100644},
                                           UnsafeCase{"symlink", "link", 0120777},
                                           UnsafeCase{"fifo", "pipe", 0010644},
                                           UnsafeCase{"device", "dev", 0020644}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(PackagesTest, NulInAStoredNameRefusesTheArchive) {
  fs::path zip = zip_file({{.name = "3D_Tavlo.exe", .content = "x"}, {.name = "evilXname", .content = "y"}});
  std::string bytes = update_testing::file_bytes(zip);
  // A zip stores a name in the member's header and again in the list at the end, and the loop
  // changes both. Index 4 is the "X". The NUL takes its place without changing any length, so the
  // archive stays well formed, and the changed name no longer matches, so the search moves on.
  for (std::size_t at = bytes.find("evilXname"); at != std::string::npos; at = bytes.find("evilXname", at)) bytes[at + 4] = '\0';
  write_text(zip, bytes);
  OpResult result = packages.install_from_zip(TAVLO_ID, zip, sha256_hex(bytes));
  EXPECT_FALSE(result.ok);
  // Code that treats the name as a C string would see only "evil" and find nothing wrong with it,
  // so the check has to look at the full stored length.
  EXPECT_TRUE(result.message.starts_with("Refusing unsafe zip path: evil")) << result.message;
  EXPECT_FALSE(fs::exists(tavlo_dir()));
}

TEST_F(PackagesTest, FakeEndRecordCannotHideANulInAStoredName) {
  install_old_version();
  // Zip readers find the list of members through the end record, so the record they settle on
  // decides which names they see. The names that are checked must be the ones in the archive's
  // real members, and the old install has to survive the refusal.
  const std::string bytes = update_testing::zip_hiding_nuls_behind_a_fake_end_record(
      {{.name = "3D_Tavlo.exe", .content = "new"}, {.name = "evilXname", .content = "y"}});
  write_text(world.root.path() / "pkg.zip", bytes);
  OpResult result = packages.install_from_zip(TAVLO_ID, world.root.path() / "pkg.zip", sha256_hex(bytes));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "Refusing unsafe zip path: evil name");
  EXPECT_EQ(read_text(tavlo_dir() / "3D_Tavlo.exe"), "old");
  EXPECT_EQ(root_entries(), std::vector<std::string>{"com.local.3d-tavlo"});
}

TEST_F(PackagesTest, DotsInsideANameAreAccepted) {
  // Two dots matter only when they are a whole path part, and "b..c" is an ordinary name. The
  // second member lies at the top level, so there is no single top folder to take off and "a"
  // stays in the path.
  fs::path zip = zip_file({{.name = "a/b..c", .content = "ok"}, {.name = "main.exe", .content = "m"}});
  ASSERT_TRUE(packages.install_from_zip(TAVLO_ID, zip, sha256_hex(update_testing::file_bytes(zip))).ok);
  EXPECT_EQ(read_text(tavlo_dir() / "a" / "b..c"), "ok");
}

TEST_F(PackagesTest, WithoutAnAddressNothingInstalledIsReported) {
  OpResult result = packages.ensure_installed(TAVLO_ID);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            "Game files are not on this PC yet. After the installer/CDN is up, Morlo will download them here "
            "automatically.");
  // Once a program is there, the call succeeds without an address, and the alias finds the same
  // install.
  write_text(tavlo_dir() / "main.exe", "m");
  EXPECT_EQ(packages.ensure_installed("com.morlo.3d-tavlo").message, "Already installed");
}

TEST_F(PackagesTest, DevelopmentLibraryCountsInASourceRunOnly) {
  fs::path program = world.root.path() / "dev" / "tavlo_dev";
  write_text(program, "p");
  // The library file lists the product under its alias, while the lookups below use the final id,
  // so ids from the file have to be mapped too. The program lies outside the install root, which
  // is allowed for this development list.
  write_text(world.shell_dir() / "library_local.json",
             Json{{"products", {{{"id", "com.morlo.3d-tavlo"}, {"title", "Tavlo Dev"}, {"version", "0.1"},
                                 {"launch", {{"type", "executable"}, {"path", program.string()}}}}}}}
                 .dump());
  std::optional<DevProduct> dev = packages.local_product(TAVLO_ID);
  ASSERT_TRUE(dev);
  EXPECT_EQ(dev->title, "Tavlo Dev");
  EXPECT_EQ(packages.ensure_installed(TAVLO_ID).message, "Ready (dev path)");

  StoreServices installed{world, {.installed = true}};
  // The library file is put where an installed build would have it beside the program. It is thus
  // ignored because of the kind of build and not because it cannot be found.
  write_text(world.root.path() / "install" / "library_local.json", read_text(world.shell_dir() / "library_local.json"));
  EXPECT_FALSE(installed.packages.local_product(TAVLO_ID));
  EXPECT_FALSE(installed.packages.is_installed(TAVLO_ID));
}

// ---- Downloads from the fake server -------------------------------------------------------------

class PackageDownloadTest : public ::testing::Test {
 protected:
  // The online world must be declared before the services, which are built on the world inside it.
  OnlineWorld online;
  StoreServices services{online.world, {}};
  Packages& packages = services.packages;
  TempDir scratch;

  // Signing in gives the services a token. Without one, the checks that no token was sent would
  // prove nothing.
  void SetUp() override { online.sign_in(services); }
};

TEST_F(PackageDownloadTest, StreamsInQuarterMebibyteChunksWithProgressAndTheToken) {
  std::string bytes(600 * 1024, 'z');
  const std::string url = online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  std::vector<std::pair<long long, long long>> calls;
  packages.download_url(url, scratch / "out" / "pkg.zip",
                        {.progress = [&](long long got, long long total) { calls.emplace_back(got, total); }});
  EXPECT_EQ(read_text(scratch / "out" / "pkg.zip"), bytes);
  const long long total = static_cast<long long>(bytes.size());
  // 600 KiB is 614400 bytes: two full chunks of 262144 reach 524288, and the last brings the
  // remaining 90112. Progress reports the running sum, not the chunk size, and there is no extra
  // call at the end.
  EXPECT_EQ(calls, (std::vector<std::pair<long long, long long>>{{262144, total}, {524288, total}, {total, total}}));
  auto requests = online.server.requests_to("/files/.*");
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].bearer(), online.ann.token);
  EXPECT_EQ(requests[0].header("user-agent"), "MorloClient/1.0");
}

TEST_F(PackageDownloadTest, TokenStaysBehindWhenARedirectLeavesTheServersOrigin) {
  std::string bytes = simple_package();
  online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  // "localhost" is another origin than "127.0.0.1", though the same fake server answers both.
  const std::string other = "http://localhost:" + std::to_string(online.server.port()) + "/files/" + TAVLO_ID + ".zip";
  // Both redirects start at the server's own origin, so the first request may carry the token in
  // either case. What differs is the target, so the decision has to be made again for each hop.
  const std::string away = online.store.add_redirect("away", other);
  const std::string home = online.store.add_redirect("home", online.store.file_url(TAVLO_ID));

  packages.download_url(away, scratch / "a.zip");
  packages.download_url(home, scratch / "b.zip");
  EXPECT_EQ(read_text(scratch / "a.zip"), bytes);
  EXPECT_EQ(read_text(scratch / "b.zip"), bytes);
  auto files = online.server.requests_to("/files/.*");
  ASSERT_EQ(files.size(), 2u);
  // The requests are listed in the order they came in, so the first belongs to the download that
  // was led away. It still succeeds, only without the token.
  EXPECT_EQ(files[0].bearer(), "");
  EXPECT_EQ(files[1].bearer(), online.ann.token);
  for (const auto& hop : online.server.requests_to("/moved/.*")) EXPECT_EQ(hop.bearer(), online.ann.token);
}

TEST_F(PackageDownloadTest, TokenNeverGoesToAnotherOriginOrOverPlainHttp) {
  std::string bytes = simple_package();
  online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  const std::string other = "http://localhost:" + std::to_string(online.server.port()) + "/files/" + TAVLO_ID + ".zip";
  packages.download_url(other, scratch / "a.zip");
  // A server configured at a plain-http address that is not loopback never gets the token either.
  online.world.env->set("MORLO_API_URL", "http://example.invalid");
  // The file still comes from the fake server, but the configured address is now a different one.
  // Both downloads have to work; a refused token means an anonymous request, not an error.
  packages.download_url(online.store.file_url(TAVLO_ID), scratch / "b.zip");
  for (const auto& request : online.server.requests_to("/files/.*")) EXPECT_EQ(request.bearer(), "");
}

TEST_F(PackageDownloadTest, AddressWithANulIsRefusedBeforeAnythingIsSent) {
  std::string bytes = simple_package();
  const std::string url = online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  // Signing in has already sent requests, so the record is cleared to let the later check demand
  // that there are none.
  online.server.clear_requests();
  // The length is given because a string built from a plain literal would end at the leading NUL
  // and be empty. The 14 counts the NUL and the 13 characters after it.
  const std::string hostile = url + std::string("\0.evil.example", 14);
  try {
    packages.download_url(hostile, scratch / "a.zip");
    FAIL() << "downloaded from an address holding a NUL";
  } catch (const DownloadError& error) {
    // The message shows the NUL as "%00". Left as it is, it would cut off the text that what()
    // returns.
    EXPECT_EQ(std::string(error.what()), "refusing the address " + url + "%00.evil.example");
  }
  // download_url throws, while ensure_installed turns the same refusal into a failed result, so
  // its callers need no handler for it.
  EXPECT_FALSE(packages.ensure_installed(TAVLO_ID, hostile, sha256_hex(bytes)).ok);
  EXPECT_TRUE(online.server.requests().empty()) << "sent with \"" << online.server.requests()[0].bearer() << "\"";
  EXPECT_FALSE(packages.is_installed(TAVLO_ID));
}

TEST_F(PackageDownloadTest, MissingPackageFailsWithTheStatusAndKeepsTheOlderInstall) {
  // An older install that holds nothing launchable, so a download is tried.
  write_text(*packages.install_dir(TAVLO_ID) / "notes.txt", "old");
  // The digest is a made-up one, which does not matter: the 404 ends the attempt before there is
  // anything to compare. The message passes the server's status on to the user.
  OpResult result = packages.ensure_installed(TAVLO_ID, online.server.base_url() + "/files/nothing.zip", std::string(64, 'a'));
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "HTTP Error 404: Not Found");
  EXPECT_EQ(read_text(*packages.install_dir(TAVLO_ID) / "notes.txt"), "old");
}

TEST_F(PackageDownloadTest, DownloadFolderIsRemovedWhateverTheOutcome) {
  // Temporary folders are directed into the scratch folder, so whatever the download leaves behind
  // can be seen there at the end.
  morlo::testing::ScopedEnv temp("TMPDIR", scratch.path().string());
  std::string bytes = simple_package();
  const std::string url = online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  // Three endings follow: a dropped connection, a digest that does not match, and a successful
  // install. The folder is checked once after all three, so a leftover from any of them fails the
  // test.
  online.server.close_connection("/files/.*");
  EXPECT_FALSE(packages.ensure_installed(TAVLO_ID, url, sha256_hex(bytes)).ok);
  online.server.clear_faults();
  EXPECT_FALSE(packages.ensure_installed(TAVLO_ID, url, sha256_hex("other")).ok);
  EXPECT_TRUE(packages.ensure_installed(TAVLO_ID, url, sha256_hex(bytes)).ok);
  EXPECT_TRUE(fs::is_empty(scratch.path()));
}

TEST_F(PackageDownloadTest, DownloadedPackageIsVerifiedAndInstalled) {
  std::string bytes = fake_game_package();
  const std::string url = online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes));
  // The wrong digest is tried first, while nothing is installed. After a successful install the
  // call would answer "Already installed" and the digest would not be looked at.
  OpResult wrong = packages.ensure_installed(TAVLO_ID, url, sha256_hex("other"));
  EXPECT_EQ(wrong.message, "Package hash mismatch");
  EXPECT_FALSE(packages.is_installed(TAVLO_ID));
  // The alias is used for the install and the final id for the lookup, so the download path has to
  // map ids as well.
  OpResult result = packages.ensure_installed("com.morlo.3d-tavlo", url, sha256_hex(bytes));
  ASSERT_TRUE(result.ok) << result.message;
  std::optional<LaunchDescription> launch = packages.installed_launch(TAVLO_ID);
  ASSERT_TRUE(launch);
  EXPECT_EQ(launch->path, *packages.install_dir(TAVLO_ID) / "bin" / "fake_game");
  EXPECT_EQ(packages.ensure_installed(TAVLO_ID, url, sha256_hex(bytes)).message, "Already installed");
}

}  // namespace
}  // namespace morlo::services
