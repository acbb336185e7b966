// screens/payment_form.h — the overlay that adds a demo card or edits a stored one. No card data is
// taken: adding cycles three demo cards and stores the shown card's brand and last four digits;
// editing shows a stored card and offers Delete, Make Default and Close. A refused add (three cards
// stored) is recorded and shown in the form error banner.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/purchase_modal.h"

namespace morlo::screens {

inline constexpr const char* COND_ADD_PURCHASE = "Add Payment Method: Purchase";
inline constexpr const char* COND_ADD_PROFILE = "Add Payment Method: Profile";
inline constexpr const char* COND_EDIT_DEFAULT = "Edit Payment Method: Default";
inline constexpr const char* COND_EDIT_SECONDARY = "Edit Payment Method: Secondary";

// "Maximum 3 payment methods".
std::string payment_limit_text();

struct DemoCard {
  std::string_view brand;
  std::string_view last4;
};
inline constexpr std::array<DemoCard, 3> DEMO_CARDS = {{{"Visa", "4242"}, {"Mastercard", "4444"}, {"Amex", "0005"}}};

class PaymentForm {
 public:
  PaymentForm(const PurchaseServices& services, PurchaseModal& modal) : services_(services), modal_(modal) {}

  bool active = false;
  std::string mode = "add";
  std::string source = "profile";
  int edit_index = -1;
  std::string brand = "Visa";
  std::string last4 = "4242";
  int demo_i = 0;
  std::string error = {};
  std::string return_condition = "Profile";
  std::vector<std::string> base_conditions = {};

  std::string overlay_condition() const;
  bool open_add(std::string_view return_page = "Profile", std::string_view from = "profile");
  bool open_add_from_purchase(std::string_view return_page) { return open_add(return_page, "purchase"); }
  bool open_add_from_profile() { return open_add("Profile", "profile"); }
  bool open_edit(int index, std::string_view return_page = "Profile", std::string_view from = "profile");
  void close();
  bool confirm_stripe();
  void cycle_demo_card();
  bool remove();  // the form's Delete
  bool make_default();
  std::string card_label() const;
  void apply_to_model(PlayProject& project, const std::vector<std::string>* keep = nullptr);
  bool handle_scene_button(std::string_view name);
  bool handle_key(std::string_view key);
  bool handle_click() const { return active; }

 private:
  void refuse_full();
  // A shown limit refusal goes once another form opens or a card is deleted.
  void clear_limit_banner();
  std::vector<PaymentMethod> stored() const;

  const PurchaseServices& services_;
  PurchaseModal& modal_;
};

}  // namespace morlo::screens
