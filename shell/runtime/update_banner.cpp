// shell/runtime/update_banner.cpp — switches the banner and hover conditions from the updater every
// frame and turns a press on an update button into a check or the start of an update. A press never
// waits on the update channel: the check runs on a background thread and a later frame takes its
// outcome.
#include "designer/model/text_rules.h"
#include "shell/runtime/covers.h"
#include "shell/runtime/update_banner.h"

#include <atomic>
#include <map>
#include <mutex>

namespace morlo::runtime {

namespace {

constexpr std::string_view BANNER_CARD = "Update Banner Bg";
constexpr std::string_view BANNER_LABEL = "Update Available!";
constexpr std::string_view BANNER_HOVER_COPY = "Update Now 2";
constexpr std::string_view FAILURE_REASON = "Update Failed Reason";
constexpr double REASON_FONT_SIZE = 12;
constexpr double REASON_LINE_HEIGHT = 15;
constexpr std::size_t REASON_MAX_LINES = 3;

// The last apply's failure, written by the apply's thread and shown by the frames. `changes` lets a
// steady frame see that nothing happened without taking the lock or copying the text.
struct ApplyOutcome {
  std::atomic<unsigned> changes{0};
  std::mutex mutex;
  std::optional<std::string> failure;
  // What the frames last showed (frame thread only): the `changes` and the project they went to.
  unsigned shown = 0;
  const PlayProject* shown_in = nullptr;
  // The banner as the played project has it, put back when the failure is cleared.
  std::string label_text, button_text, hover_text;
  double card_y = 0, card_h = 0;
  bool have_original = false;
};

std::mutex outcomes_mutex;
std::map<const ClientContext*, std::shared_ptr<ApplyOutcome>> outcomes;

std::shared_ptr<ApplyOutcome> outcome_of(const ClientContext& context) {
  std::lock_guard lock(outcomes_mutex);
  std::shared_ptr<ApplyOutcome>& slot = outcomes[&context];
  if (!slot) slot = std::make_shared<ApplyOutcome>();
  return slot;
}

void set_failure(ApplyOutcome& outcome, std::optional<std::string> failure) {
  {
    std::lock_guard lock(outcome.mutex);
    outcome.failure = std::move(failure);
  }
  ++outcome.changes;
}

// The reason as lines that fit under the banner's buttons, at most three of them.
std::string reason_lines(const std::string& reason, double width) {
  const std::string wrapped = wrap_store_description(reason, width, REASON_FONT_SIZE);
  std::size_t end = 0;
  for (std::size_t line = 0; line < REASON_MAX_LINES; ++line) {
    end = wrapped.find('\n', line == 0 ? 0 : end + 1);
    if (end == std::string::npos) return wrapped;
  }
  return wrapped.substr(0, end) + "\xE2\x80\xA6";
}

// Turns the banner into the failure's ("Update failed", the reason under it, "Retry") or back.
void show_failure(PlayProject& project, ApplyOutcome& outcome, const std::optional<std::string>& failure) {
  EditorObject* card = project.find(BANNER_CARD);
  EditorObject* label = project.find(BANNER_LABEL);
  EditorObject* button = project.find(UPDATE_NOW_BUTTON);
  EditorObject* hover = project.find(BANNER_HOVER_COPY);
  if (!card || !label || !button) return;
  if (!outcome.have_original) {
    outcome.label_text = label->text;
    outcome.button_text = button->text;
    outcome.hover_text = hover ? hover->text : button->text;
    outcome.card_y = card->y;
    outcome.card_h = card->rect_h;
    outcome.have_original = true;
  }
  EditorObject* reason = project.find(FAILURE_REASON);
  if (!failure) {
    label->text = outcome.label_text;
    button->text = outcome.button_text;
    if (hover) hover->text = outcome.hover_text;
    card->y = outcome.card_y;
    card->rect_h = outcome.card_h;
    if (reason) reason->transparency = 0;
    return;
  }
  if (!reason) {
    // A copy of the label (its page, its colour, its conditions) drawn just after it.
    auto& objects = project.model->states.front()->objects;
    auto at = std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.get() == label; });
    auto copy = std::make_unique<EditorObject>(*label);
    copy->name = std::string(FAILURE_REASON);
    copy->font_size = REASON_FONT_SIZE;
    copy->bold = false;
    copy->has_hitbox = false;
    copy->hitbox_actions.clear();
    reason = copy.get();
    objects.insert(at == objects.end() ? at : at + 1, std::move(copy));
    project.rebuild_names();
    note_visibility_changed(project);
  }
  const double top = outcome.card_y - outcome.card_h / 2;
  const double width = (card->rect_w > 0 ? card->rect_w : 290) - 2 * 14;
  reason->text = reason_lines(*failure, width);
  const double lines = 1 + static_cast<double>(std::count(reason->text.begin(), reason->text.end(), '\n'));
  reason->transparency = 1;
  reason->x = card->x;
  reason->y = top + outcome.card_h + lines * REASON_LINE_HEIGHT / 2;
  card->rect_h = outcome.card_h + lines * REASON_LINE_HEIGHT + 8;
  card->y = top + card->rect_h / 2;
  label->text = "Update failed";
  button->text = "Retry";
  if (hover) hover->text = "Retry";
}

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
    std::shared_ptr<ApplyOutcome> outcome = outcome_of(context);
    // A retry starts from the plain banner; the new outcome replaces the old one.
    set_failure(*outcome, std::nullopt);
    context.services.apply_update_async([ctx, outcome](const OpResult& r) {
      ctx->print(std::string("[client] update apply ") + (r.ok ? "OK" : "FAIL") + ": " + r.message);
      if (!r.ok) set_failure(*outcome, r.message);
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

std::optional<std::string> update_failure(const ClientContext& context) {
  std::shared_ptr<ApplyOutcome> outcome = outcome_of(context);
  std::lock_guard lock(outcome->mutex);
  return outcome->failure;
}

void forget_update_outcome(const ClientContext& context) {
  std::lock_guard lock(outcomes_mutex);
  outcomes.erase(&context);
}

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
  {
    std::shared_ptr<ApplyOutcome> outcome = outcome_of(context);
    const unsigned changes = outcome->changes.load();
    if (changes != outcome->shown || outcome->shown_in != &project) {
      // A reloaded project starts from its own banner.
      if (outcome->shown_in != &project) outcome->have_original = false;
      std::optional<std::string> failure;
      {
        std::lock_guard lock(outcome->mutex);
        failure = outcome->failure;
      }
      show_failure(project, *outcome, failure);
      outcome->shown = changes;
      outcome->shown_in = &project;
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
