// shell/services/tests/update_apply_test.cpp — applying an update: a package served by the fake
// server is verified and staged, morlo-update-helper waits for a stand-in client to end, copies,
// starts it again and logs; wrong digests, bad versions, unsafe packages and the source-run path.
#include "shell/services/update_check.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "shell/services/tests/update_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

using morlo::testing::read_text;
using morlo::testing::ScopedEnv;
using morlo::testing::write_text;
using update_testing::UpdateWorld;
using update_testing::ZipEntry;
using update_testing::zip_bytes;
namespace fs = std::filesystem;

// Turns the stub client's report into one JSON value per finished line. The tests poll this file
// while another process writes it, so a last line without its newline is left for a later call:
// "{a}\n{b" gives one entry, because the search from the "{b" part finds no newline and the loop
// ends.
std::vector<Json> report_lines(const fs::path& report) {
  std::vector<Json> lines;
  const std::string text = read_text(report);
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) break;
    lines.push_back(Json::parse(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  return lines;
}

// Polls `done` every 20 ms. The condition is tested before the clock, so it runs at least once and
// a result that comes during the last sleep still counts. The steady clock keeps the limit right
// if the system time is changed meanwhile.
bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// The temporary folders of downloads in `tmp`, which the test makes this process's TMPDIR so that
// tests running side by side do not see each other's.
std::vector<std::string> temp_download_folders(const fs::path& tmp) {
  // The directory iterator throws if `tmp` does not exist, so a test must create the folder before
  // it calls this.
  std::vector<std::string> out;
  for (const auto& entry : fs::directory_iterator(tmp)) {
    const std::string name = entry.path().filename().string();
    // `rfind` with start position 0 can match only at the beginning of the name, which makes this
    // a prefix test.
    if (name.rfind("tarnholt_update_", 0) == 0) out.push_back(name);
  }
  return out;
}

std::string stub_program() { return update_testing::file_bytes(MORLO_STUB_CLIENT_PATH); }

// A package for the installed build, its files inside one top-level folder.
std::string installed_package(const std::string& version, const std::string& folder = "Morlo/") {
  // `folder` is put in front of each name as it is, so it must end in a slash or be empty. The
  // mode marks a regular file with execute permission; the helper starts this program after the
  // copy, so it must be runnable.
  return zip_bytes({{.name = folder + CLIENT_EXECUTABLE_NAME, .content = stub_program(), .mode = 0100755},
                    {.name = folder + "version.json", .content = Json{{"version", version}}.dump()},
                    {.name = folder + "assets/new.txt", .content = "fresh"}});
}

TEST(UpdateApplyEndToEndTest, ServedPackageIsVerifiedStagedAndHandedToTheHelper) {
  UpdateWorld world(true);
  const fs::path report = world.root() / "report.jsonl";
  // Child processes inherit these variables. The client started here and the one the helper starts
  // later both append to the same report, so they must be set before the first spawn.
  ScopedEnv report_env("MORLO_STUB_REPORT", report.string());
  ScopedEnv exit_env("MORLO_STUB_EXIT_FILE", (world.root() / "exit-now").string());
  fs::create_directories(world.root() / "tmp");
  ScopedEnv tmp_env("TMPDIR", (world.root() / "tmp").string());
  // The options below carry no `default_manifest_url`; here the updater is led to the fake server
  // through its API address instead.
  world.env->set("MORLO_API_URL", world.server.base_url());

  // The installed "client" is the stand-in program, at version 1.0.0.
  fs::copy_file(MORLO_STUB_CLIENT_PATH, world.install_root() / CLIENT_EXECUTABLE_NAME);
  world.write_version("1.0.0");
  write_text(world.install_root() / "assets" / "old.txt", "kept");
  platform::SpawnOptions spawn;
  spawn.program = world.install_root() / CLIENT_EXECUTABLE_NAME;
  // Only this first start gets arguments. The check on `starts[1]["args"]` below shows that the
  // helper starts the new client without them.
  spawn.args = {"--profile", "alice"};
  spawn.working_dir = world.install_root();
  const platform::SpawnResult client = platform::spawn_detached(spawn);
  ASSERT_TRUE(client.ok) << client.error;
  // Waiting for the first report makes sure the old client has read version 1.0.0 before an update
  // is published, and that entry 0 of the report belongs to it.
  ASSERT_TRUE(wait_until([&] { return report_lines(report).size() == 1; }));

  world.publish("2.0.0", installed_package("2.0.0"));
  std::optional<int> exit_seen;
  // The helper is told to wait for the spawned client and not for the test process, which has to
  // live on to check the outcome. The exit callback writes to `exit_seen` by reference, so that
  // variable is declared before the updater and outlives it.
  auto updater = world.make_updater({.helper_program = MORLO_UPDATE_HELPER_PATH,
                                     .handoff_pid = client.pid,
                                     .handoff_settle_seconds = 0,
                                     .on_exit_requested = [&](int code) { exit_seen = code; }});
  ASSERT_TRUE(updater->check_for_updates(true)) << updater->last_error();

  const OpResult result = updater->apply_update();
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(updater->exit_requested(), 0);
  // `exit_seen` starts empty, and an empty optional does not equal 0, so this also proves that the
  // callback ran.
  EXPECT_EQ(exit_seen, 0);
  // A successful hand-off leaves the updater busy, so a second apply is refused while the helper
  // waits for the client. After a failed apply the updater is free again, as the wrong digest test
  // shows.
  EXPECT_TRUE(updater->is_busy());
  EXPECT_EQ(updater->apply_update().message, "Update already in progress.");
  EXPECT_TRUE(temp_download_folders(world.root() / "tmp").empty());

  // Staged beside the installation; the installation is untouched while the client runs.
  const fs::path staging = world.root() / "Client_staging_2.0.0";
  EXPECT_TRUE(fs::is_regular_file(staging / CLIENT_EXECUTABLE_NAME));
  EXPECT_FALSE(fs::exists(staging / "_zip"));
  // The whole text is compared and not just the version, so even a rewrite of the file with the
  // same number in another layout would fail here.
  EXPECT_EQ(read_text(world.install_root() / "version.json"), (Json{{"version", "1.0.0"}}.dump(2)));

  // The client ends; the helper copies, starts the new client (which sees the exit file and ends).
  write_text(world.root() / "exit-now", "");
  // The first entry came from the old client, so a count of two means that the helper has started
  // the new one. The exit file stays in place, which keeps that client from outliving the test.
  ASSERT_TRUE(wait_until([&] { return report_lines(report).size() == 2; }));
  // The newlines on both sides make this match a whole log line. The log and the report are
  // written by different processes, so each needs its own wait.
  ASSERT_TRUE(wait_until([&] { return read_text(updater->log_path()).find("\ndone\n") != std::string::npos; }));
  const std::vector<Json> starts = report_lines(report);
  EXPECT_EQ(starts[0]["version"], "1.0.0");
  EXPECT_EQ(starts[1]["version"], "2.0.0");
  // An empty `Json{}` would be null and not an empty list, hence `Json::array()`.
  EXPECT_EQ(starts[1]["args"], Json::array());
  EXPECT_EQ(fs::path(starts[1]["cwd"].get<std::string>()), world.install_root());
  EXPECT_EQ(read_text(world.install_root() / "assets" / "new.txt"), "fresh");
  // The package has no old.txt. That it survives shows that the copy lays the new files over the
  // installation and does not replace the folder.
  EXPECT_EQ(read_text(world.install_root() / "assets" / "old.txt"), "kept");
  // The folder may still be there when the log already says done, so its removal is polled for and
  // not checked once.
  ASSERT_TRUE(wait_until([&] { return !fs::exists(staging); }));

  const std::string log = read_text(updater->log_path());
  const std::string url = world.channel.manifest_url().substr(0, world.channel.manifest_url().find("/v1/")) +
                          "/downloads/client-2.0.0.zip";
  EXPECT_NE(log.find(" apply 2.0.0 from " + url + "\n"), std::string::npos) << log;
  // The program named in the log lies under `user_root`, not at the `helper_program` path given in
  // the options.
  EXPECT_NE(log.find(" hand off " + (world.user_root() / UPDATE_HELPER_NAME).string() + " install=" +
                     world.install_root().string() + " staging=" + staging.string() + "\n"),
            std::string::npos)
      << log;
  // The two helper lines are searched for as one piece, so nothing may be logged between the wait
  // for the client and the start of the copy.
  EXPECT_NE(log.find("apply wait pid " + std::to_string(client.pid) + "\ncopying\n"), std::string::npos) << log;
  EXPECT_FALSE(updater->take_failed_update_notice());
}

TEST(UpdateApplyEndToEndTest, FailedCopyIsToldAtTheNextStart) {
  UpdateWorld world(true);
  const fs::path report = world.root() / "report.jsonl";
  ScopedEnv report_env("MORLO_STUB_REPORT", report.string());
  ScopedEnv exit_env("MORLO_STUB_EXIT_FILE", (world.root() / "exit-now").string());
  fs::copy_file(MORLO_STUB_CLIENT_PATH, world.install_root() / CLIENT_EXECUTABLE_NAME);
  world.write_version("1.0.0");
  // The installation has a folder where the update brings a file, so the copy cannot finish.
  write_text(world.install_root() / "zz_settings" / "mine.txt", "x");
  // Here `zz_settings` is a plain file, while the installation has a non-empty folder of that
  // name. The program and version.json have no such clash, so the package itself passes
  // verification and staging.
  const std::string package =
      zip_bytes({{.name = CLIENT_EXECUTABLE_NAME, .content = stub_program(), .mode = 0100755},
                 {.name = "version.json", .content = Json{{"version", "2.0.0"}}.dump()},
                 {.name = "zz_settings", .content = "a file"}});
  world.publish("2.0.0", package);
  write_text(world.root() / "exit-now", "");  // the "client" here is the test itself: nothing to wait for
  // The process id is far above the highest that Linux hands out (4194304), so it cannot belong to
  // a running process.
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url(),
                                     .helper_program = MORLO_UPDATE_HELPER_PATH,
                                     .handoff_pid = 999999999,
                                     .handoff_settle_seconds = 0});
  ASSERT_TRUE(updater->check_for_updates(true));
  ASSERT_TRUE(updater->apply_update().ok);
  // `apply_update` has already reported success, since it covers the work only up to the hand-off.
  // The copy fails later in the helper process, so the failure can be seen only in the log and in
  // the notice at the next start.
  ASSERT_TRUE(wait_until([&] { return read_text(updater->log_path()).find("rolled back") != std::string::npos; },
                         std::chrono::seconds(60)));
  ASSERT_TRUE(wait_until([&] { return report_lines(report).size() == 1; }));
  // The test starts no client itself, so the single entry comes from the helper. It reads 1.0.0
  // although the package brought 2.0.0, which shows that the old installation was started again.
  EXPECT_EQ(report_lines(report)[0]["version"], "1.0.0");

  // A second updater over the same folders plays the next start of the app. It learns of the
  // failure only from what was left on disk.
  auto next_start = world.make_updater();
  const std::optional<std::string> notice = next_start->take_failed_update_notice();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->rfind("The last update could not be installed; the previous version was kept.", 0), 0u);
  // Taking the notice uses it up, so the user is told once and not at every call.
  EXPECT_FALSE(next_start->take_failed_update_notice());
}

