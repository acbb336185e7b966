// screens/profile_ui.h — the Profile page's account labels, the hidden payment mock-up, and the
// Change Password overlay (its opening, closing, checks and banners).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"
#include "common/result.h"
#include "screens/background_call.h"
#include <functional>

namespace morlo::services {
class Accounts;
class ProfileEdits;
}  // namespace morlo::services

namespace morlo::screens {

class TextInput;

inline constexpr const char* COND_CHANGE_PASSWORD = "Change Password";
inline constexpr const char* COND_WRONG_PASSWORD = "Wrong password";
inline constexpr const char* COND_PASSWORDS_DONT_MATCH = "Passwords Dont Match";
inline constexpr const char* PROFILE_PASS_DISPLAY = "******";

// Whether the current state's condition named exactly "Change Password" is on.
bool change_password_active(runtime::PlayProject& project);

class ProfileUi : public runtime::ProfileSlot {
 public:
  ProfileUi(TextInput& fields, services::Accounts* accounts, services::ProfileEdits* profile,
            std::function<void(std::string_view line)> console = {});

  void apply_profile_ui(runtime::PlayProject& project) override;
  void apply_profile_account_labels(runtime::PlayProject& project);
  void apply_profile_payment_rows(runtime::PlayProject& project);
  bool is_profile_chrome_hidden_by_change_password(const runtime::EditorObject& o,
                                                   runtime::PlayProject& project) override;
  bool change_password_active(runtime::PlayProject& project) override { return screens::change_password_active(project); }
  void change_password_open(runtime::PlayProject& project);
  void change_password_close(runtime::PlayProject& project) override;
  std::string change_password_submit(runtime::PlayProject& project);
  std::optional<std::string> handle_change_password_click(runtime::PlayProject& project, std::string_view name) override;
  // Applies a finished password check, once a frame on the main thread (the text fields' draw runs it).
  void poll(runtime::PlayProject& project);
  bool submitting() const { return submit_.busy(); }
  void wait_background() { submit_.wait(); }

 private:
  TextInput& fields_;
  services::Accounts* accounts_;
  services::ProfileEdits* profile_;
  std::function<void(std::string_view line)> console_;
  struct SubmitOutcome {
    bool wrong = false;
    bool mismatch = false;
    OpResult change;
  };
  // Last, so that it is joined before the state it reports to goes.
  BackgroundCall<SubmitOutcome> submit_;
};

}  // namespace morlo::screens
