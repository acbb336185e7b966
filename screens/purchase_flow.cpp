// screens/purchase_flow.cpp — see purchase_flow.h.
#include "screens/purchase_flow.h"

namespace morlo::screens {

// Joins the modal, the form and the dialog, and forwards the slot's calls to them. The constructor
// gives the modal its pointers to the form and the dialog, which its add button and its clearing
// of conditions rely on. purchase_dialog_up_ remembers whether the dialog is up; the methods that
// draw, answer or close it refresh that flag.
PurchaseFlow::PurchaseFlow(PurchaseServices services) : services_(std::move(services)) {
  modal_.attach(&form_, &confirm_);
}

// A launch or an edit can be asked of the dialog directly, but a purchase shows only as a
// condition in the project, hence the stored flag.
bool PurchaseFlow::confirm_up() const {
  return purchase_dialog_up_ || confirm_.launch_confirm_pending() || confirm_.profile_edit_pending().has_value();
}

void PurchaseFlow::apply_confirm_overlay(PlayProject& project) {
  confirm_.apply_confirm_overlay(project);
  purchase_dialog_up_ = confirm_.purchase_confirm_active(project);
}

bool PurchaseFlow::handle_purchase_confirm_click(PlayProject& project, double sx, double sy) {
  const bool taken = confirm_.handle_purchase_confirm_click(project, sx, sy);
  if (taken) purchase_dialog_up_ = confirm_.purchase_confirm_active(project);
  return taken;
}

void PurchaseFlow::close_purchase_confirm(PlayProject& project) {
  confirm_.close_purchase_confirm(project);
  purchase_dialog_up_ = false;
}

void PurchaseFlow::tick_checkout(PlayProject& project) {
  // A finished checkout's own answer first, then the record it may already have turned "paid".
  confirm_.poll_checkout(project);
  store_.tick_checkout(project);
}

std::optional<std::string> PurchaseFlow::play_game_at_point(PlayProject& project, double sx, double sy) {
  std::string product = store_.play_game_at_point(project, sx, sy);
  if (product.empty()) return std::nullopt;
  return product;
}

bool PurchaseFlow::open_purchase_confirm_from_modal(PlayProject& project) {
  const bool opened = confirm_.open_purchase_confirm_from_modal(project);
  if (opened) purchase_dialog_up_ = true;
  return opened;
}

std::optional<std::string> PurchaseFlow::take_pending_purchase() {
  std::string name = modal_.take_pending_purchase();
  if (name.empty()) return std::nullopt;
  return name;
}

bool PurchaseFlow::open_launch_confirm(PlayProject& project, std::string_view product_id) {
  return confirm_.open_launch_confirm(project, product_id);
}

void PurchaseFlow::confirm_choose_no(PlayProject& project) {
  confirm_.confirm_choose_no(project);
  purchase_dialog_up_ = false;
}

void PurchaseFlow::payform_apply(PlayProject& project, std::string_view base_page) {
  form_.base_conditions.assign(1, std::string(base_page));
  form_.apply_to_model(project, &form_.base_conditions);
}

// With no card selected it picks the last one, where add_payment_method puts a new card: three
// cards and -1 give 2. A selection already made is kept.
void PurchaseFlow::modal_back_to_choose() {
  const int count = static_cast<int>(modal_.methods().size());
  if (count == 0) modal_.selected = -1;
  else if (modal_.selected < 0) modal_.selected = count - 1;
  modal_.mode = "choose";
}

}  // namespace morlo::screens
