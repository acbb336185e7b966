// shell/runtime/services_binding.h — the runtime's service entries bound to the platform services of
// one process. Any service left null leaves its entries empty.
#pragma once

#include <memory>

#include "shell/runtime/play_project.h"

namespace morlo::services {
class Checkout;
class FeatureFlags;
class Updater;
class Launcher;
class LocalStateStore;
}  // namespace morlo::services

namespace morlo::runtime {

struct ServiceRefs {
  services::Accounts* accounts = nullptr;
  services::Checkout* checkout = nullptr;
  services::FeatureFlags* features = nullptr;
  std::shared_ptr<services::Updater> updater = {};
  services::Launcher* launcher = nullptr;
  services::LocalStateStore* store = nullptr;
};

ClientServices bind_client_services(const ServiceRefs& refs);

}  // namespace morlo::runtime
