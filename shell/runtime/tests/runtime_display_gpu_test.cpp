// shell/runtime/tests/runtime_display_gpu_test.cpp — every page and overlay of the played project
// drawn by draw_client_frame through the real renderer, read back from the X server, written as
// test_output/runtime/<page>.png and checked at a few pixels: the dark Store tab, the one look of
// every page's active tab, the covers, the game page's cards and the dock below them, the black
// description on the About card, the friends list over Home and the opaque confirmation.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <tuple>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/scene/scene_hooks.h"
#include "designer/scene/textures.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/renderer.h"
#include "shell/runtime/scene_draw.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"

namespace morlo::runtime {
namespace {

constexpr int W = 1400;
constexpr int H = 1000;

struct Rgb8 {
  int r, g, b;
};

// At least `min_count` pixels of the design box show the colour (within the tolerance).
struct Probe {
  std::string what;
  double x0, y0, x1, y1;
  Rgb8 color;
  int min_count = 20;
  int tolerance = 6;
};

struct Page {
  const char* name;
  std::vector<std::string> on;
};

const char* const CLOSED = "Friends, Chat closed";

std::vector<Page> pages() {
  return {
      {"login", {"Login"}},
      {"register", {"Register"}},
      {"home", {"Home", CLOSED}},
      {"store", {"Store", CLOSED}},
      {"free_games", {"Free Games", CLOSED}},
      {"game_tavlo", {"Game: 3D Tavlo", CLOSED}},
      {"game_stakkor", {"Game: 3D Stakkor", CLOSED}},
      {"library", {"Library", CLOSED}},
      {"profile", {"Profile", CLOSED}},
      {"settings", {"Settings", CLOSED}},
      {"events", {"Events Base", CLOSED}},
      {"events_create", {"Events: Create", CLOSED}},
      {"events_detail", {"Events: Detail", CLOSED}},
      {"events_match", {"Events: Match", CLOSED}},
      {"events_results", {"Events: Results", CLOSED}},
      {"events_bracket_16", {"Events: Bracket 16", CLOSED}},
      {"events_bracket_128", {"Events: Bracket 128", CLOSED}},
      {"friends_list", {"Home", "Friends List"}},
      {"chat_alone", {"Home", "Chat: Friends Off"}},
      {"chat_beside_list", {"Home", "Chat: Friends On"}},
      {"payment_menu_cards", {"Game: 3D Tavlo", CLOSED, "Payment Methods: payment exists"}},
      {"payment_menu_empty", {"Game: 3D Tavlo", CLOSED, "Payment Methods: no payment exists"}},
      {"purchase_complete", {"Game: 3D Tavlo", CLOSED, "Purchase Complete"}},
      {"card_add_purchase", {"Game: 3D Tavlo", CLOSED, "Add Payment Method: Purchase"}},
      {"card_edit_default", {"Profile", CLOSED, "Edit Payment Method: Default"}},
      {"confirm_purchase", {"Game: 3D Tavlo", CLOSED, "Payment Methods: payment exists", "Purchase: Are you Sure"}},
      {"confirm_password_change", {"Profile", CLOSED, "Change Password"}},
      {"confirm_events", {"Events: Detail", CLOSED, "Events: Are you Sure?"}},
      {"friends_delete_confirm", {"Home", "Friends List", "Friends: Delete Confirm"}},
      {"friends_incoming_request", {"Home", "Friends List", "Friends: Incoming Request"}},
  };
}

void PrintTo(const Page& p, std::ostream* os) { *os << p.name; }

std::filesystem::path shell_dir() { return std::filesystem::path(MORLO_BINARY_DIR) / "shell"; }

Probe around(std::string what, const EditorObject& o, double inset, Rgb8 c, int min_count, int tolerance = 6) {
  const double w = o.kind == model::KIND_TEXTBOX && o.box_width > 0 ? o.box_width : o.rect_w;
  const double h = o.kind == model::KIND_TEXTBOX && o.box_height > 0 ? o.box_height : o.rect_h;
  return {std::move(what), o.x - w / 2 + inset, o.y - h / 2 + inset, o.x + w / 2 - inset, o.y + h / 2 - inset, c,
          min_count, tolerance};
}

// The colour at the centre of a cover file: what its placeholder must show.
Rgb8 cover_centre(const char* file) {
  auto img = scene::decode_image_file(shell_dir() / "assets" / "store" / file);
  if (!img) return {-100, -100, -100};
  const std::size_t i = (static_cast<std::size_t>(img->height / 2) * img->width + img->width / 2) * 4;
  return {img->rgba[i], img->rgba[i + 1], img->rgba[i + 2]};
}

std::vector<Probe> probes_for(const std::string& name, PlayProject& p) {
  std::vector<Probe> out;
  auto need = [&](const char* n) -> const EditorObject& {
    const EditorObject* o = p.find(n);
    if (!o) throw std::runtime_error(std::string("missing object ") + n);
    return *o;
  };
  if (name == "store") {
    out.push_back(around("Store Dark where the light tab was", need("Store"), 2, {54, 54, 54}, 200));
    out.push_back(around("Tavlo cover", need("Tavlo 3D Img"), 10, cover_centre("tavlo_3d.png"), 20, 12));
  }
  if (name == "home") out.push_back(around("Home cover", need("Tavlo 3D Img Home"), 10, cover_centre("tavlo_3d.png"), 20, 12));
  if (name == "game_tavlo") {
    out.push_back(around("light description on the About card", need("Tavlo Description"), 0, {240, 241, 244}, 150, 40));
    out.push_back(around("detail cover", need("Rect 56"), 10, cover_centre("tavlo_3d_detail.png"), 20, 12));
  }
  if (name == "game_tavlo" || name == "game_stakkor") {
    // One dark card for the cover, "About this game" and the price panel.
    const std::string g = name == "game_tavlo" ? "Tavlo" : "Stakkor";
    for (const std::string& card : {g + " Video [Cont]", g + " About Card", g + " Info Card"}) {
      const EditorObject& o = need(card.c_str());
      const double x0 = o.x - o.rect_w / 2;
      out.push_back({card + " in the cards' S1", x0 + 6, o.y - 3, x0 + 12, o.y + 3, {42, 43, 46}, 30});
    }
    // The dock's launchers stand on the page below the cards, as on every page: the page's colour
    // around them, where the price panel used to run under them.
    for (const auto& [what, x, y] : {std::tuple{"left of Friends", 1206.0, 1012.0}, {"between the cards and the dock", 1320.0, 984.0},
                                     {"right of Chat", 1436.0, 1012.0}}) {
      out.push_back({std::string("page background ") + what, x - 3, y - 3, x + 3, y + 3, {31, 32, 34}, 30});
    }
  }
  if (name == "game_tavlo" || name == "game_stakkor") {
    // The paragraph starts on the heading's left edge: the first ink column of each at the same x.
    const std::string g = name == "game_tavlo" ? "Tavlo" : "Stakkor";
    const EditorObject& head = need((g + " About Head").c_str());
    const EditorObject& desc = need((g + " Description").c_str());
    const double left = head.x - head.rect_w / 2;
    out.push_back({"heading's first column", left - 0.5, head.y - 8, left + 1.5, head.y + 8, {240, 241, 244}, 3, 60});
    out.push_back({"paragraph's first column", left - 0.5, desc.y - desc.box_height / 2, left + 1.5,
                   desc.y + desc.box_height / 2, {240, 241, 244}, 3, 60});
    out.push_back({"nothing left of the paragraph", left - 12, desc.y - desc.box_height / 2, left - 3,
                   desc.y + desc.box_height / 2, {42, 43, 46}, 10 * static_cast<int>(desc.box_height), 3});
  }
  // The active tab of every page: the one tab look (the active fill inside the black ring, the green
  // underline, rounded corners showing the top bar).
  const std::pair<const char*, const char*> active_tabs[] = {
      {"home", "Home 3"},           {"store", "Store Dark"},        {"game_tavlo", "Store Dark"},
      {"game_stakkor", "Store Dark"}, {"library", "Library 2"},     {"settings", "Settings 2"},
      {"free_games", "Free Games Tab On"}, {"profile", "Profile Tab On"}, {"events", "Events 4"},
      {"events_create", "Events 4"}, {"events_detail", "Events 4"}, {"events_match", "Events 4"},
      {"events_results", "Events 4"}, {"events_bracket_16", "Events 4"}, {"confirm_events", "Events 4"}};
  // Under the Events confirmation the tab is the page's, dimmed with it to 55 % of its colours.
  const double shown = name == "confirm_events" ? 0.55 : 1;
  const auto dimmed = [&](Rgb8 c) {
    return Rgb8{static_cast<int>(std::lround(c.r * shown)), static_cast<int>(std::lround(c.g * shown)),
                static_cast<int>(std::lround(c.b * shown))};
  };
  for (const auto& [page, tab_name] : active_tabs) {
    if (name != page) continue;
    const EditorObject& tab = need(tab_name);
    const double x0 = tab.x - tab.box_width / 2, y0 = tab.y - tab.box_height / 2;
    const std::string t = std::string(tab_name) + ": ";
    out.push_back({t + "active fill", x0 + 6, tab.y - 8, x0 + 14, tab.y + 8, dimmed({54, 54, 54}), 100});
    out.push_back({t + "green underline", tab.x - 15, tab.y + 10, tab.x + 15, tab.y + 18, dimmed({38, 184, 82}), 60});
    out.push_back({t + "rounded corner", x0, y0, x0 + 1, y0 + 1, dimmed({42, 43, 46}), 3});
  }
  if (name == "friends_list") {
    // The panel's rows in front of Home's cards: the list rows' colour across the list.
    for (const auto& o : p.model->states.front()->objects) {
      if (o->kind == model::KIND_LIST && o->list_type == "friends_search") {
        out.push_back(around("friends list rows over Home", *o, 10, {107, 107, 115}, 200, 8));
      }
    }
  }
  if (name == "confirm_purchase") out.push_back(around("opaque confirmation panel", need("Rect 172"), 30, {42, 43, 46}, 400, 4));
  return out;
}

bool matches(const morlo::testing::CapturedImage& img, int x, int y, Rgb8 want, int tolerance) {
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  const auto px = img.pixel(x, y);
  return std::abs(px[0] - want.r) <= tolerance && std::abs(px[1] - want.g) <= tolerance &&
         std::abs(px[2] - want.b) <= tolerance;
}

int count_matching(const morlo::testing::CapturedImage& img, const Probe& probe, const ViewCrop& v) {
  int n = 0;
  for (int y = static_cast<int>(std::floor(probe.y0 - v.y0)); y <= static_cast<int>(probe.y1 - v.y0); ++y) {
    for (int x = static_cast<int>(std::floor(probe.x0 - v.x0)); x <= static_cast<int>(probe.x1 - v.x0); ++x) {
      if (matches(img, x, y, probe.color, probe.tolerance)) ++n;
    }
  }
  return n;
}

// The row its label's first letter ends on: the baseline, read on a capital, above the underline.
int label_baseline(const morlo::testing::CapturedImage& img, const EditorObject& tab, const ViewCrop& v) {
  const auto ink = [&](int x, int y) {
    const auto p = img.pixel(x, y);
    return (p[0] > 200 && p[1] > 200 && p[2] > 200) ||
           (std::abs(p[0] - 38) < 25 && std::abs(p[1] - 184) < 25 && std::abs(p[2] - 82) < 25);
  };
  const int x0 = static_cast<int>(std::lround(tab.x - tab.box_width / 2 + 8 - v.x0));
  const int x1 = static_cast<int>(std::lround(tab.x + tab.box_width / 2 - 8 - v.x0));
  const int y0 = static_cast<int>(std::lround(tab.y - 12 - v.y0)), y1 = static_cast<int>(std::lround(tab.y + 9 - v.y0));
  for (int x = x0; x <= x1; ++x) {
    int base = -1;
    for (int c = x; c < x + 4; ++c)
      for (int y = y0; y <= y1; ++y)
        if (ink(c, y)) base = std::max(base, y);
    if (base >= 0) return base;
  }
  return -1;
}

class RuntimeDisplayGpuTest : public ::testing::TestWithParam<Page> {
 protected:
  static void SetUpTestSuite() {
    engine::reset_font_folders();
    scene::install_scene_hooks();
    renderer_ = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo runtime frame", engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
  }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> RuntimeDisplayGpuTest::renderer_;

TEST_P(RuntimeDisplayGpuTest, DrawsThePage) {
  const Page page = GetParam();
  ClientContext context;
  context.console = [](std::string_view) {};
  context.shell_dir = shell_dir();
  context.services.is_logged_in = [] { return true; };
  auto project = load_client_model(shell_dir() / "ui_scenes" / "client_ui.json", context);
  ASSERT_TRUE(project);
  ASSERT_EQ(project->store_cover_tex.size(), 6u);
  for (auto& c : project->model->current().conditions) {
    c.active = std::find(page.on.begin(), page.on.end(), c.name) != page.on.end();
  }
  const std::vector<Probe> probes = probes_for(page.name, *project);
  renderer_->engine().clear_rgb = project->client_bg;
  renderer_->set_pixel_camera(
      {.width = project->view.w, .height = project->view.h, .origin_x = project->view.x0, .origin_y = project->view.y0});
  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer_->window)));
  morlo::testing::CapturedImage shot;
  auto all_pass = [&](const morlo::testing::CapturedImage& img) {
    for (const Probe& pr : probes) {
      if (count_matching(img, pr, project->view) < pr.min_count) return false;
    }
    return true;
  };
  // Frames are drawn until every probe holds; the deadline is only a hang guard.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  do {
    draw_client_frame(*renderer_, *project, context);
    renderer_->render_frame({.poll = false});
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer_->window));
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (all_pass(shot)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_GE(shot.width, W);
  ASSERT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "runtime" / (std::string(page.name) + ".png"),
                                        shot.width, shot.height, shot.rgba));
  for (const Probe& pr : probes) {
    EXPECT_GE(count_matching(shot, pr, project->view), pr.min_count) << page.name << ": " << pr.what;
  }
  // Every tab's label on one baseline (within a pixel's rounding), "Library" and "Settings" with
  // their descenders too.
  if (std::find(page.on.begin(), page.on.end(), std::string(CLOSED)) != page.on.end() && page.on.size() == 2) {
    const int store = label_baseline(shot, *project->find("Store"), project->view);
    ASSERT_GT(store, 0) << page.name;
    for (const char* tab : {"Home", "Free Games Nav", "Library", "Events", "Profile", "Settings"}) {
      EXPECT_NEAR(label_baseline(shot, *project->find(tab), project->view), store, 1) << page.name << ": " << tab;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, RuntimeDisplayGpuTest, ::testing::ValuesIn(pages()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace morlo::runtime
