// screens/tests/profile_ui_test.cpp — the Profile page's labels and the Change Password overlay:
// opening, closing, the submit's banners and refusals.
#include <gtest/gtest.h>

#include "screens/tests/screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using testing::ScreensWorld;

// Exercises the Profile page's labels and the Change Password overlay against a ScreensWorld,
// using its text fields and its ProfileUi. A password change runs in two stages: the click starts
// a background check, and a later draw or poll takes the answer and switches the banners or closes
// the overlay. The submit helper walks through both stages and returns the last printed line.
// Opening the overlay empties the password fields, so a test has to open it before it types.
class ProfileUiTest : public ::testing::Test {
 protected:
  ScreensWorld w;
  TextInput& f = w.fields;
  ProfileUi& p = w.profile;
  bool on(const char* name) { return runtime::cond_on(*w.project->model, name); }
  // Submits the typed passwords and applies the answer as the next frame does.
  std::string submit(const std::string& current, const std::string& fresh, const std::string& repeat) {
    // The three fields are filled on each call, so nothing typed in an earlier submit carries over
    // into this one.
    f.set("chg_current", current);
    f.set("chg_new", fresh);
    f.set("chg_repeat", repeat);
    // The spaces around the name are intended: the click has to be recognised with them.
    auto status = p.handle_change_password_click(*w.project, " Change Password 2 ");
    EXPECT_EQ(status, "Change Password: checking");
    // Without this wait the draw could come before the answer, and the last printed line would
    // belong to something earlier.
    p.wait_background();
    morlo::testing::RecordingRenderer r;
    f.draw(r, *w.project);  // the frame takes the answer
    return w.lines.empty() ? std::string() : w.lines.back();
  }
};

TEST_F(ProfileUiTest, FriendCodeSignedOutWithoutAndWithACode) {
  w.show({"Profile"});
  p.apply_profile_ui(*w.project);
  // Signed out, the object shows its own placeholder; signed in without a code it shows dashes, as
  // checked further down.
  EXPECT_EQ(w.project->find("XXXX-XXXX")->text, "XXXX-XXXX");
  w.sign_up();
  const std::string code = w.ann.accounts.current_user().value("friend_code", std::string());
  p.apply_profile_ui(*w.project);
  // Accepts either outcome, because the test reads the code from the session and does not assume
  // that signing up supplies one.
  EXPECT_EQ(w.project->find("XXXX-XXXX")->text, code.empty() ? "----" : code);
  // Without a code in the session.
  w.ann.store.update([](Json& state) { state["session"].erase("friend_code"); });
  p.apply_profile_ui(*w.project);
  EXPECT_EQ(w.project->find("XXXX-XXXX")->text, "----");
  EXPECT_EQ(w.project->find("********")->text, "******");
  EXPECT_FALSE(w.project->find("Rect 49")->has_hitbox);
  EXPECT_EQ(w.project->find("[Username]")->transparency, 0);
  EXPECT_EQ(w.project->find("Referral Code Val")->text, "");
  for (const char* name : {"Visa", "Rect 50", "Add payment method"}) {
    ASSERT_NE(w.project->find(name), nullptr) << name;
    EXPECT_EQ(w.project->find(name)->transparency, 0) << name;
    EXPECT_FALSE(w.project->find(name)->has_hitbox) << name;
  }
}

TEST_F(ProfileUiTest, OpenKeepsProfileEmptiesTheFieldsAndBlocksTheDraft) {
  w.show({"Profile", "Wrong password"});
  // The typed text, the focus and the message are left over on purpose, so that opening has
  // something to clear in each of them.
  f.set("chg_new", "left over");
  f.focus_field("profile_display");
  f.set_form_error("old");
  EXPECT_EQ(p.handle_change_password_click(*w.project, "Change Password"), "Change Password open (Profile kept)");
  EXPECT_TRUE(on("Profile"));
  EXPECT_TRUE(on("Change Password"));
  EXPECT_FALSE(on("Wrong password"));
  EXPECT_EQ(f.get("chg_new"), "");
  EXPECT_FALSE(f.focused().has_value());
  EXPECT_TRUE(f.block_chat_draft());
  EXPECT_EQ(f.form_error(), "");
  // Profile chrome gives way to the overlay; the overlay's own objects stay.
  EXPECT_TRUE(p.is_profile_chrome_hidden_by_change_password(*w.project->find("Rect 47"), *w.project));
  // This object belongs to the overlay itself; hiding it along with the page would take away part
  // of the dialog.
  EXPECT_FALSE(p.is_profile_chrome_hidden_by_change_password(*w.project->find("Rect 169"), *w.project));
  f.focus_field("chg_current");
  // A press on this object closes the overlay, which also has to release the focus and let the
  // chat draft take input again.
  EXPECT_EQ(p.handle_change_password_click(*w.project, "Rect 168"), "Change Password closed");
  EXPECT_FALSE(on("Change Password"));
  EXPECT_TRUE(on("Profile"));
  EXPECT_FALSE(f.focused().has_value());
  EXPECT_FALSE(f.block_chat_draft());
  // A press that does not concern the overlay returns no status, which tells the caller that it
  // was not handled here.
  EXPECT_FALSE(p.handle_change_password_click(*w.project, "Home").has_value());
}

