// screens/tests/form_error_test.cpp — the form error banner's placement, the profile field commit's
// outcomes, the dirty test and the input under a point.
#include <gtest/gtest.h>

#include "designer/scene/list_layout.h"
#include "screens/tests/screens_fixture.h"
#include "tests/support/recording_renderer/recording_renderer.h"

namespace morlo::screens {
namespace {

using morlo::testing::RecordingRenderer;
using testing::ScreensWorld;

// Headless base for the tests below: it draws the banner into a recorder instead of a window, so
// text, position and pass can be checked as exact values.
class FormErrorTest : public ::testing::Test {
 protected:
  ScreensWorld w;
  // A shorthand into w, declared after it so that w is built before the reference is bound.
  TextInput& f = w.fields;
  // Each call starts with an empty recorder, so its calls hold the banner's drawing and nothing
  // else.
  RecordingRenderer draw_banner() {
    RecordingRenderer r;
    f.draw_form_error(r, *w.project);
    return r;
  }
};

// The banner's one text call, in either pass.
const morlo::testing::TextboxCall* banner(const RecordingRenderer& r) {
  auto base = r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::Textbox);
  auto over = r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::OverlayTextbox);
  // A wrong count is reported but does not stop the test, which is why the return below still
  // copes with both lists being empty.
  EXPECT_EQ(base.size() + over.size(), 1u);
  return base.empty() ? (over.empty() ? nullptr : over[0]) : base[0];
}

// ---- the banner ---------------------------------------------------------------------------------

TEST_F(FormErrorTest, MessageIsTrimmedAndBlankClearsIt) {
  f.set_form_error("  Bad name \n", "profile_display");
  EXPECT_EQ(f.form_error(), "Bad name");
  EXPECT_EQ(f.form_error_field(), "profile_display");
  // A text of blanks trims to nothing, and then the field goes too, though one was passed in.
  f.set_form_error("   ", "profile_display");
  EXPECT_EQ(f.form_error(), "");
  EXPECT_EQ(f.form_error_field(), "");
  EXPECT_TRUE(draw_banner().calls.empty());
}

// One row of the placement table: what is shown, the expected centre of the text, and whether it
// is drawn in the overlay pass.
struct PlaceCase {
  std::vector<std::string> on;
  double x, y;
  bool overlay;
};
class BannerPlaceTest : public FormErrorTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(BannerPlaceTest, StandsAtItsPagesPlace) {
  w.show(GetParam().on);
  // Set without a field, so the open page alone decides the place.
  f.set_form_error("Invalid credentials");
  RecordingRenderer r = draw_banner();
  ASSERT_EQ(r.calls.size(), 1u);
  const auto* t = banner(r);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->text, "Invalid credentials");
  EXPECT_NEAR(t->options.position.x, GetParam().x, 1e-6);
  EXPECT_NEAR(t->options.position.y, GetParam().y, 1e-6);
  EXPECT_EQ(r.calls[0].call == morlo::testing::DrawCall::OverlayTextbox, GetParam().overlay);
  EXPECT_EQ(t->options.font_type, "lilitaone");
  EXPECT_DOUBLE_EQ(t->options.font_size, 18);
}

// The second row has Login and Profile active together and expects Login's place, so Login wins.
INSTANTIATE_TEST_SUITE_P(Pages, BannerPlaceTest,
                         ::testing::Values(PlaceCase{{"Login"}, 511, 610, false},
                                           PlaceCase{{"Login", "Profile"}, 511, 610, false},
                                           PlaceCase{{"Register"}, 531, 800, false},
                                           PlaceCase{{"Home"}, 705, 500, true},
                                           // The password change's reserved line above its button.
                                           PlaceCase{{"Profile", "Change Password"}, 750, 690, true}));

