// screens/tests/screens_fixture.cpp — the helpers of screens_fixture.h.
#include "screens/tests/screens_fixture.h"

#include <algorithm>

#include <gtest/gtest.h>

namespace morlo::screens::testing {

// Builds the world for the text field and Profile tests: the generated scene is loaded from the
// build folder and the text fields are wired to real services. The fields' callbacks write back
// into the world, so tests steer them through its public members and read what was recorded. Pages
// are switched by condition name.
std::filesystem::path client_ui_path() {
  return std::filesystem::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json";
}

namespace {
// Runs while the world is still being constructed. The services it points to are declared before
// the fields and already exist; the remaining members are captured by reference and read when a
// callback runs.
TextInputDeps deps_for(ScreensWorld& w) {
  TextInputDeps d;
  d.accounts = &w.ann.accounts;
  d.profile = &w.edits;
  d.console = [&w](std::string_view line) { w.lines.emplace_back(line); };
  d.clock = [&w] { return w.now; };
  d.open_profile_edit_confirm = [&w](runtime::PlayProject&, std::string_view field, std::string_view old_value,
                                     std::string_view new_value) {
    w.confirm_asked.push_back(std::string(field) + "|" + std::string(old_value) + "|" + std::string(new_value));
    return w.confirm_opens;
  };
  d.purchase_confirm_active = [&w] { return w.confirm_up; };
  return d;
}
}  // namespace

ScreensWorld::ScreensWorld() : fields(deps_for(*this)) {
  project = runtime::load_client_model(client_ui_path(), ctx.context, {.bake_background = false, .load_covers = false});
  fields.ensure_input_hitboxes(*project);
}

void ScreensWorld::show(std::vector<std::string> conditions) {
  // Conditions not listed are switched off, and a name the scene lacks is ignored. The flags are
  // changed directly, so the runtime must be told afterwards.
  for (auto& c : project->model->current().conditions)
    c.active = std::find(conditions.begin(), conditions.end(), c.name) != conditions.end();
  runtime::note_visibility_changed(*project);
}

void ScreensWorld::sign_up(const std::string& name, const std::string& password, const std::string& email) {
  ASSERT_TRUE(ann.accounts.register_account({.username = name, .password = password, .email = email,
                                             .display_name = "Ann A"}).ok);
}

bool ScreensWorld::printed(std::string_view line) const {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

}  // namespace morlo::screens::testing
