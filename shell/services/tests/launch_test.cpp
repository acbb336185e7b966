// shell/services/tests/launch_test.cpp — starting the fake game with the identity hand-off, the
// four-window limit, downloads started from a launch, and the identity rules.
#include <gtest/gtest.h>

#include <regex>

#include "shell/services/tests/store_fixture.h"
#include "tests/support/temp_dir.h"
#include "tests/support/fake_server/held_route.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::write_text;
using namespace store_testing;

// ASSERT needs a function that returns void and leaves only this helper: the calling test goes on
// after a failed install. The digest is taken from the same bytes that go into the zip, so the
// install's hash check passes.
void install_fake_game(StoreServices& services, const std::string& id) {
  morlo::testing::TempDir scratch;
  const std::string bytes = fake_game_package();
  write_text(scratch / "game.zip", bytes);
  OpResult installed = services.packages.install_from_zip(id, scratch / "game.zip", sha256_hex(bytes));
  ASSERT_TRUE(installed.ok) << installed.message;
}

// Dereferences the result of install_dir without a check, so it is meant for ids the package store
// knows. The fake game runs in this bin folder: its reports land here, and the hold and release
// files are put here for it.
fs::path game_folder(StoreServices& services, const std::string& id) { return *services.packages.install_dir(id) / "bin"; }

std::vector<Json> reports(const fs::path& folder) {
  std::vector<Json> out;
  std::error_code ec;
  // The error-code forms don't throw, so a folder that does not exist yet gives an empty list. The
  // tests poll this while a game is starting and rely on that.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with("report_") && name.ends_with(".json")) out.push_back(Json::parse(read_text(it->path())));
  }
  return out;
}

// An empty file named hold keeps a started game open; release lets held games end. Both lie in the
// folder that all windows of a game share, so they act on the game as a whole and not on one
// window. Write hold before the launch, as a game without it ends by itself.
void hold_games(StoreServices& services, const std::string& id) { write_text(game_folder(services, id) / "hold", ""); }
void release_games(StoreServices& services, const std::string& id) { write_text(game_folder(services, id) / "release", ""); }

class LaunchTest : public ::testing::Test {
 protected:
  test::TestWorld world;
  std::unique_ptr<StoreServices> services = std::make_unique<StoreServices>(world, StoreOptions{});

  void TearDown() override {
    // Games kept open by a test are told to end, so none outlives it.
    for (const char* id : {TAVLO_ID, STAKKOR_ID}) {
      if (fs::exists(game_folder(*services, id))) release_games(*services, id);
    }
    eventually([&] { return services->launcher.running_count() == 0; });
  }
};

TEST_F(LaunchTest, NotInstalledWithoutAServerSaysSoAndStartsNothing) {
  OpResult result = services->launcher.launch_by_id(TAVLO_ID);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message,
            "3D Tavlo is not on this PC yet. Log in with the account that bought it, then try Play Game again.");
  // A refusal of this kind comes back only as the answer to the press; the notice, which download
  // jobs use, stays empty.
  EXPECT_EQ(services->launcher.current_notice(), "");
}

TEST_F(LaunchTest, PlaceholdersAssetsAndUnknownIdsAreNotStarted) {
  EXPECT_EQ(services->launcher.launch_by_id("free.puzzle").message, "Free game placeholder — not installed yet.");
  EXPECT_EQ(services->launcher.launch_by_id("asset.tree").message, "Assets open in the Builder later — not a playable launch.");
  EXPECT_FALSE(services->launcher.launch_by_id("../../bin/sh").ok);
}

TEST_F(LaunchTest, SameGameTwiceCountsItsWindowsAndAliasesShareTheFolder) {
  install_fake_game(*services, TAVLO_ID);
  hold_games(*services, TAVLO_ID);
  OpResult first = services->launcher.launch_by_id(TAVLO_ID);
  ASSERT_TRUE(first.ok) << first.message;
  EXPECT_TRUE(std::regex_match(first.message, std::regex("Started com\\.local\\.3d-tavlo — PID [0-9]+")))
      << first.message;
  // The alias is resolved to the product's own id before anything is counted, so the answer names
  // com.local.3d-tavlo and this is its second window. The first must still be running for that,
  // hence the hold file.
  OpResult second = services->launcher.launch_by_id("com.morlo.3d-tavlo");
  EXPECT_TRUE(std::regex_match(second.message, std::regex("Started com\\.local\\.3d-tavlo \\(2 open\\) — PID [0-9]+")))
      << second.message;
  EXPECT_EQ(services->launcher.running_count(std::string(TAVLO_ID)), 2);
  EXPECT_EQ(services->launcher.running_count(std::string(STAKKOR_ID)), 0);
  std::vector<RunningGame> running = services->launcher.list_running();
  ASSERT_EQ(running.size(), 2u);
  EXPECT_NE(running[0].pid, running[1].pid);
}

