// shell/services/tests/update_check_test.cpp — finding the manifest (addresses in order, the
// local updates folder), refusing unsafe manifests, and the check's throttle under a manual clock.
#include "shell/services/update_check.h"

#include <gtest/gtest.h>

#include "shell/services/tests/update_fixture.h"

namespace morlo::services {
namespace {

using update_testing::UpdateWorld;
using morlo::testing::write_text;
namespace fs = std::filesystem;

TEST(UpdateCheckTest, AddressesTriedInOrderThenLocalFolder) {
  UpdateWorld world(true);
  // The trailing slash is deliberate: the second request must be for /v1/client/update, without a
  // doubled slash.
  world.env->set("MORLO_API_URL", world.server.base_url() + "/");
  auto updater = world.make_updater({.default_manifest_url = world.server.base_url() + "/live/v1/client/update"});
  // The url is a bare file name, so it is resolved against the manifest's own folder and ends up
  // in _local_zip.
  write_text(world.install_root() / "updates" / "manifest.json", R"({"version": "3.0", "url": "pkg.zip", "sha256": "ab"})");

  EXPECT_TRUE(updater->check_for_updates(true));
  const auto asked = world.server.requests();
  // The server has no manifest to offer, so both addresses fail in turn, the configured default
  // before the one built from MORLO_API_URL. Only then is the local folder used.
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0].path, "/live/v1/client/update");
  EXPECT_EQ(asked[1].path, "/v1/client/update");
  EXPECT_EQ(asked[0].header("user-agent"), "MorloClient/1.0");
  EXPECT_EQ(asked[0].header("accept"), "application/json");
  EXPECT_EQ(asked[0].header("authorization"), "");

  const Json info = updater->remote_info();
  const fs::path manifest = world.install_root() / "updates" / "manifest.json";
  EXPECT_EQ(info["_source"], "local:" + manifest.string());
  EXPECT_EQ(info["_local_zip"], (world.install_root() / "updates" / "pkg.zip").string());
  // The two failed addresses leave no trace in last_error once a later source succeeds.
  EXPECT_EQ(updater->last_error(), "");
}

// The only address comes from MORLO_API_URL. 1.10 against 1.9 also shows that the check compares
// versions as numbers. _source records the origin with a "url:" prefix, where a local manifest has
// "local:".
TEST(UpdateCheckTest, ServerManifestFoundWithItsSource) {
  UpdateWorld world(true);
  world.env->set("MORLO_API_URL", world.server.base_url());
  world.write_version("1.9");
  world.channel.set_manifest({{"version", "1.10"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "AB"}});
  auto updater = world.make_updater();
  EXPECT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->update_available());
  EXPECT_EQ(updater->remote_info()["_source"], "url:" + world.channel.manifest_url());
  EXPECT_FALSE(updater->remote_info().contains("_local_zip"));
}

