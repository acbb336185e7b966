// screens/tests/purchase_fixture.h — the purchase flow over real store services on temporary
// folders: offline (simulated purchases) or pointed at the fake platform server's store, with the
// text fields as its form error banner and the generated played project.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "screens/purchase_flow.h"
#include "screens/text_input.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "shell/services/elo_ratings.h"
#include "shell/services/profile.h"
#include "shell/services/tests/store_fixture.h"

namespace morlo::screens::testing {

struct PurchaseWorldOptions {
  bool online = false;
  // Both games at 499 cents with the free flag off, so that neither is owned.
  bool priced = true;
};

class PurchaseWorld {
 public:
  explicit PurchaseWorld(PurchaseWorldOptions options = {});
  ~PurchaseWorld();

  std::unique_ptr<services::store_testing::OnlineWorld> online;
  std::unique_ptr<services::test::TestWorld> offline;
  std::unique_ptr<services::store_testing::StoreServices> svc;
  std::unique_ptr<services::EloRatings> elo;
  std::unique_ptr<services::ProfileEdits> edits;
  runtime::testing::TestContext ctx;
  std::vector<std::string> lines;
  std::unique_ptr<TextInput> fields;
  std::unique_ptr<PurchaseFlow> flow;
  std::unique_ptr<runtime::PlayProject> project;
  runtime::ScreenSlots slots;

  services::test::TestWorld& world();
  runtime::PlayProject& pr() { return *project; }
  // Signs "ann" in: through the fake server when online, else a local account.
  void sign_in();
  // Only these conditions on.
  void show(std::vector<std::string> conditions);
  std::vector<std::string> active();
  bool printed(std::string_view line) const;
  bool printed_prefix(std::string_view prefix) const;
  void store_cards(const Json& list);
  // Presses the centre of a named object of the first state through the dialog.
  bool press_confirm(std::string_view name);
  runtime::EditorObject& obj(std::string_view name);
  // The confirmation's subtitle: the played project's own, or, where this build's project has none
  // yet, one made as the project authors it (the title's look at 16 points, 40 below the title).
  runtime::EditorObject& confirm_detail();
  std::string error() const { return fields->form_error(); }
  // Moves the services' clock on until the checkout record reads `status` (the poll runs on it).
  bool wait_checkout_status(const std::string& status);
};

}  // namespace morlo::screens::testing
