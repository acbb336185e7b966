// shell/services/tests/local_state_test.cpp — the per-profile state: file names, lenient reading,
// the cache, safe writes between threads and processes, the protected token, settings.
#include "shell/services/local_state.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "shell/services/tests/service_fixture.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::write_text;
using test::TestWorld;

// One row per case: the name gtest shows, the profile text handed to set_profile, and the file
// name expected from it. The first member becomes part of the test name, so it must be unique and
// hold only letters, digits and underscores.
struct TagCase {
  const char* name;
  const char* profile;
  const char* file;
};

class ProfileFileTest : public ::testing::TestWithParam<TagCase> {};

// Both the path set_profile returns and the one state_path gives afterwards are checked, so the
// choice of file has to stick in the store and not only in the return value.
TEST_P(ProfileFileTest, ProfileTextSelectsFile) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  fs::path path = store.set_profile(GetParam().profile);
  EXPECT_EQ(path.filename().string(), GetParam().file);
  EXPECT_EQ(path.parent_path(), world.shell_dir());
  EXPECT_EQ(store.state_path(), path);
}

// " Red-Team 2!" loses its blanks and the exclamation mark and is lowered to "red-team2"; hyphen
// and underscore survive. The fourth row lowers a two-byte UTF-8 letter, so case has to be changed
// by character, not by byte. Its literals are split because "b" and "e" would otherwise be read as
// further hex digits. Text with nothing left after cleaning gets the default file, without a
// trailing underscore.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProfileFileTest,
    ::testing::Values(TagCase{"blank_capitals_punctuation", " Red-Team 2!", "local_state_red-team2.json"},
                      TagCase{"full_stop_dropped", "Ann.B", "local_state_annb.json"},
                      TagCase{"underscore_kept", "p_1", "local_state_p_1.json"},
                      TagCase{"other_scripts_kept", "\xc3\x9c" "ber", "local_state_\xc3\xbc" "ber.json"},
                      TagCase{"punctuation_only", "!?. ", "local_state.json"},
                      TagCase{"empty", "", "local_state.json"}),
    [](const auto& info) { return std::string(info.param.name); });

// The store is used without a call to set_profile. Loading hands back the defaults but must not
// create the file; only the explicit save does.
TEST(LocalStateTest, NoProfileSelectedUsesDefaultFileAndWritesNothingUntilSave) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  EXPECT_EQ(store.state_path().filename(), "local_state.json");
  Json state = store.load();
  EXPECT_EQ(state, default_local_state());
  EXPECT_EQ(store.profile_name(), "");
  EXPECT_FALSE(fs::exists(store.state_path()));
  store.save(state);
  EXPECT_TRUE(fs::exists(store.state_path()));
}

TEST(LocalStateTest, PartialSettingsMergeOverDefaults) {
  TestWorld world;
  Context context = world.context();
  write_text(world.shell_dir() / "local_state.json", R"({"settings": {"fullscreen": true}})");
  LocalStateStore store(context);
  Json state = store.load();
  // The expected document starts from default_local_state() and changes one entry, so the test
  // goes on holding when a default is added or altered. A merge that replaced the whole settings
  // object would lose the other settings and fail here.
  Json expected = default_local_state();
  expected["settings"]["fullscreen"] = true;
  EXPECT_EQ(state, expected);
}

// The merge works entry by entry inside the session: a username in the file wins, the unknown
// "extra" stays, and missing entries such as display_name are filled in. The "_elo_ratings" object
// shows that top-level data outside the session comes through too.
TEST(LocalStateTest, SessionKeepsWrittenEntriesAndGainsMissingDefaults) {
  TestWorld world;
  Context context = world.context();
  write_text(world.shell_dir() / "local_state.json",
             R"({"session": {"logged_in": true, "username": "ann", "extra": 5}, "_elo_ratings": {"g": 1210}})");
  LocalStateStore store(context);
  Json session = store.session();
  EXPECT_EQ(session["username"], "ann");
  EXPECT_EQ(session["extra"], 5);
  EXPECT_EQ(session["display_name"], "Guest");
  EXPECT_EQ(session["friend_code"], "----");
  EXPECT_EQ(store.load()["_elo_ratings"]["g"], 1210);
}

