// tools/client_ui/tests/client_ui_preview_gpu_test.cpp — a preview of every page and overlay of the
// played project: the condition set switched on, the visible objects drawn through the scene library
// at 1400 x 1000 with the pixel camera on the "Client" view (shapes before texts, as the client
// draws), the window read back from the X server, written as test_output/client_ui/<name>.png and a
// few pixels checked. The client's restyling, covers, descriptions and front passes are not drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <X11/Xlib.h>

// GLFW's native accessor, declared by hand: its own header also wants the XRandR headers.
extern "C" {
Window glfwGetX11Window(GLFWwindow* window);
}

#include "designer/scene/list_widget.h"
#include "designer/scene/object_geometry.h"
#include "designer/scene/shape_draw.h"
#include "designer/scene/textbox_draw.h"
#include "shared_engine/font_registry.h"
#include "shared_engine/overlay_redirect.h"
#include "shared_engine/renderer.h"
#include "tests/support/png_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/x11_capture.h"
#include "tools/client_ui/tests/layout_view.h"

namespace morlo::client_ui::testing {
namespace {

using model::EditorObject;

// With the origin below, the window shows the design area from 50 to 1450 across and 60 to 1060
// down, one unit per pixel. Its centre is 50 + 700 = 750 by 60 + 500 = 560, the point
// centre_variant() moves to.
constexpr int W = 1400;
constexpr int H = 1000;
constexpr double VIEW_X0 = 50;
constexpr double VIEW_Y0 = 60;

struct Rgb8 {
  int r, g, b;
};

// BG has to equal the renderer's clear colour, since the background is never drawn as an object.
constexpr Rgb8 BG = {31, 32, 34}, S1 = {42, 43, 46}, S2 = {54, 54, 54}, S3 = {80, 81, 80}, IN = {219, 222, 227},
               ACC = {38, 184, 82}, ERR = {219, 61, 61}, ROWA = {107, 107, 115};

// At least `min_count` pixels of the design box show the colour.
struct Probe {
  const char* what;
  double x0, y0, x1, y1;
  Rgb8 color;
  int min_count = 20;
};

// Seven pixels each way on whole coordinates: x = 290 gives design columns 287 to 293, which are
// window columns 237 to 243. Of those 49 pixels, 20 must match.
Probe at(const char* what, double x, double y, Rgb8 c) { return {what, x - 3, y - 3, x + 3, y + 3, c, 20}; }

struct Preview {
  // Null for the bracket pages, whose name is taken from the number at the end of their condition.
  const char* name;
  // The first entry must be the page's own condition, because the bracket pages read their size
  // from it.
  std::vector<std::string> on;
  std::vector<Probe> probes;
  // For a purchase, the payment menu's variant that the client moves onto the view's centre.
  const char* centred_variant = nullptr;
  // Objects the client hides on this screen (the menu's outer panel and purchase buttons on Profile).
  std::vector<std::string> hidden{};
};

const char* const CLOSED = "Friends, Chat closed";

// GoogleTest finds this overload by the argument's namespace and uses it to print the parameter.
// It falls back to the page's condition when there is no name.
void PrintTo(const Preview& p, std::ostream* os) { *os << (p.name ? p.name : p.on.front()); }

// Adds the probes shared by pages whose surroundings are not darkened. `tabs` is false for the
// sign-in and registration pages, which are not checked for the tab.
std::vector<Probe> with_frame(std::vector<Probe> probes, bool tabs = true) {
  probes.push_back(at("margin background", 62, 600, BG));
  probes.push_back(at("top bar", 1000, 70, S1));
  if (tabs) probes.push_back(at("idle Library tab", 556, 100, S3));
  return probes;
}

// The entries with a "dimmed margin" probe skip with_frame(), because the dim would darken the
// colours it expects. An opacity of 0.45 leaves 0.55 of the background {31, 32, 34}, which rounds
// to {17, 18, 19}. The purchase confirmation keeps with_frame(), as its dim is authored fully
// transparent and draw_layer() skips such objects.
std::vector<Preview> previews() {
  std::vector<Preview> p = {
      {"login", {"Login"}, with_frame({at("sign-in card", 290, 600, S1), at("sign-in button", 320, 672, ACC)}, false)},
      {"register",
       {"Register"},
       with_frame({at("registration card", 290, 760, S1), at("create button", 320, 728, ACC)}, false)},
      {"home", {"Home", CLOSED}, with_frame({at("game card", 720, 750, S1), at("Browse Store", 1142, 334, ACC)})},
      {"store", {"Store", CLOSED}, with_frame({at("game card", 84, 740, S1), at("search field", 1046, 208, IN)})},
      {"free_games", {"Free Games", CLOSED}, with_frame({at("game card", 84, 740, S1), at("cover", 120, 458, S2)})},
      {"game_tavlo",
       {"Game: 3D Tavlo", CLOSED},
       with_frame({at("info card", 900, 900, S1), at("about card", 90, 960, S1), at("cover", 462, 490, S2),
                   at("page under the dock's launchers", 1320, 984, BG)})},
      {"game_stakkor",
       {"Game: 3D Stakkor", CLOSED},
       with_frame({at("info card", 900, 900, S1), at("about card", 90, 960, S1), at("cover", 462, 490, S2),
                   at("page under the dock's launchers", 1320, 984, BG)})},
      {"library", {"Library", CLOSED}, with_frame({at("Play", 137, 393, ACC), at("page background", 700, 600, BG)})},
      {"profile",
       {"Profile", CLOSED},
       with_frame({at("profile card", 90, 640, S1), at("display name field", 340, 344, IN),
                   at("change password", 540, 624, S3)})},
      {"settings",
       {"Settings", CLOSED},
       with_frame({at("display card", 90, 540, S1), at("full screen button", 374, 352, S3)})},
      {"events", {"Events Base", CLOSED}, with_frame({at("create plate", 1165, 208, ACC), at("card", 100, 400, S1)})},
      {"events_create",
       {"Events: Create", CLOSED},
       with_frame({at("form card", 90, 880, S1), at("create button", 270, 824, ACC)})},
      {"events_detail",
       {"Events: Detail", CLOSED},
       with_frame({at("detail card", 90, 640, S1), at("sign up", 906, 760, ACC), at("action card", 680, 900, S3)})},
      {"events_match",
       {"Events: Match", CLOSED},
       with_frame({at("match card", 90, 780, S1), at("check in", 110, 740, ACC)})},
      {"events_results", {"Events: Results", CLOSED}, with_frame({at("slot", 150, 339.5, S2)})},
      {"friends_list",
       {"Home", "Friends List"},
       with_frame({{"list rows", 1030, 600, 1420, 1030, ROWA, 200}, at("game card", 720, 750, S1)})},
      {"chat_alone",
       {"Home", "Chat: Friends Off"},
       with_frame({at("chat panel", 1300, 700, S3), at("compose box", 1100, 970, IN)})},
      {"chat_beside_list",
       {"Home", "Chat: Friends On"},
       with_frame({at("chat panel", 884, 700, S3), at("compose box", 684, 970, IN),
                   {"list rows", 1030, 600, 1420, 1030, ROWA, 200}})},
      {"profile_payment_methods",
       {"Profile", CLOSED, "Payment Methods: payment exists"},
       with_frame({at("default card slot", 110, 804, S2), at("profile card", 90, 640, S1)}),
       nullptr,
       {"Rect 87", "Back 2", "Purchase Game"}},
      {"payment_menu_cards",
       {"Game: 3D Tavlo", CLOSED, "Payment Methods: payment exists"},
       with_frame({at("default card slot", 450, 488, S2), at("buy plate", 875, 676, ACC)}),
       "Payment Methods: payment exists"},
      {"payment_menu_empty",
       {"Game: 3D Tavlo", CLOSED, "Payment Methods: no payment exists"},
       with_frame({at("add card plate", 660, 596, ACC), at("menu panel", 500, 560, S1)}),
       "Payment Methods: no payment exists"},
      {"purchase_complete",
       {"Game: 3D Tavlo", CLOSED, "Purchase Complete"},
       with_frame({at("panel", 500, 600, S1), at("go to library", 580, 640, ACC)})},
      {"card_add_purchase",
       {"Game: 3D Tavlo", CLOSED, "Add Payment Method: Purchase"},
       with_frame({at("panel", 500, 700, S1), at("continue", 610, 624, ACC)})},
      {"card_add_profile",
       {"Profile", CLOSED, "Add Payment Method: Profile"},
       with_frame({at("panel", 500, 700, S1), at("continue", 610, 624, ACC)})},
      {"card_edit_default",
       {"Profile", CLOSED, "Edit Payment Method: Default"},
       with_frame({at("panel", 500, 700, S1), at("delete", 580, 620, ERR)})},
      {"card_edit_secondary",
       {"Profile", CLOSED, "Edit Payment Method: Secondary"},
       with_frame({at("panel", 500, 700, S1), at("make default", 610, 612, ACC)})},
      {"confirm_purchase",
       {"Game: 3D Tavlo", CLOSED, "Purchase: Are you Sure"},
       with_frame({at("panel", 540, 500, S1), at("yes", 610, 604, ACC)})},
      {"confirm_password_change",
       {"Profile", CLOSED, "Change Password"},
       {at("panel", 500, 480, S1), at("update password", 530, 738, ACC), at("dimmed margin", 62, 600, {14, 14, 15})}},
      {"confirm_events",
       {"Events: Detail", CLOSED, "Events: Are you Sure?"},
       {at("panel", 540, 500, S1), at("yes", 610, 612, ACC), at("dimmed margin", 62, 600, {17, 18, 19})}},
      {"friends_delete_confirm",
       {"Home", "Friends List", "Friends: Delete Confirm"},
       {at("panel", 580, 560, S1), at("yes", 630, 604, ERR), at("dimmed margin", 62, 600, {17, 18, 19})}},
      {"friends_incoming_request",
       {"Home", "Friends List", "Friends: Incoming Request"},
       with_frame({at("panel", 570, 160, S1), at("accept", 632, 218, ACC)})},
  };
  // Only the frame is probed here; the slot probes need the loaded project, so the test body adds
  // them through add_bracket_probes().
  for (int n : {16, 32, 64, 128}) {
    const std::string page = "Events: Bracket " + std::to_string(n);
    p.push_back({nullptr, {page, CLOSED}, with_frame({})});
  }
  return p;
}

// The bracket previews probe their first slot and the final, wherever the formulas put them.
void add_bracket_probes(model::ProjectContent& project, int n, std::vector<Probe>& probes) {
  // For n = 16 the looked-up names are "B16 M L0-0 A" and "B16 M F A".
  const std::string b = "B" + std::to_string(n) + " M ";
  for (const auto& [name, color] : {std::pair{b + "L0-0 A", S2}, std::pair{b + "F A", S3}}) {
    EditorObject* o = find(project, name);
    if (o == nullptr) continue;
    const scene::Aabb box = scene::object_aabb(*o);
    // The probe sits just inside the slot's left edge at half its height. A slot whose left edge
    // is 100 and which spans 300 to 320 down is read at 104 to 106 by 309 to 311. That is 9
    // pixels, and 2 are enough.
    const double x = box.x0 + 4, y = (box.y0 + box.y1) / 2;
    probes.push_back({"bracket slot", x, y - 1, x + 2, y + 1, color, 2});
  }
}

// Moves the visible objects of a payment-menu variant so that their bounds centre on the view, as
// the client does for a purchase.
void centre_variant(model::ProjectContent& project, const std::string& variant) {
  // Only visible objects are collected, so the conditions must be switched on before this runs;
  // otherwise the variant's objects would be missing from the group.
  std::vector<EditorObject*> group;
  for (EditorObject* o : project.model.visible_objects()) {
    if (has_tag(*o, variant)) group.push_back(o);
  }
  const auto centre = scene::group_aabb_center(group);
  // A fatal assertion returns from this helper only; the failure is recorded, but the calling test
  // goes on.
  ASSERT_TRUE(centre.has_value());
  for (EditorObject* o : group) {
    // The whole group gets one shift, which keeps its layout: bounds centred on 700, 500 move by
    // 50 and 60. The centre is computed before the loop, so objects already moved do not affect
    // it.
    scene::apply_object_delta(*o, scene::object_pos_snapshot(*o), 750 - centre->x, 560 - centre->y);
  }
}

bool matches(const morlo::testing::CapturedImage& img, int x, int y, Rgb8 want, int tolerance) {
  // Pixels outside the capture count as no match and are never read.
  if (x < 0 || y < 0 || x >= img.width || y >= img.height) return false;
  const auto p = img.pixel(x, y);
  return std::abs(p[0] - want.r) <= tolerance && std::abs(p[1] - want.g) <= tolerance &&
         std::abs(p[2] - want.b) <= tolerance;
}

int count_matching(const morlo::testing::CapturedImage& img, const Probe& probe) {
  int n = 0;
  // The lower end is floored and the upper end cut to a whole number, and both are included. The
  // box around y = 339.5 runs from 336.5 to 342.5, which gives window rows 276 to 282.
  for (int y = static_cast<int>(std::floor(probe.y0 - VIEW_Y0)); y <= static_cast<int>(probe.y1 - VIEW_Y0); ++y) {
    for (int x = static_cast<int>(std::floor(probe.x0 - VIEW_X0)); x <= static_cast<int>(probe.x1 - VIEW_X0); ++x) {
      // The fixed tolerance of 6 per channel is well below the distance between the palette's
      // greys: BG and S1 differ by at least 11 in each channel.
      if (matches(img, x, y, probe.color, 6)) ++n;
    }
  }
  return n;
}

// The client's passes: the page in the base pass, the Friends/Chat dock and then the dialogs and
// purchase windows in front of it. An object belongs to a front layer when all its tags do.
int front_layer(const EditorObject& o) {
  // Static, so the list is built once although the function runs for each object in every pass.
  static const std::vector<std::string> dialogs = {
      "Friends: Delete Confirm", "Friends: Incoming Request", "Change Password", "Wrong password",
      "Passwords Dont Match", "Payment Methods: no payment exists", "Payment Methods: payment exists",
      "Purchase Complete", "Purchase: Are you Sure", "Add Payment Method: Purchase", "Add Payment Method: Profile",
      "Edit Payment Method: Default", "Edit Payment Method: Secondary", "Events: Are you Sure?"};
  auto all_in = [&](const std::vector<std::string>& set) {
    // The emptiness check is needed because std::all_of is true for an empty range; without it,
    // untagged objects would land in the front layer instead of the page.
    return !o.condition_tags.empty() && std::all_of(o.condition_tags.begin(), o.condition_tags.end(), [&](const auto& t) {
      return std::find(set.begin(), set.end(), t) != set.end();
    });
  };
  // An object tagged only "Events: Are you Sure?" goes to layer 2, while one that also carries
  // "Events: Detail" stays in the base layer, because that tag is not in the dialog set.
  if (all_in(dialogs)) return 2;
  if (all_in(friends_chat_modes())) return 1;
  return 0;
}

// Within a layer, shapes before texts: rectangles, then triangles and lists, then texts, then lines.
// "Client" is the view and the background, never an object.
void draw_layer(engine::DrawApi& renderer, const std::vector<EditorObject*>& visible, int layer) {
  // Goes through the whole list once per kind, so the order of the calls below decides what is
  // drawn over what, while objects of one kind keep their order in `visible`.
  auto pass = [&](std::string_view kind) {
    for (EditorObject* o : visible) {
      // Fully transparent objects are left out here, and this is also how the objects in a
      // preview's `hidden` list disappear.
      if (o->kind != kind || o->name == "Client" || o->transparency <= 0 || front_layer(*o) != layer) continue;
      if (kind == model::KIND_RECTANGLE) scene::draw_rectangle(renderer, *o);
      if (kind == model::KIND_TRIANGLE) scene::draw_triangle(renderer, *o);
      // The time is fixed at zero, so lists are drawn for the same moment in each frame and
      // repeated captures can be compared with the same probes.
      if (kind == model::KIND_LIST) scene::draw_list(renderer, *o, {.now_seconds = 0.0});
      if (kind == model::KIND_TEXTBOX) scene::draw_textbox(renderer, *o);
      if (kind == model::KIND_LINE) scene::draw_line(renderer, *o);
    }
  };
  pass(model::KIND_RECTANGLE);
  pass(model::KIND_TRIANGLE);
  pass(model::KIND_LIST);
  pass(model::KIND_TEXTBOX);
  pass(model::KIND_LINE);
}

// Called again before each rendered frame. The page goes straight to the renderer; the dock and
// the dialogs go through the redirect, with the dialogs last so that they come out above the dock.
void draw_visible(engine::VulkanRenderer& renderer, model::ProjectContent& project) {
  const std::vector<EditorObject*> visible = project.model.visible_objects();
  draw_layer(renderer, visible, 0);
  engine::OverlayRedirect front(renderer);
  draw_layer(front, visible, 1);
  draw_layer(front, visible, 2);
}

// The cases share one window. Its clear colour and camera are set once, because the view is the
// same for every preview.
class ClientUiPreviewGpuTest : public ::testing::TestWithParam<Preview> {
 protected:
  static void SetUpTestSuite() {
    engine::reset_font_folders();
    renderer_ = std::make_unique<engine::VulkanRenderer>(
        W, H, "Morlo played project preview",
        engine::RendererOptions{.pixel_camera = true, .lock_aspect = false});
    // The same values as BG. The "Client" object is skipped in drawing, so this colour is what the
    // margin probes see wherever nothing covers the page.
    renderer_->engine().clear_rgb = Rgb{31 / 255.0, 32 / 255.0, 34 / 255.0};
    // A view of 1400 x 1000 units in a window of as many pixels gives the one-to-one scale that
    // count_matching() depends on.
    renderer_->set_pixel_camera({.width = 1400.0, .height = 1000.0, .origin_x = VIEW_X0, .origin_y = VIEW_Y0});
  }
  static void TearDownTestSuite() {
    // Nothing is closed if the renderer was never built; the reset releases it before the
    // program's statics are destroyed.
    if (renderer_) renderer_->close();
    renderer_.reset();
  }
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> ClientUiPreviewGpuTest::renderer_;

TEST_P(ClientUiPreviewGpuTest, DrawsThePage) {
  // Copied because the bracket pages append probes to it.
  Preview preview = GetParam();
  // Read anew for each case, since the steps below move and hide objects and must not affect the
  // next preview.
  model::ProjectContent project = read_back_project();
  std::string name = preview.name ? preview.name : "";
  if (name.empty()) {
    const std::string page = preview.on.front();
    // "Events: Bracket 16" yields the text after its last space, "16", and so the file name
    // bracket_16.
    const int n = std::stoi(page.substr(page.rfind(' ') + 1));
    name = "bracket_" + std::to_string(n);
    add_bracket_probes(project, n, preview.probes);
  }
  // Has to come before centre_variant(), which looks only at visible objects.
  switch_on(project, preview.on);
  if (preview.centred_variant) centre_variant(project, preview.centred_variant);
  for (const std::string& hidden : preview.hidden) {
    EditorObject* o = find(project, hidden);
    // Stops the case when a listed name no longer exists, rather than dereferencing null or
    // leaving the object in the picture.
    ASSERT_NE(o, nullptr) << hidden;
    o->transparency = 0;
  }

  // The window has to be on screen before its contents can be read back from the X server.
  ASSERT_TRUE(morlo::testing::wait_until_mapped(glfwGetX11Window(renderer_->window)));
  morlo::testing::CapturedImage shot;
  auto all_probes_pass = [&](const morlo::testing::CapturedImage& img) {
    for (const Probe& p : preview.probes) {
      if (count_matching(img, p) < p.min_count) return false;
    }
    return true;
  };
  // An early frame may not show the finished page yet, so frames are drawn until all probes pass
  // or four seconds are over. The do-while draws at least one frame in any case.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  do {
    draw_visible(*renderer_, project);
    renderer_->render_frame();
    auto captured = morlo::testing::capture_x11_window(glfwGetX11Window(renderer_->window));
    // Only captures of the full size are kept, so the probes' offsets stay within the picture and
    // a later bad capture does not replace a good one.
    if (captured.ok && captured.image.width >= W && captured.image.height >= H) {
      shot = std::move(captured.image);
      if (all_probes_pass(shot)) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < deadline);
  ASSERT_GE(shot.width, W);
  // Saved before the final checks, so the picture exists for a failing page as well.
  ASSERT_TRUE(morlo::testing::write_png(morlo::testing::test_output_dir() / "client_ui" / (name + ".png"), shot.width,
                                        shot.height, shot.rgba));
  // Counts again on the last kept picture to report each failing probe by its description; after a
  // timeout this is where the failure shows.
  for (const Probe& p : preview.probes) {
    EXPECT_GE(count_matching(shot, p), p.min_count) << name << ": " << p.what;
  }
}

// The condition text holds a colon and spaces, which GoogleTest does not allow in a test name, so
// the bracket pages get "bracket_" and their number, the same as their PNG.
INSTANTIATE_TEST_SUITE_P(Pages, ClientUiPreviewGpuTest, ::testing::ValuesIn(previews()), [](const auto& info) {
  if (info.param.name) return std::string(info.param.name);
  const std::string& page = info.param.on.front();
  return "bracket_" + page.substr(page.rfind(' ') + 1);
});

}  // namespace
}  // namespace morlo::client_ui::testing
