// screens/purchase_confirm.cpp — see purchase_confirm.h.
#include "screens/purchase_confirm.h"

#include <algorithm>
#include <array>

#include "designer/scene/list_layout.h"
#include "designer/scene/object_geometry.h"
#include "screens/purchase_objects.h"
#include "screens/text_input.h"
#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/launcher.h"
#include "shell/services/profile.h"

namespace morlo::screens {

using namespace purchase_detail;

namespace {

// Drives the shared Yes/No dialog from opening to answer. An open method checks its preconditions,
// records what is being confirmed in subject_, switches on the dialog's condition and prepares the
// scene objects; while the dialog is up, collect_into repeats those last two steps. A click goes
// to a pending profile edit first, then to a pending launch, and otherwise to the purchase the
// modal holds. Profile and launch answers are worked out on the spot, while a purchase runs in
// checkout_ until poll_checkout writes its result into the modal.
constexpr const char* OBJ_CONFIRM_PANEL = "Rect 172";
constexpr const char* OBJ_CONFIRM_TITLE = "Are you sure?";
constexpr const char* OBJ_CONFIRM_YES = "Yes";
constexpr const char* OBJ_CONFIRM_NO = "No";
// The dim first, so that it is drawn under the panel.
constexpr std::array<std::string_view, 6> CONFIRM_NAMES = {OBJ_CONFIRM_DIM,    OBJ_CONFIRM_PANEL, OBJ_CONFIRM_TITLE,
                                                           OBJ_CONFIRM_DETAIL, OBJ_CONFIRM_YES,   OBJ_CONFIRM_NO};
constexpr std::array<std::string_view, 3> PROFILE_FIELDS = {"profile_display", "profile_username", "profile_email"};

bool confirm_name(std::string_view name) {
  return std::find(CONFIRM_NAMES.begin(), CONFIRM_NAMES.end(), name) != CONFIRM_NAMES.end();
}

// Does nothing without a model or while the model stands at the forest root, so callers need no
// check of their own.
void set_cond(PlayProject& project, std::string_view name, bool on) {
  if (project.model && !project.model->at_forest_root()) runtime::set_condition(*project.model, name, on);
}

std::string single_quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

// The room the detail line has: the panel's width less a margin on each side.
constexpr double DETAIL_MARGIN = 24;
// Stands in when the panel is not found or has no width. Less the two margins it gives 440 - 48 =
// 392, the default width of DetailFit.
constexpr double DETAIL_DEFAULT_WIDTH = 440;

// The fallback is for ids outside PROFILE_FIELDS, which open_profile_edit_confirm turns away
// before a subject is made.
std::string_view field_label(std::string_view field) {
  if (field == "profile_display") return "display name";
  if (field == "profile_username") return "username";
  if (field == "profile_email") return "e-mail";
  return "profile";
}

}  // namespace

// Builds the line in three pieces so that the middle one can be cut without touching the others.
std::string confirm_detail_text(const ConfirmSubject& subject, const DetailFit& fit) {
  std::string before, value, after;
  switch (subject.kind) {
    case ConfirmSubject::Kind::Purchase:
      // Zero or less reads as free. That is also the price game_subject reports while the
      // games_free flag is on.
      if (subject.price_cents > 0) {
        before = "Buy ";
        value = subject.name;
        after = " for " + services::format_price(subject.price_cents) + "?";
      } else {
        before = "Get ";
        value = subject.name;
        after = " for free?";
      }
      break;
    case ConfirmSubject::Kind::Launch:
      before = "Start ";
      value = subject.name;
      after = "?";
      break;
    case ConfirmSubject::Kind::ProfileEdit:
      before = "Change your " + std::string(field_label(subject.field)) + " to \"";
      value = subject.name;
      after = "\"?";
      break;
  }
  // Only the named part is shortened: the action and the price always show whole.
  const double room = fit.width - scene::measure_text_width(before + after, fit.font, fit.size, fit.bold);
  // The fixed text alone can be wider than the room, so the width left for the name has a floor.
  // With a room of 392 and 150 of fixed text the name gets 242; with 400 of fixed text the
  // difference is -8 and the name gets 4.
  return before + scene::ellipsize_text(value, std::max(4.0, room), fit.font, fit.size, fit.bold) + after;
}

// A pending launch or profile edit counts as active even while the condition is off, which lets
// collect_into switch the condition back on. A purchase leaves nothing pending in this class, so
// for it the condition in the current state is the sole evidence.
bool PurchaseConfirm::purchase_confirm_active(PlayProject& project) const {
  if (launch_confirm_pending() || profile_pending_) return true;
  model::EditorState* s = current_state(project);
  if (!s) return false;
  for (const auto& c : s->conditions) {
    if (c.name == COND_PURCHASE_CONFIRM) return c.active;
  }
  return false;
}

// The tag widens the test beyond the six names, to whatever else is tagged with the dialog's
// condition.
bool PurchaseConfirm::is_purchase_confirm_ui_object(const EditorObject& o) {
  return confirm_name(o.name) || has_tag(o, COND_PURCHASE_CONFIRM);
}

// Puts the dialog's objects into their working state: tags, opacity, texts and hitboxes. It sets
// the same values on each run, so it can be called at opening and again on later frames, and it
// undoes changes made to these objects in between.
void PurchaseConfirm::ensure_confirm_hitboxes(PlayProject& project) {
  model::EditorState* s = first_state(project);
  if (!s) return;
  bool tags_changed = false;
  for (auto& op : s->objects) {
    EditorObject& o = *op;
    if (!confirm_name(o.name)) continue;
    // Compared before writing, so that a steady frame leaves the tags alone and sends no
    // visibility notice below.
    if (o.condition_tags.size() != 1 || o.condition_tags.front() != COND_PURCHASE_CONFIRM) {
      o.condition_tags = {COND_PURCHASE_CONFIRM};
      tags_changed = true;
    }
    if (o.name == OBJ_CONFIRM_DIM) {
      // Authored hidden; while the dialog is up it darkens the page and takes no press of its own
      // (the dialog takes every press).
      o.transparency = CONFIRM_DIM_OPACITY;
      o.has_hitbox = false;
      continue;
    }
    // Despite its name the field works as opacity here: 1 is fully drawn, and hit_named ignores an
    // object at 0.01 or less.
    o.transparency = 1;
    if (o.name == OBJ_CONFIRM_TITLE || o.name == OBJ_CONFIRM_DETAIL) {
      if (o.name == OBJ_CONFIRM_TITLE) set_text(o, "Are you Sure?");
      else apply_detail(project, o);
      o.has_hitbox = false;
      if (!o.hitbox_actions.empty()) o.hitbox_actions.clear();
    } else {
      // The panel comes through here too, along with Yes and No.
      make_button(o);
    }
  }
  if (tags_changed) runtime::note_visibility_changed(project);
}

// The id is the starting name and gives way to the catalog's title only if that title is more than
// blanks. A failing service is swallowed: the dialog still opens with whatever was filled in by
// then.
ConfirmSubject PurchaseConfirm::game_subject(ConfirmSubject::Kind kind, std::string_view product_id) const {
  ConfirmSubject subject{.kind = kind, .name = std::string(product_id)};
  try {
    if (services_.catalog) {
      if (auto p = services_.catalog->get_product(product_id)) {
        if (!trim(p->title).empty()) subject.name = p->title;
        subject.price_cents = p->price_cents;
      }
    }
    // Comes after the catalog lookup so that it overrides the listed price: a game at 499 cents
    // becomes 0 and the line reads "Get ... for free?".
    if (services_.flags && services_.flags->games_free()) subject.price_cents = 0;
  } catch (...) {
  }
  return subject;
}

// Measures text only when the subject or the available width differs from the last layout;
// otherwise the stored line is set again. subject_ must therefore be assigned before the dialog's
// objects are prepared, or the line would still describe the previous confirmation.
void PurchaseConfirm::apply_detail(PlayProject& project, EditorObject& detail) {
  double width = DETAIL_DEFAULT_WIDTH;
  if (EditorObject* panel = project.find_first(OBJ_CONFIRM_PANEL); panel && panel->rect_w > 0) width = panel->rect_w;
  width -= 2 * DETAIL_MARGIN;
  if (detail_text_.empty() || !(detail_for_ == subject_) || detail_width_ != width) {
    // The font name is a view into the detail object, which outlives this local.
    const DetailFit fit{.width = width,
                        .font = detail.font_type.empty() ? std::string_view("arial") : std::string_view(detail.font_type),
                        .size = detail.font_size > 0 ? detail.font_size : 16,
                        .bold = detail.bold};
    detail_text_ = confirm_detail_text(subject_, fit);
    detail_for_ = subject_;
    detail_width_ = width;
  }
  set_text(detail, detail_text_);
}

// Returns false before touching the scene or subject_ when the purchase cannot be confirmed, so a
// refusal leaves the page as it was.
bool PurchaseConfirm::open_purchase_confirm_from_modal(PlayProject& project) {
  if (!modal_.active || modal_.source != "purchase" || modal_.product_id.empty()) return false;
  // A checkout on its way takes no second confirmation.
  if (checkout_.busy()) return false;
  // PurchaseModal::open checks ownership and login as well, but either can change while the menu
  // stands open.
  if (services_.owned(modal_.product_id) || !services_.logged_in()) return false;
  const bool hosted = services_.hosted_checkout();
  // A hosted checkout needs no saved card; any other needs at least one.
  if (modal_.methods().empty() && !hosted) return false;
  set_cond(project, COND_PURCHASE_CONFIRM, true);
  // The page and, for a card payment, the list of methods are switched on as well, so that the
  // dialog stands over the menu it came from.
  if (!modal_.return_condition.empty()) set_cond(project, modal_.return_condition, true);
  if (!hosted) set_cond(project, modal_.overlay_condition(), true);
  subject_ = game_subject(ConfirmSubject::Kind::Purchase, modal_.product_id);
  ensure_confirm_hitboxes(project);
  services_.print("[client] purchase confirm open product=" + single_quoted(modal_.product_id));
  return true;
}

// Asks before starting a game. While one launch is already waiting, a second call keeps the first
// product and reports success: with "a" pending, a call for "b" still asks about "a".
bool PurchaseConfirm::open_launch_confirm(PlayProject& project, std::string_view product_id) {
  if (!project.model) return false;
  if (purchase_confirm_active(project) && launch_confirm_pending()) {
    ensure_confirm_hitboxes(project);
    return true;
  }
  const std::string id = trim(product_id);
  // An empty launch_pending_ means that nothing is pending, so a blank id could not be told apart
  // from no launch.
  if (id.empty()) return false;
  if (services_.launcher) {
    try {
      // The limit is checked before anything is set, so a refusal leaves only the form error
      // behind. If the launcher throws while counting, the dialog opens all the same.
      if (services_.launcher->running_count() >= services::MAX_GAME_WINDOWS) {
        services_.set_form_error("You can have " + std::to_string(services::MAX_GAME_WINDOWS) +
                                 " game windows open at once.");
        return false;
      }
    } catch (...) {
    }
  }
  launch_pending_ = id;
  subject_ = game_subject(ConfirmSubject::Kind::Launch, id);
  set_cond(project, "Library", true);
  set_cond(project, COND_PURCHASE_CONFIRM, true);
  ensure_confirm_hitboxes(project);
  services_.print("[client] launch confirm open product=" + single_quoted(id));
  return true;
}

// Accepts the three ids in PROFILE_FIELDS and returns false for others. A new call replaces an
// edit that was still waiting.
bool PurchaseConfirm::open_profile_edit_confirm(PlayProject& project, std::string_view field,
                                                std::string_view old_value, std::string_view new_value) {
  if (!project.model) return false;
  const std::string f = trim(field);
  if (std::find(PROFILE_FIELDS.begin(), PROFILE_FIELDS.end(), f) == PROFILE_FIELDS.end()) return false;
  // The old value is kept so that No, or a save that is refused, can put it back in the text
  // field. The new value is stored as passed; the trim below affects just the copy shown in the
  // dialog.
  profile_pending_ = PendingProfileEdit{f, std::string(old_value), std::string(new_value)};
  subject_ = ConfirmSubject{.kind = ConfirmSubject::Kind::ProfileEdit, .name = trim(new_value), .field = f};
  set_cond(project, "Profile", true);
  set_cond(project, COND_PURCHASE_CONFIRM, true);
  ensure_confirm_hitboxes(project);
  services_.print("[client] profile confirm open field=" + single_quoted(f));
  return true;
}

// Both pending values must go together with the condition: if one stayed, purchase_confirm_active
// would remain true and the next collect_into would bring the dialog back. No field text is
// restored here, so a caller that needs the pending value has to take it out first.
void PurchaseConfirm::close_purchase_confirm(PlayProject& project) {
  launch_pending_.clear();
  profile_pending_.reset();
  set_cond(project, COND_PURCHASE_CONFIRM, false);
}

// Repairs the dialog's scene state while it is up and, when out is given, lists its objects in
// drawing order. apply_confirm_overlay passes null because it wants just the repair.
void PurchaseConfirm::collect_into(PlayProject& project, std::vector<EditorObject*>* out) {
  model::EditorState* s = first_state(project);
  if (!s || !purchase_confirm_active(project)) return;
  // Conditions can be replaced as a set while the dialog waits, as PurchaseModal::apply_to_model
  // does, so the dialog's own condition and the page behind it are switched on again here.
  if (!runtime::cond_on(*project.model, COND_PURCHASE_CONFIRM)) set_cond(project, COND_PURCHASE_CONFIRM, true);
  if (launch_confirm_pending() && !runtime::cond_on(*project.model, "Library")) set_cond(project, "Library", true);
  if (profile_pending_ && !runtime::cond_on(*project.model, "Profile")) set_cond(project, "Profile", true);
  ensure_confirm_hitboxes(project);
  if (!out) return;
  // The dim before the rest in whatever order the project holds them; it keeps its own opacity.
  for (auto& op : s->objects) {
    if (op->name == OBJ_CONFIRM_DIM) out->push_back(op.get());
  }
  for (auto& op : s->objects) {
    if (!confirm_name(op->name) || op->name == OBJ_CONFIRM_DIM) continue;
    op->transparency = 1;
    out->push_back(op.get());
  }
}

std::vector<EditorObject*> PurchaseConfirm::collect_confirm_objects(PlayProject& project) {
  std::vector<EditorObject*> out;
  collect_into(project, &out);
  return out;
}

// Tests a point against the object's bounding box grown by 8 on each side. A missing or
// practically invisible object is never hit.
bool PurchaseConfirm::hit_named(PlayProject& project, std::string_view name, double sx, double sy) const {
  EditorObject* o = project.find_first(name);
  if (!o || o->transparency <= 0.01) return false;
  double x0, y0, x1, y1;
  try {
    const scene::Aabb a = scene::object_aabb(*o);
    x0 = a.x0, y0 = a.y0, x1 = a.x1, y1 = a.y1;
  } catch (...) {
    // If the geometry cannot be worked out, the box is centred on the object, taking the box size,
    // then the rectangle size, then 40 by 24. A width of 40 at x = 100 spans 80 to 120 and accepts
    // presses from 72 to 128.
    const double w = o->box_width != 0 ? o->box_width : (o->rect_w != 0 ? o->rect_w : 40);
    const double h = o->box_height != 0 ? o->box_height : (o->rect_h != 0 ? o->rect_h : 24);
    x0 = o->x - w / 2, x1 = o->x + w / 2, y0 = o->y - h / 2, y1 = o->y + h / 2;
  }
  return sx >= x0 - 8 && sx <= x1 + 8 && sy >= y0 - 8 && sy <= y1 + 8;
}

// Returns true for a press anywhere while the dialog is up, even beside both buttons, so that the
// page underneath does not react to it.
bool PurchaseConfirm::handle_purchase_confirm_click(PlayProject& project, double sx, double sy) {
  if (!purchase_confirm_active(project)) return false;
  // Yes is tested before No, so a point within reach of both counts as Yes.
  if (hit_named(project, OBJ_CONFIRM_YES, sx, sy)) {
    if (profile_pending_) {
      // The edit is moved out before closing, because close_purchase_confirm resets
      // profile_pending_. Closing before the service call means the edit is no longer pending,
      // whatever the outcome.
      PendingProfileEdit edit = *std::exchange(profile_pending_, std::nullopt);
      close_purchase_confirm(project);
      yes_profile(project, std::move(edit));
    } else if (launch_confirm_pending()) {
      std::string product = std::exchange(launch_pending_, {});
      close_purchase_confirm(project);
      yes_launch(project, std::move(product));
    } else {
      yes_purchase(project);
    }
    return true;
  }
  if (hit_named(project, OBJ_CONFIRM_NO, sx, sy)) return confirm_choose_no(project);
  return true;
}

// Saves the edit and brings the text field in line with the result: the new value after a plain
// change, the old one after a refusal.
void PurchaseConfirm::yes_profile(PlayProject& project, PendingProfileEdit edit) {
  TextInput* fields = services_.fields;
  try {
    // Starts out as a failure, which stands if there is no profile service.
    OpResult r{false, "Profile service unavailable"};
    if (services_.profile) {
      r = edit.field == "profile_email" ? services_.profile->request_email_change(edit.value)
                                        : services_.profile->apply_profile_change(edit.field, edit.value);
    }
    if (fields) fields->clear_focus();
    if (r.ok) {
      if (edit.field == "profile_email") {
        // An e-mail change is so far only requested, so the field goes back to the old address
        // although the call succeeded. The service's message, if there is one, appears where
        // errors are shown.
        if (fields) fields->set(edit.field, edit.old);
        if (!r.message.empty()) services_.set_form_error(r.message, edit.field);
        else services_.clear_form_error();
      } else {
        if (fields) fields->set(edit.field, edit.value);
        services_.clear_form_error();
      }
      services_.print("[client] profile confirm Yes \xE2\x86\x92 " + edit.field +
                      (r.message.empty() ? std::string() : " (" + r.message + ")"));
    } else {
      if (fields) fields->set(edit.field, edit.old);
      services_.set_form_error(r.message, edit.field);
      services_.print("[client] profile confirm Yes failed: " + r.message);
    }
  } catch (const std::exception& e) {
    services_.print(std::string("[client] profile confirm Yes failed: ") + e.what());
  }
  set_cond(project, "Profile", true);
}

void PurchaseConfirm::yes_launch(PlayProject&, std::string product) {
  try {
    OpResult r{false, "Launcher unavailable"};
    if (services_.launcher) r = services_.launcher->launch_by_id(product);
    services_.print("[client] launch confirm Yes \xE2\x86\x92 " + r.message);
    // The error is cleared only when the launcher says the game has started. Any other message is
    // shown to the user, even when the result itself is ok.
    if (r.ok && r.message.starts_with("Started")) services_.clear_form_error();
    else if (!r.message.empty()) services_.set_form_error(r.message);
  } catch (const std::exception& e) {
    services_.print(std::string("[client] launch confirm Yes failed: ") + e.what());
  }
}

// Starts the checkout for the modal's product and returns without waiting. The product id is
// copied because the job must not read the modal, which can be closed or reopened for another game
// in the meantime.
void PurchaseConfirm::yes_purchase(PlayProject& project) {
  const std::string product = modal_.product_id;
  close_purchase_confirm(project);
  if (product.empty()) return;
  // Only the purchase the open modal holds is bought: a dialog left over from a closed menu or the
  // Profile list starts nothing.
  if (!modal_.active || modal_.source != "purchase" || checkout_.busy()) {
    services_.print("[client] purchase confirm Yes ignored: no purchase open for " + single_quoted(product));
    return;
  }
  const bool hosted = services_.hosted_checkout();
  services::Checkout* checkout = services_.checkout;
  // Makes the modal ignore further buy presses until poll_checkout clears it.
  modal_.checkout_running = true;
  // Runs off the main thread, so it captures copies and the service pointer and touches neither
  // modal nor scene. Exceptions are turned into failed results, so that poll_checkout has an
  // answer to apply. The checkout service has to outlive the job.
  checkout_.start([checkout, product, hosted] {
    CheckoutOutcome out{{false, "Checkout unavailable"}, product, hosted};
    try {
      if (checkout) out.result = checkout->start_checkout(product);
    } catch (const std::exception& e) {
      out.result = {false, e.what()};
    } catch (...) {
      out.result = {false, "Checkout failed"};
    }
    return out;
  });
  // While the answer is on its way a hosted payment already shows its waiting panel; the card list
  // stays for a simulated one.
  if (hosted) {
    modal_.mode = "waiting";
    // An error left from an earlier try would make the waiting panel show the failure texts.
    modal_.last_error.clear();
  }
  modal_.apply_to_model(project);
}

// Returns at once until the job has an answer, and take hands that answer out a single time.
void PurchaseConfirm::poll_checkout(PlayProject& project) {
  std::optional<CheckoutOutcome> done = checkout_.take();
  if (!done) return;
  // Comes before the early return below: even if the menu has moved on, its buy button has to work
  // again.
  modal_.checkout_running = false;
  const OpResult& r = done->result;
  services_.print("[client] purchase confirm Yes \xE2\x86\x92 " + r.message);
  if (!modal_.active || modal_.product_id != done->product_id || modal_.source != "purchase") {
    // The menu was closed or moved on to something else meanwhile: the user's page stays as it is
    // and only a failure is told (the store buttons show a success by themselves).
    if (!r.ok) services_.set_form_error(r.message);
    return;
  }
  if (r.ok) {
    services_.clear_form_error();
    modal_.last_error.clear();
    // A hosted payment still has to be completed in the browser, so its ok means waiting; a
    // simulated one is finished.
    modal_.mode = done->hosted ? "waiting" : "success";
    // A hosted answer for a free or owned game comes with the record already paid, which the
    // follow-up may have acted on before this answer arrived.
    try {
      if (done->hosted && services_.checkout) {
        // If the status cannot be read the panel stays on waiting.
        const services::CheckoutStatus status = services_.checkout->checkout_status();
        if (status.status == "paid" && status.product_id == done->product_id) modal_.mode = "success";
      }
    } catch (...) {
    }
  } else {
    services_.set_form_error(r.message);
    modal_.last_error = r.message;
    // After a hosted failure the panel stays up and last_error turns its texts into the failure
    // message; a simulated one goes back to the card list.
    modal_.mode = done->hosted ? "waiting" : "choose";
  }
  modal_.apply_to_model(project);
}

// Tries the profile edit, the launch and the purchase in the same order as Yes does, and returns
// true in each case.
bool PurchaseConfirm::confirm_choose_no(PlayProject& project) {
  if (profile_pending_) {
    PendingProfileEdit edit = *std::exchange(profile_pending_, std::nullopt);
    close_purchase_confirm(project);
    if (services_.fields) {
      if (is_known_field(edit.field)) services_.fields->set(edit.field, edit.old);
      services_.fields->clear_focus();
    }
    set_cond(project, "Profile", true);
    services_.print("[client] profile confirm No");
    return true;
  }
  // Read before closing, which clears launch_pending_.
  const bool was_launch = launch_confirm_pending();
  close_purchase_confirm(project);
  if (was_launch) {
    set_cond(project, "Library", true);
    services_.print("[client] launch confirm No");
    return true;
  }
  // The modal is still open behind the dialog, so No leads back to its choice of payment.
  if (modal_.active && modal_.source == "purchase") {
    modal_.mode = "choose";
    modal_.apply_to_model(project);
  }
  services_.print("[client] purchase confirm No \xE2\x80\x94 back to payment menu");
  return true;
}

}  // namespace morlo::screens