class NonObjectValueTest : public ::testing::TestWithParam<const char*> {};

// Only an object can be merged key by key. A list, number, null or string in the file takes the
// place of the default as it stands, so callers can meet a settings value that is not an object. A
// key the file does not have, here owned_product_ids, still gets its default.
TEST_P(NonObjectValueTest, ReplacesDefaultUnchanged) {
  TestWorld world;
  Context context = world.context();
  std::string value = GetParam();
  // The parameter is pasted in as JSON text, so each value must be valid JSON by itself; that is
  // why the string case carries its own quotes.
  write_text(world.shell_dir() / "local_state.json", "{\"settings\": " + value + ", \"friends_list\": " + value + "}");
  LocalStateStore store(context);
  Json state = store.load();
  EXPECT_EQ(state["settings"], Json::parse(value));
  EXPECT_EQ(state["friends_list"], Json::parse(value));
  EXPECT_EQ(state["owned_product_ids"], Json::array());
}

INSTANTIATE_TEST_SUITE_P(Values, NonObjectValueTest, ::testing::Values("[1, 2]", "7", "null", "\"x\""));

TEST(LocalStateTest, MalformedFileIsKeptAsideAndNotOverwritten) {
  TestWorld world;
  Context context = world.context();
  fs::path file = world.shell_dir() / "local_state.json";
  // The text breaks off inside "true", the way a half-written file would, so it cannot be parsed.
  const std::string damaged = "{\"session\": {\"logged_in\": tru";
  write_text(file, damaged);
  LocalStateStore store(context);
  EXPECT_EQ(store.load(), default_local_state());

  // The set-aside name ends in a part the test does not know, so the folder is searched by prefix.
  // The size is asserted before aside[0] is used, and exactly one copy is expected.
  std::vector<fs::path> aside;
  for (const auto& entry : fs::directory_iterator(world.shell_dir())) {
    if (entry.path().filename().string().starts_with("local_state.json.corrupt-")) aside.push_back(entry.path());
  }
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_text(aside[0]), damaged);

  // An update after the damage writes a new file under the normal name, starting from the
  // defaults. The set-aside copy must keep its bytes, since it is what is left of the user's data.
  store.update([](Json& state) { state["settings"]["vsync"] = false; });
  EXPECT_EQ(read_text(aside[0]), damaged);
  EXPECT_EQ(Json::parse(read_text(file))["settings"]["vsync"], false);
}

// The text is valid JSON, but a list cannot hold the state's keys. It is therefore treated like a
// parse failure: defaults are returned and the normal file name is free again.
TEST(LocalStateTest, TopLevelListIsKeptAsideLikeBrokenText) {
  TestWorld world;
  Context context = world.context();
  write_text(world.shell_dir() / "local_state.json", "[1, 2, 3]");
  LocalStateStore store(context);
  EXPECT_EQ(store.load(), default_local_state());
  EXPECT_FALSE(fs::exists(world.shell_dir() / "local_state.json"));
}

TEST(LocalStateTest, FileFormatIsIndentedAsciiWithoutTrailingNewline) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["session"]["display_name"] = "Caf\xc3\xa9"; });
  std::string text = read_text(store.state_path());
  // Besides the two-blank indent this pins the order of keys: session comes first and logged_in
  // first within it. A JSON type that sorts its keys would break this check.
  EXPECT_TRUE(text.starts_with("{\n  \"session\": {\n    \"logged_in\": false,"));
  // The two UTF-8 bytes of the accented letter are written as the escape for U+00E9, which keeps
  // the file pure ASCII. The last check of the test shows that reading turns the escape back into
  // the same bytes.
  EXPECT_NE(text.find("\"Caf\\u00e9\""), std::string::npos);
  EXPECT_NE(text.back(), '\n');
  EXPECT_EQ(store.session()["display_name"], "Caf\xc3\xa9");
}