TEST_F(LaunchTest, FifthLaunchIsRefusedWhileFourRun) {
  install_fake_game(*services, TAVLO_ID);
  install_fake_game(*services, STAKKOR_ID);
  hold_games(*services, TAVLO_ID);
  hold_games(*services, STAKKOR_ID);
  // Three Tavlo and one Stakkor fill the four places. The limit counts windows of all games
  // together, so both ids are refused next, though neither has four windows itself.
  for (const char* id : {TAVLO_ID, TAVLO_ID, STAKKOR_ID, TAVLO_ID}) ASSERT_TRUE(services->launcher.launch_by_id(id).ok);
  ASSERT_TRUE(eventually([&] { return reports(game_folder(*services, TAVLO_ID)).size() == 3; }));
  for (const char* id : {STAKKOR_ID, TAVLO_ID}) {
    OpResult refused = services->launcher.launch_by_id(id);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, "You can have 4 game windows open at once.");
  }
  EXPECT_EQ(services->launcher.running_count(), 4);

  release_games(*services, STAKKOR_ID);
  ASSERT_TRUE(eventually([&] { return services->launcher.running_count() == 3; }));
  fs::remove(game_folder(*services, STAKKOR_ID) / "hold");
  EXPECT_TRUE(services->launcher.launch_by_id(STAKKOR_ID).ok);
}

TEST_F(LaunchTest, IdentityFileGoesWhenItsGameEnds) {
  install_fake_game(*services, TAVLO_ID);
  ASSERT_TRUE(services->launcher.launch_by_id(TAVLO_ID).ok);
  std::vector<RunningGame> running = services->launcher.list_running();
  ASSERT_EQ(running.size(), 1u);
  const fs::path file = running[0].identity_file;
  EXPECT_EQ(file.parent_path(), world.user_root());
  ASSERT_TRUE(eventually([&] { return reports(game_folder(*services, TAVLO_ID)).size() == 1; }));
  // The per-frame tick notices the end.
  EXPECT_TRUE(eventually([&] {
    services->launcher.tick_launches();
    return !fs::exists(file);
  }));
  EXPECT_EQ(services->launcher.running_count(), 0);
}

TEST_F(LaunchTest, EntryOutsideTheInstallFolderIsNotStarted) {
  install_fake_game(*services, TAVLO_ID);
  // The entry climbs out of this game's folder into its neighbour's. Stakkor is installed
  // afterwards, so the path leads to a real program and the refusal is about where it lies, not
  // about a missing file.
  write_text(*services->packages.install_dir(TAVLO_ID) / MANIFEST_NAME,
             Json{{"entry", {{"type", "executable"}, {"path", "../" + std::string(STAKKOR_ID) + "/bin/fake_game"}}}}.dump());
  install_fake_game(*services, STAKKOR_ID);
  EXPECT_FALSE(services->launcher.launch_by_id(TAVLO_ID).ok);
  EXPECT_EQ(services->launcher.running_count(), 0);
}

TEST_F(LaunchTest, ScriptGamesRunTheInterpreterWithTheScriptInTheInstallFolder) {
  // The fake game stands in for the interpreter and reports how it was started.
  Launcher launcher(services->profile.context, services->profile.api, services->catalog, services->packages,
                    services->identity, {.python = MORLO_FAKE_GAME_PATH});
  const fs::path folder = *services->packages.install_dir(TAVLO_ID);
  write_text(folder / MANIFEST_NAME, R"({"entry": {"type": "python_module", "path": "game/run.py"}})");
  EXPECT_EQ(launcher.launch_by_id(TAVLO_ID).message,
            "Script not found: " + (folder / "game" / "run.py").string());
  write_text(folder / "game" / "run.py", "print('hi')\n");
  OpResult started = launcher.launch_by_id(TAVLO_ID);
  ASSERT_TRUE(started.ok) << started.message;
  std::vector<Json> seen;
  // The predicate stores what it read, so seen holds the very list that met the condition and the
  // folder isn't read again. The reports lie in the install folder itself, since a script game
  // runs there and not in bin.
  ASSERT_TRUE(eventually([&] { return (seen = reports(folder)).size() == 1; }));
  EXPECT_EQ(seen[0]["args"], Json::array({(folder / "game" / "run.py").string()}));
  EXPECT_EQ(fs::canonical(seen[0]["cwd"].get<std::string>()), fs::canonical(folder));
  EXPECT_EQ(seen[0]["env"]["MORLO_PRODUCT_ID"], TAVLO_ID);
  // TearDown watches the fixture's launcher, so the wait for this local one has to happen here,
  // before it is destroyed.
  EXPECT_TRUE(eventually([&] { return launcher.running_count() == 0; }));
}

