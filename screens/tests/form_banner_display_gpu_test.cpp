// screens/tests/form_banner_display_gpu_test.cpp — the form error banner on the real renderer: a
// message stays with the page and panel it answers, wraps inside the window, and a refused e-mail
// code stays in view.
#include <gtest/gtest.h>

#include <cmath>

#include "screens/payment_form.h"
#include "screens/tests/display_capture.h"
#include "screens/tests/screens_fixture.h"

namespace morlo::screens {
namespace {

using testing::ScreensWorld;
using Image = morlo::testing::CapturedImage;

// The renderer is opened and every frame captured at this one size, so a pixel index in the image
// stands for the same place in the window.
constexpr int W = 1400;
constexpr int H = 1000;
// Long enough that it cannot fit on one line beside a Profile row, so it serves both as the
// Library notice and as the wrapping case.
constexpr const char* LAUNCH_MESSAGE =
    "3D Tavlo is not on this PC yet. Log in with the account that bought it, then try Play Game again.";

// One renderer is opened for the whole suite and shared by its tests, while the world and the
// slots are built anew for each test, so no message or page carries over.
class FormBannerDisplayGpuTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { renderer_ = testing::open_display_renderer(W, H, "Morlo form banner"); }
  static void TearDownTestSuite() {
    if (renderer_) renderer_->close();
    renderer_.reset();
  }
  // Both the text fields and the form error slot point at the same object, so a message set
  // through w.fields is the one the frame draws.
  void SetUp() override {
    slots.text_fields = &w.fields;
    slots.form_error = &w.fields;
    slots.profile = &w.profile;
    w.ctx.context.slots = &slots;
    w.ctx.context.shell_dir = std::filesystem::path(MORLO_BINARY_DIR) / "shell";
  }
  // Draws until the capture is whole; `renew` runs before each frame as the main loop's writers do.
  Image frame(const std::string& name, const std::function<void()>& renew = {}) {
    return testing::capture_client_frame(*renderer_, *w.project, w.ctx.context, W, H,
                                         morlo::testing::test_output_dir() / "screens" / "form_banner" / (name + ".png"),
                                         renew);
  }
  // Banner-red pixels in a box of design units.
  int red(const Image& img, double x0, double y0, double x1, double y1) {
    int n = 0;
    for (int y = static_cast<int>(y0); y <= static_cast<int>(y1); ++y)
      for (int x = static_cast<int>(x0); x <= static_cast<int>(x1); ++x) {
        // Only the view's origin is taken off, with no scaling: one design unit counts as one
        // pixel. With an origin of 10, design x 100 is read at pixel 90.
        const int px = static_cast<int>(std::lround(x - w.project->view.x0));
        const int py = static_cast<int>(std::lround(y - w.project->view.y0));
        // A box may reach past the image, as the ones down to 1060 can; those points are skipped,
        // not counted as misses.
        if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
        const auto p = img.pixel(px, py);
        // Red must pass 150 and lead green and blue by more than 80. (220, 60, 60) counts, white
        // does not, and the limit on green drops an orange such as (255, 160, 0).
        n += p[0] > 150 && p[0] - p[1] > 80 && p[0] - p[2] > 80 && p[1] < 150;
      }
    return n;
  }
  double right_edge() const { return w.project->view.x0 + w.project->view.w; }

