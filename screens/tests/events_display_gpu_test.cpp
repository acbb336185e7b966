// screens/tests/events_display_gpu_test.cpp — the Events screens drawn through the client's frame
// on the real renderer against the tournament service, one picture per state, checked by sampled
// pixels: the cards, the list and its wheel, the form and its messages, the confirmation, the detail
// screen with and without the game, the match screen, the automatic start, and both brackets.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "designer/scene/list_layout.h"
#include "screens/tests/display_capture.h"
#include "screens/tests/events_fixture.h"
#include "tests/support/temp_dir.h"

namespace morlo::screens {
namespace {

using testing::EventsWorld;
using Pixel = std::array<std::uint8_t, 4>;

constexpr int W = 1400;
constexpr int H = 1000;

class EventsDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = testing::open_display_renderer(W, H, "Morlo events");
  }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  void SetUp() override {
    slots.events = &w.ui;
    w.ctx.context.slots = &slots;
    w.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  }

  // Prepares and draws frames until the capture is whole, writes it and hands it back.
  morlo::testing::CapturedImage frame(const std::string& name) {
    auto& p = *w.project;
    return testing::capture_client_frame(*renderer_, p, w.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "events" / (name + ".png"),
                                         [this, &p] { w.ui.prepare(p); });
  }

  // How many pixels of a design box answer the test.
  int count(const morlo::testing::CapturedImage& img, Box b, const std::function<bool(const Pixel&)>& test) {
    int n = 0;
    for (int y = static_cast<int>(b.y0); y <= static_cast<int>(b.y1); ++y)
      for (int x = static_cast<int>(b.x0); x <= static_cast<int>(b.x1); ++x) {
        const int px = static_cast<int>(std::lround(x - w.project->view.x0));
        const int py = static_cast<int>(std::lround(y - w.project->view.y0));
        if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
        n += test(img.pixel(px, py));
      }
    return n;
  }
  Box around(double x, double y, double hw, double hh) { return {x - hw, y - hh, x + hw, y + hh}; }
  Box box_of(std::string_view name) {
    const auto b = object_box(w.project->find(name));
    EXPECT_TRUE(b) << name;
    return b.value_or(Box{});
  }
  std::function<bool(const Pixel&)> not_bg() {
    const Rgb bg = w.project->client_bg;
    return [bg](const Pixel& p) {
      return std::abs(p[0] - bg[0] * 255) + std::abs(p[1] - bg[1] * 255) + std::abs(p[2] - bg[2] * 255) > 30;
    };
  }
  // What is left of a box's lit pixels between two pictures, their median: 0.55 under one 45 % dim,
  // about 0.3 under two, 1 where nothing dims them.
  double left_of_light(const morlo::testing::CapturedImage& before, const morlo::testing::CapturedImage& after, Box b) {
    std::vector<double> left;
    for (int y = static_cast<int>(b.y0); y <= static_cast<int>(b.y1); y += 2)
      for (int x = static_cast<int>(b.x0); x <= static_cast<int>(b.x1); x += 2) {
        const int px = static_cast<int>(std::lround(x - w.project->view.x0));
        const int py = static_cast<int>(std::lround(y - w.project->view.y0));
        if (px < 0 || py < 0 || px >= before.width || py >= before.height) continue;
        const Pixel p = before.pixel(px, py), q = after.pixel(px, py);
        const int lit = p[0] + p[1] + p[2];
        if (lit >= 150) left.push_back((q[0] + q[1] + q[2]) / static_cast<double>(lit));
      }
    if (left.empty()) return -1;
    std::nth_element(left.begin(), left.begin() + static_cast<std::ptrdiff_t>(left.size() / 2), left.end());
    return left[left.size() / 2];
  }
  static bool red(const Pixel& p) { return p[0] > 150 && p[1] < 80 && p[2] < 80; }
  static bool grey(const Pixel& p) { return p[0] > 150 && p[0] < 215 && std::abs(p[0] - p[2]) < 30 && p[1] > 150; }
  static bool white(const Pixel& p) { return p[0] > 220 && p[1] > 220 && p[2] > 220; }
  static int differing(const morlo::testing::CapturedImage& a, const morlo::testing::CapturedImage& b) {
    int n = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.rgba.size(), b.rgba.size()); i += 4)
      n += std::abs(a.rgba[i] - b.rgba[i]) + std::abs(a.rgba[i + 1] - b.rgba[i + 1]) > 40;
    return n;
  }

  EventsWorld w;
  runtime::ScreenSlots slots;
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> EventsDisplayGpuTest::renderer_;