TEST(InstalledLaunchTest, ScriptGamesAreRefusedAndLeaveNoIdentityFile) {
  test::TestWorld world;
  StoreServices services{world, {.installed = true}};
  // The manifest and a script are both in place, so the refusal comes from the installed option
  // and not from a missing file.
  write_text(*services.packages.install_dir(TAVLO_ID) / MANIFEST_NAME, R"({"entry": {"type": "python"}})");
  write_text(*services.packages.install_dir(TAVLO_ID) / "main.py", "print(1)\n");
  OpResult result = services.launcher.launch_by_id(TAVLO_ID);
  EXPECT_FALSE(result.ok);
  EXPECT_EQ(result.message, "This Client only launches installed game apps.");
  for (const auto& entry : fs::directory_iterator(world.user_root())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with("launch_")) << entry.path();
  }
}

// ---- Against the fake server ------------------------------------------------------------------

class OnlineLaunchTest : public ::testing::Test {
 protected:
  OnlineWorld online;
  std::unique_ptr<StoreServices> services = std::make_unique<StoreServices>(online.world, StoreOptions{});

  void TearDown() override {
    for (const char* id : {TAVLO_ID, STAKKOR_ID}) {
      if (fs::exists(game_folder(*services, id))) release_games(*services, id);
    }
    eventually([&] { return services->launcher.running_count() == 0; });
  }

  void publish_fake_game(const std::string& sha = "") {
    const std::string bytes = fake_game_package();
    // With no digest given, the true one is published; a test passes another to make the download
    // fail its hash check.
    online.store.add_package(TAVLO_ID, bytes, sha.empty() ? sha256_hex(bytes) : sha);
  }
};

