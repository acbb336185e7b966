// shell/client_screens.h — the one place where the client's screens are made and handed to the
// loop: it owns every screen object for the life of the process and fills the runtime's slots with
// them. A screen not made here leaves its slot empty, which the loop passes over.
#pragma once

#include <functional>
#include <string_view>

#include "screens/profile_ui.h"
#include "screens/text_input.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::services {
class Accounts;
class ProfileEdits;
}  // namespace morlo::services

namespace morlo::shell {

struct ClientScreensDeps {
  services::Accounts* accounts = nullptr;
  services::ProfileEdits* profile = nullptr;
  std::function<void(std::string_view line)> console = {};
};

class ClientScreens {
 public:
  explicit ClientScreens(ClientScreensDeps deps);
  ClientScreens(const ClientScreens&) = delete;
  ClientScreens& operator=(const ClientScreens&) = delete;

  // Points every slot at its screen (an absent screen leaves its slot as it was).
  void fill(runtime::ScreenSlots& slots);
  screens::TextInput& text_input() { return text_input_; }
  screens::ProfileUi& profile() { return profile_; }
  // Lets the screens' own background calls end (before the services they use go).
  void wait_background();

 private:
  // The screens, in the order they are built: a screen that another one asks about comes first.
  // New screens join here (one member) and in fill() (one line).
  screens::TextInput text_input_;
  screens::ProfileUi profile_;
};

}  // namespace morlo::shell
