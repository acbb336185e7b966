// shell/runtime/services_binding.cpp — fills ClientServices from the platform services. The forced
// update check runs the updater's own check on a background thread, so the caller never waits on
// the update channel.
#include "shell/runtime/services_binding.h"

#include "shell/services/catalog.h"
#include "shell/services/checkout.h"
#include "shell/services/launcher.h"
#include "shell/services/local_state.h"
#include "shell/services/update_check.h"

namespace morlo::runtime {

ClientServices bind_client_services(const ServiceRefs& refs) {
  ClientServices s;
  if (auto* a = refs.accounts) {
    s.is_logged_in = [a] { return a->is_logged_in(); };
    s.login = [a](std::string_view name, std::string_view password) { return a->login(name, password); };
    s.register_account = [a](const services::RegisterForm& form) { return a->register_account(form); };
    s.logout = [a] { a->logout(); };
  }
  if (auto* c = refs.checkout) s.refresh_library = [c] { c->refresh_library(); };
  if (auto* f = refs.features) s.tournaments_enabled = [f] { return f->tournaments_enabled(); };
  if (auto u = refs.updater) {
    std::weak_ptr<services::Updater> weak = u;
    s.update_available = [weak] {
      auto up = weak.lock();
      return up && up->update_available();
    };
    s.is_busy = [weak] {
      auto up = weak.lock();
      return up && up->is_busy();
    };
    s.check_on_launch = [weak] {
      auto up = weak.lock();
      return up && up->channel_config().check_on_launch;
    };
    s.check_async = [u] {
      // The future keeps the updater alive for as long as its check runs.
      return std::async(std::launch::async, [u] { return u->check_for_updates(true); });
    };
    s.remote_info = [weak] {
      auto up = weak.lock();
      return up ? up->remote_info() : Json::object();
    };
    s.apply_update_async = [weak](std::function<void(const OpResult&)> done) {
      if (auto up = weak.lock()) up->apply_update_async(std::move(done));
    };
  }
  if (auto* l = refs.launcher) s.launch_by_id = [l](std::string_view id) { return l->launch_by_id(id); };
  if (auto* st = refs.store) {
    s.get_settings = [st] { return services::get_settings(*st); };
    s.set_setting = [st](const std::string& key, const Json& value) { services::set_setting(*st, key, value); };
  }
  return s;
}

}  // namespace morlo::runtime