TEST_F(EventsDisplayGpuTest, HomeCardsTheListAndItsWheel) {
  for (int i = 0; i < 20; ++i) w.bob_creates(3600 + 600 * i, 16, i % 2 ? services::test::STAKKOR : services::test::TAVLO);
  w.show({"Home"});
  const auto home = frame("01_home_cards");
  ASSERT_FALSE(w.ui.home_list().hits().empty());
  const Box card = w.ui.home_list().hits().front().box;
  EXPECT_GT(count(home, card, not_bg()), 200) << "no Home card drawn";

  w.show({COND_EVENTS});
  w.ui.on_events_nav(*w.project);
  const auto list = frame("02_events_list");
  ASSERT_GE(w.ui.events_list().hits().size(), 4u);
  EXPECT_GT(count(list, w.ui.events_list().hits()[1].box, not_bg()), 200) << "no card in the second column";

  const auto clip = *w.ui.events_list().clip_box(*w.project);
  w.ui.handle_wheel(*w.project, (clip.x0 + clip.x1) / 2, (clip.y0 + clip.y1) / 2, -3);
  EXPECT_DOUBLE_EQ(w.ui.events_list().scroll, 144);
  const auto scrolled = frame("03_events_list_wheel");
  EXPECT_GT(differing(list, scrolled), 1000) << "the wheel moved nothing on screen";
  // Nothing of the cards shows below the window.
  const auto below = count(scrolled, {clip.x0 + 20, clip.y1 + 6, clip.x1 - 20, clip.y1 + 14}, not_bg());
  EXPECT_LT(below, 40);
}

TEST_F(EventsDisplayGpuTest, AnEmptyListSaysHowToStartOne) {
  w.show({COND_EVENTS});
  w.ui.on_events_nav(*w.project);
  const auto empty = frame("02_events_list_empty");
  const auto clip = *w.ui.events_list().clip_box(*w.project);
  // The line's letters stand in the frame's top band, not on a bare frame.
  EXPECT_GT(count(empty, {clip.x0 + 20, clip.y0 + 30, clip.x1 - 20, clip.y0 + 110}, white), 100);
}