  ScreensWorld w;
  runtime::ScreenSlots slots;
  static std::unique_ptr<engine::VulkanRenderer> renderer_;
};

std::unique_ptr<engine::VulkanRenderer> FormBannerDisplayGpuTest::renderer_;

TEST_F(FormBannerDisplayGpuTest, LaunchMessageStaysOnLibraryAndNeverFollowsToProfile) {
  // The launcher's notice is renewed every frame for as long as it stands.
  const auto renew = [&] { w.fields.set_form_error(LAUNCH_MESSAGE); };
  w.sign_up();
  w.show({"Library"});
  const Image library = frame("01_library_launch_message", renew);
  EXPECT_GT(red(library, 100, 480, 1400, 520), 100) << "the launch message is not on Library";

  w.show({"Profile"});
  const Image profile = frame("02_profile_after_library", renew);
  // The notice was set again before each frame, so an empty text here means Profile itself dropped
  // it, not that nobody renewed it.
  EXPECT_EQ(w.fields.form_error(), "");
  EXPECT_EQ(red(profile, 742, 250, right_edge(), 1060), 0) << "the Library message followed to Profile";

  w.show({"Library"});
  const Image back = frame("03_back_on_library", renew);
  EXPECT_EQ(w.fields.form_error(), LAUNCH_MESSAGE);
  EXPECT_GT(red(back, 100, 480, 1400, 520), 100);

  // Once nobody renews it, leaving the page ends it for good.
  w.show({"Store"});
  // Drawn without renewal: the frame on another page is what ends the message, so Library has
  // nothing to show afterwards.
  frame("04_store");
  w.show({"Library"});
  const Image gone = frame("05_library_after_the_notice_ended");
  EXPECT_EQ(w.fields.form_error(), "");
  EXPECT_EQ(red(gone, 100, 480, 1400, 520), 0);
}

TEST_F(FormBannerDisplayGpuTest, CardLimitShowsBesideTheAddButtonNotAnAccountRow) {
  w.sign_up();
  w.show({"Profile", "Payment Methods: payment exists"});
  // No field is named, so the banner's place has to come from the message and the open panel.
  w.fields.set_form_error(payment_limit_text());
  const Image shot = frame("06_profile_card_limit");
  const EditorObject* add = w.project->find("Add payment method 2");
  ASSERT_TRUE(add);
  EXPECT_GT(red(shot, 756, add->y - 12, right_edge(), add->y + 12), 60) << "the limit is not beside the add button";
  EXPECT_EQ(red(shot, 742, 300, right_edge(), 460), 0) << "the limit sits on an account row";
}

TEST_F(FormBannerDisplayGpuTest, LongProfileMessageWrapsInsideTheWindow) {
  w.sign_up();
  w.show({"Profile"});
  w.fields.set_form_error(LAUNCH_MESSAGE, "profile_display");
  const Image shot = frame("07_profile_long_message_wraps");
  const EditorObject* row = w.project->find("Display Name:");
  ASSERT_TRUE(row);
  EXPECT_GT(red(shot, 756, row->y - 10, right_edge(), row->y + 10), 60) << "no first line on the row";
  // The box starts 14 units below the row's centre, past the 10 searched for the first line, so
  // red here comes from a continuation line.
  EXPECT_GT(red(shot, 756, row->y + 14, right_edge(), row->y + 60), 60) << "the message did not go on below";
  EXPECT_EQ(red(shot, right_edge() - 10, row->y - 12, right_edge(), row->y + 80), 0) << "text runs to the window's edge";
}

TEST_F(FormBannerDisplayGpuTest, RefusedEmailCodeStaysBesideTheEmailRow) {
  w.sign_up();
  w.show({"Profile"});
  // A change must be pending first; only then is what is typed in the e-mail field taken as a
  // code.
  ASSERT_TRUE(w.edits.request_email_change("new@example.com").ok);
  ASSERT_TRUE(w.fields.focus_object("Rect 48", std::nullopt));
  for (char c : std::string("000000")) ASSERT_TRUE(w.fields.handle_key(std::string(1, c)));
  ASSERT_TRUE(w.fields.handle_key("ENTER"));
  // ENTER only leaves a commit request. The test takes it and runs the commit itself.
  ASSERT_TRUE(w.fields.take_profile_commit());
  w.fields.request_profile_commit(*w.project);
  // Kept before drawing, so the comparison after the frame shows whether drawing swapped the text.
  const std::string refusal = w.fields.form_error();
  ASSERT_NE(refusal, EMAIL_CODE_PROMPT);
  const Image shot = frame("08_profile_email_code_refused");
  EXPECT_EQ(w.fields.form_error(), refusal) << "the prompt replaced the refusal";
  const EditorObject* row = w.project->find("Email:");
  ASSERT_TRUE(row);
  EXPECT_GT(red(shot, 756, row->y - 10, right_edge(), row->y + 10), 60) << "no refusal on the Email row";
}

}  // namespace
}  // namespace morlo::screens
