// shell/runtime/update_banner.cpp — switches the banner and hover conditions from the updater every
// frame and turns a press on an update button into a check or the start of an update. A press never
// waits on the update channel: the check runs on a background thread and a later frame takes its
// outcome.
#include "designer/model/text_rules.h"
#include "shell/runtime/update_banner.h"

namespace morlo::runtime {

namespace {

bool ask(const std::function<bool()>& fn) { return fn ? fn() : false; }

bool over_button(PlayProject& project, std::string_view name, double sx, double sy) {
  const EditorObject* o = project.find(name);
  if (!o || o->transparency <= 0.01) return false;
  const double w = o->box_width != 0 ? o->box_width : (o->rect_w != 0 ? o->rect_w : 40.0);
  const double h = o->box_height != 0 ? o->box_height : (o->rect_h != 0 ? o->rect_h : 24.0);
  return std::abs(sx - o->x) <= w / 2 && std::abs(sy - o->y) <= h / 2;
}

void set_exact(EditorModel& m, std::string_view name, bool on) {
  // Only a change is written, so a steady frame leaves the visible-object cache alone.
  for (const auto& c : m.current().conditions) {
    if (c.name == name && c.active == on) return;
  }
  set_condition(m, name, on);
}

std::string start_apply(ClientContext& context) {
  std::string version;
  if (context.services.remote_info) {
    const Json info = context.services.remote_info();
    if (auto it = info.find("version"); it != info.end() && it->is_string()) version = it->get<std::string>();
  }
  if (version.empty()) version = "?";
  if (context.services.apply_update_async) {
    ClientContext* ctx = &context;
    context.services.apply_update_async([ctx](const OpResult& r) {
      ctx->print(std::string("[client] update apply ") + (r.ok ? "OK" : "FAIL") + ": " + r.message);
    });
  }
  return "Updating to " + version + "…";
}

}  // namespace

void ensure_hitboxes(PlayProject& project) {
  EditorModel& m = *project.model;
  if (m.states.empty()) return;
  for (auto& o : m.states.front()->objects) {
    if (o->name == UPDATE_BUTTON || o->name == UPDATE_NOW_BUTTON) {
      o->has_hitbox = true;
      if (!o->hitbox_actions.empty()) o->hitbox_actions.clear();
      o->hitbox_defaults_seeded = true;
    } else if (name_in(UPDATE_DECORATION_NAMES, o->name)) {
      o->has_hitbox = false;
      if (!o->hitbox_actions.empty()) o->hitbox_actions.clear();
    }
  }
}

bool update_check_pending(const ClientContext& context) { return context.update_check.valid(); }

void apply_update_banner(PlayProject& project, ClientContext& context, std::optional<std::pair<double, double>> cursor) {
  EditorModel& m = *project.model;
  if (m.at_forest_root()) return;
  ensure_hitboxes(project);
  if (context.update_check.valid() &&
      context.update_check.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
    bool available = false;
    std::string failure;
    try {
      available = context.update_check.get();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    context.update_check = {};
    if (!failure.empty()) {
      context.print("[client] update check failed: " + failure);
    } else if (!available) {
      context.print("[client] You're up to date.");
    } else {
      context.print("[client] " + start_apply(context));
    }
  }
  const bool available = ask(context.services.update_available) && !ask(context.services.is_busy);
  bool settings_open = false;
  for (const auto& c : m.current().conditions) {
    if (c.name == "Settings") {
      settings_open = c.active;
      break;
    }
  }
  set_exact(m, COND_NEW_UPDATE, available);
  set_exact(m, COND_UPDATE_AVAILABLE, available && settings_open);
  bool hover_now = false, hover = false;
  if (available && cursor) {
    hover_now = over_button(project, UPDATE_NOW_BUTTON, cursor->first, cursor->second);
    hover = settings_open && over_button(project, UPDATE_BUTTON, cursor->first, cursor->second);
  }
  set_exact(m, COND_HOVER_UPDATE_NOW, hover_now);
  set_exact(m, COND_HOVER_UPDATE, hover);
}

std::optional<std::string> handle_update_click(PlayProject& project, ClientContext& context, std::string_view name) {
  const std::string_view n = model::trim(name);
  if (n != UPDATE_BUTTON && n != UPDATE_NOW_BUTTON) return std::nullopt;
  if (ask(context.services.is_busy)) return std::string("Update already in progress…");
  if (context.update_check.valid()) return std::string("Checking for updates…");
  if (!ask(context.services.update_available)) {
    if (!context.services.check_async) return std::string("You're up to date.");
    context.update_check = context.services.check_async().share();
    return std::string("Checking for updates…");
  }
  return start_apply(context);
}

}  // namespace morlo::runtime
