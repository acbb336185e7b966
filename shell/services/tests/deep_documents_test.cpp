// shell/services/tests/deep_documents_test.cpp — documents nested hundreds of thousands of levels
// deep (a damaged disk, a bad writer, a hostile server) are refused like unparsable ones: the local
// state and a shared file are moved aside and the service goes on, an update manifest is not taken.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "common/files.h"
#include "common/json.h"
#include "shell/services/local_state.h"
#include "shell/services/tests/service_fixture.h"
#include "shell/services/tests/tournament_fixture.h"
#include "shell/services/tests/update_fixture.h"
#include "shell/services/tournaments.h"
#include "shell/services/update_check.h"
#include "tests/support/temp_dir.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::read_text;
using morlo::testing::write_text;

// Each level costs an opening and a closing bracket, so one nested value is 600000 bytes long.
constexpr size_t LEVELS = 300000;

// nested_lists(3) gives "[[[]]]". The brackets balance, so the documents built from it are
// well-formed JSON and what is refused is their depth, not their syntax.
std::string nested_lists(size_t levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The files in `folder` whose names begin with `prefix`.
std::vector<fs::path> files_starting(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().filename().string().starts_with(prefix)) found.push_back(entry.path());
  }
  return found;
}

TEST(DeepDocumentsTest, DeepLocalStateIsMovedAsideAndTheStoreGoesOn) {
  test::TestWorld world;
  Context context = world.context();
  const fs::path file = world.shell_dir() / "local_state.json";
  // The fullscreen setting beside the deep value is an ordinary one. If part of the document were
  // taken, load() below would differ from the defaults.
  const std::string deep = "{\"settings\": {\"fullscreen\": true, \"x\": " + nested_lists(LEVELS) + "}}";
  write_text(file, deep);
  LocalStateStore store(context);
  EXPECT_EQ(store.load(), default_local_state());

  // The prefix leaves the end of the name open. The size is asserted, not expected, because the
  // next line indexes the first entry.
  const std::vector<fs::path> aside = files_starting(world.shell_dir(), "local_state.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_text(aside[0]), deep);
  // An update after the refusal has to produce a readable file at the old path and leave the copy
  // moved aside exactly as it was.
  store.update([](Json& state) { state["settings"]["vsync"] = false; });
  EXPECT_EQ(Json::parse(read_text(file))["settings"]["vsync"], false);
  EXPECT_EQ(read_text(aside[0]), deep);
}

TEST(DeepDocumentsTest, DeepSharedFileIsMovedAsideAndTheServiceGoesOn) {
  test::TestWorld world;
  test::EventsWindow window(world);
  Tournaments& events = window.events;
  const std::string deep =
      "{\"tournaments\": [{\"id\": \"deep\", \"custom\": " + nested_lists(LEVELS) + "}], \"wallets\": {}}";
  write_text(events.store_path(), deep);
  // Two reads follow the damage, yet only one file may be found aside: once moved, the document is
  // not met again by the second read.
  EXPECT_FALSE(events.get_tournament("deep"));
  EXPECT_TRUE(events.list_tournaments().empty());

  const std::vector<fs::path> aside = files_starting(events.store_path().parent_path(), "events_local.json.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(read_text(aside[0]), deep);
  const CreateResult created = events.create_tournament({.product_id = test::TAVLO,
                                                         .start_at = world.clock->now() + 3600,
                                                         .seed_cents = 1000,
                                                         .cap = 8,
                                                         .grace_sec = 60});
  ASSERT_TRUE(created.ok) << created.message;
  // Reading the file back from disk shows that the write after the refusal is parseable, and a
  // list of one shows that the "deep" tournament was not carried over.
  const JsonFileRead stored = read_json_file(events.store_path());
  ASSERT_TRUE(stored.ok) << stored.error;
  EXPECT_EQ(stored.value["tournaments"].size(), 1u);
}

TEST(DeepDocumentsTest, DeepManifestFromTheServerIsRefused) {
  update_testing::UpdateWorld world(true);
  world.write_version("1.0");
  // Version 9.0 is above the installed 1.0, so this manifest would count as an update if it were
  // read. Only the notes are too deep.
  const std::string body = R"({"version": "9.0", "url": "https://cdn.example/p.zip", "sha256": "ab", "notes": )" +
                           nested_lists(LEVELS) + "}";
  world.server.handle("GET", "/v1/client/update", [body](const morlo::testing::FakeRequest&) {
    return morlo::testing::FakeResponse::text(body, 200, "application/json");
  });
  UpdaterOptions options;
  options.default_manifest_url = world.channel.manifest_url();
  auto updater = world.make_updater(std::move(options));
  EXPECT_FALSE(updater->check_for_updates(true));
  EXPECT_FALSE(updater->update_available());
  // The server answered 200, so the text after the prefix has to be the depth error and not a
  // transport failure.
  EXPECT_EQ(updater->last_error(), "manifest_url failed: " + json_depth_error());
  EXPECT_EQ(updater->remote_info(), Json::object());
  // A refused manifest is not asked for a second time within the same check.
  EXPECT_EQ(world.server.requests().size(), 1u);
}

}  // namespace
}  // namespace morlo::services
