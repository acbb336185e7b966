// screens/payment_form.cpp — see payment_form.h.
#include "screens/payment_form.h"

#include <algorithm>

#include "screens/purchase_objects.h"
#include "screens/text_input.h"

namespace morlo::screens {

using namespace purchase_detail;

// The text doubles as an identity: clear_limit_banner compares the shown error with it, so both
// uses must build it here.
std::string payment_limit_text() { return "Maximum " + std::to_string(MAX_PAYMENT_METHODS) + " payment methods"; }

// Loads the list again on each call, so the limit and index checks see the store as it is now.
// Without a store the list is empty.
std::vector<PaymentMethod> PaymentForm::stored() const {
  if (!services_.store) return {};
  return load_payment_methods(*services_.store);
}

// Position 0 in the stored list is the default card, and an edit_index of -1 is treated the same
// way. A mode other than "edit" counts as adding.
std::string PaymentForm::overlay_condition() const {
  if (mode == "edit") return edit_index <= 0 ? COND_EDIT_DEFAULT : COND_EDIT_SECONDARY;
  return source == "purchase" ? COND_ADD_PURCHASE : COND_ADD_PROFILE;
}

void PaymentForm::refuse_full() {
  error = payment_limit_text();
  services_.set_form_error(error);
}

// Clears the banner only when it shows the limit text, so an error set by something else stays
// visible.
void PaymentForm::clear_limit_banner() {
  if (services_.fields && services_.fields->form_error() == payment_limit_text()) services_.clear_form_error();
}

// The limit is tested before the form's own state is touched, so a refusal changes only error and
// the banner. A from value other than "purchase" becomes "profile", and an empty return page
// becomes "Profile".
bool PaymentForm::open_add(std::string_view return_page, std::string_view from) {
  if (stored().size() >= static_cast<std::size_t>(MAX_PAYMENT_METHODS)) {
    refuse_full();
    return false;
  }
  clear_limit_banner();
  active = true;
  mode = "add";
  source = from == "purchase" ? "purchase" : "profile";
  edit_index = -1;
  demo_i = 0;
  brand = std::string(DEMO_CARDS[0].brand);
  last4 = std::string(DEMO_CARDS[0].last4);
  error.clear();
  return_condition = return_page.empty() ? std::string("Profile") : std::string(return_page);
  return true;
}

// An index outside the stored list returns false with nothing changed. The brand and digits are
// copied for display, while remove and make_default reload the list and go by edit_index.
bool PaymentForm::open_edit(int index, std::string_view return_page, std::string_view from) {
  const std::vector<PaymentMethod> cards = stored();
  if (index < 0 || index >= static_cast<int>(cards.size())) return false;
  clear_limit_banner();
  active = true;
  mode = "edit";
  source = from == "purchase" ? "purchase" : "profile";
  edit_index = index;
  brand = format_brand(cards[index].brand);
  last4 = last_four(cards[index].last4.empty() ? std::string("0000") : cards[index].last4);
  error.clear();
  return_condition = return_page.empty() ? std::string("Profile") : std::string(return_page);
  return true;
}

// Mode, edit_index and the shown card keep their values; active is what the handlers and
// apply_to_model test first.
void PaymentForm::close() {
  active = false;
  error.clear();
}

// Checks the limit again because the list may have grown since the form opened. On either false
// return the form stays open.
bool PaymentForm::confirm_stripe() {
  if (stored().size() >= static_cast<std::size_t>(MAX_PAYMENT_METHODS)) {
    refuse_full();
    return false;
  }
  if (!services_.store) return false;
  const std::vector<PaymentMethod> after = add_payment_method(*services_.store, brand, last4);
  try {
    // When the purchase modal is open behind the form, it goes back to its choosing step with the
    // first card in the list selected.
    if (modal_.active && !after.empty()) {
      modal_.selected = 0;
      modal_.mode = "choose";
    }
  } catch (...) {
  }
  close();
  return true;
}

void PaymentForm::cycle_demo_card() {
  // Wraps round: with three demo cards the index runs 0, 1, 2 and back to 0.
  demo_i = (demo_i + 1) % static_cast<int>(DEMO_CARDS.size());
  brand = std::string(DEMO_CARDS[demo_i].brand);
  last4 = std::string(DEMO_CARDS[demo_i].last4);
}

bool PaymentForm::remove() {
  if (mode != "edit" || edit_index < 0 || !services_.store) return false;
  std::vector<PaymentMethod> cards = stored();
  if (edit_index >= static_cast<int>(cards.size())) return false;
  // The later cards each move up one place, so deleting position 0 makes the next card the
  // default.
  cards.erase(cards.begin() + edit_index);
  save_payment_methods(*services_.store, cards);
  clear_limit_banner();
  close();
  return true;
}

bool PaymentForm::make_default() {
  if (mode != "edit" || edit_index <= 0 || !services_.store) return false;
  std::vector<PaymentMethod> cards = stored();
  if (edit_index >= static_cast<int>(cards.size())) return false;
  // Moves the chosen card to the front and keeps the others in order: with A, B, C and edit_index
  // 2 the result is C, A, B, where a plain swap would give C, B, A.
  std::rotate(cards.begin(), cards.begin() + edit_index, cards.begin() + edit_index + 1);
  save_payment_methods(*services_.store, cards);
  edit_index = 0;
  close();
  return true;
}

std::string PaymentForm::card_label() const {
  return format_brand(brand) + "  \xC2\xB7\xC2\xB7\xC2\xB7\xC2\xB7 " + last4;
}

// Turns on the form's overlay condition over a base page, then fills in the texts of the objects
// that belong to it. The base is the first one available of keep, base_conditions,
// return_condition and "Profile".
void PaymentForm::apply_to_model(PlayProject& project, const std::vector<std::string>* keep) {
  if (!active || !project.model || project.model->at_forest_root()) return;
  const std::vector<std::string>& base_in =
      keep && !keep->empty() ? *keep
                             : (!base_conditions.empty() ? base_conditions
                                                         : std::vector<std::string>{return_condition.empty()
                                                                                        ? std::string("Profile")
                                                                                        : return_condition});
  std::vector<std::string> wanted;
  for (const std::string& c : base_in) {
    // Drops add and edit overlays left in the base list, matched by prefix, so that only the one
    // chosen below is on.
    if (c.empty() || starts_with_any(c, {"Add Payment Method", "Edit Payment Method"})) continue;
    wanted.push_back(c);
  }
  wanted.push_back(overlay_condition());
  try {
    project.model->set_active_conditions(wanted);
  } catch (...) {
    // If the model's own call throws, each condition is set directly: on when its name is in
    // wanted, off otherwise.
    for (auto& c : project.model->current().conditions)
      c.active = std::find(wanted.begin(), wanted.end(), c.name) != wanted.end();
  }
  model::EditorState* s = first_state(project);
  if (!s) return;
  const std::string full = format_brand(brand);
  const std::string_view type = card_type(full);
  const std::string number = masked_number(last4);
  const std::string label = card_label();
  const std::string_view label_name = source == "purchase" ? "PayAdd Card Label Purchase" : "PayAdd Card Label Profile";
  for (auto& op : s->objects) {
    EditorObject& o = *op;
    if (mode == "add") {
      // The label for the other source is left alone, because label_name was picked from source.
      if (o.name == label_name) set_text(o, label);
      else if (o.name == "Continue with Stripe") set_text(o, "Continue with Stripe");
    } else if (edit_index <= 0) {
      if (o.name == "Visa 3") set_text(o, full);
      else if (o.name == "**** **** **** 1234 7") set_text(o, number);
      else if (o.name == "Debit Card: 3") set_text(o, type);
      else if (o.name == "Default 3") set_text(o, "Default");
    } else {
      // Cards after the first use their own set of objects, and no "Default" text is written for
      // them.
      if (o.name == "Visa 4") set_text(o, full);
      else if (o.name == "**** **** **** 1234 8") set_text(o, number);
      else if (o.name == "Debit Card: 4") set_text(o, type);
    }
  }
}

// True means the click was taken, not that the action worked: a confirm refused at the limit still
// returns true and leaves the form open. While the form is inactive, or for a name it doesn't
// know, the click is left to others.
bool PaymentForm::handle_scene_button(std::string_view raw) {
  if (!active) return false;
  const std::string_view name = trim_view(raw);
  if (name == "PayAdd Continue Profile" || name == "PayAdd Continue Purchase" || name == "Continue with Stripe") {
    confirm_stripe();
    return true;
  }
  if (name == "PayAdd Cancel Profile" || name == "PayAdd Cancel Purchase") {
    close();
    return true;
  }
  if (name == "PayAdd Card Label Profile" || name == "PayAdd Card Label Purchase") {
    if (mode == "add") cycle_demo_card();
    return true;
  }
  // The default card's overlay and the secondary one have separate delete buttons, so each name is
  // accepted only with a matching edit_index. A mismatch falls through and ends as not handled.
  if ((name == "Delete" || name == "PayEdit Delete") && mode == "edit" && edit_index == 0) {
    remove();
    return true;
  }
  if (name == "Delete 2" && mode == "edit" && edit_index > 0) {
    remove();
    return true;
  }
  // For the card already at position 0 make_default does nothing, but the click is still taken.
  if (name == "Make Default") {
    make_default();
    return true;
  }
  if (name == "Close" || name == "Close 2" || name == "Close 3" || name == "PayEdit Close") {
    close();
    return true;
  }
  return false;
}

// While the form is active it takes every key, including those it ignores, such as ENTER in edit
// mode.
bool PaymentForm::handle_key(std::string_view key) {
  if (!active) return false;
  if (key == "ESCAPE") close();
  else if (key == "ENTER" && mode == "add") confirm_stripe();
  return true;
}

}  // namespace morlo::screens