// googletest builds a new fixture object for each test, so every test gets its own folders, server
// and channel. The updaters are locals of the test bodies and are gone before `world_` is
// destroyed.
class UpdateApplyTest : public ::testing::Test {
 protected:
  // Staging tests hand over to a program that does nothing, so no copy ever runs.
  UpdaterOptions quiet_handoff() {
    // With the real helper the staging folder is removed after the copy; /bin/true leaves it there
    // for the tests to look into.
    return {.default_manifest_url = world_.channel.manifest_url(),
            .helper_program = "/bin/true",
            .handoff_settle_seconds = 0};
  }
  UpdateWorld world_{true};
};

TEST_F(UpdateApplyTest, WrongDigestRefusedAndNothingStaged) {
  fs::create_directories(world_.root() / "tmp");
  ScopedEnv tmp_env("TMPDIR", (world_.root() / "tmp").string());
  // 64 hex digits are the right length for a SHA-256 digest, so the refusal comes from comparing
  // it with the package and not from its form.
  world_.publish("2.0.0", installed_package("2.0.0"), std::string(64, 'a'));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  const OpResult result = updater->apply_update();
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "update package hash mismatch");
  EXPECT_EQ(updater->last_error(), "update package hash mismatch");
  EXPECT_EQ(updater->status_message(), "");
  EXPECT_FALSE(updater->is_busy());
  EXPECT_FALSE(updater->exit_requested());
  EXPECT_FALSE(fs::exists(world_.root() / "Client_staging_2.0.0"));
  EXPECT_TRUE(temp_download_folders(world_.root() / "tmp").empty());
  EXPECT_NE(read_text(updater->log_path()).find(" apply failed: update package hash mismatch\n"), std::string::npos);
}

