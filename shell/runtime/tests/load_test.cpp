// shell/runtime/tests/load_test.cpp — reading and patching the played project: start conditions,
// the named controls' hitboxes, the view crop and the baked background, and loads that fail.
#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <thread>

#include "designer/model/layer_colors.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::runtime {
namespace {

using testing::active;
using testing::ProjectBuilder;
using testing::TestContext;

// Loads projects built in memory and checks what the load changed in them, then covers where the
// project file is found on disk. A load reads the session to choose the start conditions, patches
// known controls by name, and derives the view and background from the "Client" object. An earlier
// project can be passed in to supply values the new one lacks, and it must stay usable when the
// new load fails. Library refreshes run in the background, so those tests wait for them before
// reading what was printed.
enum class Session { In, Out, Failing };

struct StartCase {
  const char* name;
  Session session;
  std::vector<std::string> conditions;
  // Names of the conditions that are on after the load, in the order the project lists them.
  std::vector<std::string> expected;
};

class StartConditionsTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartConditionsTest, SessionPicksTheStartPages) {
  TestContext ctx;
  const Session s = GetParam().session;
  // The answer comes from a copy of the case's session value. In the failing case the exception is
  // raised inside the load, which has to absorb it.
  ctx.context.services.is_logged_in = [s]() -> bool {
    if (s == Session::Failing) throw std::runtime_error("session file unreadable");
    return s == Session::In;
  };
  ProjectBuilder b(GetParam().conditions);
  auto p = testing::load(ctx, b);
  EXPECT_EQ(active(*p), GetParam().expected);
}

