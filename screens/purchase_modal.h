// screens/purchase_modal.h — the state behind the Payment Methods menu and the Purchase Complete
// panel: the stored demo cards (brand and last four only, at most three), the purchase a sign-in
// must wait for, opening over a game page (centred in the view) or on the Profile page, and binding
// the menu's card slots, buy button, chrome and panel texts to the played project.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/runtime/play_project.h"

namespace morlo::services {
class Accounts;
class ApiClient;
class Catalog;
class Checkout;
class EloRatings;
class FeatureFlags;
class Launcher;
class LocalStateStore;
class ProfileEdits;
}  // namespace morlo::services

namespace morlo::screens {

using runtime::EditorObject;
using runtime::PlayProject;

class TextInput;
class PaymentForm;
class PurchaseConfirm;

// What the purchase screens lean on. A null service counts as absent: signed out, nothing owned,
// no hosted checkout.
struct PurchaseServices {
  services::LocalStateStore* store = nullptr;
  services::Catalog* catalog = nullptr;
  services::FeatureFlags* flags = nullptr;
  services::ApiClient* api = nullptr;
  services::Checkout* checkout = nullptr;
  services::Launcher* launcher = nullptr;
  services::EloRatings* elo = nullptr;
  services::ProfileEdits* profile = nullptr;
  services::Accounts* accounts = nullptr;
  // The text fields (their values and focus) and the form error banner.
  TextInput* fields = nullptr;
  std::function<void(std::string_view line)> console = {};

  void print(std::string_view line) const;
  void set_form_error(std::string_view message, std::string_view field = {}) const;
  void clear_form_error() const;
  bool logged_in() const;
  bool owned(std::string_view product_id) const;
  // False when the payments service is missing or fails.
  bool hosted_checkout() const;
};

inline constexpr const char* COND_NO_PAYMENT = "Payment Methods: no payment exists";
inline constexpr const char* COND_HAS_PAYMENT = "Payment Methods: payment exists";
inline constexpr const char* COND_COMPLETE = "Purchase Complete";
inline constexpr const char* COND_PURCHASE_CONFIRM = "Purchase: Are you Sure";
inline constexpr int MAX_PAYMENT_METHODS = 3;

struct PaymentMethod {
  std::string brand = {};
  std::string last4 = {};
  bool operator==(const PaymentMethod&) const = default;
};

struct PurchaseButton {
  std::string_view button;
  std::string_view product_id;
  std::string_view title;
  std::string_view return_condition;
};
inline constexpr std::array<PurchaseButton, 2> PURCHASE_BUTTONS = {{
    {"Purchase", "com.local.3d-tavlo", "3D Tavlo", "Game: 3D Tavlo"},
    {"Purchase 2", "com.local.3d-stakkor", "3D Stakkor", "Game: 3D Stakkor"},
}};
const PurchaseButton* purchase_button(std::string_view name);

// The card slots of the "payment exists" variant.
struct CardSlot {
  std::string_view highlight, brand, number, type, badge;
};
inline constexpr std::array<CardSlot, 3> SELECT_SLOTS = {{
    {"Rect 75", "Visa 2", "**** **** **** 1234 3", "Debit Card: 2", "Default 2"},
    {"Rect 77", "Mastercard 2", "**** **** **** 1234 4", "Credit Card: 2", ""},
    {"Rect 88", "Mastercard 3", "**** **** **** 1234 5", "Credit Card: 3", ""},
}};

// ---- the payment-method store ----
std::vector<PaymentMethod> load_payment_methods(services::LocalStateStore& store);
void save_payment_methods(services::LocalStateStore& store, const std::vector<PaymentMethod>& methods);
std::vector<PaymentMethod> add_payment_method(services::LocalStateStore& store, std::string_view brand = "Visa",
                                              std::string_view last4 = "4242");
// The brand written out in full ("mc" gives "Mastercard"); "Card" for a blank one.
std::string format_brand(std::string_view brand);
// "Debit Card:" for a Visa or debit brand, else "Credit Card:".
std::string_view card_type(std::string_view full_brand);
// The number label: "**** **** ****  " and the last four.
std::string masked_number(std::string_view last4);
// The last four characters of a text (whole characters, not bytes).
std::string last_four(std::string_view text);

class PurchaseModal {
 public:
  explicit PurchaseModal(const PurchaseServices& services) : services_(services) {}
  void attach(PaymentForm* form, PurchaseConfirm* confirm) {
    form_ = form;
    confirm_ = confirm;
  }

  bool active = false;
  std::string mode = "choose";
  std::string source = "purchase";
  std::string product_id = {};
  std::string title = {};
  std::string price = "Free";
  int selected = 0;
  std::string return_condition = "Store";
  std::string purpose = "purchase";
  std::string tournament_id = {};
  bool go_library = false;
  std::string last_error = {};
  int last_row_click = -1;
  bool request_confirm = false;
  // A checkout started by Yes is still on its way: no buy press counts meanwhile.
  bool checkout_running = false;

  std::vector<PaymentMethod> methods() const;
  std::string overlay_condition() const;
  bool open(std::string_view button_name);
  bool open_product(std::string_view product_id, std::optional<std::string_view> return_page = std::nullopt);
  bool open_for_profile();
  bool open_for_tournament(std::string_view tournament_id, std::string_view title, std::string_view price);
  void clear_overlay_conditions(PlayProject* project);
  void close(bool to_library = false, PlayProject* project = nullptr);
  int take_row_click() { return std::exchange(last_row_click, -1); }
  bool take_go_library() { return std::exchange(go_library, false); }
  bool take_buy_confirm() { return std::exchange(request_confirm, false); }
  void apply_to_model(PlayProject& project);
  bool handle_scene_button(std::string_view name);
  bool handle_key(std::string_view key);

  void set_pending_purchase(std::string_view button_name) { pending_purchase_ = std::string(button_name); }
  std::string take_pending_purchase() { return std::exchange(pending_purchase_, {}); }
  const std::string& pending_purchase() const { return pending_purchase_; }
  // The designed position recorded for a menu object's name.
  std::optional<std::pair<double, double>> designed_position(std::string_view name) const;

 private:
  void open_common(std::size_t cards);
  void lay_out(PlayProject& project, std::string_view overlay);
  void bind_slots(PlayProject& project, const std::vector<PaymentMethod>& cards);
  void paint_rows(PlayProject& project, const std::vector<PaymentMethod>& cards);
  void apply_chrome(PlayProject& project);
  void apply_complete_texts(PlayProject& project);

  const PurchaseServices& services_;
  PaymentForm* form_ = nullptr;
  PurchaseConfirm* confirm_ = nullptr;
  std::string pending_purchase_;
  std::map<std::string, std::pair<double, double>, std::less<>> designed_;
  // The Complete panel's disc as designed (green), and grey while a payment is awaited.
  std::optional<model::ColorList> disc_colors_;
  model::ColorList pending_disc_colors_;
};

}  // namespace morlo::screens