TEST_F(UpdateApplyTest, MissingDigestRefused) {
  world_.publish("2.0.0", installed_package("2.0.0"), "");
  auto updater = world_.make_updater(quiet_handoff());
  // The check still offers an update whose digest is missing. It is refused only on apply, with
  // the same message as a wrong digest.
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message, "update package hash mismatch");
  EXPECT_FALSE(fs::exists(world_.root() / "Client_staging_2.0.0"));
}

TEST_F(UpdateApplyTest, DigestInCapitalsAccepted) {
  const std::string package = installed_package("2.1.0");
  std::string digest = update_testing::sha256_hex(package);
  // The lambda takes `unsigned char` because `toupper` is undefined for negative values, which a
  // plain `char` can hold.
  std::transform(digest.begin(), digest.end(), digest.begin(), [](unsigned char c) { return std::toupper(c); });
  world_.publish("2.1.0", package, digest);
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->apply_update().ok);
  EXPECT_TRUE(fs::is_regular_file(world_.root() / "Client_staging_2.1.0" / CLIENT_EXECUTABLE_NAME));
}

TEST_F(UpdateApplyTest, PackageWithFilesAtTopLevelStagedAsItIs) {
  // With an empty folder name the program sits at the top of the zip. The staging folder must come
  // out with the same layout as for a package wrapped in "Morlo/".
  world_.publish("2.1.0", installed_package("2.1.0", ""));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  ASSERT_TRUE(updater->apply_update().ok);
  const fs::path staging = world_.root() / "Client_staging_2.1.0";
  EXPECT_TRUE(fs::is_regular_file(staging / CLIENT_EXECUTABLE_NAME));
  EXPECT_EQ(read_text(staging / "assets" / "new.txt"), "fresh");
}

