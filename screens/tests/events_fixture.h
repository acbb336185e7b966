// screens/tests/events_fixture.h — the Events screens on the generated project with the real
// tournament service over a shared folder: the player's window, a second player who creates and
// starts tournaments, and fakes of the purchase unit and the form error banner.
#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "screens/events_ui.h"
#include "shell/runtime/tests/runtime_fixture.h"
#include "shell/services/tests/tournament_fixture.h"

namespace morlo::screens::testing {

struct FakePurchase : runtime::PurchaseSlot {
  bool open = false;
  std::string purpose;
  bool hosted = false;
  bool confirm_opens = false;
  int applied = 0, closed = 0, confirms = 0;
  std::string overlay = "Payment Methods";

  void apply_store_prices(runtime::PlayProject&) override {}
  void apply_owned_purchase_buttons(runtime::PlayProject&) override {}
  void apply_library_owned(runtime::PlayProject&) override {}
  void apply_confirm_overlay(runtime::PlayProject&) override {}
  std::vector<runtime::EditorObject*> collect_confirm_objects(runtime::PlayProject&) override { return {}; }
  std::optional<bool> is_purchase_confirm_object(const runtime::EditorObject&) override { return std::nullopt; }
  bool purchase_confirm_active(runtime::PlayProject&) override { return false; }
  bool handle_purchase_confirm_click(runtime::PlayProject&, double, double) override { return false; }
  void close_purchase_confirm(runtime::PlayProject&) override {}
  bool launch_confirm_pending() override { return false; }
  void set_pending_purchase(std::string_view) override {}
  void close_modal(runtime::PlayProject&) override {
    ++closed;
    open = false;
  }
  void tick_checkout(runtime::PlayProject&) override {}
  std::optional<std::string> play_game_at_point(runtime::PlayProject&, double, double) override { return std::nullopt; }
  bool uses_hosted_checkout() override { return hosted; }
  bool open_purchase_confirm_from_modal(runtime::PlayProject&) override {
    ++confirms;
    return confirm_opens;
  }
  bool modal_open() override { return open; }
  void apply_to_model(runtime::PlayProject&) override { ++applied; }
  std::string modal_overlay_condition() override { return overlay; }
  std::string modal_purpose() override { return purpose; }
};

struct FakeBanner : runtime::FormErrorSlot {
  std::vector<std::string> errors;
  void set_form_error(std::string_view m) override { errors.emplace_back(m); }
  void clear_form_error() override {}
  void draw_form_error(engine::DrawApi&, runtime::PlayProject&) override {}
  void ensure_input_hitboxes(runtime::PlayProject&) override {}
  bool is_input_object(std::string_view) override { return false; }
  std::optional<std::string> field_at_point(runtime::PlayProject&, double, double) override { return std::nullopt; }
  bool try_profile_click_outside(runtime::PlayProject&, double, double) override { return false; }
  bool profile_edit_pending() override { return false; }
};

// Sets the time zone for a scope (the card and form texts are local times).
class ZoneScope {
 public:
  explicit ZoneScope(const char* zone);
  ~ZoneScope();

 private:
  std::string old_;
  bool had_ = false;
};

struct EventsWorld {
  services::test::TestWorld world;
  services::test::EventsWindow me{world, 7};
  services::test::EventsWindow bob{world, 9};
  runtime::testing::TestContext ctx;
  std::unique_ptr<runtime::PlayProject> project;
  FakePurchase purchase;
  FakeBanner banner;
  bool logged_in = true;
  std::vector<std::string> purchases_opened;
  OpResult purchase_answer = {true, ""};
  std::vector<std::string> lines;
  EventsUi ui;

  EventsWorld();
  double now() const { return world.clock->now(); }
  // Only these conditions on.
  void show(std::vector<std::string> conditions);
  std::vector<std::string> active() const;
  bool on(std::string_view condition) const;
  // Bob creates a tournament starting `in_sec` from now; its id.
  std::string bob_creates(double in_sec = 3600, long long cap = 16, const char* product = services::test::TAVLO);
  runtime::EditorObject& obj(std::string_view name);
  // A press on a named object as the loop makes it: the click first, then the named button.
  bool press(std::string_view name);
};

}  // namespace morlo::screens::testing
