// shell/services/tests/social_fixture.h — friends and chat tests: a profile's services with its
// friends and chat services, signing up local accounts, and the services driver started as a
// second (or third) client window in its own process.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/json.h"
#include "shell/services/chat.h"
#include "shell/services/friends.h"
#include "shell/services/tests/service_fixture.h"

namespace morlo::services::test {

struct SocialProfile {
  explicit SocialProfile(TestWorld& world, const std::string& profile);
  // Registers a local account named after the profile and signs in; returns its friend code.
  std::string sign_up(const std::string& username, const std::string& display_name);
  std::string code();

  ProfileServices services;
  Friends friends;
  Chat chat;
};

// True when the driver program was built beside the tests.
bool driver_available();

// One run of the services driver: its exit code and its JSON answer (null when it gave none).
struct DriverRun {
  int exit_code = -1;
  Json answer;
};

struct DriverOptions {
  std::string profile = {};
  std::optional<double> now = {};  // a fixed clock for the run
  std::string api_url = {};
};

// Runs one operation and waits for it.
DriverRun run_driver(const TestWorld& world, const DriverOptions& options, const std::vector<std::string>& args);

// Starts several operations at once, each in its own process, and waits for all of them.
std::vector<DriverRun> run_drivers_at_once(const TestWorld& world,
                                           const std::vector<std::pair<DriverOptions, std::vector<std::string>>>& runs);

}  // namespace morlo::services::test