TEST_F(UpdateApplyTest, PackageThroughRedirectIsFetched) {
  const std::string package = installed_package("2.2.0");
  // The package and the manifest are set separately because the manifest must name the redirecting
  // address. The digest is that of the real package, so success means that the redirect was
  // followed to the right bytes.
  world_.channel.add_package("client-2.2.0.zip", package);
  world_.channel.set_manifest({{"version", "2.2.0"},
                               {"url", world_.channel.redirect_url("client-2.2.0.zip")},
                               {"sha256", update_testing::sha256_hex(package)}});
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  const OpResult result = updater->apply_update();
  EXPECT_TRUE(result.ok) << result.message;
}

TEST_F(UpdateApplyTest, PackageOverPlainHttpToAnotherMachineRefused) {
  world_.channel.set_manifest(
      {{"version", "2.0.0"}, {"url", "http://downloads.example.com/client.zip"}, {"sha256", std::string(64, 'a')}});
  auto updater = world_.make_updater(quiet_handoff());
  // The address is not judged by the check, which succeeds; the refusal comes on apply. The
  // made-up digest plays no part, since the message is about the address.
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message,
            "refusing insecure address http://downloads.example.com/client.zip (https required)");
}

TEST_F(UpdateApplyTest, RedirectToPlainHttpElsewhereRefused) {
  world_.server.handle("GET", "/bounce", [](const morlo::testing::FakeRequest&) {
    morlo::testing::FakeResponse response = morlo::testing::FakeResponse::text("moved", 302);
    response.headers["Location"] = "http://downloads.example.com/client.zip";
    return response;
  });
  world_.channel.set_manifest(
      {{"version", "2.0.0"}, {"url", world_.server.base_url() + "/bounce"}, {"sha256", std::string(64, 'a')}});
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message,
            "refusing insecure address http://downloads.example.com/client.zip (https required)");
  // The one request shows that the first address was accepted and fetched, so the refusal concerns
  // the redirect's target.
  EXPECT_EQ(world_.server.requests_to("/bounce").size(), 1u);
}