TEST_F(FormErrorTest, LongMessageIsCutTo120AndWrapsInsideTheWindowFromTheRowsLeftEdge) {
  w.show({"Profile"});
  // 150 characters without a space: the last 30 must be cut off, and the rest can only wrap by
  // breaking inside the word.
  const std::string message(150, 'x');
  f.set_form_error(message, "profile_username");
  RecordingRenderer r = draw_banner();
  const auto lines = r.args_of<morlo::testing::TextboxCall>(morlo::testing::DrawCall::OverlayTextbox);
  ASSERT_GE(lines.size(), 2u) << "a message wider than the room right of the panel goes on below";
  const EditorObject* panel = w.project->find("Profile Panel");
  // An object's x is its centre, so half the width gives the panel's right edge; the text starts
  // 14 units beyond it.
  const double left = panel->x + panel->rect_w / 2 + 14;
  const double right = w.project->view.x0 + w.project->view.w - 14;
  std::string shown;
  EXPECT_NEAR(lines.front()->options.position.y, w.project->find("Username:")->y, 1e-9);
  // Lower than any real position, so the first line passes the ordering check.
  double above = -1e9;
  for (const auto* line : lines) {
    // Text is placed by its centre; measuring with the banner's own font and size turns that
    // centre into the line's two edges.
    const double width = scene::measure_text_width(line->text, "lilitaone", 18);
    EXPECT_NEAR(line->options.position.x - width / 2, left, 1e-6) << "each line starts at the row's left edge";
    EXPECT_LE(line->options.position.x + width / 2, right + 1e-6) << "a line runs past the window";
    EXPECT_GT(line->options.position.y, above) << "each line lies below the one before";
    above = line->options.position.y;
    // Hyphens added at the breaks are left out, so the joined lines can be compared with the 120
    // characters that were kept.
    for (char c : line->text)
      if (c != '-') shown += c;
  }
  EXPECT_EQ(shown, std::string(120, 'x'));
}

TEST_F(FormErrorTest, ProfileLeftEdgeFallsBackByBoxThen756) {
  w.show({"Profile"});
  f.set_form_error("x", "profile_email");
  // The left edge is expected at a fixed place, so half the width of "x" is added to get the
  // centre that is recorded.
  const double half = scene::measure_text_width("x", "lilitaone", 18) / 2;
  // The recorder is a temporary that lasts until the end of this expression, so the number is read
  // out here and no pointer is kept.
  const auto x_now = [&] { return banner(draw_banner())->options.position.x; };
  // Renaming an object and rebuilding the name index makes the lookup miss it, which forces the
  // next fallback.
  w.project->find("Profile Panel")->name = "gone";
  w.project->rebuild_names();
  const EditorObject* user = w.project->find("Rect 47");
  EXPECT_NEAR(x_now(), user->x + user->rect_w / 2 + 14 + half, 1e-6);
  w.project->find("Rect 47")->name = "gone";
  w.project->rebuild_names();
  const EditorObject* display = w.project->find("Prof Display Box");
  EXPECT_NEAR(x_now(), display->x + display->rect_w / 2 + 14 + half, 1e-6);
  w.project->find("Prof Display Box")->name = "gone";
  // The row's label goes as well, so the height can no longer come from it and falls back to 434.
  w.project->find("Email:")->name = "gone";
  w.project->rebuild_names();
  EXPECT_NEAR(x_now(), 756 + half, 1e-6);
  EXPECT_NEAR(banner(draw_banner())->options.position.y, 434.0, 1e-9);
}

// ---- the commit machine -------------------------------------------------------------------------

class CommitTest : public FormErrorTest {
 protected:
  // The order matters: bob must exist before a referral can name him, and he is logged out so that
  // ann ends up as the session's user. The final sync fills the fields with her stored values,
  // which the commits compare against.
  void SetUp() override {
    // A second account to be referred by; then ann signs up and is signed in.
    ASSERT_TRUE(w.ann.accounts.register_account({.username = "bob", .password = "pass1", .email = "bob@example.com",
                                                 .display_name = "Bob"}).ok);
    w.ann.accounts.logout();
    w.sign_up();
    w.world.clock->advance(15 * 86400.0);  // past the first display name wait
    w.show({"Profile"});
    f.sync_from_session();
  }
  // Focus comes before the text, as it would for a user; the text then replaces what the field
  // held.
  void edit(const char* field, const std::string& text) {
    ASSERT_TRUE(f.focus_field(field));
    f.set(field, text);
  }
  std::string session(const char* key) { return w.ann.accounts.current_user().value(key, std::string()); }
};

TEST_F(CommitTest, ReferralIsSavedInTheBackgroundAndAppliedOnAFrame) {
  edit("profile_referral", "BOB");
  // False means the press is not swallowed, true that it is. A referral returns false because its
  // saving goes on in the background.
  EXPECT_FALSE(f.request_profile_commit(*w.project));  // the press goes on
  EXPECT_FALSE(f.focused().has_value());
  EXPECT_EQ(f.get("profile_referral"), "BOB");
  f.sync_from_session();  // the prefill leaves the typed code while it saves
  EXPECT_EQ(f.get("profile_referral"), "BOB");
  // Waiting only lets the background work finish; the result reaches the field and the session in
  // the poll that follows.
  f.wait_background();
  f.poll_background();
  // The typed "BOB" gives way to the account's own spelling.
  EXPECT_EQ(f.get("profile_referral"), "bob");
  EXPECT_EQ(session("referred_by"), "bob");
  EXPECT_EQ(f.form_error(), "");
}

