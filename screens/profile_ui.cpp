// screens/profile_ui.cpp — the Profile page and the Change Password overlay.
#include "screens/profile_ui.h"

#include <array>
#include <exception>

#include "screens/text_input.h"
#include "shell/services/accounts.h"
#include "shell/services/profile.h"

namespace morlo::screens {
using runtime::EditorObject;
namespace {

// Objects of the payment mock-up, matched by exact name. apply_profile_payment_rows hides them
// again on each run.
const std::array<const char*, 16> PROFILE_PAYMENT_CHROME = {
    "Debit Card:", "Credit Card:", "Mastercard 4", "Credit Card: 4", "Pay Method Box", "Add payment method",
    "**** **** **** 1234", "Payment Information:", "**** **** **** 1234 2", "**** **** **** 1234 6", "Visa",
    "Default", "Mastercard", "Rect 50", "Rect 51", "Rect 89"};
// The overlay's three inputs, emptied both on opening and on closing so that typed passwords don't
// carry over to the next use. The submit and the focus test in change_password_close spell out the
// same names and must stay in step with this list.
const std::array<const char*, 3> PASSWORD_FIELDS = {"chg_current", "chg_new", "chg_repeat"};

// A transparency of 0 is invisible here, and 1 is fully shown. The hitbox goes too, so a hidden
// object can't take clicks.
void set_hidden(EditorObject& o) {
  o.transparency = 0;
  o.has_hitbox = false;
}

// Every object of that name in the first state (names may repeat).
template <class F>
void each_named(runtime::PlayProject& project, std::string_view name, F&& f) {
  if (!project.model || project.model->states.empty()) return;
  for (auto& o : project.model->states.front()->objects)
    if (o->name == name) f(*o);
}

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// The first condition with that name decides. No model, no states, no such condition or an
// exception while reading all count as closed.
bool change_password_active(runtime::PlayProject& project) {
  if (!project.model || project.model->states.empty()) return false;
  try {
    for (const auto& c : project.model->current().conditions)
      if (c.name == COND_CHANGE_PASSWORD) return c.active;
  } catch (const std::exception&) {
  }
  return false;
}

ProfileUi::ProfileUi(TextInput& fields, services::Accounts* accounts, services::ProfileEdits* profile,
                     std::function<void(std::string_view line)> console)
    : fields_(fields), accounts_(accounts), profile_(profile), console_(std::move(console)) {
  // The hook holds this object's address, so the object must stay alive and in place for as long
  // as the fields may run it.
  fields_.set_frame_hook([this](runtime::PlayProject& project) { poll(project); });
}

void ProfileUi::apply_profile_ui(runtime::PlayProject& project) {
  apply_profile_account_labels(project);
  apply_profile_payment_rows(project);
}

// Rewrites the account objects by name on each run. The friend code has three outcomes: the user's
// code when signed in, "----" when signed in without a usable code, and the "XXXX-XXXX"
// placeholder when signed out, without an accounts service, or when the read throws before a value
// is assigned.
void ProfileUi::apply_profile_account_labels(runtime::PlayProject& project) {
  if (!project.model || project.model->states.empty()) return;
  std::string friend_code = "XXXX-XXXX";
  try {
    if (accounts_) {
      Json s = accounts_->current_user();
      auto in = s.is_object() ? s.find("logged_in") : s.end();
      // Types are tested before each get, so a missing or differently typed field picks a fallback
      // instead of throwing.
      if (s.is_object() && in != s.end() && in->is_boolean() && in->get<bool>()) {
        auto fc = s.find("friend_code");
        friend_code = fc != s.end() && fc->is_string() && !fc->get<std::string>().empty() ? fc->get<std::string>() : "----";
      }
    }
  } catch (const std::exception&) {
  }
  for (const char* name : {"[Display Name]", "[Username]", "[email address]"}) each_named(project, name, set_hidden);
  // The box stays visible but stops reacting: both its hitbox and the actions tied to it are
  // removed.
  each_named(project, "Rect 49", [](EditorObject& o) {
    o.has_hitbox = false;
    o.hitbox_actions.clear();
  });
  each_named(project, "********", [](EditorObject& o) {
    o.text = PROFILE_PASS_DISPLAY;
    o.transparency = 1;
    o.has_hitbox = false;
  });
  // Found by its authored name: once its text is the code, later frames still find the same object.
  each_named(project, "XXXX-XXXX", [&](EditorObject& o) {
    o.text = friend_code;
    o.transparency = 1;
  });
  each_named(project, "Referral Code Val", [](EditorObject& o) {
    set_hidden(o);
    o.text.clear();
  });
}

void ProfileUi::apply_profile_payment_rows(runtime::PlayProject& project) {
  for (const char* name : PROFILE_PAYMENT_CHROME) each_named(project, name, set_hidden);
}

bool ProfileUi::is_profile_chrome_hidden_by_change_password(const runtime::EditorObject& o,
                                                            runtime::PlayProject& project) {
  if (!change_password_active(project)) return false;
  bool profile = false;
  // An overlay tag outweighs "Profile": an object tagged with both stays visible, whichever tag
  // comes first. Only objects with the "Profile" tag and none of the three overlay tags are
  // reported as hidden.
  for (const std::string& tag : o.condition_tags) {
    if (tag == COND_CHANGE_PASSWORD || tag == COND_WRONG_PASSWORD || tag == COND_PASSWORDS_DONT_MATCH) return false;
    if (tag == "Profile") profile = true;
  }
  return profile;
}

// Profile stays on beneath the overlay, and is_profile_chrome_hidden_by_change_password picks out
// which of its objects to hide meanwhile. Both refusal conditions are switched off so that an
// earlier attempt's result doesn't show.
void ProfileUi::change_password_open(runtime::PlayProject& project) {
  if (!project.model) return;
  runtime::set_condition(*project.model, "Profile", true);
  runtime::set_condition(*project.model, COND_CHANGE_PASSWORD, true);
  runtime::set_condition(*project.model, COND_WRONG_PASSWORD, false);
  runtime::set_condition(*project.model, COND_PASSWORDS_DONT_MATCH, false);
  for (const char* f : PASSWORD_FIELDS) fields_.set(f, "");
  fields_.clear_focus();
  // Must be paired with the false in change_password_close, or the chat draft would stay blocked
  // after the overlay goes.
  fields_.set_block_chat_draft(true);
  // The overlay's own refusals are shown in the banner; a fresh overlay starts without one.
  fields_.clear_form_error();
}

void ProfileUi::change_password_close(runtime::PlayProject& project) {
  if (!project.model) return;
  runtime::set_condition(*project.model, COND_CHANGE_PASSWORD, false);
  runtime::set_condition(*project.model, COND_WRONG_PASSWORD, false);
  runtime::set_condition(*project.model, COND_PASSWORDS_DONT_MATCH, false);
  for (const char* f : PASSWORD_FIELDS) fields_.set(f, "");
  const auto focus = fields_.focused();
  // Focus is dropped only when it sits in one of the overlay's fields, so focus the user has moved
  // elsewhere survives the close.
  if (focus && (*focus == "chg_current" || *focus == "chg_new" || *focus == "chg_repeat")) fields_.clear_focus();
  fields_.set_block_chat_draft(false);
  fields_.clear_form_error();
}

// Returns "checking" at once; the result is applied later by poll. The texts are read here, on the
// calling thread, and the task gets copies of them and of the service pointer, so it never touches
// fields_ or the model. The service behind the pointer must outlive the task.
std::string ProfileUi::change_password_submit(runtime::PlayProject& project) {
  if (!project.model) return "Change Password: no model";
  const std::string current = fields_.get("chg_current");
  const std::string fresh = fields_.get("chg_new");
  const std::string repeat = fields_.get("chg_repeat");
  // Each check hashes the password at the interactive cost: off the main thread.
  submit_.start([profile = profile_, current, fresh, repeat] {
    SubmitOutcome out;
    // Worked out apart from the password check, so one attempt can report both problems. The
    // change itself is tried only when neither is found.
    out.mismatch = fresh != repeat;
    try {
      // Without a profile service the current password counts as wrong, so nothing is changed.
      out.wrong = !(profile && profile->verify_password(current));
      if (!out.wrong && !out.mismatch) out.change = profile->change_password(current, fresh);
    } catch (const std::exception& e) {
      out.wrong = out.wrong || !profile;
      // If the check itself throws, wrong is still false, so poll shows the exception's text as a
      // refusal instead of claiming a wrong password, unless the new passwords also differ.
      out.change = {false, e.what()};
    }
    return out;
  });
  return "Change Password: checking";
}

void ProfileUi::poll(runtime::PlayProject& project) {
  std::optional<SubmitOutcome> done = submit_.take();
  // Usually there is no finished result and the frame ends here. A result that arrives while there
  // is no model is dropped.
  if (!done || !project.model) return;
  const auto print = [&](const std::string& status) {
    if (console_) console_("[client] " + status);
  };
  if (!change_password_active(project)) {
    // Closed while the check ran: the page the user went to stays; a change that went through is noted.
    if (done->change.ok) print("Change Password: updated");
    return;
  }
  // Both conditions are written from this result, on or off, so a problem corrected since the last
  // attempt disappears.
  runtime::set_condition(*project.model, COND_WRONG_PASSWORD, done->wrong);
  runtime::set_condition(*project.model, COND_PASSWORDS_DONT_MATCH, done->mismatch);
  if (done->wrong || done->mismatch) {
    fields_.clear_form_error();
    // With both problems the line reads "Change Password: wrong password, passwords don't match".
    std::string status = "Change Password: ";
    if (done->wrong) status += "wrong password";
    if (done->wrong && done->mismatch) status += ", ";
    if (done->mismatch) status += "passwords don't match";
    print(status);
    return;
  }
  const OpResult& r = done->change;
  // change_password can refuse the current password itself, even after the earlier check passed.
  // That refusal is shown through the same condition as a failed check, not in the banner.
  if (!r.ok && r.message == services::WRONG_PASSWORD) {
    runtime::set_condition(*project.model, COND_WRONG_PASSWORD, true);
    print("Change Password: wrong password");
    return;
  }
  if (!r.ok) {
    // The refusal's own words go to the banner so that it is seen in the window.
    const std::string message = r.message.empty() ? "failed" : r.message;
    fields_.set_form_error(message);
    print("Change Password: " + message);
    return;
  }
  // Success closes the overlay the same way as a click does, which also empties the fields and
  // clears the refusals, and then makes sure Profile is on.
  change_password_close(project);
  runtime::set_condition(*project.model, "Profile", true);
  print("Change Password: updated");
}

// Whole trimmed names are compared, so "Change Password" opens the overlay while "Change Password
// 2" submits it. An empty result means the click wasn't for this overlay; otherwise the text is a
// status line.
std::optional<std::string> ProfileUi::handle_change_password_click(runtime::PlayProject& project, std::string_view name) {
  const std::string n = trim(name);
  if (n == "Change Password") {
    change_password_open(project);
    return "Change Password open (Profile kept)";
  }
  if (n == "Rect 168") {
    change_password_close(project);
    return "Change Password closed";
  }
  if (n == "Change Password 2") return change_password_submit(project);
  return std::nullopt;
}

}  // namespace morlo::screens