TEST_F(UpdateApplyTest, FolderHoldingTheProgramChosenAmongSeveralEntries) {
  // The zip has three top-level entries, so "the only folder" cannot decide. The one holding the
  // client program is taken as the root: Morlo/data.bin becomes data.bin in staging, and
  // README.txt is left out.
  world_.publish("2.3.0", zip_bytes({{.name = "README.txt", .content = "read me"},
                                     {.name = "docs/guide.txt", .content = "guide"},
                                     {.name = std::string("Morlo/") + CLIENT_EXECUTABLE_NAME, .content = "x", .mode = 0100755},
                                     {.name = "Morlo/data.bin", .content = "d"}}));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  ASSERT_TRUE(updater->apply_update().ok);
  const fs::path staging = world_.root() / "Client_staging_2.3.0";
  EXPECT_TRUE(fs::is_regular_file(staging / CLIENT_EXECUTABLE_NAME));
  EXPECT_EQ(read_text(staging / "data.bin"), "d");
  EXPECT_FALSE(fs::exists(staging / "README.txt"));
}

TEST_F(UpdateApplyTest, LeftoverStagingOfSameVersionReplaced) {
  write_text(world_.root() / "Client_staging_2.0.0" / "stale.txt", "from a failed copy");
  world_.publish("2.0.0", installed_package("2.0.0"));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  ASSERT_TRUE(updater->apply_update().ok);
  // The old staging folder must be emptied and not merged into, or the helper would carry
  // stale.txt into the installation.
  EXPECT_FALSE(fs::exists(world_.root() / "Client_staging_2.0.0" / "stale.txt"));
  EXPECT_EQ(read_text(world_.root() / "Client_staging_2.0.0" / "assets" / "new.txt"), "fresh");
}

TEST_F(UpdateApplyTest, InstalledBuildNeedsTheClientProgram) {
  world_.publish("2.0.0", zip_bytes({{.name = "Morlo/readme.txt", .content = "no program"}}));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message, std::string("update package is missing ") + CLIENT_EXECUTABLE_NAME);
}

TEST_F(UpdateApplyTest, UnsafeMemberRefusedBeforeStaging) {
  world_.publish("2.0.0", zip_bytes({{.name = std::string("Morlo/") + CLIENT_EXECUTABLE_NAME, .content = "x"},
                                     {.name = "../../escape.txt", .content = "x"}}));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message, "refusing unsafe zip path: ../../escape.txt");
  // The valid program entry comes first in the zip, yet nothing is staged, so one bad name refuses
  // the whole package and not just that member.
  EXPECT_FALSE(fs::exists(world_.root() / "Client_staging_2.0.0"));
  // From the staging folder, the first ".." leads to the test root and the second to its parent,
  // which is where the file would land.
  EXPECT_FALSE(fs::exists(world_.root().parent_path() / "escape.txt"));
}