TEST_F(OnlineLaunchTest, GameReceivesTheElevenVariablesAndTheIdentityFile) {
  online.sign_in(*services);
  // Friend codes lose their dashes and blanks: 12-34 56 becomes 123456. A code with nothing left,
  // like ----, drops the friend altogether. Names are trimmed, and an empty display name falls
  // back to the username, so the third friend becomes cy.
  services->profile.store.update([](Json& state) {
    state["friends_list"] = Json::array({{{"username", "bob"}, {"display_name", "Bob"}, {"friend_code", "12-34 56"}},
                                         {{"username", "nocode"}, {"display_name", "No Code"}, {"friend_code", "----"}},
                                         {{"username", " cy "}, {"display_name", ""}, {"friend_code", "7"}}});
  });
  install_fake_game(*services, TAVLO_ID);
  OpResult started = services->launcher.launch_by_id(TAVLO_ID);
  ASSERT_TRUE(started.ok) << started.message;
  std::vector<Json> seen;
  ASSERT_TRUE(eventually([&] { return (seen = reports(game_folder(*services, TAVLO_ID))).size() == 1; }));
  const Json& report = seen[0];
  EXPECT_EQ(report["args"], Json::array());
  EXPECT_EQ(fs::canonical(report["cwd"].get<std::string>()), fs::canonical(game_folder(*services, TAVLO_ID)));

  Json env = report["env"];
  std::set<std::string> names;
  for (const auto& [name, value] : env.items()) names.insert(name);
  EXPECT_EQ(names, (std::set<std::string>{"MORLO_USER_ID", "MORLO_MACHINE_ID", "MORLO_INSTANCE_ID", "MORLO_CLIENT_PID",
                                          "MORLO_PRODUCT_ID", "MORLO_API_URL", "TAVLO_MM_URL", "STAKKOR_MM_URL",
                                          "MORLO_IDENTITY_FILE", "MORLO_USERNAME", "MORLO_FRIEND_CODE"}));
  const std::string base = online.server.base_url();
  const std::string ws = "ws://" + base.substr(7);
  EXPECT_EQ(env["MORLO_USER_ID"], "u_ann");
  EXPECT_EQ(env["MORLO_MACHINE_ID"], services->identity.machine_id());
  EXPECT_TRUE(std::regex_match(env["MORLO_INSTANCE_ID"].get<std::string>(), std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(env["MORLO_CLIENT_PID"], std::to_string(platform::current_process_id()));
  EXPECT_EQ(env["MORLO_PRODUCT_ID"], TAVLO_ID);
  EXPECT_EQ(env["MORLO_API_URL"], base);
  EXPECT_EQ(env["TAVLO_MM_URL"], ws + "/v1/mm");
  EXPECT_EQ(env["STAKKOR_MM_URL"], ws + "/v1/stakkor-mm");
  EXPECT_EQ(env["MORLO_IDENTITY_FILE"],
            (online.world.user_root() / ("launch_" + env["MORLO_INSTANCE_ID"].get<std::string>() + ".json")).string());
  EXPECT_EQ(env["MORLO_USERNAME"], "Ann");
  EXPECT_EQ(env["MORLO_FRIEND_CODE"], "12345678");
  EXPECT_EQ(report["identity"],
            R"({"user_id": "u_ann", "username": "Ann", "login_username": "ann", "friend_code": "12345678", )"
            R"("friends": [{"username": "Bob", "friend_code": "123456"}, {"username": "cy", "friend_code": "7"}]})");
}

TEST_F(OnlineLaunchTest, MissingGameIsDownloadedThenStartedByTheTick) {
  online.sign_in(*services);
  publish_fake_game();
  // The delay holds the file back for 400 ms, so the second press comes while the first download
  // is still running. It must join that job: one file request and one address request are counted
  // below.
  online.server.delay(std::chrono::milliseconds(400), "/files/.*");
  OpResult first = services->launcher.launch_by_id(TAVLO_ID);
  EXPECT_TRUE(first.ok);
  EXPECT_EQ(first.message, "Downloading 3D Tavlo…");
  EXPECT_EQ(services->launcher.current_notice(), "Downloading 3D Tavlo…");
  OpResult second = services->launcher.launch_by_id(TAVLO_ID);
  EXPECT_TRUE(second.ok);
  EXPECT_TRUE(second.message.starts_with("Downloading 3D Tavlo…")) << second.message;
  services->launcher.wait_downloads();
  EXPECT_EQ(online.server.requests_to("/files/.*").size(), 1u);
  EXPECT_EQ(online.server.requests_to("/v1/packages/.*").size(), 1u);
  const std::string notice = services->launcher.current_notice();
  EXPECT_TRUE(std::regex_match(notice, std::regex("Downloading 3D Tavlo… [0-9]+\\.[0-9] / [0-9]+\\.[0-9] MB"))) << notice;
  // When the download is done the progress notice is still there; the tick clears it and starts
  // the game. Without a tick a finished download starts nothing.
  services->launcher.tick_launches();
  EXPECT_EQ(services->launcher.current_notice(), "");
  EXPECT_EQ(services->launcher.running_count(std::string(TAVLO_ID)), 1);
  EXPECT_TRUE(eventually([&] { return reports(game_folder(*services, TAVLO_ID)).size() == 1; }));
}

TEST_F(OnlineLaunchTest, DownloadThatEndsWhileFourGamesRunStillStartsItsGame) {
  online.sign_in(*services);
  publish_fake_game();
  install_fake_game(*services, STAKKOR_ID);
  hold_games(*services, STAKKOR_ID);
  online.server.delay(std::chrono::milliseconds(400), "/files/.*");
  // The Tavlo press comes first, while no window is open, and the four Stakkor games fill the
  // places during its download. The limit is applied at the press, so the tick may start a fifth
  // game.
  ASSERT_TRUE(services->launcher.launch_by_id(TAVLO_ID).ok);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(services->launcher.launch_by_id(STAKKOR_ID).ok);
  services->launcher.wait_downloads();
  services->launcher.tick_launches();
  EXPECT_EQ(services->launcher.current_notice(), "");
  EXPECT_TRUE(eventually([&] { return reports(game_folder(*services, TAVLO_ID)).size() == 1; }));
}

TEST_F(OnlineLaunchTest, DownloadWithAWrongDigestLeavesTheNotice) {
  online.sign_in(*services);
  // Sixty-four letters f have the length of a SHA-256 digest in hex, so the published value is
  // well formed but does not match the bytes. The files are then not installed.
  publish_fake_game(std::string(64, 'f'));
  ASSERT_TRUE(services->launcher.launch_by_id(TAVLO_ID).ok);
  services->launcher.wait_downloads();
  services->launcher.tick_launches();
  EXPECT_EQ(services->launcher.current_notice(), "Package hash mismatch");
  EXPECT_EQ(services->launcher.running_count(), 0);
  EXPECT_FALSE(services->packages.is_installed(TAVLO_ID));
}

// The press answers at once; the address request runs in the download job and a refusal ends the
// job with its text as the notice.
std::string refusal_after_download_job(StoreServices& services, const char* id) {
  const OpResult answer = services.launcher.launch_by_id(id);
  // EXPECT rather than ASSERT, because a function that returns a value can't use ASSERT. The three
  // bytes at the end of the expected text are the UTF-8 form of the ellipsis.
  EXPECT_TRUE(answer.ok) << answer.message;
  EXPECT_EQ(answer.message, "Downloading " + launch_title(id) + "\xE2\x80\xA6");
  services.launcher.wait_downloads();
  services.launcher.tick_launches();
  EXPECT_EQ(services.launcher.running_count(), 0);
  return services.launcher.current_notice();
}

TEST_F(OnlineLaunchTest, PackageAddressRefusalsAreWorded) {
  // Signed out: the server answers 401.
  online.store.add_package(TAVLO_ID, "x", sha256_hex("x"));
  EXPECT_EQ(refusal_after_download_job(*services, TAVLO_ID), "Log in to download this game.");
  online.sign_in(*services);
  // Now the server refuses a package the account doesn't own. Stakkor was not added to the store,
  // so its refusal reads as not on the server yet, and a 500 passes on the server's own error
  // text, boom.
  online.store.set_owned_only(true);
  EXPECT_EQ(refusal_after_download_job(*services, TAVLO_ID), "Sign in to download this game.");
  EXPECT_EQ(refusal_after_download_job(*services, STAKKOR_ID), "3D Stakkor is not on the server yet.");
  online.server.fail_with_status(500, R"({"error": "boom"})", "/v1/packages/.*");
  EXPECT_EQ(refusal_after_download_job(*services, TAVLO_ID), "Could not start download: boom");
}

TEST_F(OnlineLaunchTest, WithTheFreeFlagOffAForbiddenPackageAsksForThePurchase) {
  online.store.set_features({{"games_free", false}});
  // The value is dropped; the call is made so that the flags are fetched, and wait_idle then waits
  // for the server's answer. Without both, the press could still see the default for the flag.
  services->flags.games_free();
  services->flags.wait_idle();
  online.sign_in(*services);
  online.store.add_package(TAVLO_ID, "x", sha256_hex("x"));
  online.store.set_owned_only(true);
  EXPECT_EQ(refusal_after_download_job(*services, TAVLO_ID), "Sign in and purchase this game first.");
}

TEST_F(OnlineLaunchTest, AGameTheProfileDoesNotOwnIsNeitherDownloadedNorStarted) {
  online.store.set_catalog({{"products", {{{"id", TAVLO_ID}, {"price_cents", 499}}, {{"id", STAKKOR_ID}, {"price_cents", 499}}}}});
  // The prices and the flag together make both games ones to be bought. The refresh must be done
  // before the presses, or the launcher could decide on a catalog without the prices.
  StoreServices priced{online.world, {.flags = Json{{"games_free", false}}}};
  priced.catalog.refresh_async();
  priced.catalog.wait_idle();
  online.sign_in(priced);
  publish_fake_game();
  install_fake_game(priced, STAKKOR_ID);  // files another profile left on this PC
  for (const char* id : {TAVLO_ID, STAKKOR_ID}) {
    OpResult refused = priced.launcher.launch_by_id(id);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message, not_owned_message(launch_title(id)));
  }
  // Wait and tick run though nothing should be queued: a job or start that slipped in would have
  // had its chance before the checks that follow.
  priced.launcher.wait_downloads();
  priced.launcher.tick_launches();
  EXPECT_TRUE(reports(game_folder(priced, STAKKOR_ID)).empty());
  EXPECT_TRUE(online.server.requests_to("/v1/packages/.*").empty());
  EXPECT_FALSE(fs::exists(*priced.packages.install_dir(TAVLO_ID)));

  // Bought, it downloads and starts.
  priced.profile.store.update([](Json& state) { state["owned_product_ids"] = Json::array({TAVLO_ID}); });
  // Ownership is read from the profile at the press, so the same services object accepts the game
  // without a new sign-in or catalog refresh.
  EXPECT_TRUE(priced.launcher.launch_by_id(TAVLO_ID).ok);
  priced.launcher.wait_downloads();
  priced.launcher.tick_launches();
  EXPECT_TRUE(eventually([&] { return reports(game_folder(priced, TAVLO_ID)).size() == 1; }));
  // The fixture's TearDown does not watch this launcher, so its game is waited for here, before
  // priced is destroyed.
  eventually([&] { return priced.launcher.running_count() == 0; });
}

TEST_F(OnlineLaunchTest, ASlowPackageAddressNeverHoldsThePress) {
  online.sign_in(*services);
  const std::string bytes = fake_game_package();
  // The held route captures this answer by value and gives it out once released. It carries the
  // real package's url and digest, so the download then runs through to an installed game.
  const Json address{{"url", online.store.add_package(TAVLO_ID, bytes, sha256_hex(bytes))}, {"sha256", sha256_hex(bytes)}};
  // The package's address is held: a press that waited for it would only come back when the hang
  // guard lets it go, and then find it answered.
  morlo::testing::HeldRoute held(online.server, "GET", "/v1/packages/([^/]+)/url",
                                 [address](const morlo::testing::FakeRequest&) {
                                   return morlo::testing::FakeResponse::json(address);
                                 });
  const OpResult answer = services->launcher.launch_by_id(TAVLO_ID);
  EXPECT_TRUE(answer.ok);
  EXPECT_EQ(answer.message, "Downloading 3D Tavlo\xE2\x80\xA6");
  EXPECT_EQ(services->launcher.current_notice(), "Downloading 3D Tavlo\xE2\x80\xA6");
  // The request is at the server and unanswered, yet the press has already returned: that proves
  // the address is fetched by the job and not by the press.
  EXPECT_TRUE(held.wait_arrived());
  EXPECT_EQ(held.answered(), 0);
  held.release();
  services->launcher.wait_downloads();
  services->launcher.tick_launches();
  EXPECT_TRUE(services->packages.is_installed(TAVLO_ID));
  EXPECT_TRUE(eventually([&] { return services->launcher.running_count() <= 1; }));
}

// ---- Identity rules -----------------------------------------------------------------------------

struct MatchmakingCase {
  const char* base;
  const char* path;
  const char* expected;
};

class MatchmakingUrlTest : public ::testing::TestWithParam<MatchmakingCase> {};

TEST_P(MatchmakingUrlTest, TurnsTheSchemeIntoItsWebSocketForm) {
  EXPECT_EQ(matchmaking_url(GetParam().base, GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Table, MatchmakingUrlTest,
                         ::testing::Values(MatchmakingCase{"https://api.example.com/", "/v1/mm", "wss://api.example.com/v1/mm"},
                                           MatchmakingCase{"http://h:8080/base", "/v1/stakkor-mm", "ws://h:8080/base/v1/stakkor-mm"},
                                           MatchmakingCase{"HTTPS://a.b//", "/v1/mm", "wss://a.b/v1/mm"}));

TEST(IdentityTest, UserIdComesFromTheEnvironmentThenTheSessionThenTheProfile) {
  test::TestWorld world;
  StoreServices kim{world, {.profile = "Kim"}};
  StoreServices plain{world, {}};
  EXPECT_EQ(kim.identity.user_id(), "local:kim");
  EXPECT_EQ(plain.identity.user_id(), "local:default");
  // The name is trimmed and put in lower case, so " Ann " gives user:ann. A user id in the session
  // then wins over the name, and the environment variable over both, for the two profiles alike.
  plain.profile.store.update([](Json& state) { state["session"]["username"] = " Ann "; });
  EXPECT_EQ(plain.identity.user_id(), "user:ann");
  plain.profile.store.update([](Json& state) { state["session"]["user_id"] = "u_1234abcd"; });
  EXPECT_EQ(plain.identity.user_id(), "u_1234abcd");
  world.env->set("MORLO_USER_ID", " fixed ");
  EXPECT_EQ(plain.identity.user_id(), "fixed");
  EXPECT_EQ(kim.identity.user_id(), "fixed");
}

TEST(IdentityTest, MachineIdIsWrittenOnceAndKept) {
  test::TestWorld world;
  StoreServices services{world, {}};
  const std::string id = services.identity.machine_id();
  EXPECT_TRUE(std::regex_match(id, std::regex("[0-9a-f]{32}")));
  EXPECT_EQ(read_text(world.user_root() / "machine_id.txt"), id + "\n");
  // A second set of services over the same world finds the file and reads the id from it instead
  // of making a new one. The environment variable goes before the file.
  StoreServices later{world, {}};
  EXPECT_EQ(later.identity.machine_id(), id);
  world.env->set("MORLO_MACHINE_ID", "box-7");
  EXPECT_EQ(later.identity.machine_id(), "box-7");
}

TEST(IdentityTest, SignedOutPayloadUsesTheDefaults) {
  test::TestWorld world;
  StoreServices services{world, {}};
  LaunchIdentityPayload payload = services.identity.launch_identity_payload();
  EXPECT_EQ(payload.username, "Guest");
  EXPECT_EQ(payload.login_username, "");
  EXPECT_EQ(payload.friend_code, "");
  EXPECT_TRUE(payload.friends.empty());
  LaunchEnvironment env = services.identity.launch_env();
  // No product id was passed and no server is set up, so these variables are absent, not empty.
  // count is used because operator[] on a map would add the missing name.
  EXPECT_FALSE(env.env.count("MORLO_PRODUCT_ID"));
  EXPECT_FALSE(env.env.count("MORLO_API_URL"));
  EXPECT_FALSE(env.env.count("TAVLO_MM_URL"));
  EXPECT_EQ(read_text(env.identity_file),
            R"({"user_id": "local:default", "username": "Guest", "login_username": "", "friend_code": "", "friends": []})");
}

TEST(IdentityTest, UnwritableIdentityFileLeavesItsVariablesOut) {
  test::TestWorld world;
  StoreServices services{world, {}};
  morlo::testing::ScopedEnv inherited("MORLO_IDENTITY_FILE", "/somewhere/else.json");
  std::filesystem::remove_all(world.user_root());
  // A plain file in the folder's place makes writes below it fail whatever rights the test runs
  // with. That hits machine_id.txt too, so the machine id falls back to local-dev.
  write_text(world.user_root(), "a file where the folder should be");
  LaunchEnvironment env = services.identity.launch_env(std::string(TAVLO_ID));
  EXPECT_TRUE(env.identity_file.empty());
  EXPECT_FALSE(env.env.count("MORLO_IDENTITY_FILE"));
  EXPECT_FALSE(env.env.count("MORLO_USERNAME"));
  EXPECT_FALSE(env.env.count("MORLO_FRIEND_CODE"));
  EXPECT_EQ(env.env["MORLO_MACHINE_ID"], "local-dev");
  EXPECT_EQ(env.env["MORLO_PRODUCT_ID"], TAVLO_ID);
}

TEST(IdentityTest, OldIdentityFilesAreSwept) {
  test::TestWorld world;
  StoreServices services{world, {}};
  const fs::path old_file = world.user_root() / "launch_old.json";
  const fs::path new_file = world.user_root() / "launch_new.json";
  const fs::path other = world.user_root() / "machine_id.txt";
  for (const fs::path& file : {old_file, new_file, other}) write_text(file, "{}");
  const auto two_days_ago = fs::file_time_type::clock::now() - std::chrono::hours(48);
  // Done after the files are written, as a write would set the time anew. Only old_file meets both
  // conditions: its name starts with launch_ and its age of 48 hours is over the 24 hour limit.
  // machine_id.txt is as old but has another name.
  fs::last_write_time(old_file, two_days_ago);
  fs::last_write_time(other, two_days_ago);
  EXPECT_EQ(services.identity.sweep_identity_files(24 * 3600), 1);
  EXPECT_FALSE(fs::exists(old_file));
  EXPECT_TRUE(fs::exists(new_file));
  EXPECT_TRUE(fs::exists(other));

  // A new launcher sweeps what an earlier run left.
  write_text(old_file, "{}");
  fs::last_write_time(old_file, two_days_ago);
  // Building the services is enough to trigger the sweep; the test calls nothing on next_run.
  StoreServices next_run{world, {}};
  EXPECT_FALSE(fs::exists(old_file));
}

}  // namespace
}  // namespace morlo::services
