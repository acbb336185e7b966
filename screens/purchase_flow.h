// screens/purchase_flow.h — the purchase flow as the shell sees it: the purchase modal, the payment
// form, the shared confirmation dialog and the store and Library controls, built from the services
// they need and answering the purchase slot's calls.
#pragma once

#include "screens/payment_form.h"
#include "screens/purchase_confirm.h"
#include "screens/purchase_modal.h"
#include "screens/store_library.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::screens {

// Owns the parts of the purchase flow and presents them as one slot. Most calls pass straight to
// the modal, the form, the store or the dialog; a few also keep purchase_dialog_up_ in step.
// Buttons mostly leave requests in the modal, which the caller collects through the take methods
// and follows with calls such as open_purchase_confirm_from_modal. After Yes, tick_checkout has to
// be called regularly, since it is what applies the background answer.
class PurchaseFlow : public runtime::PurchaseSlot {
 public:
  explicit PurchaseFlow(PurchaseServices services);
  // Not copyable: confirm_ holds references to services_ and modal_, and modal_ holds pointers to
  // form_ and confirm_. A copy's parts would still refer to the original.
  PurchaseFlow(const PurchaseFlow&) = delete;
  PurchaseFlow& operator=(const PurchaseFlow&) = delete;

  PurchaseModal& modal() { return modal_; }
  PaymentForm& form() { return form_; }
  PurchaseConfirm& confirm() { return confirm_; }
  StoreLibrary& store() { return store_; }

  // For the text fields, which ask without a project at hand.
  bool confirm_up() const;
  bool has_profile_edit_pending() const { return confirm_.profile_edit_pending().has_value(); }
  bool open_profile_edit_confirm(PlayProject& project, std::string_view field, std::string_view old_value,
                                 std::string_view new_value) {
    return confirm_.open_profile_edit_confirm(project, field, old_value, new_value);
  }

  // ---- the slot ----
  void apply_store_prices(PlayProject& project) override { store_.apply_store_prices(project); }
  void apply_owned_purchase_buttons(PlayProject& project) override { store_.apply_owned_purchase_buttons(project); }
  void apply_library_owned(PlayProject& project) override { store_.apply_library_owned(project); }
  void apply_confirm_overlay(PlayProject& project) override;
  std::vector<EditorObject*> collect_confirm_objects(PlayProject& project) override {
    return confirm_.collect_confirm_objects(project);
  }
  // The optional is filled in each case here, so the caller gets a definite yes or no.
  std::optional<bool> is_purchase_confirm_object(const EditorObject& o) override {
    return PurchaseConfirm::is_purchase_confirm_ui_object(o);
  }
  bool purchase_confirm_active(PlayProject& project) override { return confirm_.purchase_confirm_active(project); }
  bool handle_purchase_confirm_click(PlayProject& project, double sx, double sy) override;
  void close_purchase_confirm(PlayProject& project) override;
  bool launch_confirm_pending() override { return confirm_.launch_confirm_pending(); }
  void set_pending_purchase(std::string_view button_name) override { modal_.set_pending_purchase(button_name); }
  // Passing false means no jump to the Library, and passing the project lets the modal switch off
  // its conditions at once.
  void close_modal(PlayProject& project) override { modal_.close(false, &project); }
  void tick_checkout(PlayProject& project) override;
  std::optional<std::string> play_game_at_point(PlayProject& project, double sx, double sy) override;
  bool open_from_button(std::string_view button_name) override { return store_.open_from_button(button_name); }
  bool uses_hosted_checkout() override { return services_.hosted_checkout(); }
  bool open_purchase_confirm_from_modal(PlayProject& project) override;
  bool modal_open() override { return modal_.active; }
  void apply_to_model(PlayProject& project) override { modal_.apply_to_model(project); }
  std::string modal_return_condition() override { return modal_.return_condition; }
  std::string modal_overlay_condition() override { return modal_.overlay_condition(); }
  std::string modal_source() override { return modal_.source; }
  std::string modal_last_error() override { return modal_.last_error; }
  std::string modal_purpose() override { return modal_.purpose; }
  bool handle_scene_button(std::string_view name) override { return modal_.handle_scene_button(name); }
  int take_row_click() override { return modal_.take_row_click(); }
  bool take_buy_confirm() override { return modal_.take_buy_confirm(); }
  bool take_go_library() override { return modal_.take_go_library(); }
  std::optional<std::string> take_pending_purchase() override;
  // The project goes unused: opening sets the modal's own fields, and apply_to_model carries them
  // to the scene.
  bool open_for_profile(PlayProject&) override { return modal_.open_for_profile(); }
  void clear_overlay_conditions(PlayProject& project) override { modal_.clear_overlay_conditions(&project); }
  bool open_launch_confirm(PlayProject& project, std::string_view product_id) override;
  void confirm_choose_no(PlayProject& project) override;
  bool payform_active() override { return form_.active; }
  bool payform_handle_scene_button(std::string_view name) override { return form_.handle_scene_button(name); }
  bool payform_handle_key(std::string_view key) override { return form_.handle_key(key); }
  std::string payform_return_condition() override { return form_.return_condition; }
  std::string payform_overlay_condition() override { return form_.overlay_condition(); }
  void payform_apply(PlayProject& project, std::string_view base_page) override;
  void payform_close() override { form_.close(); }
  bool payform_open_edit(int row, std::string_view return_condition, std::string_view source) override {
    return form_.open_edit(row, return_condition, source);
  }
  bool payform_open_add_from_profile() override { return form_.open_add_from_profile(); }
  void modal_back_to_choose() override;

  // Tests: blocks until the checkout started by Yes has answered.
  void wait_checkout() { confirm_.wait_checkout(); }

 private:
  // Declared first because the parts below are built with a reference to it, and members are
  // initialised in the order of declaration.
  PurchaseServices services_;
  // Comes before the three parts that take it. The form and the dialog do not exist yet at this
  // point, so the modal learns of them later, through attach in the constructor.
  PurchaseModal modal_{services_};
  PaymentForm form_{services_, modal_};
  StoreLibrary store_{services_, modal_};
  // Last, so that its checkout job is joined before the rest goes.
  PurchaseConfirm confirm_{services_, modal_};
  // Covers the purchase case for confirm_up, which has no project to look in. It is as fresh as
  // the last overlay pass, click, opening or closing.
  bool purchase_dialog_up_ = false;
};

}  // namespace morlo::screens