TEST_F(UpdateApplyTest, FakeEndRecordCannotHideANulInAMemberName) {
  world_.publish("2.0.0", update_testing::zip_hiding_nuls_behind_a_fake_end_record(
                              {{.name = std::string("Morlo/") + CLIENT_EXECUTABLE_NAME, .content = "x"},
                               {.name = "Morlo/okXevil.txt", .content = "x"}}));
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  // A reader that took the name as a C string would stop at the NUL and see only "Morlo/ok". The
  // message quotes the part after it too, so the name was read at its full length.
  EXPECT_EQ(updater->apply_update().message, "refusing unsafe zip path: Morlo/ok evil.txt");
  EXPECT_FALSE(fs::exists(world_.root() / "Client_staging_2.0.0"));
  EXPECT_FALSE(updater->exit_requested());
}

TEST_F(UpdateApplyTest, NothingAvailableRefused) {
  auto updater = world_.make_updater(quiet_handoff());
  EXPECT_EQ(updater->apply_update().message, "No update available.");
}

TEST_F(UpdateApplyTest, SecondApplyWhileOneRunsRefused) {
  world_.publish("2.0.0", installed_package("2.0.0"));
  // The delay keeps the download open for 800 ms, long enough for the 20 ms polling below to catch
  // the "Downloading…" status.
  world_.server.delay(std::chrono::milliseconds(800), "/downloads/.*");
  auto updater = world_.make_updater(quiet_handoff());
  ASSERT_TRUE(updater->check_for_updates(true));
  std::optional<OpResult> first;
  updater->apply_update_async([&](const OpResult& r) { first = r; });
  ASSERT_TRUE(wait_until([&] { return updater->status_message() == "Downloading…"; }));
  EXPECT_TRUE(updater->is_busy());
  EXPECT_EQ(updater->apply_update().message, "Update already in progress.");
  // The callback fills `first` through a reference, so the result is read only after the updater
  // is idle.
  updater->wait_idle();
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->ok) << first->message;
}

TEST_F(UpdateApplyTest, LocalManifestNamingMissingFile) {
  write_text(world_.install_root() / "updates" / "manifest.json", R"({"version": "3.0", "url": "gone.zip", "sha256": "ab"})");
  // Without a `default_manifest_url` the manifest in the installation's updates folder is used.
  // Its relative `url` is resolved against that folder, as the message shows, and the missing file
  // is reported before the digest matters.
  auto updater = world_.make_updater({.helper_program = "/bin/true", .handoff_settle_seconds = 0});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update().message,
            "update package not found: " + (world_.install_root() / "updates" / "gone.zip").string());
}

TEST_F(UpdateApplyTest, LocalPackageBesideItsManifest) {
  const std::string package = installed_package("3.0");
  write_text(world_.install_root() / "updates" / "client.zip", package);
  write_text(world_.install_root() / "updates" / "manifest.json",
             Json{{"version", "3.0"}, {"url", "client.zip"}, {"sha256", update_testing::sha256_hex(package)}}.dump());
  auto updater = world_.make_updater({.helper_program = "/bin/true", .handoff_settle_seconds = 0});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->apply_update().ok);
  // The version goes into the folder name as written: "3.0" is not filled up to 3.0.0.
  EXPECT_TRUE(fs::is_regular_file(world_.root() / "Client_staging_3.0" / CLIENT_EXECUTABLE_NAME));
}

// Here the world is built with `false`, the run from source. An update is unpacked straight over
// `install_root`, with no staging folder and no helper.
class SourceRunApplyTest : public ::testing::Test {
 protected:
  UpdateWorld world_{false};
};

TEST_F(SourceRunApplyTest, UnpacksOverShellFolderAndWritesVersion) {
  world_.write_version("1.0.0");
  // Replaces the file just written with one that has a second key, to show that an update changes
  // the version and keeps the rest.
  write_text(world_.install_root() / "version.json", R"({"version": "1.0.0", "channel": "dev"})");
  world_.publish("1.5.0", zip_bytes({{.name = "ui_scenes/client_ui.json", .content = "{}"}}));
  auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url()});
  ASSERT_TRUE(updater->check_for_updates(true));
  // `false` turns the relaunch off, so no exit is requested although the status reads
  // "Restarting…".
  const OpResult result = updater->apply_update(false);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.message, "Updated to 1.5.0");
  EXPECT_FALSE(updater->update_available());
  EXPECT_EQ(updater->status_message(), "Restarting…");
  EXPECT_EQ(updater->current_version(), "1.5.0");
  // The exact text pins the key order as well: the default nlohmann object sorts its keys and
  // would put "channel" before "version".
  EXPECT_EQ(read_text(world_.install_root() / "version.json"), "{\n  \"version\": \"1.5.0\",\n  \"channel\": \"dev\"\n}\n");
  EXPECT_EQ(read_text(world_.install_root() / "ui_scenes" / "client_ui.json"), "{}");
  EXPECT_FALSE(updater->exit_requested());
}

