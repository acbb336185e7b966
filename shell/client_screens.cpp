// shell/client_screens.cpp — see client_screens.h.
#include "shell/client_screens.h"

namespace morlo::shell {

namespace {

screens::TextInputDeps text_input_deps(const ClientScreensDeps& deps) {
  screens::TextInputDeps d;
  d.accounts = deps.accounts;
  d.profile = deps.profile;
  d.console = deps.console;
  // The confirmation dialog's answers come from the purchase screens once they are made here; until
  // then it never opens, so an edited name or email is put back.
  return d;
}

}  // namespace

ClientScreens::ClientScreens(ClientScreensDeps deps)
    : text_input_(text_input_deps(deps)), profile_(text_input_, deps.accounts, deps.profile, deps.console) {}

void ClientScreens::fill(runtime::ScreenSlots& slots) {
  slots.text_fields = &text_input_;
  slots.form_error = &text_input_;
  slots.profile = &profile_;
  // slots.purchase, slots.friends, slots.chat and slots.events: one line each as their screens land.
}

void ClientScreens::wait_background() {
  text_input_.wait_background();
  profile_.wait_background();
}

}  // namespace morlo::shell
