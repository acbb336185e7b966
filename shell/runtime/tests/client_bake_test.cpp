// shell/runtime/tests/client_bake_test.cpp — the bounds of the baked window background, and the
// source run's local copy that only a save which loads may replace.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <limits>

#include "common/files.h"
#include "shell/runtime/client_bake.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::runtime {
namespace {

using testing::active;
using testing::ProjectBuilder;
using testing::TestContext;
namespace fs = std::filesystem;

// One Client size and whether client_bake_size must accept it. The sides are doubles so the table
// can hold 1e12, infinity and NaN, none of which fits an int.
struct SizeCase {
  double w, h;
  bool taken;
};
class BakeBoundsTest : public ::testing::TestWithParam<SizeCase> {};

// Accepted sizes are checked on the computed pixel size alone, with no document loaded. Refused
// finite sizes go on through a full load, with a 1400 x 1000 project already running.
TEST_P(BakeBoundsTest, OversizedClientIsRefusedByTheLoadAndTheRunningProjectStays) {
  const SizeCase c = GetParam();
  EditorObject client{.name = "Client", .kind = std::string(model::KIND_RECTANGLE)};
  client.rect_w = c.w;
  client.rect_h = c.h;
  if (c.taken) {
    const BakeSize size = client_bake_size(client);
    EXPECT_EQ(size.w, static_cast<int>(std::ceil(c.w)));
    EXPECT_EQ(size.h, static_cast<int>(std::ceil(c.h)));
    return;
  }
  EXPECT_THROW(client_bake_size(client), std::runtime_error);
  // One product tests both sides: NaN * 1000 is NaN and 1000 * INF is INF, so both stop here,
  // while 1e12 * 1000 is a finite 1e15 and goes on to the load.
  if (!std::isfinite(c.w * c.h)) return;  // no document holds these: its reader refuses them first

  // At start and on F5 the load raises its message; the project already running is untouched.
  TestContext ctx;
  ProjectBuilder first({"Login"});
  first.rect("Client", 750, 560, 1400, 1000);
  auto running = testing::load(ctx, first);
  ProjectBuilder huge({"Home"});
  huge.rect("Client", 750, 560, c.w, c.h);
  const std::string text = huge.document();
  try {
    load_client_model_from_text(text, "huge.json", ctx.context, {.previous = running.get()});
    // FAIL returns from the test, so the checks below run only after the load has thrown.
    FAIL() << "a " << c.w << " x " << c.h << " Client was baked";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("The \"Client\" object is too large for the window background"),
              std::string::npos)
        << e.what();
  }
  EXPECT_THROW(check_client_project_text(text), std::runtime_error);
  EXPECT_EQ(active(*running), (std::vector<std::string>{"Login"}));
  // ASSERT rather than EXPECT, because the next line dereferences the texture. Its width of 1400
  // comes from the first project's Client.
  ASSERT_TRUE(running->client_bg_tex);
  EXPECT_EQ(running->client_bg_tex->w, 1400);
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();
// The pairs sit right on the limits: 8192 wide passes and 8193 is refused even at a height of 100,
// while at 8192 wide a height of 4050 passes and 4051 is refused.
INSTANTIATE_TEST_SUITE_P(Sizes, BakeBoundsTest,
                         ::testing::Values(SizeCase{1400, 1000, true}, SizeCase{8192, 4050, true},
                                           SizeCase{40000, 40000, false}, SizeCase{20000, 20000, false},
                                           SizeCase{1e12, 1000, false}, SizeCase{1000, 1e12, false},
                                           SizeCase{NaN, 1000, false}, SizeCase{1000, INF, false},
                                           SizeCase{8193, 100, false}, SizeCase{8192, 4051, false}));

// ---- the source run's local copy ------------------------------------------------------------------

class LocalCopyTest : public ::testing::Test {
 protected:
  // Must stay declared before paths, whose initializer reads dir.path().
  morlo::testing::TempDir dir;
  ProjectPaths paths = project_paths(dir.path() / "shell", dir.path() / "designer", false);
  std::string good_copy;
  LocalCopyTest() {
    ProjectBuilder b({"Login"});
    b.rect("Client", 750, 560, 1400, 1000);
    good_copy = b.document();
    fs::create_directories(paths.live.parent_path());
    write_file_atomic(paths.local, good_copy);
  }
  // Dates the live save two hours before the local copy, so a test that expects a replacement also
  // shows that an older file time does not prevent it.
  void save_live(const std::string& text) {
    write_file_atomic(paths.live, text);
    fs::last_write_time(paths.live, fs::last_write_time(paths.local) - std::chrono::hours(2));
  }
  // Lists the whole folder of the local copy, so a temporary or rejected file left beside it
  // breaks the comparison with the single expected name.
  std::vector<std::string> ui_scenes() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(paths.local.parent_path())) names.push_back(e.path().filename().string());
    return names;
  }
};

TEST_F(LocalCopyTest, SaveThatDoesNotLoadKeepsTheGoodCopyAndItsLoadSaysWhy) {
  ProjectBuilder huge({"Home"});
  huge.rect("Client", 750, 560, 40000, 40000);
  // Three ways to fail: JSON cut off halfway, valid JSON whose model is a list of numbers, and a
  // complete document with an oversized Client. The explicit std::string gives the braced list one
  // element type.
  for (const std::string& bad : {good_copy.substr(0, good_copy.size() / 2), std::string("{\"model\": [1, 2]}"),
                                 huge.document()}) {
    save_live(bad);
    const fs::path chosen = sync_local_copy(paths);
    EXPECT_EQ(chosen, paths.live) << "the refused save is what the load then reports on";
    EXPECT_EQ(read_file(paths.local), good_copy);
    EXPECT_EQ(ui_scenes(), std::vector<std::string>{"client_ui.json"});
    TestContext ctx;
    // Accepts any exception type, since the three saves fail for different reasons.
    EXPECT_ANY_THROW(load_client_model(chosen, ctx.context));
  }
}

TEST_F(LocalCopyTest, SaveThatLoadsReplacesTheCopyKeepingItsTime) {
  ProjectBuilder next({"Home"});
  next.rect("Client", 750, 560, 1200, 900);
  save_live(next.document());
  EXPECT_EQ(sync_local_copy(paths), paths.local);
  EXPECT_EQ(read_file(paths.local), next.document());
  // The live file was set two hours back, so a copy merely stamped with the time of writing would
  // not match.
  EXPECT_EQ(fs::last_write_time(paths.local), fs::last_write_time(paths.live));
  EXPECT_EQ(ui_scenes(), std::vector<std::string>{"client_ui.json"});
}

}  // namespace
}  // namespace morlo::runtime