TEST(LocalStateTest, UnknownKeysAreWrittenBack) {
  TestWorld world;
  Context context = world.context();
  write_text(world.shell_dir() / "local_state.json", R"({"zz_future": {"a": [1]}, "cart_ids": ["x"]})");
  LocalStateStore store(context);
  // The mutator does nothing, yet the file is rewritten from the loaded document. A key the
  // program does not know must make that round trip, or saving would delete data it cannot
  // interpret.
  store.update([](Json&) {});
  Json on_disk = Json::parse(read_text(store.state_path()));
  EXPECT_EQ(on_disk["zz_future"], Json({{"a", {1}}}));
  EXPECT_EQ(on_disk["cart_ids"], Json({"x"}));
}

TEST(LocalStateTest, RewriteByAnotherWriterIsSeenOnNextLoad) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["chat_unread_total"] = 1; });
  EXPECT_EQ(store.load()["chat_unread_total"], 1);

  // The other window writes in place, as earlier versions did: same size, maybe the same time.
  std::string text = read_text(store.state_path());
  // The 22 characters replaced are two quotes, the 17 of the key, a colon, a blank and the digit.
  // Old and new text are equally long, so the file size gives the cache no hint that anything
  // changed.
  size_t at = text.find("\"chat_unread_total\": 1");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 22, "\"chat_unread_total\": 2");
  {
    // Truncating and writing keeps the same file in place instead of swapping in a new one. The
    // block closes the stream, so the bytes are flushed before the store loads again.
    std::ofstream out(store.state_path(), std::ios::binary | std::ios::trunc);
    out << text;
  }
  // A rename-replace by another store.
  EXPECT_EQ(store.load()["chat_unread_total"], 2);
  // The second store has its own context and shares nothing with the first but the file. The first
  // store holds 2 in memory at this point, so reading 3 means it noticed the replacement.
  Context other_context = world.context();
  LocalStateStore other(other_context);
  other.update([](Json& state) { state["chat_unread_total"] = 3; });
  EXPECT_EQ(store.load()["chat_unread_total"], 3);
}

TEST(LocalStateTest, RewriteByAnotherProcessIsSeenOnNextLoad) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["chat_unread_total"] = 1; });
  ASSERT_EQ(store.load()["chat_unread_total"], 1);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child builds its own context and store, so its change reaches the parent only through the
  // file. It leaves with _exit, which skips destructors and exit handlers and keeps it from
  // running on into the parent's checks.
  if (child == 0) {
    Context child_context = world.context();
    LocalStateStore other(child_context);
    other.update([](Json& state) { state["chat_threads"]["AAAA-BBBB"] = Json{{"unread", 1}}; });
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // WEXITSTATUS has a meaning only when WIFEXITED is true, hence the order. A child that failed
  // stops the test here, before the missing entry could be mistaken for a stale cache.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  Json state = store.load();
  EXPECT_EQ(state["chat_threads"]["AAAA-BBBB"]["unread"], 1);
  // The count written by the parent is still there, so the child's update was built on the file's
  // content and did not start from defaults.
  EXPECT_EQ(state["chat_unread_total"], 1);
}

TEST(LocalStateTest, OwnSaveIsNotReadBack) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.load();
  // The counter is read after the first load, so that one is not held against the store. The later
  // loads must return the saved document from memory: a save has to refresh the cache and also
  // what the store remembers about the file.
  size_t reads = store.file_reads();
  Json state = store.load();
  state["owned_product_ids"] = Json::array({"com.local.3d-tavlo"});
  store.save(state);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(store.load(), state);
  EXPECT_EQ(store.file_reads(), reads);
}

// The first load counts as one read even though there is no file. That the file is missing is
// remembered as well, so the second load does not try again.
TEST(LocalStateTest, MissingFileGivesDefaultsWithoutRereading) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.load();
  store.load();
  EXPECT_EQ(store.file_reads(), 1u);
}

TEST(LocalStateTest, SetProfileDropsLiveDocument) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["chat_unread_total"] = 4; });
  // Selecting another profile must drop the document in memory, or the 4 would show up under "bob"
  // and be saved into his file. He gets the default 0, and going back to the empty profile finds
  // the 4 again from the default file. The profile name is reported in its cleaned form.
  store.set_profile("Bob");
  EXPECT_EQ(store.profile_name(), "bob");
  EXPECT_EQ(store.load()["chat_unread_total"], 0);
  store.set_profile("");
  EXPECT_EQ(store.load()["chat_unread_total"], 4);
}