// The signed-in case also has "Store", which stays off: only "Home" and the closed panel mode
// start. In the last case none of the preferred names exist, so the first condition is switched on
// to avoid an empty screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartConditionsTest,
    ::testing::Values(
        StartCase{"signed_in", Session::In, {"Login", "Home", "Store", "Friends, Chat closed"}, {"Home", "Friends, Chat closed"}},
        StartCase{"signed_out", Session::Out, {"Login", "Home", "Friends, Chat closed"}, {"Login"}},
        // A session that cannot be read is a signed-out one: the sign-in page, never the pages.
        StartCase{"failing_check_is_signed_out", Session::Failing, {"Login", "Home", "Friends, Chat closed"}, {"Login"}},
        StartCase{"none_wanted_first_on", Session::Out, {"Alpha", "Beta"}, {"Alpha"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LoadPatchTest, NamedControlsGetTheirHitboxesAndActions) {
  TestContext ctx;
  ProjectBuilder b({"Login", "Home", "Store", "Friends List", "Friends, Chat closed", "Chat: Friends On"});
  // Carries a panel tag and a page tag at once, the one combination here that makes the load strip
  // the page tag.
  auto& toggle = b.rect("Chat 2", 100, 700, 40, 40, {"Friends, Chat closed", "Home"});
  (void)toggle;
  b.rect("Send", 200, 700, 40, 40, {"Chat: Friends On"});
  b.rect("Rect 59", 1400, 30, 20, 20, {"Home"});
  auto& nav = b.text("Store 2", "Store", 300, 600, {"Home"});
  // This authored action must vanish: the load replaces it with the pair that leaves the current
  // page and opens "Store".
  nav.hitbox_actions = {Json{{"type", "navigate"}, {"event", "click"}}};
  b.text("Loose Store Label", "Store", 400, 80);
  b.text("Profile", "Profile", 300, 400, {"Profile"});
  auto& p2 = b.rect("Purchase 2", 500, 500, 100, 40, {"Store"});
  // The field holds opacity, so 0 means invisible. It is set before the load because a control
  // authored invisible gets no hitbox and loses its actions, unlike "Purchase" below.
  p2.transparency = 0;
  p2.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Home"}, {"mode", "on"}}};
  b.rect("Purchase", 600, 500, 100, 40, {"Store"});
  auto& pay = b.text("Back", "Back", 700, 500, {"Purchase: Card"});
  pay.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Home"}, {"mode", "on"}}};
  b.text("Full Screen", "Full Screen", 700, 600, {"Settings"});
  // One list starts empty and one has a row: the load fills only the empty one and leaves authored
  // rows alone.
  EditorObject list{.name = "Friends", .kind = std::string(model::KIND_LIST)};
  b.add(list);
  EditorObject kept{.name = "Kept", .kind = std::string(model::KIND_LIST)};
  kept.list_items = {{"ann", "1"}};
  b.add(kept);
  b.text("Client Name", "Vantor", 100, 30);

  auto p = testing::load(ctx, b);
  auto* chat2 = p->find("Chat 2");
  // The pointer and the action count are asserted, not just expected, because the lines below
  // would otherwise read through null or past the end.
  ASSERT_TRUE(chat2 && chat2->has_hitbox && chat2->hitbox_defaults_seeded);
  ASSERT_EQ(chat2->hitbox_actions.size(), 2u);
  // The toggle first switches on the new panel mode and then switches off the closed one.
  EXPECT_EQ(chat2->hitbox_actions[0]["condition_id"], "Chat: Friends Off");
  EXPECT_EQ(chat2->hitbox_actions[0]["mode"], "on");
  EXPECT_EQ(chat2->hitbox_actions[1]["condition_id"], "Friends, Chat closed");
  EXPECT_EQ(chat2->hitbox_actions[1]["mode"], "off");
  // The panel object loses its page tag.
  EXPECT_EQ(chat2->condition_tags, (model::TextList{"Friends, Chat closed"}));
  EXPECT_TRUE(ctx.printed("[client] Chat/Friends untagged from pages (1)"));
  EXPECT_TRUE(p->find("Send")->has_hitbox && p->find("Send")->hitbox_actions.empty());
  // Losing its only tag takes the control off the "Home" page, so it no longer depends on any
  // condition.
  EXPECT_TRUE(p->find("Rect 59")->condition_tags.empty());
  EXPECT_TRUE(p->find("Rect 59")->has_hitbox);

  auto* store2 = p->find("Store 2");
  ASSERT_EQ(store2->hitbox_actions.size(), 2u);
  // Order matters: the page the object belongs to is left first, then the target is switched on.
  EXPECT_EQ(store2->hitbox_actions[0]["type"], "disable_current_condition");
  EXPECT_EQ(store2->hitbox_actions[1]["condition_id"], "Store");
  EXPECT_EQ(p->find("Loose Store Label")->hitbox_actions.size(), 2u);
  EXPECT_FALSE(p->find("Profile")->has_hitbox) << "the Profile page's own label is no tab";

  EXPECT_FALSE(p->find("Purchase 2")->has_hitbox) << "authored fully transparent";
  EXPECT_TRUE(p->find("Purchase 2")->hitbox_actions.empty());
  EXPECT_TRUE(p->find("Purchase")->has_hitbox);
  EXPECT_TRUE(p->find("Back")->has_hitbox);
  EXPECT_TRUE(p->find("Back")->hitbox_actions.empty()) << "purchase-tagged payment controls lose their actions";
  EXPECT_TRUE(p->find("Full Screen")->has_hitbox);

  EXPECT_FALSE(p->find("Friends")->list_items.empty());
  EXPECT_EQ(p->find("Kept")->list_items, (model::TextRows{{"ann", "1"}}));
  EXPECT_EQ(p->find("Client Name")->text, "Morlo");
  // The load also installs the rules that make pages and panel modes keep each other on the model.
  EXPECT_TRUE(persist_installed(*p));
}

TEST(ViewCropTest, ClientObjectCropsAndBakes) {
  TestContext ctx;
  ProjectBuilder b;
  // Positions are centres, so the crop starts at 750 - 700 = 50 and 560 - 500 = 60.
  auto& client = b.rect("Client", 750, 560, 1400, 1000);
  // Larger than the shape allows; the baked radius is cut to half the shorter side, 1000 / 2 =
  // 500.
  client.corner_radius = 900;
  client.rect_layers = 3;
  client.rect_layer_colors = {ColorSpec::solid({0.1, 0.2, 0.3}), ColorSpec::solid({1, 0, 0}), ColorSpec::solid({0, 1, 0})};
  // Gaps add up from the outside in: the second layer starts 6 pixels from the edge, the third at
  // 6 + 2 = 8.
  client.rect_layer_gaps = {6, 2};
  auto p = testing::load(ctx, b);
  EXPECT_DOUBLE_EQ(p->view.x0, 50);
  EXPECT_DOUBLE_EQ(p->view.y0, 60);
  EXPECT_DOUBLE_EQ(p->view.w, 1400);
  EXPECT_DOUBLE_EQ(p->view.h, 1000);
  EXPECT_EQ(p->client_bg, (Rgb{0.1, 0.2, 0.3}));
  ASSERT_TRUE(p->client_bg_tex);
  EXPECT_EQ(p->client_bg_tex->key, "client_bg_1400x1000");
  EXPECT_DOUBLE_EQ(p->client_bg_tex->radius, 500);
  EXPECT_TRUE(ctx.printed("[client] baked Client texture 1400x1000"));
  const auto& px = *p->client_bg_tex->rgba;
  auto at = [&](int x, int y) {
    // Four bytes per pixel, rows stored top to bottom without padding. The cast widens the row
    // before multiplying.
    const std::size_t i = (static_cast<std::size_t>(y) * 1400 + x) * 4;
    return std::array<int, 4>{px[i], px[i + 1], px[i + 2], px[i + 3]};
  };
  // Opaque corners, the outer colour (0.3 rounds half to even); first shell from inset 6, second from 8.
  EXPECT_EQ(at(0, 0), (std::array<int, 4>{26, 51, 76, 255}));
  EXPECT_EQ(at(5, 500), (std::array<int, 4>{26, 51, 76, 255}));
  EXPECT_EQ(at(6, 500), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(7, 500), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(8, 500), (std::array<int, 4>{0, 255, 0, 255}));
  // The right side mirrors the left: the last column is 1399, and 1399 - 6 = 1393 is the outermost
  // red pixel. Row 500 is at mid-height, so the rounded corners do not shift these borders.
  EXPECT_EQ(at(1393, 500), (std::array<int, 4>{255, 0, 0, 255}));
  EXPECT_EQ(at(1394, 500), (std::array<int, 4>{26, 51, 76, 255}));
}

TEST(ViewCropTest, FractionalWidthRoundsUp) {
  EditorObject client{.name = "Client", .kind = std::string(model::KIND_RECTANGLE)};
  // The half pixel rounds up to a whole texture column, and the cache key uses the rounded size,
  // not the authored one.
  client.rect_w = 1399.5;
  client.rect_h = 1000;
  auto tex = bake_client_background_texture(client, DEFAULT_CLIENT_BG);
  ASSERT_TRUE(tex);
  EXPECT_EQ(tex->w, 1400);
  EXPECT_EQ(tex->key, "client_bg_1400x1000");
}

TEST(ViewCropTest, WithoutClientTheWholeSceneAndTheEarlierColour) {
  TestContext ctx;
  ProjectBuilder first;
  auto& client = first.rect("Client", 750, 560, 1400, 1000);
  client.rect_layer_colors = {ColorSpec::solid({0.5, 0.5, 0.5})};
  auto p1 = testing::load(ctx, first);
  ProjectBuilder second;
  second.rect("Panel", 100, 100, 10, 10);
  // scene_w 0: the earlier scene size stays.
  model::EditorSettings settings;
  std::string doc = second.document(0, 0);
  // The earlier project is passed as a plain pointer and must be alive during the call. It
  // supplies the colour and the scene size, but neither its 1400 by 1000 crop nor its baked
  // texture.
  auto p2 = load_client_model_from_text(doc, "b.json", ctx.context, {.previous = p1.get()});
  EXPECT_EQ(p2->view.w, 1500);
  EXPECT_EQ(p2->view.h, 1500);
  EXPECT_EQ(p2->client_bg, (Rgb{0.5, 0.5, 0.5}));
  EXPECT_FALSE(p2->client_bg_tex);
  ProjectBuilder third;
  // Without an earlier project there is no colour to inherit, so the default applies.
  auto p3 = testing::load(ctx, third);
  EXPECT_EQ(p3->client_bg, DEFAULT_CLIENT_BG);
}

TEST(LoadFailureTest, MissingFileAndBadTextRaiseWithoutTouchingTheCaller) {
  TestContext ctx;
  EXPECT_THROW(load_client_model("/nonexistent/client_ui.json", ctx.context), std::runtime_error);
  // The text breaks off inside an array. The parser chooses the exception type, so any type is
  // accepted.
  EXPECT_ANY_THROW(load_client_model_from_text("{\"model\": [", "bad.json", ctx.context));
  ProjectBuilder b({"Login"});
  auto running = testing::load(ctx, b);
  std::unique_ptr<PlayProject> next;
  try {
    // The exception leaves before the assignment, so the pointer stays null and a caller can keep
    // running the project it already has.
    next = load_client_model_from_text("not json", "bad.json", ctx.context, {.previous = running.get()});
  } catch (...) {
  }
  EXPECT_FALSE(next);
  EXPECT_EQ(active(*running), (std::vector<std::string>{"Login"}));
}

TEST(LoadTest, LibraryRefreshDoesNotBlockTheLoad) {
  TestContext ctx;
  ctx.context.services.is_logged_in = [] { return true; };
  // The refresh cannot finish until the test opens the latch. If the load ran it inline, the test
  // would hang here instead of passing by luck of timing.
  std::latch release(1);
  std::atomic<bool> ran{false};
  ctx.context.services.refresh_library = [&] {
    release.wait();
    ran = true;
  };
  ProjectBuilder b({"Home"});
  auto p = testing::load(ctx, b);
  EXPECT_FALSE(ran.load()) << "the load returned while the refresh still waited";
  release.count_down();
  // The background work uses the latch and the flag by reference, so it must end before these
  // locals go out of scope. Waiting also makes the printed line certain to be there.
  ctx.context.wait_background();
  EXPECT_TRUE(ran.load());
  EXPECT_TRUE(ctx.printed("[client] library synced from API"));
}

TEST(LoadTest, LibraryRefreshFailureIsPrinted) {
  TestContext ctx;
  ctx.context.services.is_logged_in = [] { return true; };
  ctx.context.services.refresh_library = [] { throw std::runtime_error("offline"); };
  ProjectBuilder b({"Home"});
  auto p = testing::load(ctx, b);
  // The failure is reported from background work, so reading the output before this wait would
  // race with it.
  ctx.context.wait_background();
  EXPECT_TRUE(ctx.printed("[client] library sync: offline"));
}

TEST(LoadTest, UpdateCheckStartsUnlessTheChannelSaysNo) {
  for (bool on_launch : {true, false}) {
    TestContext ctx;
    int started = 0;
    ctx.context.services.check_on_launch = [on_launch] { return on_launch; };
    ctx.context.services.check_async = [&] {
      ++started;
      std::promise<bool> done;
      // The future is ready before it is handed over, so nothing can block on an update check that
      // never ends.
      done.set_value(false);
      return done.get_future();
    };
    ProjectBuilder b;
    auto p = testing::load(ctx, b);
    EXPECT_EQ(started, on_launch ? 1 : 0);
  }
}

TEST(LoadTest, PageTargetTakesNameThenActionThenText) {
  // The trailing number is dropped from the name before it is compared with the pages.
  EditorObject named{.name = "Store 9"};
  EXPECT_EQ(page_target_from_object(&named), "Store");
  EditorObject acted{.name = "Go"};
  // "Go" names no page, so the actions are tried next. Type and mode ignore case, the
  // older-looking key is accepted beside "condition_id", spaces are trimmed, and the first usable
  // action beats the later "Home".
  acted.hitbox_actions = {Json{{"type", "Set_Condition"}, {"condition", " Library "}, {"mode", "TRUE"}},
                          Json{{"type", "condition"}, {"condition_id", "Home"}, {"mode", "on"}}};
  EXPECT_EQ(page_target_from_object(&acted), "Library");
  EditorObject hover{.name = "Go"};
  // An action tied to hovering does not count as navigation, so the search moves on to the trimmed
  // label.
  hover.hitbox_actions = {Json{{"type", "condition"}, {"condition_id", "Home"}, {"event", "hover"}}};
  hover.text = " Settings ";
  EXPECT_EQ(page_target_from_object(&hover), "Settings");
  EditorObject none{.name = "Go"};
  EXPECT_EQ(page_target_from_object(&none), "");
  EXPECT_EQ(page_target_from_object(nullptr), "");
}

}  // namespace
}  // namespace morlo::runtime

