// screens/purchase_modal.cpp — see purchase_modal.h.
#include "screens/purchase_modal.h"

#include <algorithm>
#include <cstdio>

#include "designer/scene/object_geometry.h"
#include "screens/payment_form.h"
#include "screens/purchase_confirm.h"
#include "screens/purchase_objects.h"
#include "screens/text_input.h"
#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/local_state.h"

namespace morlo::screens {

using namespace purchase_detail;

// ---- services --------------------------------------------------------------------------------------

void PurchaseServices::print(std::string_view line) const {
  // A console, when set, takes the line in place of standard output.
  if (console) return console(line);
  // The length is passed along because a string_view need not end in a null byte.
  std::printf("%.*s\n", static_cast<int>(line.size()), line.data());
  // Flushed per line, so that output sent to a pipe or file is not held back in the buffer.
  std::fflush(stdout);
}

void PurchaseServices::set_form_error(std::string_view message, std::string_view field) const {
  if (fields) fields->set_form_error(message, field);
}

void PurchaseServices::clear_form_error() const {
  if (fields) fields->clear_form_error();
}

bool PurchaseServices::logged_in() const {
  // No account service, or one that throws, counts as not logged in, so the purchase paths ask for
  // a login.
  try {
    return accounts && accounts->is_logged_in();
  } catch (...) {
    return false;
  }
}

// A missing catalog or a failing lookup answers false, which means the game is treated as not yet
// bought.
bool PurchaseServices::owned(std::string_view product_id) const {
  try {
    if (!catalog) return false;
    const auto ids = catalog->owned_ids();
    return ids.find(std::string(product_id)) != ids.end();
  } catch (...) {
    return false;
  }
}

// On failure this answers false, and the purchase then takes the path that requires a saved card.
bool PurchaseServices::hosted_checkout() const {
  try {
    return checkout && checkout->uses_hosted_checkout();
  } catch (...) {
    return false;
  }
}

// ---- names -----------------------------------------------------------------------------------------

namespace {

constexpr std::array<std::string_view, 6> BTN_CLOSE = {"Purchase Back", "Purchase Close", "Purchase Cancel",
                                                       "Back",          "Close",          "Back 2"};
constexpr std::array<std::string_view, 2> BTN_GO_LIBRARY = {"Go to Library", "Purchase Go Library"};
constexpr std::array<std::string_view, 4> BTN_ADD = {"Add payment method", "Purchase Add Method",
                                                     "Add payment method 2", "Add payment method 4"};
constexpr std::array<std::string_view, 4> BTN_BUY = {"Purchase Confirm", "Confirm", "Purchase Game", "Join Tournament"};
// Conditions that apply_to_model carries over if they are already on. It sets the whole list of
// active conditions, so without this a friends panel or an open confirmation would vanish whenever
// the modal is applied.
constexpr std::array<std::string_view, 12> KEPT_CONDITIONS = {
    "Friends List",     "Friends, Chat closed", "Chat: Friends On",       "Chat: Friends Off",
    "Friends: Incoming Request", "Friends: Delete Confirm", "Change Password", "Wrong password",
    "Passwords Dont Match", "Purchase: Are you Sure", "Events: Are you Sure?", "Events: Detail"};
constexpr std::array<std::string_view, 4> CHROME = {"Rect 84", "Rect 87", "Back", "Back 2"};
// The Complete panel's disc and the tick drawn on it.
constexpr std::string_view MARK_DISC = "Complete Icon";
constexpr std::array<std::string_view, 2> MARK_TICK = {"Complete Tick A", "Complete Tick B"};
constexpr Rgb NAV_OUTER{0, 0, 0};
// Colour parts run from 0 to 1, so a byte value is divided by 255: 54 becomes about 0.21.
constexpr Rgb SLOT_FILL_DEFAULT{54 / 255.0, 54 / 255.0, 54 / 255.0};
constexpr Rgb SLOT_FILL_IDLE{80 / 255.0, 81 / 255.0, 80 / 255.0};
constexpr std::size_t COMPLETE_ERROR_MAX = 64;

template <std::size_t N>
bool in(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Lets a value stored as a number be read as text: 1234 gives "1234". Null gives an empty string.
std::string text_of(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return {};
  return v.dump();
}

// Finds the card row an object belongs to. slot is written only when the answer is true.
bool slot_name(std::string_view name, int& slot) {
  for (std::size_t i = 0; i < SELECT_SLOTS.size(); ++i) {
    const CardSlot& s = SELECT_SLOTS[i];
    // Not each slot has a badge, and an empty badge name must not match an empty button name.
    if (name == s.highlight || name == s.brand || name == s.number || name == s.type ||
        (!s.badge.empty() && name == s.badge)) {
      slot = static_cast<int>(i);
      return true;
    }
  }
  return false;
}


}  // namespace

// Returns a pointer into the table itself, or null for a button that sells nothing.
const PurchaseButton* purchase_button(std::string_view name) {
  for (const PurchaseButton& b : PURCHASE_BUTTONS) {
    if (b.button == name) return &b;
  }
  return nullptr;
}

// ---- the payment-method store ----------------------------------------------------------------------

std::string last_four(std::string_view text) {
  // Walks back from the end and counts characters, not bytes: in UTF-8 a byte of the form 10xxxxxx
  // continues a character, so a cut never falls inside one. "12345678" gives "5678", and "42"
  // comes back whole.
  std::size_t i = text.size(), count = 0;
  while (i > 0 && count < 4) {
    --i;
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
  }
  return std::string(text.substr(i));
}

// Reads the saved cards and tolerates damaged state: a list that is missing or not an array gives
// no cards, and entries that are not objects are skipped without counting towards the limit. An
// entry with brand " visa " and the number 123456 becomes "visa" and "3456".
std::vector<PaymentMethod> load_payment_methods(services::LocalStateStore& store) {
  std::vector<PaymentMethod> out;
  const Json state = store.load();
  const auto it = state.find("payment_methods");
  if (it == state.end() || !it->is_array()) return out;
  for (const Json& entry : *it) {
    if (out.size() >= static_cast<std::size_t>(MAX_PAYMENT_METHODS)) break;
    if (!entry.is_object()) continue;
    PaymentMethod m;
    const auto brand = entry.find("brand");
    m.brand = trim(brand == entry.end() ? std::string() : text_of(*brand));
    if (m.brand.empty()) m.brand = "Card";
    const auto last4 = entry.find("last4");
    // Only a missing or null value becomes "0000"; an empty string stays empty.
    const bool missing = last4 == entry.end() || last4->is_null();
    m.last4 = last_four(trim(missing ? std::string("0000") : text_of(*last4)));
    out.push_back(std::move(m));
  }
  return out;
}

// Writes at most MAX_PAYMENT_METHODS cards and shortens each number to its last four characters,
// so a full number handed in by mistake is not stored. The update replaces this one key and leaves
// the rest of the state as it is.
void save_payment_methods(services::LocalStateStore& store, const std::vector<PaymentMethod>& methods) {
  Json list = Json::array();
  for (std::size_t i = 0; i < methods.size() && i < static_cast<std::size_t>(MAX_PAYMENT_METHODS); ++i) {
    const PaymentMethod& m = methods[i];
    list.push_back(Json{{"brand", m.brand.empty() ? std::string("Card") : m.brand},
                        {"last4", last_four(m.last4)}});
  }
  store.update([&](Json& state) { state["payment_methods"] = list; });
}

std::vector<PaymentMethod> add_payment_method(services::LocalStateStore& store, std::string_view brand,
                                              std::string_view last4) {
  std::vector<PaymentMethod> methods = load_payment_methods(store);
  // At the limit the list comes back unchanged and nothing is saved; the caller can tell by its
  // size.
  if (methods.size() >= static_cast<std::size_t>(MAX_PAYMENT_METHODS)) return methods;
  methods.push_back({std::string(brand), last_four(last4)});
  save_payment_methods(store, methods);
  return methods;
}

// Brings known spellings to one display name, so " MC " becomes "Mastercard". An unknown brand is
// returned trimmed, in its own spelling.
std::string format_brand(std::string_view brand) {
  const std::string b = trim(brand);
  if (b.empty()) return "Card";
  const std::string l = lower(b);
  if (l == "mc" || l == "mastercard") return "Mastercard";
  if (l == "visa") return "Visa";
  if (l == "amex" || l == "american express") return "Amex";
  if (l == "discover") return "Discover";
  return b;
}

std::string_view card_type(std::string_view full_brand) {
  return iequals(full_brand, "visa") || iequals(full_brand, "debit") ? "Debit Card:" : "Credit Card:";
}

std::string masked_number(std::string_view last4) { return "**** **** ****  " + std::string(last4); }

// ---- the modal -------------------------------------------------------------------------------------

std::vector<PaymentMethod> PurchaseModal::methods() const {
  // Read from the store on each call and not cached, so a card added or edited in the form shows
  // up the next time the modal is applied.
  if (!services_.store) return {};
  return load_payment_methods(*services_.store);
}

// apply_to_model makes the same choice from the list it has already loaded, so the two have to be
// changed together.
std::string PurchaseModal::overlay_condition() const {
  if (mode == "waiting" || mode == "success") return COND_COMPLETE;
  return methods().empty() ? COND_NO_PAYMENT : COND_HAS_PAYMENT;
}

// Resets what the three ways of opening share. checkout_running is left alone, because an earlier
// checkout may still be on its way. -1 stands for no card to select.
void PurchaseModal::open_common(std::size_t cards) {
  active = true;
  mode = "choose";
  selected = cards > 0 ? 0 : -1;
  go_library = false;
  last_row_click = -1;
  request_confirm = false;
}

// Opens the menu for a store button. The checks come before any field of the purchase is set, so a
// refusal leaves just last_error and perhaps the remembered button. "owned" and "login_required"
// are codes for the caller, and apply_complete_texts does not show them as failures.
bool PurchaseModal::open(std::string_view button_name) {
  last_error.clear();
  const PurchaseButton* b = purchase_button(button_name);
  if (!b) return false;
  if (services_.owned(b->product_id)) {
    last_error = "owned";
    return false;
  }
  if (!services_.logged_in()) {
    last_error = "login_required";
    // Remembers the button so that the purchase can be picked up again through
    // take_pending_purchase.
    set_pending_purchase(button_name);
    return false;
  }
  try {
    // With a configured API a local login is not enough: without a token the user is sent to log
    // in as well. If this check throws, the opening goes on.
    if (services_.api && services_.api->configured() && services_.api->token().empty()) {
      last_error = "login_required";
      set_pending_purchase(button_name);
      return false;
    }
  } catch (...) {
  }
  long long cents = 0;
  try {
    if (services_.catalog) {
      if (auto p = services_.catalog->get_product(b->product_id)) cents = p->price_cents;
    }
  } catch (...) {
  }
  open_common(methods().size());
  source = "purchase";
  product_id = std::string(b->product_id);
  title = std::string(b->title);
  price = services::format_price(cents);
  return_condition = b->return_condition.empty() ? "Store" : std::string(b->return_condition);
  purpose = "purchase";
  tournament_id.clear();
  return true;
}

// Looks up the first button that sells the product and opens through it, so the ownership and
// login checks apply here too. If that button is refused the search ends, leaving the reason in
// last_error.
bool PurchaseModal::open_product(std::string_view id, std::optional<std::string_view> return_page) {
  const std::string_view wanted = trim_view(id);
  for (const PurchaseButton& b : PURCHASE_BUTTONS) {
    if (b.product_id != wanted) continue;
    if (!open(b.button)) return false;
    // Set after open, which fills in the button's own return page and would overwrite it.
    if (return_page && !return_page->empty()) return_condition = std::string(*return_page);
    return true;
  }
  last_error.clear();
  return false;
}

// Shows the saved cards with nothing to buy. The empty product_id makes paint_rows hide the buy
// button and handle_scene_button ignore a buy press.
bool PurchaseModal::open_for_profile() {
  if (!services_.logged_in()) {
    last_error = "login_required";
    return false;
  }
  open_common(methods().size());
  source = "profile";
  purpose = "profile";
  product_id.clear();
  title.clear();
  price.clear();
  return_condition = "Profile";
  tournament_id.clear();
  return true;
}

// Keeps "purchase" as the source, so that an entry goes through the same confirmation and checkout
// as a game; purpose is what tells them apart on the button.
bool PurchaseModal::open_for_tournament(std::string_view id, std::string_view t, std::string_view p) {
  last_error.clear();
  if (!services_.logged_in()) {
    last_error = "login_required";
    return false;
  }
  open_common(methods().size());
  source = "purchase";
  purpose = "tournament";
  tournament_id = std::string(id);
  // The prefix marks the id as a tournament's: "7" becomes "tourney:7".
  product_id = "tourney:" + tournament_id;
  title = t.empty() ? std::string("Tournament") : std::string(t);
  price = p.empty() ? std::string("$0") : std::string(p);
  return_condition = "Events: Detail";
  return true;
}

void PurchaseModal::clear_overlay_conditions(PlayProject* project) {
  if (!project) return;
  model::EditorState* s = current_state(*project);
  if (!s) return;
  // The dialog is shared, so closing the payment menu must not take it away from a launch or a
  // profile edit that still waits for an answer.
  const bool keep_confirm = confirm_ && (confirm_->launch_confirm_pending() || confirm_->profile_edit_pending());
  for (auto& c : s->conditions) {
    if (starts_with_any(c.name, {"Payment Methods", "Add Payment Method", "Edit Payment Method"}) ||
        c.name == COND_COMPLETE) {
      c.active = false;
    } else if (c.name == COND_PURCHASE_CONFIRM && !keep_confirm) {
      c.active = false;
    }
  }
}

// Ends the menu but leaves source, product_id and the texts in place, which is why other code
// checks active before it relies on them. Without a project just the flags change, and the scene
// conditions stay until clear_overlay_conditions runs.
void PurchaseModal::close(bool to_library, PlayProject* project) {
  active = false;
  mode = "choose";
  go_library = to_library;
  last_row_click = -1;
  request_confirm = false;
  if (project) clear_overlay_conditions(project);
}

// Gives nothing until lay_out has met an object of that name.
std::optional<std::pair<double, double>> PurchaseModal::designed_position(std::string_view name) const {
  const auto it = designed_.find(name);
  if (it == designed_.end()) return std::nullopt;
  return it->second;
}

// Carries the modal's state into the scene: first the conditions, then positions, rows, frame and
// texts. It can be called again after any change, since each step sets its results afresh from the
// current fields and the stored design.
void PurchaseModal::apply_to_model(PlayProject& project) {
  if (!active || !project.model || project.model->at_forest_root()) return;
  const std::vector<PaymentMethod> cards = methods();
  const int count = static_cast<int>(cards.size());
  // Cards may have been added or removed since the last call. With two cards, a selection of -1
  // becomes 0 and one of 5 becomes 1.
  if (mode == "choose" && count > 0) selected = std::clamp(selected, 0, count - 1);
  const std::string overlay =
      mode == "waiting" || mode == "success" ? std::string(COND_COMPLETE) : (count > 0 ? COND_HAS_PAYMENT : COND_NO_PAYMENT);

  std::vector<std::string> wanted{return_condition.empty() ? std::string("Store") : return_condition, overlay};
  for (std::string_view kept : KEPT_CONDITIONS) {
    // The return page may itself be one of the kept conditions, as "Events: Detail" is for a
    // tournament, so duplicates are left out.
    if (condition_on(project, kept) && std::find(wanted.begin(), wanted.end(), kept) == wanted.end())
      wanted.emplace_back(kept);
  }
  try {
    project.model->set_active_conditions(wanted);
  } catch (...) {
    // If the model refuses the list, the flags are set one by one to the same result in the
    // current state.
    for (auto& c : project.model->current().conditions)
      c.active = std::find(wanted.begin(), wanted.end(), c.name) != wanted.end();
  }
  // Makes sure that no payment or purchase condition outside the wanted list stays on, whatever
  // the call above did; two payment panels would otherwise lie over each other.
  for (auto& c : project.model->current().conditions) {
    if (starts_with_any(c.name, {"Payment Methods", "Purchase", "Add Payment Method", "Edit Payment Method"}) &&
        std::find(wanted.begin(), wanted.end(), c.name) == wanted.end())
      c.active = false;
  }
  if (!first_state(project)) return;
  lay_out(project, overlay);
  if (mode == "choose" && overlay == COND_HAS_PAYMENT) bind_slots(project, cards);
  if (mode == "choose") paint_rows(project, cards);
  apply_chrome(project);
  if (mode == "waiting" || mode == "success") apply_complete_texts(project);
}

// Centres the panel in the view for a purchase and leaves it at its designed place for the profile
// page. Objects go back to their designed positions first, so the profile page does not inherit
// the shift of an earlier purchase.
void PurchaseModal::lay_out(PlayProject& project, std::string_view overlay) {
  model::EditorState& s = *first_state(project);
  for (auto& op : s.objects) {
    EditorObject& o = *op;
    if (!has_tag_prefix(o, "Payment Methods")) continue;
    auto it = designed_.find(o.name);
    // Recorded at first sight, before this method has moved the object; later calls read the
    // stored pair.
    if (it == designed_.end()) it = designed_.emplace(o.name, std::pair{o.x, o.y}).first;
    move_to(o, it->second.first, it->second.second);
  }
  if (source == "profile") return;
  // The centre used while the view has no size yet.
  double tx = 750, ty = 625;
  if (project.view.w > 0 && project.view.h > 0) {
    tx = project.view.x0 + project.view.w / 2;
    ty = project.view.y0 + project.view.h / 2;
  }
  bool any = false;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (auto& op : s.objects) {
    const EditorObject& o = *op;
    // Hidden objects do not count towards the bounds, but the loop at the end moves them too, so
    // they are in place when they are shown later.
    if (!has_tag(o, overlay) || !visible_enough(o)) continue;
    const double w = object_w(o), h = object_h(o);
    if (w <= 0 || h <= 0) continue;
    const double ax = o.x - w / 2, bx = o.x + w / 2, ay = o.y - h / 2, by = o.y + h / 2;
    // The first box seeds the bounds; starting from zeros would stretch them to the origin.
    if (!any) {
      x0 = ax, x1 = bx, y0 = ay, y1 = by;
      any = true;
    } else {
      x0 = std::min(x0, ax), x1 = std::max(x1, bx), y0 = std::min(y0, ay), y1 = std::max(y1, by);
    }
  }
  if (!any) return;
  // The shift takes the middle of the bounds to the target: a panel from 100 to 500 has its middle
  // at 300, so a view centred on 750 moves it by 450.
  const double dx = tx - (x0 + x1) / 2, dy = ty - (y0 + y1) / 2;
  for (auto& op : s.objects) {
    EditorObject& o = *op;
    if (has_tag(o, overlay)) move_to(o, o.x + dx, o.y + dy);
  }
}

// Fills one row per saved card and hides the rows left over. With two cards the third slot is
// hidden in all its parts. Cards beyond the last slot are not shown.
void PurchaseModal::bind_slots(PlayProject& project, const std::vector<PaymentMethod>& cards) {
  for (std::size_t i = 0; i < SELECT_SLOTS.size(); ++i) {
    const CardSlot& slot = SELECT_SLOTS[i];
    const bool used = i < cards.size();
    for (std::string_view name : {slot.highlight, slot.brand, slot.number, slot.type, slot.badge}) {
      if (name.empty()) continue;
      EditorObject* o = project.find(name);
      if (!o) continue;
      if (used) {
        show_if_hidden(*o);
        make_button(*o);
      } else {
        hide(*o);
        if (o->kind == model::KIND_TEXTBOX) o->rect_fill = false;
      }
    }
    if (!used) continue;
    const std::string brand = format_brand(cards[i].brand);
    if (EditorObject* o = project.find(slot.brand)) set_text(*o, brand);
    if (EditorObject* o = project.find(slot.number)) {
      set_text(*o, masked_number(cards[i].last4));
      o->rect_fill = false;
      o->border = false;
    }
    if (EditorObject* o = project.find(slot.type)) set_text(*o, card_type(brand));
    if (!slot.badge.empty()) {
      if (EditorObject* o = project.find(slot.badge)) set_text(*o, "Default");
    }
  }
}

// Colours the rows and sets up the buy button. The first card is painted as the default whatever
// selected says, matching the "Default" text that bind_slots gives to badges.
void PurchaseModal::paint_rows(PlayProject& project, const std::vector<PaymentMethod>& cards) {
  for (std::size_t i = 0; i < SELECT_SLOTS.size() && i < cards.size(); ++i) {
    EditorObject* o = project.find(SELECT_SLOTS[i].highlight);
    if (!o) continue;
    o->rect_fill = true;
    o->rect_layers = 2;
    if (o->rect_layer_gaps.empty()) o->rect_layer_gaps = {4};
    const model::ColorList colors{ColorSpec::solid(NAV_OUTER), ColorSpec::solid(i == 0 ? SLOT_FILL_DEFAULT : SLOT_FILL_IDLE)};
    // Assigned only on a difference, so that repeated calls do not rewrite the list.
    if (o->rect_layer_colors != colors) o->rect_layer_colors = colors;
  }
  EditorObject* buy = project.find_first("Purchase Game");
  if (!buy) return;
  if (source == "profile" || product_id.empty()) {
    hide(*buy);
    set_text(*buy, "Download Game");
    return;
  }
  show(*buy);
  make_button(*buy);
  set_text(*buy, purpose == "tournament" ? "Join Tournament" : "Download Game");
  try {
    // Done after the text is set, and a failure here still leaves a working button.
    scene::apply_textbox_border_padding(*buy);
  } catch (...) {
  }
}

void PurchaseModal::apply_chrome(PlayProject& project) {
  const bool profile = source == "profile";
  for (auto& op : first_state(project)->objects) {
    EditorObject& o = *op;
    // Names such as "Back" are not unique to this menu, so the tag decides whether the object
    // belongs to it.
    if (!in(CHROME, o.name) || !has_tag_prefix(o, "Payment Methods")) continue;
    if (profile) {
      hide(o);
    } else {
      show_if_hidden(o);
      if (o.name == "Back" || o.name == "Back 2") o.has_hitbox = true;
    }
  }
}

void PurchaseModal::apply_complete_texts(PlayProject& project) {
  // The two codes set while opening are not failures of a payment, so they do not bring up the
  // failure texts.
  const bool failed = !last_error.empty() && last_error != "owned" && last_error != "login_required";
  std::string title_text, sub;
  if (failed) {
    title_text = "Download failed";
    sub = purchase_detail::first_chars(last_error, COMPLETE_ERROR_MAX);
  } else if (mode == "waiting") {
    title_text = "Finish payment in browser";
    sub = "This window updates when Stripe is done.";
  } else {
    title_text = "Download complete";
    sub = "Find it in Library.";
  }
  // The green tick says the game is bought: while the payment is awaited the disc stands grey and
  // empty, and a failure shows neither.
  const bool complete = !failed && mode == "success";
  // After a failure both flags are false, which makes the disc and the tick invisible.
  const bool pending = !failed && mode == "waiting";
  for (auto& op : first_state(project)->objects) {
    EditorObject& o = *op;
    if (o.name == "Purchase complete") {
      set_text(o, title_text);
    } else if (o.name == "Find it in Library.") {
      set_text(o, sub);
    } else if (o.name == MARK_DISC) {
      // The designed colours are saved the first time the disc is met, before it is turned grey,
      // so that success can bring them back.
      if (!disc_colors_) {
        disc_colors_ = o.rect_layer_colors;
        pending_disc_colors_ = o.rect_layer_colors;
        // The next line recolours the last layer, and calling back on an empty list is undefined.
        if (pending_disc_colors_.empty()) pending_disc_colors_.emplace_back();
        pending_disc_colors_.back() = ColorSpec::solid(SLOT_FILL_IDLE);
      }
      o.transparency = complete || pending ? 1 : 0;
      const model::ColorList& colors = pending ? pending_disc_colors_ : *disc_colors_;
      if (o.rect_layer_colors != colors) o.rect_layer_colors = colors;
    } else if (in(MARK_TICK, o.name)) {
      o.transparency = complete ? 1 : 0;
    }
  }
}

// Returns true for names that belong to the modal, even when the press has no effect, so that it
// goes no further. There is no project here, so results are left in fields and flags that the take
// methods hand out later.
bool PurchaseModal::handle_scene_button(std::string_view raw) {
  if (!active) return false;
  const std::string_view name = trim_view(raw);
  // Cleared on each press, so that an earlier row click is not reported again.
  last_row_click = -1;
  if (in(BTN_CLOSE, name)) {
    close();
    return true;
  }
  if (in(BTN_GO_LIBRARY, name)) {
    // From the profile page the button just closes the menu, without asking for the Library.
    close(source != "profile");
    return true;
  }
  if (in(BTN_ADD, name)) {
    try {
      if (form_) {
        if (source == "profile") form_->open_add_from_profile();
        else form_->open_add_from_purchase(return_condition.empty() ? "Store" : return_condition);
      }
    } catch (...) {
    }
    mode = "choose";
    return true;
  }
  if (in(BTN_BUY, name)) {
    // A checkout already on its way takes no second buy press.
    if (source == "profile" || product_id.empty() || checkout_running) return true;
    // Without a saved card and without hosted checkout there is nothing to pay with, so the press
    // is swallowed.
    if (methods().empty() && !services_.hosted_checkout()) return true;
    request_confirm = true;
    return true;
  }
  int slot = -1;
  if (slot_name(name, slot)) {
    // A slot without a card takes the press but reports no row: with two cards, slot 2 leaves -1.
    if (slot < static_cast<int>(methods().size())) last_row_click = slot;
    return true;
  }
  return false;
}

bool PurchaseModal::handle_key(std::string_view key) {
  if (!active || key != "ESCAPE") return false;
  close();
  return true;
}

}  // namespace morlo::screens
