// screens/tests/purchase_fixture.cpp — the helpers of purchase_fixture.h.
#include "screens/tests/purchase_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "screens/tests/screens_fixture.h"

namespace morlo::screens::testing {

namespace store = services::store_testing;

// Builds the whole client side of a purchase test around one fake world, online or offline, and
// wires it in dependency order: services, ratings and profile edits, then the text fields, the
// purchase flow, and last the loaded screen model. The other helpers drive that model and flow by
// object name and read results back from the console lines, which the fields and the flow both
// append to.
PurchaseWorld::PurchaseWorld(PurchaseWorldOptions options) {
  if (options.online) online = std::make_unique<store::OnlineWorld>();
  else offline = std::make_unique<services::test::TestWorld>();
  store::StoreOptions so;
  if (options.priced) {
    so.priced = true;
    so.flags = Json{{"games_free", false}};
  }
  svc = std::make_unique<store::StoreServices>(world(), so);
  elo = std::make_unique<services::EloRatings>(svc->profile.store);
  edits = std::make_unique<services::ProfileEdits>(svc->profile.context, svc->profile.store, svc->profile.api,
                                                   svc->profile.referrals, svc->profile.accounts);
  TextInputDeps d;
  d.accounts = &svc->profile.accounts;
  d.profile = edits.get();
  d.console = [this](std::string_view line) { lines.emplace_back(line); };
  // The fields' own time stands still at 0, so advancing the world's clock does not move it.
  d.clock = [] { return 0.0; };
  // The fields and the flow need each other, and the fields are built first. These callbacks
  // capture the world and look up the flow when called, so none may run before the flow exists
  // below.
  d.purchase_confirm_active = [this] { return flow->confirm_up(); };
  d.open_profile_edit_confirm = [this](runtime::PlayProject& p, std::string_view f, std::string_view o,
                                       std::string_view n) { return flow->open_profile_edit_confirm(p, f, o, n); };
  d.profile_edit_pending = [this] { return flow->has_profile_edit_pending(); };
  fields = std::make_unique<TextInput>(d);
  flow = std::make_unique<PurchaseFlow>(PurchaseServices{.store = &svc->profile.store,
                                                         .catalog = &svc->catalog,
                                                         .flags = &svc->flags,
                                                         .api = &svc->profile.api,
                                                         .checkout = &svc->checkout,
                                                         .launcher = &svc->launcher,
                                                         .elo = elo.get(),
                                                         .profile = edits.get(),
                                                         .accounts = &svc->profile.accounts,
                                                         .fields = fields.get(),
                                                         .console = [this](std::string_view line) {
                                                           lines.emplace_back(line);
                                                         }});
  slots.text_fields = fields.get();
  // The fields are the default source of the form error; a test may put another object in this
  // slot afterwards.
  slots.form_error = fields.get();
  slots.purchase = flow.get();
  // The slots go into the context before the model is loaded with it.
  ctx.context.slots = &slots;
  project = runtime::load_client_model(client_ui_path(), ctx.context, {.bake_background = false, .load_covers = false});
  fields->ensure_input_hitboxes(*project);
}

PurchaseWorld::~PurchaseWorld() {
  // Wait for a running checkout, then for downloads, while every member is still alive, since the
  // console callbacks write to this object.
  if (flow) flow->wait_checkout();
  if (svc) svc->launcher.wait_downloads();
}

services::test::TestWorld& PurchaseWorld::world() { return online ? online->world : *offline; }

void PurchaseWorld::sign_in() {
  if (online) {
    online->sign_in(*svc);
    return;
  }
  // A failed assertion returns from this helper only; the calling test carries on.
  ASSERT_TRUE(svc->profile.accounts
                  .register_account({.username = "ann", .password = "pass1", .email = "ann@example.com",
                                     .display_name = "Ann A"})
                  .ok);
}

void PurchaseWorld::show(std::vector<std::string> conditions) {
  // The list replaces the active set: a condition left out is switched off, and a name matching
  // none is ignored. "Friends, Chat closed" is one name, comma included.
  for (auto& c : project->model->current().conditions)
    c.active = std::find(conditions.begin(), conditions.end(), c.name) != conditions.end();
  runtime::note_visibility_changed(*project);
}

std::vector<std::string> PurchaseWorld::active() {
  std::vector<std::string> out = project->model->active_condition_names();
  std::sort(out.begin(), out.end());
  return out;
}

bool PurchaseWorld::printed(std::string_view line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool PurchaseWorld::printed_prefix(std::string_view prefix) const {
  return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(prefix); });
}

void PurchaseWorld::store_cards(const Json& list) {
  // Replaces the whole stored list without going through the card form.
  svc->profile.store.update([&](Json& state) { state["payment_methods"] = list; });
}

bool PurchaseWorld::press_confirm(std::string_view name) {
  const runtime::EditorObject& o = obj(name);
  return flow->handle_purchase_confirm_click(*project, o.x, o.y);
}

bool PurchaseWorld::wait_checkout_status(const std::string& status) {
  return store::eventually([&] {
    if (svc->checkout.checkout_status().status == status) return true;
    // The clock moves by 3 only after a failed check, so a status found on the third check has
    // cost 6.
    world().clock->advance(3);
    return false;
  });
}

runtime::EditorObject& PurchaseWorld::obj(std::string_view name) {
  runtime::EditorObject* o = project->find(name);
  if (!o) throw std::runtime_error("no object " + std::string(name));
  return *o;
}

runtime::EditorObject& PurchaseWorld::confirm_detail() {
  // An existing detail line is reused, so repeated calls add no duplicate.
  if (runtime::EditorObject* o = project->find(OBJ_CONFIRM_DETAIL)) return *o;
  // Copying the heading carries over its remaining properties, such as its x position.
  auto detail = std::make_unique<runtime::EditorObject>(obj("Are you sure?"));
  detail->name = OBJ_CONFIRM_DETAIL;
  detail->text.clear();
  detail->y += 40;
  detail->font_type = "arial";
  detail->font_size = 16;
  detail->bold = false;
  // Taken before the move below, which empties the pointer but leaves the object at its address.
  runtime::EditorObject& out = *detail;
  project->model->states.front()->objects.push_back(std::move(detail));
  // The object was added behind the name lookup's back, so the names are rebuilt for later finds.
  project->rebuild_names();
  runtime::note_visibility_changed(*project);
  return out;
}

}  // namespace morlo::screens::testing
