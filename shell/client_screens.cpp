// shell/client_screens.cpp — see client_screens.h.
#include "shell/client_screens.h"

#include <utility>

#include "shell/app_services.h"

namespace morlo::shell {

namespace {

// Builds the client's screens and points the loop's slots at them. The constructor makes the text
// fields and Profile first, then, given a service set, the screens that depend on it, each
// borrowing raw pointers to ones already built. One link runs backward: the fields ask the
// purchase screens through lambdas that look them up at call time. The slots filled afterwards
// only borrow, so this object must outlive their use.
screens::TextInputDeps text_input_deps(const ClientScreensDeps& deps, ClientScreens& owner) {
  screens::TextInputDeps d;
  d.accounts = deps.accounts;
  d.profile = deps.profile;
  d.console = deps.console;
  // The confirmation dialog belongs to the purchase screens, made after the fields; without them it
  // never opens, so an edited name or email is put back.
  d.purchase_confirm_active = [&owner] { return owner.purchase() && owner.purchase()->confirm_up(); };
  // Captures the owner by reference, so it holds only while ClientScreens stays at one address. It
  // must not be called while the fields are still being constructed, since purchase_ does not
  // exist then. Without purchase screens the && answers false.
  d.open_profile_edit_confirm = [&owner](runtime::PlayProject& p, std::string_view field, std::string_view old_value,
                                         std::string_view new_value) {
    return owner.purchase() && owner.purchase()->open_profile_edit_confirm(p, field, old_value, new_value);
  };
  d.profile_edit_pending = [&owner] { return owner.purchase() && owner.purchase()->has_profile_edit_pending(); };
  return d;
}

// The purchase flow whose per-frame store step also sets the Home lines: the loop asks the store
// pages' labels every frame, whatever the page, and Home's lines follow the same prices.
class PurchaseWithHome final : public screens::PurchaseFlow {
 public:
  PurchaseWithHome(screens::PurchaseServices services, screens::HomePage& home)
      : PurchaseFlow(std::move(services)), home_(home) {}
  void apply_store_prices(runtime::PlayProject& project) override {
    PurchaseFlow::apply_store_prices(project);
    home_.apply(project);
  }

 private:
  // Borrowed from ClientScreens, which declares home_ before purchase_, so Home is destroyed after
  // this object.
  screens::HomePage& home_;
};

}  // namespace

ClientScreens::ClientScreens(ClientScreensDeps deps)
    : text_input_(text_input_deps(deps, *this)), profile_(text_input_, deps.accounts, deps.profile, deps.console) {
  AppServices* svc = deps.services;
  // Without services the remaining pointers stay null, and fill() and wait_background() test for
  // that.
  if (!svc) return;
  elo_ = std::make_unique<services::EloRatings>(svc->store);
  home_ = std::make_unique<screens::HomePage>(
      screens::HomeDeps{.accounts = &svc->accounts, .catalog = &svc->catalog, .flags = &svc->flags});
  screens::PurchaseServices purchase_services{.store = &svc->store,
                                              .catalog = &svc->catalog,
                                              .flags = &svc->flags,
                                              .api = &svc->api,
                                              .checkout = &svc->checkout,
                                              .launcher = &svc->launcher,
                                              .elo = elo_.get(),
                                              .profile = &svc->profile,
                                              .accounts = &svc->accounts,
                                              .fields = &text_input_,
                                              .console = deps.console};
  // Home must exist by now, because the constructor dereferences home_.
  purchase_ = std::make_unique<PurchaseWithHome>(std::move(purchase_services), *home_);
  form_error_ = std::make_unique<screens::PaymentFormBanner>(text_input_, purchase_->form());
  // A plain pointer that the lambda below copies; capturing this local by reference would dangle
  // once the constructor returns.
  screens::PurchaseFlow* purchase = purchase_.get();
  events_ = std::make_unique<screens::EventsUi>(screens::EventsDeps{
      .tournaments = svc->tournaments.get(),
      .tournaments_enabled = [svc] { return svc->flags.tournaments_enabled(); },
      .owned_ids = [svc] { return svc->catalog.owned_ids(); },
      .is_logged_in = [svc] { return svc->accounts.is_logged_in(); },
      .user_id = [svc] { return svc->identity.user_id(); },
      .purchase = purchase,
      .open_game_purchase =
          [purchase](std::string_view product, std::string_view back) {
            // Success gives {true, ""}. A refusal passes on last_error, or "not opened" when that
            // is empty, so a failed result always carries a text.
            if (purchase->modal().open_product(product, back)) return OpResult{true, ""};
            const std::string& why = purchase->modal().last_error;
            return OpResult{false, why.empty() ? std::string("not opened") : why};
          },
      .form_error = form_error_.get(),
      .console = deps.console,
  });
  // Chat comes before the friends list, which takes its pointer.
  chat_ = std::make_unique<screens::ChatUi>(
      screens::ChatUiDeps{.chat = &svc->chat, .fields = &text_input_, .console = deps.console});
  friends_ = std::make_unique<screens::FriendsListUi>(
      screens::FriendsListDeps{.friends = &svc->friends, .chat = chat_.get(), .console = deps.console});
}

// Members go in reverse order of declaration, so the friends list goes before chat, and the
// purchase screens before the fields they borrow.
ClientScreens::~ClientScreens() = default;

void ClientScreens::fill(runtime::ScreenSlots& slots) {
  slots.text_fields = &text_input_;
  // The text fields stand in when there is no payment banner. The cast gives both branches of the
  // conditional one common pointer type.
  slots.form_error = form_error_ ? static_cast<runtime::FormErrorSlot*>(form_error_.get()) : &text_input_;
  slots.profile = &profile_;
  if (purchase_) slots.purchase = purchase_.get();
  if (events_) slots.events = events_.get();
  if (friends_) slots.friends = friends_.get();
  if (chat_) slots.chat = chat_.get();
}

void ClientScreens::wait_background() {
  text_input_.wait_background();
  profile_.wait_background();
  if (purchase_) purchase_->confirm().wait_checkout();
}

}  // namespace morlo::shell