TEST_F(CommitTest, RefusedReferralKeepsTheTextAndShowsTheWords) {
  edit("profile_referral", "nobody-here");
  EXPECT_FALSE(f.request_profile_commit(*w.project));
  f.wait_background();
  f.poll_background();
  EXPECT_FALSE(f.form_error().empty());
  EXPECT_EQ(f.form_error_field(), "profile_referral");
  // A later sync must not overwrite the refused code, so the user can correct it.
  f.sync_from_session();
  EXPECT_EQ(f.get("profile_referral"), "nobody-here");
  EXPECT_FALSE(f.focused().has_value());
}

TEST_F(CommitTest, UnchangedReferralOnlyEndsTheEditing) {
  // Nobody has referred ann yet, so an empty code equals the stored one and no saving starts.
  edit("profile_referral", "");
  EXPECT_FALSE(f.request_profile_commit(*w.project));
  EXPECT_FALSE(f.referral_saving());
  EXPECT_FALSE(f.focused().has_value());
}

TEST_F(CommitTest, NotDirtyEndsTheEditingQuietly) {
  // Trimmed, this equals the stored "Ann A", so there is nothing to commit and the old banner is
  // cleared.
  edit("profile_display", "  Ann A ");
  f.set_form_error("old", "profile_display");
  EXPECT_FALSE(f.request_profile_commit(*w.project));
  EXPECT_FALSE(f.focused().has_value());
  EXPECT_EQ(f.form_error(), "");
  EXPECT_TRUE(w.confirm_asked.empty());
}

TEST_F(CommitTest, RefusedPreviewRevertsAndShowsTheRefusal) {
  edit("profile_username", "an");  // too short a user name
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  // Unlike a refused referral, a refused user name goes back to the stored one, and the confirm
  // dialog is never asked.
  EXPECT_EQ(f.get("profile_username"), "ann");
  EXPECT_FALSE(f.form_error().empty());
  EXPECT_EQ(f.form_error_field(), "profile_username");
  EXPECT_TRUE(w.printed("[client] profile profile_username blocked: " + f.form_error()));
  EXPECT_TRUE(w.confirm_asked.empty());
}

TEST_F(CommitTest, DialogNotOpenedRevertsOpenedClearsTheBanner) {
  edit("profile_display", "Annie");
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  // Each request is recorded as field, old value and new value, joined by bars.
  EXPECT_EQ(w.confirm_asked, std::vector<std::string>{"profile_display|Ann A|Annie"});
  EXPECT_EQ(f.get("profile_display"), "Ann A");
  // So far the dialog was asked but did not open, which put the old name back. From here it opens,
  // and the stale banner must go.
  w.confirm_opens = true;
  f.set_form_error("old");
  edit("profile_display", "Annie");
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  EXPECT_EQ(f.form_error(), "");
  EXPECT_FALSE(f.focused().has_value());
}

TEST_F(CommitTest, OpenDialogSwallowsWithoutASecondCommit) {
  // With a dialog already up, the commit swallows the press but leaves the focus alone, and a
  // click outside starts nothing.
  w.confirm_up = true;
  edit("profile_display", "Annie");
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  EXPECT_EQ(f.focused(), "profile_display");
  EXPECT_FALSE(f.try_profile_click_outside(*w.project, 0, 0));
}

TEST_F(CommitTest, EmailCodeConfirmedFailedOrEmpty) {
  ASSERT_TRUE(w.edits.request_email_change("new@example.com").ok);
  edit("profile_email", "000000");
  // A wrong code is swallowed, and the field returns to the current address, since the new one has
  // not been confirmed.
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  EXPECT_EQ(f.get("profile_email"), "ann@example.com");
  EXPECT_EQ(f.form_error_field(), "profile_email");
  EXPECT_FALSE(w.lines.empty());
  // Searching backwards from position 0 can match only at the start, so this is a prefix test; the
  // reason that follows is left open.
  EXPECT_EQ(w.lines.back().rfind("[client] email code failed: ", 0), 0u);

  edit("profile_email", "");
  // An empty code is not tried as a wrong one: it brings back the prompt and ends the editing.
  EXPECT_TRUE(f.request_profile_commit(*w.project));
  EXPECT_EQ(f.form_error(), EMAIL_CODE_PROMPT);
  EXPECT_EQ(f.get("profile_email"), "ann@example.com");
  EXPECT_FALSE(f.focused().has_value());
}

