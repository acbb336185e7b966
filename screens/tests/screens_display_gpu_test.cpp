// screens/tests/screens_display_gpu_test.cpp — the text fields and the password change drawn through
// the client's frame on the real renderer and read back from the X server.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/chat_ui.h"
#include "screens/tests/display_capture.h"
#include "screens/tests/screens_fixture.h"

namespace morlo::screens {
namespace {

using testing::ScreensWorld;

// Draws the text fields, the Profile password change and the chat through the client's frame, then
// judges the captured pixels. A test turns on page conditions, focuses and fills fields, and calls
// frame, which captures the picture and writes it to the test output folder. Positions come from
// the project's objects and pass through at, which turns design points into pixels. One renderer
// serves the whole suite, while each test gets its own ScreensWorld and slots.
constexpr int W = 1400;
constexpr int H = 1000;

class ScreensDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    renderer_ = testing::open_display_renderer(W, H, "Morlo text fields");
  }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }

  void SetUp() override {
    // The text fields fill two slots, as the field drawing and as the source of the form's error
    // line. The slots hold plain pointers into this fixture.
    slots.text_fields = &w.fields;
    slots.form_error = &w.fields;
    slots.profile = &w.profile;
    w.ctx.context.slots = &slots;
    w.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  }

  // Draws frames until the capture is whole, writes it and hands it back.
  morlo::testing::CapturedImage frame(const std::string& name) {
    auto& p = *w.project;
    return testing::capture_client_frame(*renderer_, p, w.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "text_entry" / (name + ".png"));
  }
  // Pixel of a design point.
  std::array<std::uint8_t, 4> at(const morlo::testing::CapturedImage& img, double x, double y) {
    // Moves the point by the view's origin and rounds to the nearest pixel: with the origin at
    // 100, a design x of 250.4 reads column 150. There is no scaling, so one design unit must be
    // one pixel.
    return img.pixel(static_cast<int>(std::lround(x - w.project->view.x0)), static_cast<int>(std::lround(y - w.project->view.y0)));
  }
  static bool dark(const std::array<std::uint8_t, 4>& px) { return px[0] < 90 && px[1] < 90 && px[2] < 90; }

  // Sends one key per byte, which suits plain ASCII text. A failed assertion leaves this helper,
  // not the test that called it.
  void type(std::string_view text) {
    for (char c : text) ASSERT_TRUE(w.fields.handle_key(std::string(1, c)));
  }

  ScreensWorld w;
  runtime::ScreenSlots slots;
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> ScreensDisplayGpuTest::renderer_;

// The password is typed first and the name last, so that the focus and its caret are in the name
// box when the frames are taken.
TEST_F(ScreensDisplayGpuTest, LoginWithTypedTextStarsAndTheCaretAtTheTextsEnd) {
  w.show({"Login"});
  ASSERT_TRUE(w.fields.focus_object("Rect 68", std::nullopt));
  type("secret");
  ASSERT_TRUE(w.fields.focus_object("Rect 66", std::nullopt));
  type("player@example.com");
  // The caret blinks on this manual clock. Two frames of the same text, one in each phase, let the
  // caret be told apart from the letters.
  w.now = 0.6;  // caret off: the text's own ink
  const auto plain = frame("login_caret_off");
  w.now = 0.1;  // caret on
  const auto caret = frame("login_typed");
  const EditorObject& box = *w.project->find("Rect 66");
  // An object's x is its centre, so half the width is taken off to reach the left edge.
  const double left = box.x - box.rect_w / 2;
  // The text's last ink column and the caret's first column on the box's rows.
  int last_ink = -1, caret_col = -1;
  // Goes through the box column by column. The last dark column of the plain frame is where the
  // text ends; the first column dark in the caret frame alone is the caret.
  for (int x = static_cast<int>(left); x < static_cast<int>(left + box.rect_w); ++x) {
    for (int y = static_cast<int>(box.y - 12); y <= static_cast<int>(box.y + 12); ++y) {
      if (dark(at(plain, x, y))) last_ink = x;
      if (caret_col < 0 && dark(at(caret, x, y)) && !dark(at(plain, x, y))) caret_col = x;
    }
  }
  // Ink has to reach past the first 14 units, so a dark left edge alone does not pass for text.
  ASSERT_GT(last_ink, static_cast<int>(left + 14)) << "no typed text drawn";
  ASSERT_GE(caret_col, 0) << "no caret drawn";
  EXPECT_LE(std::abs(caret_col - last_ink), 2) << "caret " << caret_col << " text ends " << last_ink;
  // Stars in the password box.
  const EditorObject& pass = *w.project->find("Rect 68");
  // Counts dark pixels in a patch 76 columns wide and 21 rows high that starts 14 units inside the
  // box.
  int ink = 0;
  for (int x = static_cast<int>(pass.x - pass.rect_w / 2 + 14); x < static_cast<int>(pass.x - pass.rect_w / 2 + 90); ++x)
    for (int y = static_cast<int>(pass.y - 10); y <= static_cast<int>(pass.y + 10); ++y) ink += dark(at(caret, x, y));
  EXPECT_GT(ink, 20) << "no stars in the password box";
}