// The selected profile belongs to each store, not to the process, so two stores can work on two
// files at once. The last check counts the files, which shows that neither update went to the
// other's file or to the default one.
TEST(LocalStateTest, TwoProfilesSideBySideInOneProcess) {
  TestWorld world;
  Context ann_context = world.context();
  Context bob_context = world.context();
  LocalStateStore ann(ann_context);
  LocalStateStore bob(bob_context);
  ann.set_profile("ann");
  bob.set_profile("bob");
  ann.update([](Json& state) { state["session"]["username"] = "ann"; });
  bob.update([](Json& state) { state["session"]["username"] = "bob"; });
  EXPECT_EQ(ann.session()["username"], "ann");
  EXPECT_EQ(bob.session()["username"], "bob");
  EXPECT_EQ(profile_state_files(ann_context.paths).size(), 2u);
}

TEST(LocalStateTest, InstalledBuildCopiesStateFromBesideProgramOnce) {
  TestWorld world;
  Context context = world.context(true);
  // In the installed layout the live file is in the user folder. An older file beside the program
  // is only a source to copy from while the live file does not exist yet.
  write_text(world.root.path() / "install" / "local_state.json", R"({"owned_product_ids": ["old"]})");
  LocalStateStore store(context);
  fs::path path = store.set_profile("");
  EXPECT_EQ(path, world.user_root() / "user" / "local_state.json");
  EXPECT_EQ(store.load()["owned_product_ids"], Json({"old"}));
  store.update([](Json& state) { state["owned_product_ids"] = Json::array({"new"}); });

  // A second store goes through the same start while the old file is still beside the program.
  // Reading "new" shows that an existing live file is not overwritten; copying again would undo
  // the user's later changes.
  LocalStateStore again(context);
  again.set_profile("");
  EXPECT_EQ(again.load()["owned_product_ids"], Json({"new"}));
}

TEST(LocalStateTest, InstalledBuildLooksBesideProgramFirstThenInInternalFolder) {
  TestWorld world;
  Context context = world.context(true);
  write_text(world.root.path() / "install" / "_internal" / "local_state_ann.json", R"({"chat_unread_total": 1})");
  LocalStateStore store(context);
  store.set_profile("ann");
  EXPECT_EQ(store.load()["chat_unread_total"], 1);

  // Both places hold a file for this profile, with different counts. Getting 2 and not 1 shows
  // that the one directly beside the program wins; the case above shows that the inner folder is
  // used when it has the only copy.
  write_text(world.root.path() / "install" / "_internal" / "local_state_bob.json", R"({"chat_unread_total": 1})");
  write_text(world.root.path() / "install" / "local_state_bob.json", R"({"chat_unread_total": 2})");
  store.set_profile("bob");
  EXPECT_EQ(store.load()["chat_unread_total"], 2);
}

// ---- Private files, stale temporaries -------------------------------------------------------------

unsigned mode_of(const fs::path& path) {
  // The zeroed struct makes the result 0 when stat fails, which matches none of the expected
  // modes. The mask drops the file type bits, so only the permission bits are compared.
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class PrivateFilesTest : public ::testing::TestWithParam<bool> {};

TEST_P(PrivateFilesTest, StateFolderAndEveryFileWrittenThereAreTheOwnersAfterASignIn) {
  const bool installed = GetParam();
  // With a mask of 022, files made in the ordinary way would be 0644 and folders 0755, readable by
  // others. The 0600 and 0700 checked below must therefore come from the code that creates them,
  // not from a strict mask in the environment. The mask applies to the whole process, so the old
  // one is kept to be put back.
  const mode_t old_mask = ::umask(022);
  morlo::testing::FakeServer server;
  server.add_account({.username = "ann", .email = "ann@mail.com", .password = "pw12", .display_name = "Ann L"});
  TestWorld world;
  world.env->set("MORLO_API_URL", server.base_url());
  test::ProfileServices profile(world, "Red", installed);
  OpResult signed_in = profile.accounts.login("ann", "pw12");
  ASSERT_TRUE(signed_in.ok) << signed_in.message;
  ASSERT_TRUE(profile.store.session().contains("api_token"));
  ::umask(old_mask);

  const fs::path folder = profile.store.state_path().parent_path();
  EXPECT_EQ(folder, installed ? world.user_root() / "user" : world.shell_dir());
  if (installed) {
    EXPECT_EQ(mode_of(folder), 0700u);
    EXPECT_EQ(mode_of(world.user_root()), 0700u);
  }
  EXPECT_EQ(mode_of(world.user_root() / "token.key"), 0600u);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // The cross-process lock files hold no bytes; the platform layer creates them.
    if (!entry.is_regular_file() || entry.path().extension() == ".lock") continue;
    // The count backs up the loop: without it, a folder with nothing to check would pass.
    ++files;
    EXPECT_EQ(mode_of(entry.path()), 0600u) << entry.path();
  }
  EXPECT_GE(files, 1);
  EXPECT_EQ(mode_of(profile.store.state_path()), 0600u);
}

