// screens/events_ui.cpp — the Events screen machine: conditions, navigation, the join flow with its
// ownership gate, the automatic game start, the per-frame order, and the routing of input.
#include "screens/events_ui.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <exception>

#include "shell/runtime/classify.h"

namespace morlo::screens {
using runtime::EditorObject;
using runtime::PlayProject;

namespace {

// Shell pages that apply_conditions switches off while an event screen is held open, so two pages
// never show together. The names are compared exactly with the model's condition names.
constexpr std::array<std::string_view, 10> OTHER_SHELL_PAGES = {
    "Home", "Store", "Library", "Settings", "Profile", "Free Games", "Game: 3D Tavlo", "Game: 3D Stakkor",
    "Login", "Register"};

// The confirmation's subtitle, which names the tournament being joined or created.
constexpr const char* OBJ_SURE_SUB = "Events Sure Sub";
// The three escaped bytes are the UTF-8 arrow. The space after the last one matters: a hex escape
// takes every hex digit that follows, so an "A" placed directly after it would become part of the
// escape.
constexpr const char* JOIN_SURE_LOG = "[events] free Sign Up \xE2\x86\x92 Are you Sure?";

std::string trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r'))
    s.remove_suffix(1);
  return std::string(s);
}

// Linear search by exact, case-sensitive match; the array size is deduced, so a table can grow
// without a change here.
template <std::size_t N>
bool one_of(std::string_view name, const std::array<std::string_view, N>& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Does nothing without a model and swallows a throw from the runtime, so a condition that cannot
// be set does not stop the frame. Callers get no sign that the write failed.
void set_cond(PlayProject& project, std::string_view name, bool on) {
  if (!project.model) return;
  try {
    runtime::set_condition(*project.model, name, on);
  } catch (const std::exception&) {
  }
}

// A missing model or a failed lookup reads as "off", so callers need no checks of their own.
bool cond_active(PlayProject& project, std::string_view name) {
  if (!project.model) return false;
  try {
    return runtime::cond_on(*project.model, name);
  } catch (const std::exception&) {
    return false;
  }
}

// Gives the object a hitbox but clears its attached actions, so that a press on it runs none of
// them.
void make_pressable(EditorObject& o) {
  o.has_hitbox = true;
  o.hitbox_actions.clear();
  o.transparency = 1;
}

}  // namespace

// ---- construction and small helpers ------------------------------------------------------------

EventsUi::EventsUi(EventsDeps deps)
    : deps_(std::move(deps)),
      events_list_("events", "Events Rect 2", "Rect 176",
                   {"Scroll Rect 2", "Rect 176", "Rect 177", "3D Tavlo 6", "9/8/2026 2", "12 pm - 1 pm 2",
                    "Entry Fee: $5 2"},
                   {{"Rect 174", ""}, {"3D Tavlo 5", "game"}, {"9/8/2026", "date"}, {"12 pm - 1 pm", "time"},
                    {"Entry Fee: $5", "fee"}},
                   {"Rect 174", "Rect 177"}),
      home_list_("home", "Events Rect", "Rect 190",
                 {"Scroll Rect", "Rect 190", "Rect 189", "Tournament: 3D Stakkor", "8/9/2026 11:15 pm",
                  "Entry Fee: $10"},
                 {{"Rect 188", ""}, {"Tournament: 3D Tavlo", "title"}, {"8/9/2026 12:00 pm", "when"},
                  {"Entry Fee: $5 3", "home_fee"}},
                 {"Rect 188", "Rect 189"}) {
  // The form must hold its defaults before anything reads form_; go_to resets it again on each
  // entry to the Create screen.
  reset_form();
}

// Seconds since the epoch with a fractional part, unless an injected clock replaces the system
// one.
double EventsUi::now() const {
  if (deps_.clock) return deps_.clock();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The feature counts as on only if the service exists, the flag callback is set and it returns
// true. A throwing callback means off.
bool EventsUi::enabled() {
  try {
    return deps_.tournaments && deps_.tournaments_enabled && deps_.tournaments_enabled();
  } catch (const std::exception&) {
    return false;
  }
}

// A failing service gives an empty list, which callers cannot tell from having no tournaments.
std::vector<services::TournamentRecord> EventsUi::list() {
  if (!deps_.tournaments) return {};
  try {
    return deps_.tournaments->list_tournaments();
  } catch (const std::exception&) {
    return {};
  }
}

// Asks the service on every call instead of caching, so two calls in one action may see different
// states. Callers fetch once and work from that copy. Nothing selected, no service and a throw all
// give nullopt.
std::optional<services::TournamentRecord> EventsUi::selected_tournament() {
  if (selected_.empty() || !deps_.tournaments) return std::nullopt;
  try {
    return deps_.tournaments->get_tournament(selected_);
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// Uses the service pointer unchecked. Callers must already hold a record from list() or
// selected_tournament(), which yield one only when the service exists.
bool EventsUi::on_roster(const services::TournamentRecord& t) {
  try {
    return deps_.tournaments->on_roster(t.id);
  } catch (const std::exception&) {
    return false;
  }
}

// An empty product id is never owned, and neither is anything while the ownership callback is
// missing or throws, so the join gate stays shut when in doubt.
bool EventsUi::owns(std::string_view product_id) {
  if (product_id.empty() || !deps_.owned_ids) return false;
  try {
    const auto owned = deps_.owned_ids();
    return owned.find(std::string(product_id)) != owned.end();
  } catch (const std::exception&) {
    return false;
  }
}

void EventsUi::say(std::string_view line) {
  if (deps_.console) deps_.console(line);
}

void EventsUi::set_status(std::string message, bool invalid) {
  status_ = std::move(message);
  status_invalid_ = invalid;
}

// on_leave must run first. If screen_ stayed on Detail, the next apply_conditions would find
// "Login" among the other shell pages, turn it off and bring the detail screen back.
void EventsUi::login_only(PlayProject& project) {
  on_leave(project);
  if (!project.model) return;
  try {
    const std::string login = "Login";
    project.model->set_active_conditions(std::span<const std::string>(&login, 1));
  } catch (const std::exception&) {
  }
}

// ---- conditions and the screen machine ---------------------------------------------------------

bool EventsUi::events_page_active(PlayProject& project) {
  // The page counts as active if the list condition or any sub-screen condition is on, so callers
  // need not know which screen is showing.
  if (cond_active(project, COND_EVENTS)) return true;
  for (std::string_view c : EVENT_SUBCONDS)
    if (cond_active(project, c)) return true;
  return false;
}

// Either source is enough: confirm_ can be set before apply_conditions has carried it into the
// model.
bool EventsUi::events_sure_active(PlayProject& project) { return confirm_ || cond_active(project, COND_SURE); }

void EventsUi::apply_conditions(PlayProject& project) {
  if (!project.model) return;
  // List is also the resting state while the user is on another page. Without this early return,
  // each frame would switch that page off and force Events back on. Coming from a sub-screen, its
  // condition is still active, so the code goes on and turns the list on.
  if (screen_ == Screen::List && !events_page_active(project)) {
    for (std::string_view c : EVENT_SUBCONDS) set_cond(project, c, false);
    return;
  }
  std::string_view wanted = COND_EVENTS;
  switch (screen_) {
    case Screen::List: wanted = COND_EVENTS; break;
    case Screen::Create: wanted = COND_CREATE; break;
    case Screen::Detail: wanted = COND_DETAIL; break;
    case Screen::Match: wanted = COND_MATCH; break;
    case Screen::Results: {
      const auto t = selected_tournament();
      // The bracket layout follows the tournament's cap; if the record cannot be fetched, the
      // 16-player layout stands in.
      wanted = bracket_condition(t ? t->cap : 16);
      break;
    }
  }
  try {
    bool changed = false;
    for (auto& c : project.model->current().conditions) {
      if (c.active && one_of(c.name, OTHER_SHELL_PAGES)) {
        c.active = false;
        changed = true;
      }
    }
    // Only a real change drops the visible-object cache: this runs every frame.
    if (changed) runtime::note_visibility_changed(project);
  } catch (const std::exception&) {
  }
  // The confirmation belongs to the Create and Detail screens only, so a leftover confirm_ cannot
  // cover another screen.
  const bool sure = confirm_ && (screen_ == Screen::Create || screen_ == Screen::Detail);
  set_cond(project, COND_EVENTS, wanted == COND_EVENTS);
  // One pass sets every sub-condition, which clears the previous screen as well. On Detail with a
  // confirmation open, both COND_DETAIL and COND_SURE end up on and the rest off.
  for (std::string_view c : EVENT_SUBCONDS) set_cond(project, c, c == wanted || (sure && c == COND_SURE));
}

// Changes only the machine's state. The model follows when apply_conditions runs, either from the
// caller or in the next prepare. An empty tid keeps the current selection, which is how Match,
// Results and Detail pass the same tournament between them.
void EventsUi::go_to(Screen screen, std::string_view tid) {
  // The field being edited is committed while focus_ still names it and before reset_form can
  // replace the form's values.
  if (!focus_.empty()) commit_field(focus_);
  screen_ = screen;
  if (!tid.empty()) selected_ = std::string(tid);
  focus_.clear();
  caret_ = 0;
  status_.clear();
  status_invalid_ = false;
  confirm_ = false;
  join_pending_ = false;
  if (screen == Screen::Create) reset_form();
  if (screen == Screen::List) {
    events_list_.scroll = 0;
    cover_product_.clear();
  }
}

// Returns the machine to its resting state. COND_EVENTS itself is left alone, so a caller that is
// closing the page must replace or clear it.
void EventsUi::on_leave(PlayProject& project) {
  screen_ = Screen::List;
  confirm_ = false;
  join_pending_ = false;
  cover_product_.clear();
  for (std::string_view c : EVENT_SUBCONDS) set_cond(project, c, false);
}

void EventsUi::on_events_nav(PlayProject&) {
  if (enabled()) go_to(Screen::List);
}

// ---- the join flow ------------------------------------------------------------------------------

bool EventsUi::need_purchase_game() {
  // The prompt is held back while a confirmation or a purchase modal is up, so it does not compete
  // with them.
  if (screen_ != Screen::Detail || confirm_) return false;
  if (deps_.purchase && deps_.purchase->modal_open()) return false;
  const auto t = selected_tournament();
  if (!t || on_roster(*t) || t->status == "done") return false;
  // A cap of 0 or less means no limit. With a cap of 16, a roster of 16 is full and no purchase is
  // offered, since buying the game would not open a place.
  if (t->cap > 0 && static_cast<long long>(t->roster.size()) >= t->cap) return false;
  return !owns(t->product_id);
}

void EventsUi::join_button(PlayProject& project) {
  if (need_purchase_game()) return;
  const auto t = selected_tournament();
  // For someone already on the roster the button opens the match, and neither ownership nor a free
  // place is checked.
  if (t && on_roster(*t)) {
    go_to(Screen::Match);
    apply_conditions(project);
    return;
  }
  if (t && t->cap > 0 && static_cast<long long>(t->roster.size()) >= t->cap) return;
  // Ownership is tested again because need_purchase_game also returns false for other reasons,
  // such as an open purchase modal; passing that gate does not prove the game is owned.
  if (!t || !owns(t->product_id)) return;
  bool logged_in = false;
  try {
    logged_in = deps_.is_logged_in && deps_.is_logged_in();
  } catch (const std::exception&) {
  }
  // A callback that is missing or throws counts as logged out and leads to the login page.
  if (!logged_in) {
    login_only(project);
    return;
  }
  open_join_confirm(project);
  say(JOIN_SURE_LOG);
}

bool EventsUi::open_join_confirm(PlayProject& project) {
  // join_pending_ tells the shared confirmation what "Yes" means: set, it joins the selected
  // tournament; clear, it creates one from the form.
  confirm_ = true;
  join_pending_ = true;
  apply_conditions(project);
  if (deps_.purchase && deps_.purchase->modal_open() && deps_.purchase->modal_purpose() == "tournament") {
    const std::string overlay = deps_.purchase->modal_overlay_condition();
    // The overlay is switched on after apply_conditions, so that the rewrite of the event
    // conditions cannot undo it.
    if (!overlay.empty()) set_cond(project, overlay, true);
  }
  apply_sure(project);
  return true;
}

// Repeated by prepare on each frame the confirmation is open, so the panel and its subtitle follow
// the current record and form.
void EventsUi::apply_sure(PlayProject& project) {
  if (EditorObject* o = project.find("Are you Sure?")) {
    o->text = "Are you Sure?";
    o->transparency = 1;
    o->has_hitbox = false;
  }
  for (const char* n : {"Rect 185", "Yes 2", "No 2"})
    if (EditorObject* o = project.find(n)) make_pressable(*o);
  EditorObject* sub = project.find(OBJ_SURE_SUB);
  if (!sub) return;
  std::string line;
  if (join_pending_) {
    if (const auto t = selected_tournament()) {
      const EditorObject* panel = project.find("Rect 185");
      // The line is fitted to the panel width less 48. A missing panel or one without a width
      // counts as 440, which leaves 392.
      line = join_confirm_line(*t, (panel && panel->rect_w > 0 ? panel->rect_w : 440) - 48);
    }
  } else if (screen_ == Screen::Create) {
    // A start time that cannot be read leaves the line empty, and the subtitle then keeps its
    // previous text.
    if (const auto start = form_timestamp("start", "ampm")) {
      std::string game = "3D Tavlo";
      for (const auto& g : services::TOURNAMENT_GAMES)
        if (form_["product"] == g.id) game = g.title;
      line = create_confirm_line(game, *start);
    }
  }
  // Text is assigned only when it differs, which matters because this runs every frame.
  if (!line.empty() && sub->text != line) sub->text = std::move(line);
}

void EventsUi::finish_join(PlayProject& project) {
  const bool tournament_modal =
      deps_.purchase && deps_.purchase->modal_open() && deps_.purchase->modal_purpose() == "tournament";
  // Both flags and the modal are cleared before the service is called, so the confirmation is
  // closed whether the join succeeds, is refused or throws.
  join_pending_ = false;
  confirm_ = false;
  if (tournament_modal) deps_.purchase->close_modal(project);
  OpResult r;
  try {
    r = deps_.tournaments->join(selected_);
  } catch (const std::exception& e) {
    r = {false, e.what()};
  }
  // A refusal stays on the detail screen, where the status line shows it.
  set_status(r.message);
  // go_to clears the status just set, so a success message does not carry over to the match
  // screen; only a refusal stays visible.
  if (r.ok) go_to(Screen::Match);
  apply_conditions(project);
}

void EventsUi::confirm_no(PlayProject& project) {
  const bool tournament_modal =
      deps_.purchase && deps_.purchase->modal_open() && deps_.purchase->modal_purpose() == "tournament";
  confirm_ = false;
  join_pending_ = false;
  apply_conditions(project);
  // The modal is still open, so it is applied again after apply_conditions has rewritten the event
  // conditions.
  if (tournament_modal) deps_.purchase->apply_to_model(project);
}

// Returns true on every path: the press on the purchase prompt is used up even when the purchase
// fails.
bool EventsUi::open_game_purchase(PlayProject& project) {
  const auto t = selected_tournament();
  if (!t) return true;
  auto fail = [&](const std::string& error) {
    say("[events] game purchase: " + error);
    set_status(error);
  };
  try {
    OpResult opened = deps_.open_game_purchase ? deps_.open_game_purchase(t->product_id, COND_DETAIL)
                                               : OpResult{false, "no purchase"};
    if (!opened.ok) {
      std::string error = opened.message;
      // The modal's own error is consulted only when the result carries no message.
      // "login_required" leads to the login page instead of a status line, and an error that is
      // still empty shows nothing.
      if (error.empty() && deps_.purchase) error = deps_.purchase->modal_last_error();
      if (error == "login_required") login_only(project);
      else if (!error.empty()) fail(error);
      return true;
    }
    // With hosted checkout the modal may move straight to its confirmation; if it does, the plain
    // modal is not applied on top. Otherwise control falls through to apply_to_model.
    if (deps_.purchase && deps_.purchase->uses_hosted_checkout() &&
        deps_.purchase->open_purchase_confirm_from_modal(project))
      return true;
    if (deps_.purchase) deps_.purchase->apply_to_model(project);
  } catch (const std::exception& e) {
    fail(e.what());
  }
  return true;
}

// Starts a game once, when a tournament is seen going from "upcoming" to "live". One first seen as
// "live" has an empty previous status and does not start, so opening the program in the middle of
// a tournament launches nothing.
void EventsUi::tick_auto_launch(const std::vector<services::TournamentRecord>& listed) {
  for (const auto& t : listed) {
    if (t.id.empty()) continue;
    auto it = prev_status_.find(t.id);
    const std::string before = it == prev_status_.end() ? std::string() : it->second;
    // The new status is stored before the test, so later frames compare "live" with "live" and
    // skip. The roster is queried last, only once the cheaper tests pass.
    prev_status_[t.id] = t.status;
    if (t.status != "live" || before != "upcoming" || auto_launched_.count(t.id) || !on_roster(t)) continue;
    // Marked before the launch, so a refused or throwing launch is not tried again on every frame.
    auto_launched_.insert(t.id);
    OpResult r;
    try {
      r = deps_.tournaments->launch_game(t.id);
    } catch (const std::exception& e) {
      r = {false, e.what()};
    }
    if (!r.ok) {
      set_status(r.message);
      // The start happens on whatever page is up, so the refusal also goes to the banner.
      if (deps_.form_error) deps_.form_error->set_form_error(r.message);
    }
  }
}

// One button, one step per press: without a record it goes to the list, when done to the results,
// off the roster to the details. Otherwise it checks the player in, and only a later press can
// launch the game.
void EventsUi::match_primary_action() {
  const auto t = selected_tournament();
  if (!t) {
    go_to(Screen::List);
    return;
  }
  if (t->status == "done") {
    go_to(Screen::Results);
    return;
  }
  if (!on_roster(*t)) {
    go_to(Screen::Detail);
    return;
  }
  try {
    if (!deps_.tournaments->is_checked_in(t->id)) {
      const OpResult r = deps_.tournaments->check_in(t->id);
      set_status(r.message, false);
      return;
    }
    if (t->status == "live") {
      const auto m = deps_.tournaments->my_match(t->id);
      // Launches only while the player has a match whose result is still empty; otherwise the
      // press changes nothing.
      if (m && m->result.empty()) {
        const OpResult r = deps_.tournaments->launch_game(t->id);
        set_status(r.message, false);
      }
    }
  } catch (const std::exception& e) {
    set_status(e.what(), false);
  }
}

void EventsUi::open_game() {
  const auto t = selected_tournament();
  if (!t || t->status != "live") {
    set_status(NOT_STARTED);
    return;
  }
  try {
    set_status(deps_.tournaments->launch_game(t->id).message);
  } catch (const std::exception& e) {
    set_status(e.what());
  }
}

// ---- the frame ----------------------------------------------------------------------------------

void EventsUi::prepare(PlayProject& project) {
  // The order counts: fills are reset before cards are laid out, the list is read once for the
  // frame, conditions are settled before the active page is tested, and the confirmation goes over
  // the finished screen.
  if (!project.model) return;
  if (!enabled()) {
    // If the feature is switched off while its page is open, the user is moved to Home. Should
    // replacing the whole condition set throw, the two conditions are set one by one.
    if (events_page_active(project)) {
      on_leave(project);
      try {
        const std::string home = "Home";
        project.model->set_active_conditions(std::span<const std::string>(&home, 1));
      } catch (const std::exception&) {
        set_cond(project, COND_EVENTS, false);
        set_cond(project, "Home", true);
      }
    }
    unfill_panels(project);
    apply_home_cards(project, 0);
    return;
  }
  unfill_panels(project);
  frame_list_ = list();
  const int n = static_cast<int>(frame_list_.size());
  if (cond_active(project, "Home")) apply_home_cards(project, n);
  apply_conditions(project);
  // Runs before the page test, so a tournament can start while the user is on any other page.
  tick_auto_launch(frame_list_);
  if (!events_page_active(project)) return;
  switch (screen_) {
    case Screen::List: apply_list_cards(project, n); break;
    case Screen::Create: apply_create(project); break;
    case Screen::Detail: apply_detail(project); break;
    case Screen::Match: apply_match(project); break;
    case Screen::Results: apply_bracket(project); break;
  }
  if (confirm_) apply_sure(project);
}

void EventsUi::draw(engine::DrawApi& renderer, PlayProject& project) {
  // Cleared before the early returns, so press areas from an earlier frame cannot answer once the
  // page is gone.
  hits_.clear();
  if (!project.model) return;
  draw_clip_lists(renderer, project);
  if (!events_page_active(project)) return;
  if (screen_ == Screen::Create) {
    draw_focused_caret(renderer, project);
    draw_create_status(renderer, project);
  } else if (screen_ == Screen::Detail) {
    // The status is one more line under the join button, or under the purchase prompt when that
    // shows; a status that only repeats the prompt's line is not drawn twice.
    const ActionFoot under = below_join_button(project);
    // The status starts at the foot of the join button and moves below the prompt when that is
    // drawn, since draw_need_purchase returns the new bottom.
    double bottom = under.y;
    const bool prompt = need_purchase_game();
    if (prompt) bottom = draw_need_purchase(renderer, project);
    if (!prompt || status_ != NEED_PURCHASE_LINE) draw_status_at(renderer, under.x, bottom + DETAIL_STATUS_GAP);
  } else if (screen_ == Screen::Match) {
    draw_status_at(renderer, 362, 686);
  }
}

// ---- input ------------------------------------------------------------------------------------

bool EventsUi::handle_click(PlayProject& project, double sx, double sy) {
  if (!enabled()) return false;
  // The confirmation dims the whole window, the Friends and Chat panel included: a press beside its
  // panel is taken and does nothing, so nothing under the dim answers it.
  if (confirm_ && events_page_active(project)) {
    const std::optional<Box> panel = object_box(project.find("Rect 185"));
    if (!panel || !box_contains(*panel, sx, sy)) return true;
    // A press on the panel is passed on, so its buttons can be handled by name in
    // handle_scene_button.
    return false;
  }
  if (runtime::friends_chat_covers_point(project, sx, sy)) return false;
  if (list_press(project, sx, sy)) return true;
  if (!events_page_active(project)) return false;
  // Searched from the back, so the area added last wins where two overlap.
  for (auto it = hits_.rbegin(); it != hits_.rend(); ++it) {
    if (!box_contains(it->box, sx, sy)) continue;
    if (it->action == "buy_game") {
      // Checked again at the press, because ownership, roster or modal may have changed since the
      // area was drawn.
      if (!need_purchase_game()) return false;
      return open_game_purchase(project);
    }
  }
  // A press elsewhere commits the edited field but still returns false, so whatever lies under the
  // pointer also receives it.
  if (!focus_.empty()) {
    commit_field(focus_);
    drop_focus();
  }
  return false;
}

// Returns true for each name it knows, even when the action was refused, and false for the rest so
// that others can handle them. Names are trimmed first, then matched exactly.
bool EventsUi::handle_scene_button(PlayProject& project, std::string_view raw, double sx, double) {
  if (!enabled()) return false;
  const std::string name = trim(raw);
  auto is = [&](std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  if (is({"Create New Tournament", "+"})) {
    go_to(Screen::Create);
    apply_conditions(project);
  } else if (is({"Create Tournament"})) {
    create_press(project);
  } else if (is({"Yes 2"})) {
    const bool tournament_modal =
        deps_.purchase && deps_.purchase->modal_open() && deps_.purchase->modal_purpose() == "tournament";
    // Closed before either path runs. join_pending_ is left for the next test to read, and
    // finish_join clears it.
    confirm_ = false;
    if (join_pending_ || tournament_modal) finish_join(project);
    else create_commit(project);
  } else if (is({"Rect 185", "Are you Sure?"})) {
  } else if (is({"No 2"})) {
    confirm_no(project);
  } else if (is({"3D Tavlo 7", "Tri 9", "Tri 10"})) {
    // Toggles between the first two games: the first becomes the second, and any other value
    // becomes the first.
    form_["product"] = form_["product"] == services::TOURNAMENT_GAMES[0].id ? services::TOURNAMENT_GAMES[1].id
                                                                             : services::TOURNAMENT_GAMES[0].id;
  } else if (is({"8", "9", "2026", "12", "12 2", "am", "pm", "9999", "9999 2"})) {
    static const std::map<std::string, std::string, std::less<>> FIELD_OF = {
        {"8", "month"}, {"9", "day"},  {"2026", "year"}, {"12", "start"},    {"12 2", "end"},
        {"am", "ampm"}, {"pm", "ampm2"}, {"9999", "min"}, {"9999 2", "cap"}};
    // The lookup is not checked, so each name in the condition above needs an entry in FIELD_OF;
    // add new ones to both.
    focus_field(FIELD_OF.find(name)->second, sx, project.find(name));
  } else if (is({"Tri 12", "Tri 11"})) {
    form_["ampm"] = norm_ampm(form_["ampm"]) == "pm" ? "am" : "pm";
  } else if (is({"Tri 14", "Tri 13"})) {
    form_["ampm2"] = norm_ampm(form_["ampm2"]) == "pm" ? "am" : "pm";
  } else if (is({"Events 5", "Events 6", "Events 7", "Events 8", "B16 Events", "B32 Events", "B64 Events",
                 "B128 Events"})) {
    go_to(Screen::List);
    apply_conditions(project);
  } else if (is({"Check In 2", "Match Primary"})) {
    match_primary_action();
  } else if (is({"Open Game", "Match Open Game", "Match Reopen"})) {
    open_game();
  } else if (is({"Bracket", "Match Bracket"})) {
    go_to(Screen::Results);
    apply_conditions(project);
  } else if (is({"Bracket Back Match", "B16 Check In", "B32 Check In", "B64 Check In", "B128 Check In"})) {
    go_to(Screen::Match);
    apply_conditions(project);
  } else if (is({"Create Tournament 2", "Sign Up"})) {
    join_button(project);
  } else if (is({"Rect 174", "3D Tavlo 5", "9/8/2026", "12 pm - 1 pm", "Entry Fee: $5", "Rect 188",
                 "Tournament: 3D Tavlo", "8/9/2026 12:00 pm", "Entry Fee: $5 3"})) {
    // The two template rows stand for list entries 0 and 1, so the first needs a non-empty list
    // and the second at least two entries.
    if (!list().empty()) open_row(0);
    apply_conditions(project);
  } else if (is({"Rect 177", "3D Tavlo 6", "9/8/2026 2", "12 pm - 1 pm 2", "Entry Fee: $5 2", "Rect 189",
                 "Tournament: 3D Stakkor", "8/9/2026 11:15 pm", "Entry Fee: $10"})) {
    if (list().size() >= 2) open_row(1);
    apply_conditions(project);
  } else {
    return false;
  }
  return true;
}

bool EventsUi::handle_key(std::string_view key) {
  // Escape peels off one layer per press: the edited field, then the confirmation, then the
  // screen. From Match it takes two presses to reach the list, by way of Detail. On the list it
  // returns false and leaves the key to others.
  if (key == "ESCAPE") {
    if (!focus_.empty()) {
      commit_field(focus_);
      drop_focus();
      return true;
    }
    if (confirm_) {
      confirm_ = false;
      join_pending_ = false;
      return true;
    }
    switch (screen_) {
      case Screen::List: return false;
      case Screen::Match:
      case Screen::Results: go_to(Screen::Detail); return true;
      case Screen::Create:
      case Screen::Detail: go_to(Screen::List); return true;
    }
    return false;
  }
  if (focus_.empty()) return false;
  return form_key(key);
}

void EventsUi::handle_wheel(PlayProject& project, double sx, double sy, double yoff) {
  if (runtime::friends_chat_covers_point(project, sx, sy)) return;
  // With the feature off the count is 0, matching the empty set of cards that prepare lays out.
  const int n = enabled() ? static_cast<int>(list().size()) : 0;
  if (cond_active(project, "Home") && home_list_.wheel(project, sx, sy, yoff, n)) return;
  if (events_page_active(project) && screen_ == Screen::List) events_list_.wheel(project, sx, sy, yoff, n);
}

// The pointer's height is enough here, as the list whose bar was grabbed remembers that it is
// dragging.
void EventsUi::scrollbar_drag(double sy) {
  if (home_list_.dragging()) home_list_.drag(sy);
  else if (events_list_.dragging()) events_list_.drag(sy);
}

// Both lists are released whichever one was dragged, so no drag outlives the button.
void EventsUi::scrollbar_release() {
  home_list_.release();
  events_list_.release();
}

}  // namespace morlo::screens
