// shell/client_screens.h — the one place where the client's screens are made and handed to the
// loop: it owns every screen object for the life of the process and fills the runtime's slots with
// them. A screen not made here leaves its slot empty, which the loop passes over.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "screens/chat_ui.h"
#include "screens/events_ui.h"
#include "screens/friends_list_ui.h"
#include "screens/home_page.h"
#include "screens/payment_banner.h"
#include "screens/profile_ui.h"
#include "screens/purchase_flow.h"
#include "screens/text_input.h"
#include "shell/runtime/screen_slots.h"
#include "shell/services/elo_ratings.h"

namespace morlo::services {
class Accounts;
class ProfileEdits;
}  // namespace morlo::services

namespace morlo::shell {

struct AppServices;

struct ClientScreensDeps {
  services::Accounts* accounts = nullptr;
  services::ProfileEdits* profile = nullptr;
  std::function<void(std::string_view line)> console = {};
  // The whole service set of the program; without it only the text fields and Profile are made
  // (the loop tests drive those alone).
  AppServices* services = nullptr;
};

class ClientScreens {
 public:
  explicit ClientScreens(ClientScreensDeps deps);
  ClientScreens(const ClientScreens&) = delete;
  ClientScreens& operator=(const ClientScreens&) = delete;
  ~ClientScreens();

  // Points every slot at its screen (an absent screen leaves its slot as it was).
  void fill(runtime::ScreenSlots& slots);
  screens::TextInput& text_input() { return text_input_; }
  screens::ProfileUi& profile() { return profile_; }
  screens::PurchaseFlow* purchase() { return purchase_.get(); }
  screens::EventsUi* events() { return events_.get(); }
  screens::FriendsListUi* friends() { return friends_.get(); }
  screens::ChatUi* chat() { return chat_.get(); }
  screens::HomePage* home() { return home_.get(); }
  // Lets the screens' own background calls end (before the services they use go).
  void wait_background();

 private:
  // The screens, in the order they are built: a screen that another one asks about comes first.
  // New screens join here (one member) and in fill() (one line).
  screens::TextInput text_input_;
  screens::ProfileUi profile_;
  std::unique_ptr<services::EloRatings> elo_;
  // Home has no slot of its own: its step runs with the store's price labels (see the .cpp).
  std::unique_ptr<screens::HomePage> home_;
  std::unique_ptr<screens::PurchaseFlow> purchase_;
  std::unique_ptr<screens::PaymentFormBanner> form_error_;
  std::unique_ptr<screens::EventsUi> events_;
  std::unique_ptr<screens::ChatUi> chat_;
  std::unique_ptr<screens::FriendsListUi> friends_;
};

}  // namespace morlo::shell