INSTANTIATE_TEST_SUITE_P(Layouts, PrivateFilesTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Installed" : "SourceRun"; });

TEST(StaleTemporariesTest, StartRemovesOnlyTheWritersOwnLeftoversFromEarlierProcesses) {
  TestWorld world;
  Context context = world.context(true);
  const fs::path folder = world.user_root() / "user";
  // The root folder was made during this run, so an hour before its time lies before this process
  // started. That is the age at which a temporary can no longer belong to a write in progress
  // here.
  const auto earlier = fs::last_write_time(world.root.path()) - std::chrono::hours(1);
  struct Leftover {
    const char* name;
    bool earlier;
    bool stays;
  };
  // A name is cleaned only if it has something before ".tmp-" and then ends in a hex part and two
  // numbers. "xyz" is not hex, "abc-1" lacks the second number, "notes" goes on after the suffix,
  // and the bare suffix has nothing in front. The third row has the right form and stays only
  // because it is recent.
  const Leftover leftovers[] = {
      {"local_state.json.tmp-3fa9c01d2e-0-812736451", true, false},
      {"local_state_ann.json.tmp-abc-17-99", true, false},
      {"local_state.json.tmp-3fa9c01d2e-1-812736452", false, true},  // a running writer's
      {"local_state.json.tmp-xyz-1-2", true, true},                  // not the writer's suffix
      {"local_state.json.tmp-abc-1", true, true},
      {"notes.tmp-abc-1-2.txt", true, true},
      {".tmp-abc-1-2", true, true},
      {"local_state.json", true, true},
  };
  for (const Leftover& l : leftovers) {
    write_text(folder / l.name, "{}");
    // The time is set after the text is written, because writing would make the file recent again.
    if (l.earlier) fs::last_write_time(folder / l.name, earlier);
  }
  // This file fits in both name and age, so only its place in a subfolder can save it.
  fs::create_directories(folder / "sub");
  write_text(folder / "sub" / "x.json.tmp-abc-1-2", "{}");
  fs::last_write_time(folder / "sub" / "x.json.tmp-abc-1-2", earlier);

  LocalStateStore store(context);
  store.set_profile("");
  for (const Leftover& l : leftovers) EXPECT_EQ(fs::exists(folder / l.name), l.stays) << l.name;
  EXPECT_TRUE(fs::exists(folder / "sub" / "x.json.tmp-abc-1-2")) << "only the folder itself is cleaned";
}

TEST(SettingsTest, KnownKeyChangesUnknownKeyOnlySaves) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  set_setting(store, "fullscreen", true);
  EXPECT_EQ(get_settings(store)["fullscreen"], true);
  set_setting(store, "brightness", 3);
  Json settings = get_settings(store);
  // The unknown key must not appear in the settings, and the comparison with the full defaults
  // shows that trying to set it disturbed nothing else.
  EXPECT_FALSE(settings.contains("brightness"));
  Json expected = default_settings();
  expected["fullscreen"] = true;
  EXPECT_EQ(settings, expected);
  EXPECT_TRUE(fs::exists(store.state_path()));

  // get_settings hands out a copy. Changing it has no effect on the store; a change has to go
  // through set_setting.
  Json copy = get_settings(store);
  copy["vsync"] = false;
  EXPECT_EQ(get_settings(store)["vsync"], true);
}