// The offered 1.2 has fewer pieces than the installed 1.2.0 and so is not newer. The check returns
// false and last_error carries the installed version, yet the manifest that was read stays in
// remote_info.
TEST(UpdateCheckTest, SameVersionIsUpToDate) {
  UpdateWorld world(true);
  world.env->set("MORLO_API_URL", world.server.base_url());
  world.write_version("1.2.0");
  world.channel.set_manifest({{"version", "1.2"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  auto updater = world.make_updater();
  EXPECT_FALSE(updater->check_for_updates(true));
  EXPECT_EQ(updater->last_error(), "up to date (1.2.0)");
  EXPECT_EQ(updater->remote_info()["version"], "1.2");
}

TEST(UpdateCheckTest, MissingVersionThenUnreachableReportsTheLastFailure) {
  UpdateWorld world(true);
  // Starting a server and stopping it yields an address that was valid a moment ago and now has
  // nobody listening, so the connection fails.
  morlo::testing::FakeServer gone;
  const std::string unreachable = gone.base_url() + "/v1/client/update";
  gone.stop();
  world.channel.set_manifest({{"url", "x"}});
  // The channel file's address answers without a version, and the unreachable default is tried
  // after it. Turning off the local folder keeps a third source from adding its own error.
  write_text(world.install_root() / "update_channel.json",
             Json{{"manifest_url", world.channel.manifest_url()}, {"allow_local_updates_folder", false}}.dump());
  auto updater = world.make_updater({.default_manifest_url = unreachable});
  EXPECT_FALSE(updater->check_for_updates(true));
  // rfind with position 0 tests for a prefix. The rest of the message is the connection error,
  // which the test leaves open.
  EXPECT_EQ(updater->last_error().rfind("manifest_url failed: ", 0), 0u) << updater->last_error();
  EXPECT_EQ(updater->remote_info(), Json::object());
}

TEST(UpdateCheckTest, MissingVersionAloneIsReported) {
  UpdateWorld world(true);
  // An empty version counts as a missing one.
  world.channel.set_manifest({{"url", "x"}, {"version", ""}});
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  EXPECT_FALSE(updater->check_for_updates(true));
  // The local folder has no manifest, but an earlier error is kept.
  EXPECT_EQ(updater->last_error(), "manifest_url missing version (" + world.channel.manifest_url() + ")");
}

// With neither a default address nor MORLO_API_URL set, no request goes out, and the error names
// the path where a manifest was looked for.
TEST(UpdateCheckTest, NothingAnywhereNamesTheLocalManifest) {
  UpdateWorld world(true);
  auto updater = world.make_updater();
  EXPECT_FALSE(updater->check_for_updates(true));
  EXPECT_EQ(updater->last_error(), "no local manifest at " + (world.install_root() / "updates" / "manifest.json").string());
  EXPECT_TRUE(world.server.requests().empty());
}

// A manifest that exists but can't be parsed gets its own message, distinct from the one for an
// absent file.
TEST(UpdateCheckTest, BrokenLocalManifestIsReported) {
  UpdateWorld world(true);
  write_text(world.install_root() / "updates" / "manifest.json", "{nope");
  auto updater = world.make_updater();
  EXPECT_FALSE(updater->check_for_updates(true));
  EXPECT_EQ(updater->last_error().rfind("local manifest failed: ", 0), 0u) << updater->last_error();
}

// Being read from the local folder doesn't make the package local: a web address in url leaves
// _local_zip unset.
TEST(UpdateCheckTest, LocalManifestWithWebAddressHasNoLocalZip) {
  UpdateWorld world(true);
  write_text(world.install_root() / "updates" / "manifest.json",
             R"({"version": "3.0", "url": "https://cdn.example/p.zip", "sha256": "ab"})");
  auto updater = world.make_updater();
  EXPECT_TRUE(updater->check_for_updates(true));
  EXPECT_FALSE(updater->remote_info().contains("_local_zip"));
}

TEST(UpdateCheckTest, VersionThatIsNoPlainVersionIsRefused) {
  UpdateWorld world(true);
  // Both sources offer a version that would climb out of a folder if used in a path. The server's
  // is refused first, the search goes on to the local manifest, and that later refusal is the one
  // reported.
  world.channel.set_manifest({{"version", "../../../outside"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  write_text(world.install_root() / "updates" / "manifest.json", R"({"version": "9/..", "url": "p.zip"})");
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  EXPECT_FALSE(updater->check_for_updates(true));
  EXPECT_FALSE(updater->update_available());
  EXPECT_EQ(updater->last_error(), "local manifest refused: version \"9/..\" is not a plain version (" +
                                       (world.install_root() / "updates" / "manifest.json").string() + ")");
  // The refused manifest must not be left behind as something to install, so applying finds no
  // update.
  EXPECT_EQ(updater->apply_update(false).message, "No update available.");
}

TEST(UpdateCheckTest, PlainHttpToAnotherMachineIsNeverRequested) {
  UpdateWorld world(true);
  auto updater = world.make_updater({.default_manifest_url = "http://updates.example.com/v1/client/update"});
  EXPECT_FALSE(updater->check_for_updates(true));
  // Nothing in the local folder either, so the refusal is what is reported.
  EXPECT_EQ(updater->last_error(),
            "manifest_url failed: refusing insecure address http://updates.example.com/v1/client/update (https required)");
}

// The scheme is compared without regard to case, and plain http is allowed for loopback hosts
// only. The host must match as a whole: "127.0.0.1.evil.example" begins like the loopback address
// but is another machine.
TEST(UpdateAddressTest, HttpsOrLoopbackOnly) {
  EXPECT_TRUE(is_allowed_update_address("https://cdn.example/p.zip"));
  EXPECT_TRUE(is_allowed_update_address("HTTPS://cdn.example/p.zip"));
  EXPECT_TRUE(is_allowed_update_address("http://127.0.0.1:8080/x"));
  EXPECT_TRUE(is_allowed_update_address("http://localhost/x"));
  EXPECT_FALSE(is_allowed_update_address("http://cdn.example/p.zip"));
  EXPECT_FALSE(is_allowed_update_address("http://127.0.0.1.evil.example/x"));
  EXPECT_FALSE(is_allowed_update_address("ftp://cdn.example/p.zip"));
  EXPECT_FALSE(is_allowed_update_address("file:///etc/passwd"));
}

// Times count from the first fetch at 0 s. At 29 s and 60 s the stored answer is returned, and at
// 120 s, exactly the interval, a new request is made. The call at 60 s must not restart the count,
// or the last check would come only 60 s into a new interval.
TEST(UpdateCheckThrottleTest, QuietFor30SecondsThenUntilTheInterval) {
  UpdateWorld world(true);
  world.channel.set_manifest({{"version", "2.0"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  write_text(world.install_root() / "update_channel.json",
             Json{{"manifest_url", world.channel.manifest_url()}, {"check_interval_sec", 120}}.dump());
  auto updater = world.make_updater();

  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 1u);
  world.clock->advance(29);
  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 1u);
  world.clock->advance(31);  // 60 s: past the quiet time, within the interval
  // From here a real fetch would find nothing and return false, so the true that follows can only
  // be the stored answer.
  world.channel.clear_manifest();
  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 1u);
  world.clock->advance(60);  // 120 s: the interval has passed
  EXPECT_FALSE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 2u);
}

// Two forced checks in a row make two requests without any clock movement. The unforced third one
// falls in the quiet time they started and reuses their result.
TEST(UpdateCheckThrottleTest, ForcedCheckAlwaysFetches) {
  UpdateWorld world(true);
  world.channel.set_manifest({{"version", "2.0"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  EXPECT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->check_for_updates(true));
  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 2u);
}

// A failure starts the same waiting time as a success. At 100 s the manifest is already there but
// isn't fetched; at 300 s the default interval has passed and the second request finds it.
TEST(UpdateCheckThrottleTest, FailingCheckCountsForTheThrottle) {
  UpdateWorld world(true);
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  EXPECT_FALSE(updater->check_for_updates());
  world.channel.set_manifest({{"version", "2.0"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  world.clock->advance(100);
  EXPECT_FALSE(updater->check_for_updates());
  world.clock->advance(200);
  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 2u);
}

TEST(UpdateCheckThrottleTest, ClockSetBackDoesNotStopChecks) {
  UpdateWorld world(true);
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  EXPECT_FALSE(updater->check_for_updates());
  // The last check now lies an hour in the future. Taking the negative elapsed time as "less than
  // 30 s" would block checks until the clock caught up, so it has to lead to a fetch.
  world.clock->advance(-3600);
  world.channel.set_manifest({{"version", "2.0"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  EXPECT_TRUE(updater->check_for_updates());
  EXPECT_EQ(world.server.requests().size(), 2u);
}

// The settings are read from disk on each call, so an edit takes effect without a new updater. 45
// is above the floor of 30 and is kept as written.
TEST(UpdateCheckThrottleTest, ChangedChannelFileIsReadAgain) {
  UpdateWorld world(true);
  write_text(world.install_root() / "update_channel.json", R"({"check_interval_sec": 600})");
  auto updater = world.make_updater();
  EXPECT_EQ(updater->channel_config().check_interval_sec, 600);
  write_text(world.install_root() / "update_channel.json", R"({"check_interval_sec": 45, "check_on_launch": false})");
  EXPECT_EQ(updater->channel_config().check_interval_sec, 45);
  EXPECT_FALSE(updater->channel_config().check_on_launch);
}

TEST(UpdateCheckAsyncTest, BackgroundCheckStoresItsOutcome) {
  UpdateWorld world(true);
  world.channel.set_manifest({{"version", "2.0"}, {"url", "https://cdn.example/p.zip"}, {"sha256", "ab"}});
  auto updater = world.make_updater({.default_manifest_url = world.channel.manifest_url()});
  updater->check_async(true);
  // The check runs in the background, so its result may be read only after wait_idle returns;
  // without it the assertions would race with the fetch.
  updater->wait_idle();
  EXPECT_TRUE(updater->update_available());
  EXPECT_EQ(updater->remote_info()["version"], "2.0");
}

}  // namespace
}  // namespace morlo::services