namespace morlo::runtime {
namespace {

TEST(ProjectPathsTest, LiveSaveFirstThenTheLocalCopy) {
  morlo::testing::TempDir dir;
  const ProjectPaths paths = project_paths(dir.path() / "shell", dir.path() / "designer", false);
  EXPECT_EQ(paths.live, dir.path() / "designer/games/new_game/project.json");
  try {
    resolve_project_path(paths);
    FAIL() << "no project yet";
  } catch (const std::runtime_error& e) {
    // The error lists both candidates in the order they are tried, the live save before the local
    // copy.
    EXPECT_EQ(std::string(e.what()), "No client UI project found.\n  tried: " + paths.live.string() +
                                         "\n  tried: " + paths.local.string());
  }
  // Opening a file for writing does not create its folders. The inner scope then closes the
  // stream, so the content is on disk before it is read.
  std::filesystem::create_directories(paths.live.parent_path());
  { std::ofstream(paths.live) << "{\"model\": {}}"; }
  EXPECT_EQ(resolve_project_path(paths), paths.live);
  // Backdating by five hours makes the check below meaningful: a copy stamped with the current
  // time could not match by accident.
  std::filesystem::last_write_time(paths.live, std::filesystem::file_time_type::clock::now() - std::chrono::hours(5));
  EXPECT_EQ(sync_local_copy(paths), paths.local);
  EXPECT_EQ(std::filesystem::last_write_time(paths.local), std::filesystem::last_write_time(paths.live));
  // Naming the local copy as the source must return it untouched, since copying a file onto itself
  // would fail or damage it.
  EXPECT_EQ(sync_local_copy(paths, paths.local), paths.local) << "the same file is not copied onto itself";
  std::filesystem::remove(paths.live);
  EXPECT_EQ(resolve_project_path(paths), paths.local);
}

TEST(ProjectPathsTest, InstalledBuildHasNoLiveSave) {
  const ProjectPaths paths = project_paths("/opt/morlo", "/opt/morlo/designer", true);
  EXPECT_TRUE(paths.live.empty());
  try {
    resolve_project_path(paths);
  } catch (const std::runtime_error& e) {
    // The empty live path is printed as a dot. The line break in the searched text makes sure the
    // dot is the whole entry and not the start of a longer path.
    EXPECT_NE(std::string(e.what()).find("tried: .\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace morlo::runtime