TEST(LocalStateTest, TwoThreadsWithTwoStoresLoseNoChange) {
  TestWorld world;
  // Each thread has its own store, so no object lock is shared between them; the file is the
  // meeting point. If update did not hold a lock from reading to writing, both could read 41 and
  // both write 42, and the sum would fall short of 200.
  auto worker = [&](int count) {
    Context context = world.context();
    LocalStateStore store(context);
    for (int i = 0; i < count; ++i) {
      store.update([](Json& state) { state["chat_unread_total"] = state["chat_unread_total"].get<int>() + 1; });
    }
  };
  std::thread a(worker, 100);
  std::thread b(worker, 100);
  a.join();
  b.join();
  Context context = world.context();
  LocalStateStore store(context);
  EXPECT_EQ(store.load()["chat_unread_total"], 200);
}

TEST(LocalStateTest, TwoThreadsSharingOneStoreLoseNoChange) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  // Here the threads share the store itself, so its cached document needs guarding too. The extra
  // load makes one thread read while the other may be in the middle of an update. Sixty entries
  // from each give 120.
  auto worker = [&](const char* product) {
    for (int i = 0; i < 60; ++i) {
      store.update([&](Json& state) { state["owned_product_ids"].push_back(std::string(product) + std::to_string(i)); });
      store.load();
    }
  };
  std::thread a(worker, "a");
  std::thread b(worker, "b");
  a.join();
  b.join();
  EXPECT_EQ(store.load()["owned_product_ids"].size(), 120u);
}

TEST(LocalStateTest, TwoProcessesChangingOneFileLoseNothing) {
  TestWorld world;
  constexpr int kEach = 40;
  auto run = [&](const std::string& who) {
    Context context = world.context();
    LocalStateStore store(context);
    store.set_profile("shared");
    for (int i = 0; i < kEach; ++i) {
      store.update([&](Json& state) { state["friend_requests_out"].push_back(who + std::to_string(i)); });
    }
  };
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // An exception must not leave this block, or the child would unwind into its copy of the test
    // runner. It becomes exit status 1, which the parent checks.
    try {
      run("child");
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  // The parent does its own updates before waiting, so both processes compete for the file.
  // Waiting first would run them one after the other and test nothing.
  run("parent");
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  Context context = world.context();
  LocalStateStore store(context);
  store.set_profile("shared");
  Json requests = store.load()["friend_requests_out"];
  // The names are all different, so 80 entries together with a successful search for each of the
  // 80 names rule out both lost and doubled changes.
  EXPECT_EQ(requests.size(), 2u * kEach);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_NE(std::find(requests.begin(), requests.end(), "child" + std::to_string(i)), requests.end());
    EXPECT_NE(std::find(requests.begin(), requests.end(), "parent" + std::to_string(i)), requests.end());
  }
}

TEST(LocalStateTest, MutatorFailureLeavesFileAsItWas) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["chat_unread_total"] = 2; });
  // The mutator changes the value before it throws. Memory and disk are both checked for 2
  // afterwards, so the mutator has to work on a copy that is taken over only once it has returned.
  EXPECT_THROW(store.update([](Json& state) {
    state["chat_unread_total"] = 9;
    throw std::runtime_error("stop");
  }),
               std::runtime_error);
  EXPECT_EQ(store.load()["chat_unread_total"], 2);
  EXPECT_EQ(Json::parse(read_text(store.state_path()))["chat_unread_total"], 2);
}

TEST(LocalStateTest, UpdateIfChangedWritesOnlyOnChange) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  EXPECT_FALSE(store.update_if_changed([](Json& state) {
    state["chat_unread_total"] = 5;  // changed in the copy, but reported as no change
    return false;
  }));
  EXPECT_FALSE(fs::exists(store.state_path()));
  // The value 5 reached neither the disk nor the cached document. The mutator's return value
  // decides, not a comparison of the documents, so one that changes something must return true.
  EXPECT_EQ(store.load()["chat_unread_total"], 0);
  EXPECT_TRUE(store.update_if_changed([](Json& state) {
    state["chat_unread_total"] = 6;
    return true;
  }));
  EXPECT_EQ(Json::parse(read_text(store.state_path()))["chat_unread_total"], 6);
}

// ---- The API token at rest ---------------------------------------------------------------------

