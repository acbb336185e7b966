// screens/tests/events_fixture.cpp — the helpers of events_fixture.h.
#include "screens/tests/events_fixture.h"

#include <algorithm>
#include <ctime>

#include <gtest/gtest.h>

#include "screens/tests/screens_fixture.h"

namespace morlo::screens::testing {

// Sets TZ for the whole process, so scopes must nest. The old value is copied into a string first,
// because setenv may invalidate the pointer getenv returned.
ZoneScope::ZoneScope(const char* zone) {
  if (const char* old = std::getenv("TZ")) {
    old_ = old;
    had_ = true;
  }
  setenv("TZ", zone, 1);
  // The C library's local time conversions follow the new TZ once tzset has reread it.
  tzset();
}

// An unset TZ is unset again rather than set to "", since an empty TZ means UTC and not the
// system's zone.
ZoneScope::~ZoneScope() {
  if (had_) setenv("TZ", old_.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

namespace {
// The pointers and lambdas refer into `w`, so it must stay at its address while its EventsUi
// lives. Tests can change `owned` or `logged_in` later and the next call sees it.
EventsDeps deps_for(EventsWorld& w) {
  return {.tournaments = &w.me.events,
          .tournaments_enabled = [&w] { return w.me.enabled; },
          .owned_ids = [&w] { return w.me.owned; },
          .is_logged_in = [&w] { return w.logged_in; },
          .user_id = [&w] { return w.me.user_id; },
          .purchase = &w.purchase,
          .open_game_purchase =
              [&w](std::string_view product, std::string_view back) {
                w.purchases_opened.push_back(std::string(product) + "|" + std::string(back));
                // A refused answer is still logged in `purchases_opened` but leaves the modal
                // closed.
                if (w.purchase_answer.ok) w.purchase.open = true;
                return w.purchase_answer;
              },
          .form_error = &w.banner,
          .console = [&w](std::string_view line) { w.lines.emplace_back(line); },
          .clock = [&w] { return w.world.clock->now(); }};
}
}  // namespace

// `ui` is the last member declared, so all that deps_for points at is already constructed.
EventsWorld::EventsWorld() : ui(deps_for(*this)) {
  bob.as("user:bob", "Bob");
  project = runtime::load_client_model(client_ui_path(), ctx.context, {.bake_background = false, .load_covers = false});
  show({"Home"});
}

void EventsWorld::show(std::vector<std::string> conditions) {
  // Conditions not listed are switched off, and a name the model lacks is ignored without an
  // error.
  for (auto& c : project->model->current().conditions)
    c.active = std::find(conditions.begin(), conditions.end(), c.name) != conditions.end();
  runtime::note_visibility_changed(*project);
}

std::vector<std::string> EventsWorld::active() const { return project->model->active_condition_names(); }

bool EventsWorld::on(std::string_view condition) const {
  const auto a = active();
  return std::find(a.begin(), a.end(), condition) != a.end();
}

std::string EventsWorld::bob_creates(double in_sec, long long cap, const char* product) {
  services::NewTournament nt{.product_id = product, .start_at = now() + in_sec, .cap = cap};
  const services::CreateResult r = bob.events.create_tournament(nt);
  // A refusal fails the test without stopping it, and the caller gets an empty id.
  EXPECT_TRUE(r.ok) << r.message;
  return r.record ? r.record->id : std::string();
}

runtime::EditorObject& EventsWorld::obj(std::string_view name) {
  runtime::EditorObject* o = project->find(name);
  if (!o) throw std::runtime_error("no object " + std::string(name));
  return *o;
}

bool EventsWorld::press(std::string_view name) {
  runtime::EditorObject& o = obj(name);
  // A click taken here returns before apply_conditions; only the named-button path runs it.
  if (ui.handle_click(*project, o.x, o.y)) return true;
  const bool taken = ui.handle_scene_button(*project, name, o.x, o.y);
  if (taken) ui.apply_conditions(*project);
  return taken;
}

}  // namespace morlo::screens::testing