// The first press opens the change and the second submits it. The new password "abc" has three
// characters, one short of the minimum, and matches its repeat, so length is what gets refused.
TEST_F(ScreensDisplayGpuTest, PasswordChangeOverProfileShowsTheRefusalOnItsLine) {
  w.sign_up("ann", "pass1");
  w.show({"Profile"});
  w.profile.handle_change_password_click(*w.project, "Change Password");
  ASSERT_TRUE(w.fields.focus_object("Rect 169", std::nullopt));
  type("pass1");
  ASSERT_TRUE(w.fields.focus_object("Rect 170", std::nullopt));
  type("abc");
  ASSERT_TRUE(w.fields.focus_object("Rect 171", std::nullopt));
  type("abc");
  w.profile.handle_change_password_click(*w.project, "Change Password 2");
  // The submission works in the background, so the frame must wait for it or it could be drawn
  // before the refusal arrives.
  w.profile.wait_background();
  const auto shot = frame("password_too_short");
  EXPECT_EQ(w.fields.form_error(), "Password must be at least 4 characters.");
  int red = 0;
  for (int x = 600; x <= 900; ++x)
    for (int y = 680; y <= 700; ++y) {
      const auto px = at(shot, x, y);
      // Counts clearly red pixels: (200, 40, 40) passes, while a pale (250, 160, 160) fails on its
      // green value.
      red += px[0] > 150 && px[0] - px[1] > 80 && px[0] - px[2] > 80 && px[1] < 150;
    }
  EXPECT_GT(red, 40) << "no red refusal on the line above the submit button";
}

TEST_F(ScreensDisplayGpuTest, LongHyphenatedChatDraftWithItsScrollbar) {
  // The chat as the client wires it, with nobody to chat with yet.
  ChatUi chat({.chat = nullptr, .fields = &w.fields});
  slots.chat = &chat;
  w.show({"Home", "Chat: Friends Off"});
  const EditorObject* box = w.project->find("Rect 113");
  ASSERT_NE(box, nullptr);
  // Set directly instead of typed. The overlong words force breaks inside a word, and the length
  // makes the draft overflow its box.
  w.fields.set("chat_draft", "Incomprehensibilities and supercalifragilisticexpialidocious adventures "
                             "await everyone tonight, bring snacks and a very long sentence indeed please");
  ASSERT_TRUE(w.fields.focus_field("chat_draft"));
  const auto shot = frame("chat_draft_long");
  // The geometry is optional and is dereferenced next, so the test stops here if drawing left
  // none.
  ASSERT_TRUE(w.fields.chat_draft_geom());
  const ChatDraftGeom g = *w.fields.chat_draft_geom();
  ASSERT_TRUE(g.has_bar);
  // The thumb's dark colour on the track's line.
  int thumb = 0;
  // Samples the thumb from one unit inside its top to one unit inside its bottom. A thumb 40 high
  // gives 38 samples, of which more than 20 must be dark.
  for (double y = g.thumb_cy - g.thumb_h / 2 + 1; y < g.thumb_cy + g.thumb_h / 2 - 1; y += 1) {
    const auto px = at(shot, g.track_x, y);
    thumb += px[0] < 50 && px[1] < 50 && px[2] < 50;
  }
  EXPECT_GT(thumb, static_cast<int>(g.thumb_h / 2));
  // Without a partner: a neutral title and no placeholder rows or names.
  const ChatVariant& v = chat_variant_off();
  EXPECT_EQ(w.project->find(v.header)->text, "Chat");
  for (const EditorObject* o : runtime::visible(*w.project)) {
    if (o->transparency > 0.01) {
      EXPECT_EQ(o->text.find("[username]"), std::string::npos) << o->name << " shows a placeholder";
    }
  }
  const EditorObject& first_row = *w.project->find(v.row_rects[0]);
  // Takes the sidebar's own colour from a point 4 units left of the first row, for comparison with
  // the row centres.
  const auto sidebar = at(shot, first_row.x - first_row.rect_w / 2 - 4, first_row.y);
  int rows = 0;
  for (const char* name : v.row_rects) {
    const EditorObject& row = *w.project->find(name);
    const auto px = at(shot, row.x, row.y);
    // A row counts as drawn when its three channel differences add up to more than 20, which
    // leaves room for slight shading.
    rows += std::abs(px[0] - sidebar[0]) + std::abs(px[1] - sidebar[1]) + std::abs(px[2] - sidebar[2]) > 20;
  }
  EXPECT_EQ(rows, 0) << "placeholder rows drawn in the empty sidebar";
}

}  // namespace
}  // namespace morlo::screens