TEST(TokenAtRestTest, TokenIsProtectedOnDiskAndPlainInMemory) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  store.update([](Json& state) { state["session"]["api_token"] = "tok-secret-123"; });
  std::string text = read_text(store.state_path());
  // The file is searched as raw text, so the token may not appear anywhere in it, not just not
  // under its key.
  EXPECT_EQ(text.find("tok-secret-123"), std::string::npos);
  EXPECT_NE(text.find("\"api_token\": \"sbox1:"), std::string::npos);
  EXPECT_EQ(store.session()["api_token"], "tok-secret-123");

  struct stat info {};
  ASSERT_EQ(::stat((world.user_root() / "token.key").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // A new store has no plain token in memory, so it has to open the sealed one from the file with
  // the saved key.
  Context fresh_context = world.context();
  LocalStateStore fresh(fresh_context);
  EXPECT_EQ(fresh.session()["api_token"], "tok-secret-123");
}

TEST(TokenAtRestTest, PlainLegacyTokenIsReadAndProtectedAtNextSave) {
  TestWorld world;
  Context context = world.context();
  write_text(world.shell_dir() / "local_state.json", R"({"session": {"logged_in": true, "api_token": "legacy-tok"}})");
  LocalStateStore store(context);
  EXPECT_EQ(store.session()["api_token"], "legacy-tok");
  // An update that changes nothing is enough to move an old file over to the protected form,
  // because the token is sealed whenever the document is written.
  store.update([](Json&) {});
  EXPECT_EQ(read_text(store.state_path()).find("legacy-tok"), std::string::npos);
  EXPECT_EQ(store.session()["api_token"], "legacy-tok");
}

TEST(TokenAtRestTest, TokenSealedWithAnotherKeyIsDroppedNotSent) {
  TestWorld world;
  Context context = world.context();
  {
    LocalStateStore store(context);
    store.update([](Json& state) { state["session"]["api_token"] = "tok-1"; });
  }
  // Without its key file the sealed token can no longer be opened. The entry must then vanish from
  // the session; handing on the sealed text would make callers send it as if it were a token.
  fs::remove(world.user_root() / "token.key");
  Context other_user = world.context();
  LocalStateStore store(other_user);
  EXPECT_FALSE(store.session().contains("api_token"));
}

TEST(TokenAtRestTest, OtherProfileRewriteCarriesSealedTokenUnchanged) {
  TestWorld world;
  Context ann_context = world.context();
  LocalStateStore ann(ann_context);
  ann.set_profile("ann");
  ann.update([](Json& state) { state["session"]["api_token"] = "ann-token"; });
  // The sealed text is read straight from the file, because the store would return it opened.
  std::string sealed = Json::parse(read_text(ann.state_path()))["session"]["api_token"];

  Context bob_context = world.context();
  // The context used here is not the one the file's own store works with. The edit must carry the
  // token over exactly as it is stored, without opening or dropping it. Afterwards the owner's
  // store sees the new count and can still open its token.
  bool changed = update_profile_file(bob_context, ann.state_path(), [](Json& state) {
    state["chat_unread_total"] = 5;
    return true;
  });
  EXPECT_TRUE(changed);
  Json on_disk = Json::parse(read_text(ann.state_path()));
  EXPECT_EQ(on_disk["session"]["api_token"], sealed);
  EXPECT_EQ(ann.load()["chat_unread_total"], 5);
  EXPECT_EQ(ann.session()["api_token"], "ann-token");
}

TEST(OtherProfileFileTest, MalformedOrMissingFileIsLeftAlone) {
  TestWorld world;
  Context context = world.context();
  fs::path file = world.shell_dir() / "local_state_zed.json";
  bool called = false;
  // The lambda sets the flag and returns true, so a wrong call would show up twice: in the flag
  // and in the result. Unlike the store's own load, this function does not move a malformed file
  // aside, and it does not create a missing one.
  EXPECT_FALSE(update_profile_file(context, file, [&](Json&) { return called = true; }));
  write_text(file, "not json");
  EXPECT_FALSE(update_profile_file(context, file, [&](Json&) { return called = true; }));
  EXPECT_FALSE(called);
  EXPECT_EQ(read_text(file), "not json");
}

}  // namespace
}  // namespace morlo::services