TEST_F(SourceRunApplyTest, RelaunchStartsAgainWithSameArguments) {
  const fs::path report = world_.root() / "report.jsonl";
  ScopedEnv report_env("MORLO_STUB_REPORT", report.string());
  ScopedEnv exit_env("MORLO_STUB_EXIT_FILE", (world_.root() / "exit-now").string());
  write_text(world_.root() / "exit-now", "");
  world_.publish("1.5.0", zip_bytes({{.name = "notes.txt", .content = "n"}}));
  auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url(),
                                      .restart_program = MORLO_STUB_CLIENT_PATH,
                                      .restart_args = {"--profile", "bob"},
                                      .restart_settle_seconds = 0});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->apply_update().ok);
  EXPECT_EQ(updater->exit_requested(), 0);
  ASSERT_TRUE(wait_until([&] { return report_lines(report).size() == 1; }));
  // A braced list of two plain strings becomes a JSON array; it would become an object only if
  // each element were itself a pair with a string key.
  EXPECT_EQ(report_lines(report)[0]["args"], (Json{"--profile", "bob"}));
  EXPECT_EQ(fs::path(report_lines(report)[0]["cwd"].get<std::string>()), world_.install_root());
}

TEST_F(SourceRunApplyTest, ServedManifestCannotNameALocalFile) {
  // A file elsewhere on this machine that would pass the digest check.
  const std::string planted = zip_bytes({{.name = "planted.txt", .content = "from the disk"}});
  write_text(world_.root() / "elsewhere" / "planted.zip", planted);
  // The digest is deliberately that of the planted file. Were that file used, the check would pass
  // and planted.txt would appear; with the served package the digests differ.
  Json manifest = world_.publish("1.5.0", zip_bytes({{.name = "notes.txt", .content = "served"}}),
                                 update_testing::sha256_hex(planted));
  // The updater keeps its own notes under keys that begin with an underscore. Values for them in a
  // served manifest must not get through: `_local_zip` is dropped and `_source` is replaced with
  // the real address.
  manifest["_local_zip"] = (world_.root() / "elsewhere" / "planted.zip").string();
  manifest["_source"] = "local:" + (world_.install_root() / "updates" / "manifest.json").string();
  world_.channel.set_manifest(manifest);
  auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url()});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_FALSE(updater->remote_info().contains("_local_zip"));
  EXPECT_EQ(updater->remote_info()["_source"], "url:" + world_.channel.manifest_url());

  // The served package is fetched and fails the digest the manifest gave for the planted file.
  EXPECT_EQ(updater->apply_update(false).message, "update package hash mismatch");
  EXPECT_FALSE(fs::exists(world_.install_root() / "planted.txt"));
  EXPECT_FALSE(fs::exists(world_.install_root() / "notes.txt"));
  EXPECT_EQ(world_.server.requests_to("/downloads/.*").size(), 1u);
}

// A file elsewhere on this machine that would pass the digest check; what a hostile manifest aims at.
struct PlantedPackage {
  fs::path path;
  std::string digest;
};

// Puts a valid package outside the installation and returns its true digest, so that in the tests
// below only the check of the path can refuse it.
PlantedPackage plant_package(const fs::path& root) {
  const std::string planted = zip_bytes({{.name = "planted.txt", .content = "from the disk"}});
  write_text(root / "elsewhere" / "planted.zip", planted);
  return {root / "elsewhere" / "planted.zip", update_testing::sha256_hex(planted)};
}

