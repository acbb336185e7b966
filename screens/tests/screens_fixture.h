// screens/tests/screens_fixture.h — the generated played project with real services on temporary
// folders, the text fields and the Profile page wired to them, and page switching for tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/profile_ui.h"
#include "screens/text_input.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "shell/services/profile.h"
#include "shell/services/tests/service_fixture.h"

namespace morlo::screens::testing {

std::filesystem::path client_ui_path();

struct ScreensWorld {
  services::test::TestWorld world;
  services::test::ProfileServices ann{world, "ann"};
  services::ProfileEdits edits{ann.context, ann.store, ann.api, ann.referrals, ann.accounts};
  runtime::testing::TestContext ctx;
  std::vector<std::string> lines;
  double now = 0;  // the caret's clock: 0 is an "on" phase
  bool confirm_opens = false;
  bool confirm_up = false;
  std::vector<std::string> confirm_asked;
  TextInput fields;
  ProfileUi profile{fields, &ann.accounts, &edits, [this](std::string_view line) { lines.emplace_back(line); }};
  std::unique_ptr<runtime::PlayProject> project;

  ScreensWorld();
  // Only these conditions on.
  void show(std::vector<std::string> conditions);
  void sign_up(const std::string& name = "ann", const std::string& password = "pass1",
               const std::string& email = "ann@example.com");
  bool printed(std::string_view line) const;
};

}  // namespace morlo::screens::testing
