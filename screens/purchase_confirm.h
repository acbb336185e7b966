// screens/purchase_confirm.h — the one "Are you Sure?" dialog in front of three actions: buying the
// game the purchase modal holds, launching a game from the Library, and saving a profile field.
// Whatever is pending decides what Yes does; No (or Escape) undoes the preparation. The checkout
// that Yes starts runs off the main thread and its answer is applied on a later frame.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "screens/background_call.h"
#include "screens/purchase_modal.h"

namespace morlo::screens {

struct PendingProfileEdit {
  std::string field = {};
  std::string old = {};
  std::string value = {};  // the value to save
  bool operator==(const PendingProfileEdit&) const = default;
};

// The dialog's subtitle object: what Yes will do, named.
inline constexpr const char* OBJ_CONFIRM_DETAIL = "Are you sure? Detail";
// The dim over the whole view behind the dialog, and its opacity while the dialog is up.
inline constexpr const char* OBJ_CONFIRM_DIM = "Purchase Sure Dim";
inline constexpr double CONFIRM_DIM_OPACITY = 0.45;

// What a confirmation is about: the game bought (its title and price) or started, or the profile
// field and its new value. Never a password or a card number: none of the three actions takes one.
struct ConfirmSubject {
  enum class Kind { Purchase, Launch, ProfileEdit };
  Kind kind = Kind::Purchase;
  std::string name = {};   // the game's title, or the new value of the field
  long long price_cents = 0;
  std::string field = {};  // a profile edit's field id
  bool operator==(const ConfirmSubject&) const = default;
};

// The line's room and face, so that a long name is shortened rather than leaving the panel.
struct DetailFit {
  double width = 392;
  std::string_view font = "arial";
  double size = 16;
  bool bold = false;
};

// "Buy 3D Tavlo for $4.99?", "Start 3D Tavlo?", "Change your display name to "Annie"?"; the name
// alone is cut with "..." when the whole line would be wider than the room.
std::string confirm_detail_text(const ConfirmSubject& subject, const DetailFit& fit = {});

class PurchaseConfirm {
 public:
  PurchaseConfirm(const PurchaseServices& services, PurchaseModal& modal) : services_(services), modal_(modal) {}

  bool purchase_confirm_active(PlayProject& project) const;
  bool launch_confirm_pending() const { return !launch_pending_.empty(); }
  std::optional<PendingProfileEdit> profile_edit_pending() const { return profile_pending_; }
  const std::string& pending_launch() const { return launch_pending_; }
  static bool is_purchase_confirm_ui_object(const EditorObject& o);
  bool open_purchase_confirm_from_modal(PlayProject& project);
  bool open_launch_confirm(PlayProject& project, std::string_view product_id);
  bool open_profile_edit_confirm(PlayProject& project, std::string_view field, std::string_view old_value,
                                 std::string_view new_value);
  void close_purchase_confirm(PlayProject& project);
  std::vector<EditorObject*> collect_confirm_objects(PlayProject& project);
  void apply_confirm_overlay(PlayProject& project) { collect_into(project, nullptr); }
  bool handle_purchase_confirm_click(PlayProject& project, double sx, double sy);
  bool confirm_choose_no(PlayProject& project);

  // Applies a finished checkout once, on the main thread (the per-turn checkout follow-up runs it).
  void poll_checkout(PlayProject& project);
  bool checkout_running() const { return checkout_.busy(); }
  void wait_checkout() { checkout_.wait(); }

 private:
  void ensure_confirm_hitboxes(PlayProject& project);
  void collect_into(PlayProject& project, std::vector<EditorObject*>* out);
  bool hit_named(PlayProject& project, std::string_view name, double sx, double sy) const;
  void yes_profile(PlayProject& project, PendingProfileEdit edit);
  void yes_launch(PlayProject& project, std::string product);
  void yes_purchase(PlayProject& project);
  // The game's title and price as the store shows them; the id itself for a game not in the catalog.
  ConfirmSubject game_subject(ConfirmSubject::Kind kind, std::string_view product_id) const;
  void apply_detail(PlayProject& project, EditorObject& detail);

  const PurchaseServices& services_;
  PurchaseModal& modal_;
  std::string launch_pending_;
  std::optional<PendingProfileEdit> profile_pending_;
  ConfirmSubject subject_;
  // The subtitle as last laid out, and for what, so that a steady frame measures nothing.
  std::string detail_text_;
  ConfirmSubject detail_for_;
  double detail_width_ = 0;
  struct CheckoutOutcome {
    OpResult result;
    std::string product_id;
    bool hosted = false;
  };
  // Last, so that it is joined before the state it reports to goes.
  BackgroundCall<CheckoutOutcome> checkout_;
};

}  // namespace morlo::screens