// One submit: the three typed passwords, the two banner conditions expected afterwards, whether
// the overlay stays open, the printed status without its "[client] " prefix, and the form error.
// The account's real password is "pass1", so any other current value counts as wrong.
struct SubmitCase {
  const char* current;
  const char* fresh;
  const char* repeat;
  bool wrong;
  bool mismatch;
  bool still_open;
  const char* status;
  const char* banner;
};
class SubmitTest : public ProfileUiTest, public ::testing::WithParamInterface<SubmitCase> {};

TEST_P(SubmitTest, SwitchesTheBannersAndShowsRefusals) {
  const SubmitCase& c = GetParam();
  w.sign_up("ann", "pass1");
  w.show({"Profile"});
  // The overlay has to be open before submit types, since opening empties the fields.
  p.handle_change_password_click(*w.project, "Change Password");
  EXPECT_EQ(submit(c.current, c.fresh, c.repeat), std::string("[client] ") + c.status);
  EXPECT_EQ(on("Wrong password"), c.wrong);
  EXPECT_EQ(on("Passwords Dont Match"), c.mismatch);
  EXPECT_EQ(on("Change Password"), c.still_open);
  EXPECT_TRUE(on("Profile"));
  EXPECT_EQ(f.form_error(), c.banner);
}

// The rows cover both mistakes together, each one alone, a matching password that is too short,
// and success. "abc" has three characters where four are needed, so that row shows a form error
// and neither banner. Only the last row closes the overlay.
INSTANTIATE_TEST_SUITE_P(
    Matrix, SubmitTest,
    ::testing::Values(
        SubmitCase{"nope", "abcd", "abce", true, true, true, "Change Password: wrong password, passwords don't match", ""},
        SubmitCase{"nope", "abcd", "abcd", true, false, true, "Change Password: wrong password", ""},
        SubmitCase{"pass1", "abcd", "abce", false, true, true, "Change Password: passwords don't match", ""},
        SubmitCase{"pass1", "abc", "abc", false, false, true,
                   "Change Password: Password must be at least 4 characters.",
                   "Password must be at least 4 characters."},
        SubmitCase{"pass1", "abcd", "abcd", false, false, false, "Change Password: updated", ""}));

TEST_F(ProfileUiTest, CorrectingTheRepeatSwitchesOnlyItsBannerOff) {
  w.sign_up("ann", "pass1");
  w.show({"Profile"});
  p.handle_change_password_click(*w.project, "Change Password");
  submit("nope", "abcd", "abce");
  // The new password and its repeat now agree while the current one is still wrong, so one banner
  // goes off and the other has to stay.
  submit("nope", "abcd", "abcd");
  EXPECT_TRUE(on("Wrong password"));
  EXPECT_FALSE(on("Passwords Dont Match"));
  // The new password works after an update.
  submit("pass1", "wxyz", "wxyz");
  // Asks the account itself, so the printed status alone is not taken as proof of the change.
  EXPECT_TRUE(w.edits.verify_password("wxyz"));
  EXPECT_EQ(f.get("chg_current"), "");
}

TEST_F(ProfileUiTest, AnswerAfterTheOverlayClosedLeavesThePageAlone) {
  w.sign_up("ann", "pass1");
  w.show({"Profile"});
  p.handle_change_password_click(*w.project, "Change Password");
  f.set("chg_current", "pass1");
  f.set("chg_new", "wxyz");
  f.set("chg_repeat", "wxyz");
  // The check is now under way and its answer has not been taken; closing the overlay next does
  // not call the change back.
  p.handle_change_password_click(*w.project, "Change Password 2");
  p.change_password_close(*w.project);
  w.show({"Store"});  // a top button elsewhere
  p.wait_background();
  // Takes the late answer. It may print the result, but it must not switch the Profile page back
  // on over the Store.
  p.poll(*w.project);
  EXPECT_TRUE(on("Store"));
  EXPECT_FALSE(on("Profile"));
  EXPECT_TRUE(w.printed("[client] Change Password: updated"));
  EXPECT_TRUE(w.edits.verify_password("wxyz"));
}

}  // namespace
}  // namespace morlo::screens