TEST_F(SourceRunApplyTest, ServedManifestNamingAnythingButAnAddressRefusedAlike) {
  const PlantedPackage planted = plant_package(world_.root());
  const fs::path updates = world_.install_root() / "updates";
  fs::create_directories(updates);
  write_text(updates / "local.zip", "a package in the updates folder");
  // Covers an absolute path, a climbing relative path, a file really in the updates folder, a file
  // address and a path where nothing exists. The message is the same for all, so it does not tell
  // whether a path exists. Every element must be a `std::string` for the braced list to have one
  // type.
  for (const std::string& url : {planted.path.string(), fs::relative(planted.path, updates).string(),
                                 std::string("local.zip"), "file://" + planted.path.string(),
                                 (world_.root() / "elsewhere" / "missing.zip").string()}) {
    SCOPED_TRACE(url);
    world_.channel.set_manifest({{"version", "1.5.0"}, {"url", url}, {"sha256", planted.digest}});
    auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url()});
    ASSERT_TRUE(updater->check_for_updates(true));
    EXPECT_EQ(updater->apply_update(false).message, "refusing the update: its manifest names no https package address");
    EXPECT_FALSE(fs::exists(world_.install_root() / "planted.txt"));
  }
}

TEST_F(SourceRunApplyTest, LocalManifestPackageMustLieInsideTheUpdatesFolder) {
  const PlantedPackage planted = plant_package(world_.root());
  const fs::path updates = world_.install_root() / "updates";
  fs::create_directories(updates / "sub");
  // The link's own name lies inside the updates folder and only its target is outside, so
  // comparing path texts would not be enough to refuse it.
  fs::create_symlink(planted.path, updates / "link.zip");
  // The backslash form must be refused like the others. Read as separators, its three ".." lead
  // from sub to updates, to the installation and to the test root, where the elsewhere folder
  // lies.
  for (const std::string& url : {planted.path.string(), fs::relative(planted.path, updates).string(),
                                 "sub/../" + fs::relative(planted.path, updates).string(), std::string("link.zip"),
                                 std::string("sub\\..\\..\\..\\elsewhere\\planted.zip")}) {
    SCOPED_TRACE(url);
    write_text(updates / "manifest.json", Json{{"version", "1.5.0"}, {"url", url}, {"sha256", planted.digest}}.dump());
    auto updater = world_.make_updater();
    ASSERT_TRUE(updater->check_for_updates(true));
    EXPECT_FALSE(updater->remote_info().contains("_local_zip"));
    EXPECT_EQ(updater->apply_update(false).message, "refusing update package outside the updates folder: " + url);
    EXPECT_FALSE(fs::exists(world_.install_root() / "planted.txt"));
  }
}

TEST_F(SourceRunApplyTest, DownloadEndsAtTheSizeTheManifestGives) {
  const std::string package = zip_bytes({{.name = "notes.txt", .content = "notes"}});
  Json manifest = world_.publish("1.5.0", package);
  // Even an empty zip takes 22 bytes for its end record, so any package exceeds 10. The digest
  // from `publish` is still right, which leaves the size as the only ground for refusal.
  manifest["size"] = 10;
  world_.channel.set_manifest(manifest);
  auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url()});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update(false).message, "update package is larger than 10 bytes");
  EXPECT_FALSE(fs::exists(world_.install_root() / "notes.txt"));
}

TEST_F(SourceRunApplyTest, InstalledPackageRefused) {
  // This package has the client program inside "Morlo/". Unpacked over a source run it would only
  // add a Morlo folder, so it is refused before anything is written.
  world_.publish("1.5.0", installed_package("1.5.0"));
  auto updater = world_.make_updater({.default_manifest_url = world_.channel.manifest_url()});
  ASSERT_TRUE(updater->check_for_updates(true));
  EXPECT_EQ(updater->apply_update(false).message, "this update is for the installed Morlo app");
  EXPECT_FALSE(fs::exists(world_.install_root() / "Morlo"));
}

}  // namespace
}  // namespace morlo::services