TEST_F(EventsDisplayGpuTest, CreateFormItsRedMessageAndTheConfirmation) {
  w.show({COND_EVENTS});
  ASSERT_TRUE(w.press("Create New Tournament"));
  const auto form = frame("04_create_defaults");
  EXPECT_GT(count(form, box_of("8"), not_bg()), 20) << "no month field";
  EXPECT_EQ(w.obj("100").text, "Free");
  // One control column: the first control of every row starts at the month box's left edge, and
  // nothing of a row's control shows left of it.
  const double column = box_of("8").x0;
  const auto light = [](const Pixel& p) { return p[0] > 190 && p[1] > 190 && p[2] > 190; };
  for (const char* first : {"8", "12", "12 2", "9999", "9999 2"}) {
    const Box b = box_of(first);
    EXPECT_GT(count(form, {column + 3, b.y0 + 4, column + 14, b.y1 - 4}, light), 20) << first;
    EXPECT_EQ(count(form, {column - 14, b.y0 + 4, column - 3, b.y1 - 4}, light), 0) << first;
  }
  for (const char* first : {"Tri 9", "12", "12 2", "9999", "9999 2", "100"})
    EXPECT_NEAR(box_of(first).x0, column, 0.5) << first;
  EXPECT_NEAR(box_of("100").y1 - box_of("100").y0, box_of("9999").y1 - box_of("9999").y0, 1.5) << "a small chip";

  w.ui.form()["month"] = "";
  w.press("Create Tournament");
  ASSERT_EQ(w.ui.status(), "Invalid Month");
  const auto invalid = frame("05_invalid_month");
  const auto& submit = w.obj("Create Tournament");
  const double line = submit.y + (submit.box_height > 0 ? submit.box_height : submit.rect_h) / 2 + 18;
  EXPECT_GT(count(invalid, around(submit.x, line, 90, 12), red), 15) << "no red message under the button";

  w.ui.go_to(Screen::Create);
  w.world.clock->advance(-7200);
  w.press("Create Tournament");
  ASSERT_TRUE(w.ui.confirm()) << w.ui.status();
  const auto sure = frame("06_create_are_you_sure");
  EXPECT_GT(differing(form, sure), 2000) << "the confirmation did not show over the form";
  EXPECT_TRUE(w.on(COND_SURE));
  // The page, its top bar and its own Events tab under one dim of 45 %.
  EXPECT_NEAR(left_of_light(form, sure, {60, 70, 1440, 130}), 0.55, 0.06) << "the top bar is not dimmed once";
  EXPECT_NEAR(left_of_light(form, sure, box_of("8")), 0.55, 0.06) << "the form is not dimmed once";
  EXPECT_NEAR(left_of_light(form, sure, box_of("Events 4")), 0.55, 0.06) << "the Events tab stands above the dim";
  // The one confirmation panel, 440 x 220 of its fill, with rounded buttons.
  const runtime::EditorObject& panel = w.obj("Rect 185");
  ASSERT_FALSE(panel.rect_layer_colors.empty());
  const Rgb fill = panel.rect_layer_colors.back().stops.front();
  const auto is_fill = [&](const Pixel& p) {
    return std::abs(p[0] - 255 * fill[0]) < 12 && std::abs(p[1] - 255 * fill[1]) < 12 &&
           std::abs(p[2] - 255 * fill[2]) < 12;
  };
  EXPECT_EQ(panel.rect_w, 440);
  EXPECT_EQ(panel.rect_h, 220);
  EXPECT_EQ(count(sure, around(panel.x - 212, panel.y + 90, 1, 1), is_fill), 9);
  EXPECT_EQ(count(sure, around(panel.x - 226, panel.y, 1, 1), is_fill), 0) << "the panel is wider than 440";
  for (const char* name : {"Yes 2 Plate", "No 2 Plate"}) {
    const runtime::EditorObject& b = w.obj(name);
    EXPECT_EQ(count(sure, around(b.x - b.rect_w / 2 + 1, b.y - b.rect_h / 2 + 1, 0, 0), is_fill), 1)
        << name << ": a square corner";
    EXPECT_EQ(count(sure, around(b.x - b.rect_w / 2 + 8, b.y, 0, 0), is_fill), 0) << name << ": no button";
  }
  // Its line says what Yes creates: the game and the start the form holds.
  auto& f = w.ui.form();
  const runtime::EditorObject& sub = w.obj("Events Sure Sub");
  EXPECT_EQ(sub.text, "New 3D Tavlo tournament on " + f["month"] + "/" + f["day"] + "/" + f["year"] + ", " +
                          f["start"] + " " + f["ampm"] + "?");
  const auto span = testing::ink_span(sure, w.project->view, sub.x - 196, sub.x + 196, sub.y - 7, sub.y + 7,
                                      [](const Pixel& p) { return std::max({p[0], p[1], p[2]}) > 140; });
  ASSERT_TRUE(span) << "no line under the title";
  EXPECT_NEAR(span->second - span->first, scene::measure_text_width(sub.text, sub.font_type, sub.font_size), 8);
}

TEST_F(EventsDisplayGpuTest, DetailSignUpAndTheDownloadPrompt) {
  const std::string id = w.bob_creates();
  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Detail, id);
  w.ui.apply_conditions(*w.project);
  const auto detail = frame("07_detail_sign_up");
  EXPECT_EQ(w.obj("Sign Up").text, "Sign Up");
  EXPECT_GT(count(detail, box_of("Sign Up"), not_bg()), 300);

  w.me.owned = {};
  const auto prompt = frame("08_must_download_game");
  const auto& b = w.obj("Sign Up");
  const double line = b.y + (b.box_height > 0 ? b.box_height : b.rect_h) / 2 + 18;
  EXPECT_GT(count(prompt, around(b.x, line, 90, 10), white), 20) << "no \"Must Download Game.\"";
  EXPECT_GT(differing(detail, prompt), 500) << "no Download Game button";
}