TEST_F(CommitTest, SignedOutOnlyDropsTheFocus) {
  // Without a session there is nothing to compare or save, so the commit lets the press through
  // and only the focus is lost.
  w.ann.accounts.logout();
  edit("profile_display", "Annie");
  EXPECT_FALSE(f.request_profile_commit(*w.project));
  EXPECT_FALSE(f.focused().has_value());
}

struct DirtyCase {
  const char* field;
  const char* typed;
  bool dirty;
};
class DirtyTest : public CommitTest, public ::testing::WithParamInterface<DirtyCase> {};

TEST_P(DirtyTest, ComparesTrimmedAndByCaseAsTheFieldSays) {
  f.set(GetParam().field, GetParam().typed);
  EXPECT_EQ(f.profile_field_dirty(GetParam().field), GetParam().dirty);
}

// Case counts for the display name, so "ann a" is dirty, but not for the user name or e-mail. The
// login field has no stored profile value and is not dirty whatever it holds.
INSTANTIATE_TEST_SUITE_P(Cases, DirtyTest,
                         ::testing::Values(DirtyCase{"profile_display", " Ann A ", false},
                                           DirtyCase{"profile_display", "ann a", true},
                                           DirtyCase{"profile_username", "ANN", false},
                                           DirtyCase{"profile_username", "anne", true},
                                           DirtyCase{"profile_email", "Ann@Example.com", false},
                                           DirtyCase{"profile_referral", "", false},
                                           DirtyCase{"login_user", "zzz", false}));

TEST_F(CommitTest, PressInsideTheFocusedFieldDoesNotCommit) {
  edit("profile_display", "Annie");
  const EditorObject* box = w.project->find("Prof Display Box");
  // The box's own centre lies inside the focused field, so the press is no reason to commit; the
  // centre of another box is.
  EXPECT_FALSE(f.try_profile_click_outside(*w.project, box->x, box->y));
  EXPECT_TRUE(w.confirm_asked.empty());
  const EditorObject* other = w.project->find("Rect 47");
  EXPECT_TRUE(f.try_profile_click_outside(*w.project, other->x, other->y));
  EXPECT_EQ(w.confirm_asked.size(), 1u);
}

// ---- input hit areas ------------------------------------------------------------------------------

TEST_F(FormErrorTest, TopmostInputWinsAndATransparentOneCounts) {
  runtime::testing::ProjectBuilder b({"P"});
  b.rect("Rect 66", 100, 100, 200, 40, {"P"});
  // The two inputs overlap: the first spans x 0 to 200, this one 50 to 250, both y 80 to 120.
  // Fully transparent, it must still take the press.
  b.rect("Store Search Box", 150, 100, 200, 40, {"P"}).transparency = 0;
  // Added last and covering both inputs, but not an input itself, so it must neither receive
  // default hit areas nor block the ones beneath.
  b.rect("Plain", 150, 100, 400, 400, {"P"});
  auto p = runtime::testing::load(w.ctx, b);
  // Objects count only while their page is visible, so the conditions are switched on and the
  // change announced before the hit areas are made.
  for (auto& c : p->model->current().conditions) c.active = true;
  runtime::note_visibility_changed(*p);
  f.ensure_input_hitboxes(*p);
  EXPECT_TRUE(p->find("Rect 66")->has_hitbox);
  EXPECT_TRUE(p->find("Rect 66")->hitbox_defaults_seeded);
  EXPECT_FALSE(p->find("Plain")->hitbox_defaults_seeded);
  // x 120 lies in both inputs and the one added later wins; x 10 lies only in the first.
  EXPECT_EQ(f.field_at_point(*p, 120, 100), "Store Search Box");
  EXPECT_EQ(f.field_at_point(*p, 10, 100), "Rect 66");
  EXPECT_EQ(f.field_at_point(*p, 0, 120), "Rect 66");  // edges count
  // Only the plain rectangle reaches down to y 300, so no field is found.
  EXPECT_FALSE(f.field_at_point(*p, 150, 300).has_value());
}

}  // namespace
}  // namespace morlo::screens