TEST_F(EventsDisplayGpuTest, MatchCheckInItsRefusalTheAutomaticStartAndTheCountdown) {
  const std::string id = w.bob_creates(3600, 4);
  ASSERT_TRUE(w.me.events.join(id).ok);
  ASSERT_TRUE(w.bob.events.join(id).ok);
  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Match, id);
  w.ui.apply_conditions(*w.project);
  const auto check_in = frame("09_match_check_in");
  EXPECT_EQ(w.obj("Check In 2").text, "Check In");
  // "Check in so you are in the bracket." keeps the card's margin on both sides.
  const Box card = box_of("Match Card");
  const Box status = box_of("Match Status");
  EXPECT_GT(count(check_in, status, white), 20) << "no status line";
  EXPECT_EQ(count(check_in, {card.x1 - 24, status.y0, card.x1 - 3, status.y1}, white), 0) << "the line reaches the edge";
  EXPECT_NEAR((status.x0 + status.x1) / 2, (card.x0 + card.x1) / 2, 0.5) << "the line is not centred";

  // The service takes every check-in the button asks for (a roster member of an upcoming or live
  // tournament), so the refusal on the button's line is the game's: it has not started yet.
  EXPECT_TRUE(w.ui.handle_scene_button(*w.project, "Open Game", 0, 0));
  ASSERT_EQ(w.ui.status(), NOT_STARTED);
  const auto refused = frame("10_refusal_under_the_buttons");
  EXPECT_GT(count(refused, around(362, 686, 200, 10), grey), 15) << "no refusal under the button";

  w.show({"Store"});
  w.ui.on_leave(*w.project);
  w.ui.prepare(*w.project);
  ASSERT_TRUE(w.bob.events.start_now(id).ok);
  w.world.clock->advance(1);
  frame("11_game_opened_once");
  EXPECT_EQ(w.me.launched, std::vector<std::string>{services::test::TAVLO});

  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Match, id);
  w.ui.apply_conditions(*w.project);
  const auto ready = frame("12_match_ready_countdown");
  EXPECT_EQ(w.obj("Match Status").text, "Your match is ready. Open the game before the timer hits 0.");
  EXPECT_EQ(w.obj("Match Countdown Label").text, "Connect in:");
  EXPECT_GT(count(ready, box_of("Match Countdown"), not_bg()), 20);
  EXPECT_EQ(w.me.launched.size(), 1u);
}

TEST_F(EventsDisplayGpuTest, BracketsSmallAndSixteen) {
  const std::string small = w.bob_creates(3600, 4);
  for (const char* user : {"user:alice", "user:carl", "user:dora"}) {
    w.me.as(user, user + 5);
    ASSERT_TRUE(w.me.events.join(small).ok);
  }
  ASSERT_TRUE(w.bob.events.join(small).ok);
  ASSERT_TRUE(w.bob.events.start_now(small).ok);
  w.show({COND_EVENTS});
  w.ui.go_to(Screen::Results, small);
  w.ui.apply_conditions(*w.project);
  // Bob and Carl win their semifinals: the final stands in pair 7, under "Final".
  ASSERT_TRUE(w.bob.events.report_result(small).ok);
  w.me.as("user:carl", "carl");
  ASSERT_TRUE(w.me.events.report_result(small).ok);
  const auto results = frame("13_results_final_in_pair_7");
  EXPECT_TRUE(w.on(COND_RESULTS));
  EXPECT_TRUE(w.obj("Bracket M5 A").text.ends_with("  (won)") || w.obj("Bracket M5 B").text.ends_with("  (won)"));
  const std::string final_a = w.obj("Bracket M7 A").text, final_b = w.obj("Bracket M7 B").text;
  EXPECT_TRUE((final_a == "Bob" && final_b == "carl") || (final_a == "carl" && final_b == "Bob"))
      << final_a << " / " << final_b;
  EXPECT_GT(count(results, box_of("Bracket M7 A"), not_bg()), 20);
  EXPECT_EQ(w.obj("Bracket M1 A").text, "-") << "a four-player bracket leaves the quarterfinals empty";
  EXPECT_EQ(w.obj("Bracket Title").text, "Bracket: 4");

  const std::string twelve = w.bob_creates(3600, 12);
  for (int i = 0; i < 11; ++i) {
    w.me.as("user:p" + std::to_string(i), "P" + std::to_string(i));
    ASSERT_TRUE(w.me.events.join(twelve).ok);
  }
  ASSERT_TRUE(w.bob.events.join(twelve).ok);
  ASSERT_TRUE(w.bob.events.start_now(twelve).ok);
  w.ui.go_to(Screen::Results, twelve);
  w.ui.apply_conditions(*w.project);
  const auto b16 = frame("14_bracket_16_cap_12");
  EXPECT_TRUE(w.on(COND_B16));
  EXPECT_EQ(w.obj("B16 Title").text, "Bracket: 16");
  EXPECT_GT(count(b16, box_of("B16 Title"), not_bg()), 20);
  // The title starts at the x of every page title: nothing of it left of that edge.
  const Box title = box_of("B16 Title");
  const double left = box_of("Events Title").x0;
  EXPECT_NEAR(title.x0, left, 0.5);
  EXPECT_EQ(count(b16, {left - 20, title.y0, left - 3, title.y1}, white), 0) << "the title starts left of the others";
}

}  // namespace
}  // namespace morlo::screens
