// shell/client_loop.cpp — see client_loop.h.
#include "shell/client_loop.h"

#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "designer/model/list_presets.h"
#include "designer/scene/list_widget.h"
#include "designer/scene/picking.h"
#include "screens/text_input.h"
#include "shell/runtime/classify.h"
#include "shell/runtime/dropdowns.h"
#include "shell/runtime/hit_test.h"
#include "shell/runtime/names.h"
#include "shell/runtime/scene_draw.h"
#include "shell/runtime/update_banner.h"
#include "shell/startup.h"
#include "shell/view_fit.h"

namespace morlo::shell {

using runtime::EditorObject;
using runtime::PlayProject;

namespace {

// Runs the client's frame loop: a turn polls events, takes in a finished sign-in, maps the cursor
// into the shown view, routes the left button, brings the purchase overlays in line with the page,
// starts background jobs and draws. A press passes through press, dispatch and navigate in order
// of precedence, and the first taker ends it. Keys, characters and the wheel go to the same
// feature objects in context_.slots, which may be null. Sign-in, heartbeat and update calls run on
// workers, while the project and the slots are changed on the loop's own thread.
constexpr std::array<std::string_view, 7> NAV_LABELS = {"Home",    "Events",  "Store",  "Free Games",
                                                        "Library", "Settings", "Profile"};
constexpr std::array<std::string_view, 3> PROFILE_NAV_NAMES = {"Profile", "Profile 2", "Profile Nav"};
constexpr std::array<std::string_view, 3> EVENTS_NAV_NAMES = {"Events", "Events 3", "Events 4"};
constexpr std::array<std::string_view, 2> PLAY_GAME_BUTTONS = {"Play Game", "Play Game 2"};
constexpr std::array<std::string_view, 2> ADD_PAYMENT_NAMES = {"Add payment method", "Pay Add"};
// Kept out of dispatch's match on the object's text: an object with one of these names does not
// open the payment form even if its text reads "Add payment method".
constexpr std::array<std::string_view, 2> ADD_PAYMENT_EXCEPT = {"Add payment method 2", "Add payment method 4"};
// overlay_sync compares these with starts_with, so a longer condition name that begins with one of
// them also counts as a payment overlay. The match is case-sensitive.
constexpr std::array<std::string_view, 3> PAYMENT_PREFIXES = {"Payment Methods", "Add Payment Method",
                                                              "Edit Payment Method"};

// Returns a copy without white space at either end; text of white space alone becomes empty. The
// cast to unsigned char is needed because std::isspace is undefined for negative char values,
// which UTF-8 bytes can be.
std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

// Turns a GLFW key into the name the slots' handle_key methods take. Both Enter keys give one
// name, and Shift changes only Tab. Other keys give nullopt; typed text comes through on_char
// instead.
std::optional<std::string> special_key(int key, int mods) {
  switch (key) {
    case GLFW_KEY_BACKSPACE: return "BACKSPACE";
    case GLFW_KEY_DELETE: return "DELETE";
    case GLFW_KEY_LEFT: return "LEFT";
    case GLFW_KEY_RIGHT: return "RIGHT";
    case GLFW_KEY_HOME: return "HOME";
    case GLFW_KEY_END: return "END";
    case GLFW_KEY_ENTER:
    case GLFW_KEY_KP_ENTER: return "ENTER";
    case GLFW_KEY_TAB: return (mods & GLFW_MOD_SHIFT) ? "SHIFT_TAB" : "TAB";
    case GLFW_KEY_ESCAPE: return "ESCAPE";
    default: return std::nullopt;
  }
}

// Encodes one code point as UTF-8. For example 0x2192 takes the three-byte branch: 0xE0 | 2, 0x80
// | 6 and 0x80 | 0x12 give E2 86 92. Values above 0x10FFFF match no branch and give an empty
// string, which on_char drops.
std::string utf8(unsigned cp) {
  std::string out;
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // Surrogate halves are not characters and have no valid UTF-8 form, so they give an empty
    // string as well.
    if (cp >= 0xD800 && cp <= 0xDFFF) return {};
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp <= 0x10FFFF) {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
  return out;
}

// Polls a worker without blocking. valid() is asked first because waiting on a future with no
// shared state is undefined; an empty future therefore counts as not ready, and callers that want
// to start a job test valid() separately.
template <typename T>
bool ready(const std::future<T>& f) {
  return f.valid() && f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

ClientLoop::ClientLoop(LoopWindow& window, FrameTarget& frame, runtime::ClientContext& context,
                       std::unique_ptr<PlayProject> project, LoopServices services)
    : window_(window), frame_(frame), context_(context), project_(std::move(project)), services_(std::move(services)) {
  // Gives the context an empty set of slots when it has none, so that the rest of the loop can
  // dereference context_.slots and test only the single pointers inside it.
  if (!context_.slots) context_.slots = &empty_slots_;
}

ClientLoop::~ClientLoop() {
  // Workers hold only the services; let them finish before those go.
  if (heartbeat_job_.valid()) heartbeat_job_.wait();
  if (update_job_.valid()) update_job_.wait();
  if (auth_.valid()) auth_.wait();
  // empty_slots_ dies with this object while the context lives on, so the pointer is taken back.
  // Slots supplied from outside are left in place.
  if (context_.slots == &empty_slots_) context_.slots = nullptr;
}

void ClientLoop::print(const std::string& line) { context_.print(line); }

// Width over height of the view. The floor on the height keeps a view of zero height from dividing
// by zero.
double ClientLoop::aspect() const { return project_->view.w / std::max(1e-9, project_->view.h); }

// Makes the page the only name passed to the model as active. An exception from the model is
// dropped, so callers carry on without knowing whether the page changed.
void ClientLoop::set_page(std::string_view page) {
  try {
    const std::vector<std::string> names{std::string(page)};
    project_->model->set_active_conditions(names);
  } catch (...) {
  }
}

// Ends a move or resize but leaves resize_mask alone; turn() clears the mask once the button is
// up.
void ClientLoop::stop_window_drag() {
  state_.dragging = false;
  state_.resizing = false;
}

// Keeps the first exception a callback throws instead of letting it unwind through the caller,
// which may be GLFW's C code. turn() rethrows it after polling. Until then further callbacks are
// skipped, so none runs on state that a failed one left half changed.
void ClientLoop::deliver(const std::function<void()>& callback) {
  if (callback_failure_) return;
  try {
    callback();
  } catch (...) {
    callback_failure_ = std::current_exception();
  }
}

// Returns the exit code when a service asks for one, and nullopt when the window was closed.
std::optional<int> ClientLoop::run() {
  while (!window_.close_requested()) {
    turn();
    if (services_.exit_requested) {
      // Asked before the close flag, so a requested code is still returned when the window was
      // closed in the same turn.
      if (auto code = services_.exit_requested()) return code;
    }
    // Tested again here so that a turn which closed the window does not first sit through the wait
    // in pace().
    if (window_.close_requested()) break;
    pace();
  }
  return std::nullopt;
}

// Works out the seconds per frame once and keeps them. A missing or failing video mode, or a rate
// of zero, leaves the fallback rate; 144 Hz gives about 0.0069 s. The floor of 1 Hz keeps the
// interval to one second at most.
double ClientLoop::refresh_interval() {
  if (!refresh_interval_) {
    double hz = pacing_.fallback_refresh_hz;
    try {
      if (auto mode = window_.primary_video_mode(); mode && mode->refresh_rate > 0) hz = mode->refresh_rate;
    } catch (...) {
    }
    refresh_interval_ = 1.0 / std::max(1.0, hz);
  }
  return *refresh_interval_;
}

void ClientLoop::pace() {
  using clock = std::chrono::steady_clock;
  // Without a presented frame there is no time to count from, so the loop waits for events for at
  // most idle_wait. Past this point last_present_time_ holds a value, because turn() sets it
  // whenever a frame is presented.
  if (!last_presented_) {
    window_.wait_events(pacing_.idle_wait);
    return;
  }
  // Input that arrives meanwhile is taken at once (its callbacks run inside the wait); the next
  // frame waits for the refresh.
  const auto due = *last_present_time_ + std::chrono::duration_cast<clock::duration>(
                                             std::chrono::duration<double>(refresh_interval()));
  // An event ends wait_events early, so the remaining time is worked out again until the frame is
  // due. A close request ends the wait at once.
  for (auto now = clock::now(); now < due && !window_.close_requested(); now = clock::now())
    window_.wait_events(std::chrono::duration<double>(due - now).count());
}

// ---- shared operations --------------------------------------------------------------------------

bool ClientLoop::open_purchase_page(std::string_view button_name) {
  auto* p = context_.slots->purchase;
  if (!p || !p->open_from_button(button_name)) return false;
  try {
    // With hosted checkout the confirmation is opened straight from the modal and its answer is
    // returned. If that throws, the code falls through and shows the modal itself.
    if (p->uses_hosted_checkout()) return p->open_purchase_confirm_from_modal(*project_);
  } catch (...) {
  }
  p->apply_to_model(*project_);
  return true;
}

void ClientLoop::apply_payform() {
  auto* p = context_.slots->purchase;
  if (!p) return;
  // Chooses the page shown behind the form: the open modal's return page if it has one, then the
  // form's own, then Profile.
  std::string page = p->payform_return_condition();
  if (page.empty()) page = "Profile";
  if (p->modal_open() && !p->modal_return_condition().empty()) page = p->modal_return_condition();
  p->payform_apply(*project_, page);
}

void ClientLoop::close_purchase_page(bool go_library) {
  auto* p = context_.slots->purchase;
  // Read before close_modal, so that the page to return to does not depend on what closing leaves
  // in the modal. An empty name means Store.
  std::string page = p ? p->modal_return_condition() : std::string();
  if (page.empty()) page = "Store";
  if (p) {
    p->close_modal(*project_);
    if (p->payform_active()) p->payform_close();
  }
  // go_library overrides the remembered page, for the path where the user chose to go on to the
  // Library.
  set_page(go_library ? "Library" : page);
  print("[client] purchase closed \xE2\x86\x92 " + std::string(go_library ? "Library" : page));
}

// The sign-in or registration runs on a worker; the hook then reads its answer on a later turn.
void ClientLoop::submit_auth(std::string_view name) {
  // One request at a time: auth_ stays valid until finish_auth takes it, so further presses are
  // ignored while an answer is outstanding.
  if (auth_.valid()) return;
  auto& svc = context_.services;
  auto* fields = context_.slots->text_fields;
  auto field = [&](std::string_view id) { return fields ? fields->field_value(id) : std::string(); };
  if (name == runtime::LOGIN_BUTTON && svc.login) {
    // The service function and the typed values are copied into the task, so the worker touches
    // neither the slots nor the project, which the loop goes on changing and F5 can replace.
    auth_ = std::async(std::launch::async, [login = svc.login, user = field("login_user"), pass = field("login_pass")] {
      return login(user, pass);
    });
  } else if (name == runtime::REGISTER_BUTTON && svc.register_account) {
    auth_ = std::async(std::launch::async,
                       [reg = svc.register_account, form = runtime::typed_register_form(*context_.slots)] { return reg(form); });
  } else {
    // No service: the hook answers at once with its own message; nothing waits on the network.
    apply_auth_message(std::string(name), runtime::handle_shell_hooks(*project_, context_, name).value_or(""));
    return;
  }
  // Kept for finish_auth, which needs the button's name to run the matching hook and to tell
  // signing in from registering.
  auth_name_ = std::string(name);
}

// Hands a finished worker's answer to the ordinary shell hook. For the length of that one call the
// login and register services are replaced by functions that return the waiting result, so the
// hook runs unchanged and does not go to the network on this thread.
void ClientLoop::finish_auth() {
  if (!ready(auth_)) return;
  // Moving the future out leaves auth_ invalid, which lets submit_auth start a new request. It is
  // held through a shared pointer because std::function needs a copyable callable and a future
  // cannot be copied.
  auto answer = std::make_shared<std::future<OpResult>>(std::move(auth_));
  const std::string name = std::move(auth_name_);
  auto& svc = context_.services;
  // The hook words the answer and clears the fields exactly as a direct call would.
  auto saved_login = svc.login;
  auto saved_register = svc.register_account;
  // get() also rethrows what the worker threw, so a failed request surfaces inside the hook just
  // as it would from a direct call.
  svc.login = [answer](std::string_view, std::string_view) { return answer->get(); };
  svc.register_account = [answer](const services::RegisterForm&) { return answer->get(); };
  std::optional<std::string> message;
  try {
    message = runtime::handle_shell_hooks(*project_, context_, name);
  } catch (...) {
    // The real services go back before the exception travels on; otherwise the next sign-in would
    // call a function whose future has already been used up.
    svc.login = saved_login;
    svc.register_account = saved_register;
    throw;
  }
  svc.login = saved_login;
  svc.register_account = saved_register;
  apply_auth_message(name, message.value_or(""));
}

// Puts the outcome on screen. Success is recognised by the exact texts "Signed in" and
// "Registered", so rewording them in the hook would turn a success into a form error here.
void ClientLoop::apply_auth_message(const std::string& name, const std::string& msg) {
  print("[client] " + name + ": " + msg);
  auto* slots = context_.slots;
  const bool signin = name == runtime::LOGIN_BUTTON;
  if (msg == "Signed in" || msg == "Registered") {
    if (slots->form_error) slots->form_error->clear_form_error();
    if (slots->text_fields) slots->text_fields->sync_from_session();
    // Taking the pending purchase also removes it, so it is resumed once at most. If there is
    // none, or it cannot be opened, the user lands on Profile after signing in or on Home after
    // registering.
    std::optional<std::string> pending = slots->purchase ? slots->purchase->take_pending_purchase() : std::nullopt;
    if (pending && !pending->empty() && slots->purchase->open_from_button(*pending)) {
      slots->purchase->apply_to_model(*project_);
      // The dock's launchers come back with the signed-in page.
      runtime::set_condition(*project_->model, "Friends, Chat closed", true);
      print("[client] resumed purchase \xE2\x86\x92 " + slots->purchase->modal_overlay_condition());
    } else {
      try {
        const std::vector<std::string> names{signin ? "Profile" : "Home", "Friends, Chat closed"};
        project_->model->set_active_conditions(names);
      } catch (...) {
      }
    }
  } else if (slots->form_error) {
    // An empty message is replaced only for registration; for signing in it is passed on as it is.
    slots->form_error->set_form_error(signin ? msg : (msg.empty() ? "Register failed" : msg));
  }
}

// ---- one turn -----------------------------------------------------------------------------------

void ClientLoop::turn() {
  window_.poll_events();
  // The stored exception is emptied before it is rethrown, so deliver() accepts callbacks again if
  // the caller catches the error and runs the loop further.
  if (callback_failure_) std::rethrow_exception(std::exchange(callback_failure_, nullptr));
  auto& slots = *context_.slots;
  try {
    if (slots.purchase) slots.purchase->tick_checkout(*project_);
  } catch (...) {
  }
  try {
    if (services_.tick_launches) services_.tick_launches();
    if (services_.current_notice) {
      const std::string notice = services_.current_notice();
      // Notices share the form error's place on screen. An empty notice is not passed on, since
      // that would overwrite an error already shown there.
      if (!notice.empty() && slots.form_error) slots.form_error->set_form_error(notice);
    }
  } catch (...) {
  }
  // Runs before the cursor is mapped and the frame drawn, so a page change after signing in
  // already counts for this turn's press and picture.
  finish_auth();

  std::pair<int, int> size;
  try {
    size = window_.size();
  } catch (...) {
    // If the window cannot tell its size, the frame's current size stands in, and the comparison
    // further down then leaves the frame as it is.
    size = frame_.size();
  }
  const auto [ww, wh] = size;
  bool full_screen = false;
  try {
    full_screen = window_.attached_full_screen();
  } catch (...) {
  }
  // A full screen rarely has the view's ratio: the scene keeps its proportions and the window its
  // corners square, while a window keeps the view's ratio and its rounded cut.
  const runtime::ViewCrop shown = full_screen ? fitted_view(project_->view, ww, wh) : project_->view;
  // Kept for on_scroll, which runs from a callback outside this method and must map the cursor
  // through the same view the user sees.
  shown_view_ = shown;
  int cut_radius = 0;
  // A minimised window can report a size of zero; the frame, camera and shape then keep their last
  // values.
  if (ww > 0 && wh > 0) {
    if (frame_.size() != size) frame_.resize(ww, wh);
    frame_.set_view_camera(shown);
    if (!full_screen)
      cut_radius = client_shape_radius(client_frame_from_model(*project_->model), ww, wh, project_->view.w,
                                       project_->view.h);
    // The shape is applied only when something in this key changes. generation_ is part of it so
    // that a reloaded project gets its shape even at the same size and radius; other places reset
    // the key to force a new one.
    const auto key = std::make_tuple(ww, wh, cut_radius, generation_);
    if (state_.last_shape_key != key) {
      window_.apply_shape(ww, wh, cut_radius);
      state_.last_shape_key = key;
    }
  }

  const bool down = window_.left_button_down();
  const auto [mx, my] = window_.cursor();
  const auto [sx, sy] = window_to_shown(shown, mx, my, ww, wh);
  std::pair<int, int> pos{0, 0};
  try {
    pos = window_.position();
  } catch (...) {
  }
  // Drags are measured in screen coordinates because the window moves under the cursor. With the
  // window at 100 and the cursor at 60 the sum is 160; after the window follows by 10, 110 + 50 is
  // still 160, so the move is not counted twice.
  const double screen_x = pos.first + mx, screen_y = pos.second + my;
  // The title band scales with the window but is never thinner than the caption. A view 1000 high
  // in a window 500 high gives half of TITLE_BAR_DESIGN, unless the caption is larger.
  const double title_h = std::max<double>(services_.caption, TITLE_BAR_DESIGN * wh / std::max(1.0, project_->view.h));
  // A full-screen window is neither moved nor resized by its bands.
  const WindowHit whit = full_screen ? WindowHit{}
                                     : hit_test_borderless(mx, my, ww, wh, title_h, services_.border,
                                                           services_.caption, cut_radius);

  // Only the change from up to down counts as a press; while the button stays down, later turns
  // continue the resize or move that the press began.
  if (down && !state_.prev_left) {
    state_.last_screen_x = screen_x;
    state_.last_screen_y = screen_y;
    press(sx, sy, screen_x, screen_y, whit);
  } else if (down && state_.resizing) {
    resize_step(screen_x, screen_y);
  } else if (down && state_.dragging) {
    move_step(screen_x, screen_y);
  } else if (!down) {
    stop_window_drag();
    state_.resize_mask = 0;
  }
  // Called after press(), so a scrollbar or text drag started by this press is already followed in
  // the same turn. prev_left is updated afterwards.
  drag_routing(down, sx, sy);
  state_.prev_left = down;
  // Runs after the input and before the drawing, so that overlays left behind by a page change are
  // put right before a frame shows them.
  overlay_sync();
  per_frame_services(sx, sy);

  runtime::draw_client_frame(frame_.draw_api(), *project_, context_);
  if (full_screen) cover_outside_view(frame_.draw_api(), project_->view, shown, project_->client_bg);
  last_presented_ = frame_.render();
  if (last_presented_) last_present_time_ = std::chrono::steady_clock::now();
}

void ClientLoop::apply_pending_resolution() {
  // Taking the resolution clears the request, so a failed resize is not tried again on the next
  // turn.
  if (auto res = runtime::take_pending_resolution(context_)) {
    try {
      // The width leads; the height follows the view's aspect.
      const int w = std::max(480, res->first);
      // With an aspect of 1.6 a width of 1000 gives 625. A request for 400 is raised to 480, whose
      // height of 300 is raised to 320: at the lower limits the minimum size wins over the ratio.
      window_.set_size(w, std::max(320, round_half_even(w / aspect())));
      state_.last_shape_key.reset();
    } catch (...) {
    }
  }
}

bool ClientLoop::take_dropdown_press(double sx, double sy) {
  // Offers the press to the open lists. A choice there can leave a new resolution pending, so that
  // is applied at once, and a taken press must not go on to drag the window.
  auto [taken, message] = runtime::try_list_dropdown_click(*project_, context_, sx, sy);
  if (!taken) return false;
  if (message && !message->empty()) print("[client] " + *message);
  apply_pending_resolution();
  stop_window_drag();
  return true;
}

// Offers a new press to the features in order of precedence, with handled stopping the later ones.
// Blocking layers come first, then panels and page controls; whatever remains goes to dispatch
// together with the object and name found here.
void ClientLoop::press(double sx, double sy, double screen_x, double screen_y, const WindowHit& whit) {
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  bool handled = false;
  auto* purchase = slots.purchase;

  // 1. The payment form takes every press.
  if (purchase && purchase->payform_active()) {
    EditorObject* hit = runtime::hitbox_at(pr, context_, sx, sy);
    const std::string name = hit ? hit->name : std::string();
    if (!name.empty() && purchase->payform_handle_scene_button(name)) print("[client] payment form: " + name);
    // The form's state after the button decides what to show, not the handler's answer: still
    // open, it is applied again; closed over a modal, the modal goes back to its choice; otherwise
    // the page it came from returns.
    if (purchase->payform_active()) {
      apply_payform();
    } else if (purchase->modal_open()) {
      purchase->modal_back_to_choose();
      purchase->apply_to_model(pr);
      print("[client] back to purchase \xE2\x86\x92 " + purchase->modal_overlay_condition());
    } else {
      const std::string page = purchase->payform_return_condition();
      set_page(page.empty() ? "Profile" : page);
    }
    // Set even when the press hit nothing, so that nothing behind an open form can be reached.
    handled = true;
  }
  if (!handled && purchase && purchase->handle_purchase_confirm_click(pr, sx, sy)) handled = true;
  if (!handled && slots.form_error && slots.form_error->try_profile_click_outside(pr, sx, sy)) {
    handled = true;
    stop_window_drag();
  }
  if (!handled && slots.friends && slots.friends->handle_delete_confirm_click(pr, sx, sy)) handled = true;
  if (!handled && slots.friends && slots.friends->handle_incoming_request_click(pr, sx, sy)) handled = true;
  if (!handled && take_dropdown_press(sx, sy)) handled = true;

  // 7. What lies in front, worked out whatever the state of the press.
  const bool modal_front = (slots.profile && slots.profile->change_password_active(pr)) ||
                           (purchase && purchase->purchase_confirm_active(pr));
  const bool fc_cover = runtime::friends_chat_covers_point(pr, sx, sy);

  if (!handled && !modal_front && !fc_cover && purchase) {
    // Finds the game by position rather than by object name. It is asked before the hitbox lookup
    // and only when neither a modal nor the Friends and Chat panel lies in front.
    if (auto product = purchase->play_game_at_point(pr, sx, sy)) {
      if (purchase->open_launch_confirm(pr, *product))
        print("[client] Library Play Game \xE2\x86\x92 Are you sure? (" + *product + ")");
      handled = true;
      stop_window_drag();
    }
  }
  // The Events confirmation's dim lies over the Friends and Chat panel too: the Events screen is
  // asked first while it is up.
  const bool events_sure = slots.events && slots.events->events_sure_active(pr);
  if (!handled && (!fc_cover || events_sure) && slots.events && slots.events->handle_click(pr, sx, sy)) {
    slots.events->apply_conditions(pr);
    handled = true;
    stop_window_drag();
  }
  if (!handled && !modal_front && slots.chat && slots.chat->handle_click(pr, sx, sy)) handled = true;

  EditorObject* hit = nullptr;
  std::string name;
  if (!handled) {
    hit = runtime::hitbox_at(pr, context_, sx, sy);
    name = hit ? hit->name : std::string();
    std::optional<std::string> field = slots.form_error ? slots.form_error->field_at_point(pr, sx, sy) : std::nullopt;
    // A field found under the panel must not take focus through it. Its object is looked up among
    // the visible ones, and the field is dropped if that object does not belong to the panel. A
    // name with no visible object is kept, while a failed lookup drops the field.
    if (field && fc_cover) {
      try {
        EditorObject* found = nullptr;
        for (EditorObject* o : runtime::visible(pr)) {
          if (o->name == *field) {
            found = o;
            break;
          }
        }
        if (found && !runtime::is_friends_or_chat_ui_object(*found)) field.reset();
      } catch (...) {
        field.reset();
      }
    }
    if (field) {
      // A field normally replaces the hit's name, so that dispatch gives it focus. Password,
      // purchase and panel toggle objects keep their own name, because they can lie over a field
      // at the same point.
      const bool keep = hit && (runtime::is_change_password_ui_object(*hit) || runtime::is_purchase_ui_object(*hit) ||
                                runtime::is_friends_chat_toggle_object(*hit));
      if (!keep) name = *field;
    }
    if (runtime::name_in(PLAY_GAME_BUTTONS, name) && !modal_front) {
      const std::string_view product = runtime::lookup(runtime::LAUNCH_BUTTON_PRODUCTS, name);
      if (purchase && purchase->open_launch_confirm(pr, product)) print("[client] Library " + name + " \xE2\x86\x92 Are you sure?");
      handled = true;
      stop_window_drag();
    }
    // The Friends list takes the press only if no hitbox is drawn above it. When it does, hit and
    // name are cleared so that nothing later acts on the object beneath.
    const bool on_top = !handled && hitbox_on_top(hit, sx, sy);
    if (!handled && !on_top && !modal_front && slots.friends && slots.friends->handle_click(pr, sx, sy)) {
      handled = true;
      hit = nullptr;
      name.clear();
    }
  }
  // The panel swallows presses on whatever it covers, empty space included, since no hit means own
  // is false. The exceptions are its own objects and toggles, the password panel and the
  // confirmations.
  if (!handled && fc_cover) {
    const bool own = hit && (runtime::is_friends_or_chat_ui_object(*hit) || runtime::is_friends_chat_toggle_object(*hit) ||
                             runtime::is_change_password_ui_object(*hit) ||
                             runtime::is_purchase_confirm_object(*hit, context_) || runtime::is_events_sure_object(*hit));
    if (!own) handled = true;
  }
  if (handled) {
    stop_window_drag();
    return;
  }
  if (!dispatch(hit, name, sx, sy, whit, screen_x, screen_y)) return;
}

// A hitbox drawn under a list lets the list take the press; one above it (or with no list there)
// keeps it. A hitbox the pick does not see, or a failing pick, counts as on top.
bool ClientLoop::hitbox_on_top(EditorObject* hit, double sx, double sy) {
  if (!hit) return false;
  try {
    scene::objects_at_point(*project_->model, sx, sy, scene::PickGates::Ignore, under_point_);
    const auto at = std::find(under_point_.begin(), under_point_.end(), hit);
    if (at == under_point_.end()) return true;
    std::ptrdiff_t last_list = -1;
    for (std::size_t i = 0; i < under_point_.size(); ++i)
      if (under_point_[i] && under_point_[i]->kind == model::KIND_LIST) last_list = static_cast<std::ptrdiff_t>(i);
    // Later entries are drawn further in front. With a list at index 1, a hit at 2 is on top and a
    // hit at 0 is not. With no list last_list stays -1, so a found hit passes.
    return (at - under_point_.begin()) >= last_list;
  } catch (...) {
    return true;
  }
}

// Works down a table of actions by object name and returns true when one took the press. Only a
// press that none wanted reaches the window's edges and title band, where it starts a resize or
// move and returns false.
bool ClientLoop::dispatch(EditorObject* hit, const std::string& name, double sx, double sy, const WindowHit& whit,
                          double screen_x, double screen_y) {
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  auto* purchase = slots.purchase;
  // An immediately called lambda lets a row end the table with return, while the clean-up of the
  // window drag stays in one place after it.
  const bool row_d1_to_d16 = [&]() {
    if (take_dropdown_press(sx, sy)) return true;  // D1: the lists, asked again
    if (name == runtime::WINDOW_BTN_CLOSE || name == runtime::LEGACY_CLOSE_NAME) {
      window_.request_close();
      return true;
    }
    if (name == runtime::WINDOW_BTN_MINIMIZE) {
      try {
        window_.iconify();
        print("[client] Minimized");
      } catch (const std::exception& e) {
        print(std::string("[client] Minimize failed: ") + e.what());
      }
      return true;
    }
    if (name == runtime::WINDOW_BTN_MAXIMIZE) {
      // In full screen the maximise button goes back to windowed mode instead, and the settings
      // labels are refreshed to match.
      if (runtime::is_fullscreen(context_, &window_)) {
        auto msg = runtime::set_display_mode_from_button("Windowed", pr, context_, &window_);
        runtime::sync_settings_labels(pr, context_);
        state_.last_shape_key.reset();
        print("[client] " + msg.value_or("Windowed"));
      } else {
        try {
          // Read before the call, because the same button either restores or maximises and the
          // printed line must name the one that was done.
          const bool restore = window_.maximized();
          if (restore) window_.restore();
          else window_.maximize();
          state_.last_shape_key.reset();
          print(restore ? "[client] Restore" : "[client] Maximize");
        } catch (const std::exception& e) {
          print(std::string("[client] Maximize failed: ") + e.what());
        }
      }
      return true;
    }
    if (runtime::name_in(runtime::STORE_PURCHASE_BUTTONS, name)) {
      // Focus is dropped before the page opens, so that keys do not go on into a field behind it.
      if (slots.text_fields) slots.text_fields->clear_focus();
      if (open_purchase_page(name)) {
        print("[client] " + purchase->modal_return_condition() + " + " + purchase->modal_overlay_condition());
      } else if (purchase && purchase->modal_last_error() == "login_required") {
        set_page("Login");
        if (slots.form_error) slots.form_error->set_form_error("Sign in to purchase");
        print("[client] Purchase requires login");
      } else {
        print("[client] Purchase ignored (owned): " + name);
      }
      return true;
    }
    if (slots.form_error && slots.form_error->is_input_object(name)) {
      if (slots.text_fields) slots.text_fields->focus_object(name, sx);
      return true;
    }
    if (name == runtime::LOGIN_BUTTON || name == runtime::REGISTER_BUTTON) {
      submit_auth(name);
      return true;
    }
    if (runtime::name_in(runtime::LOGOUT_BUTTONS, name)) {
      try {
        // The password panel is closed before signing out, and a failure to close it does not stop
        // the sign-out.
        if (slots.profile) slots.profile->change_password_close(pr);
      } catch (...) {
      }
      const std::string msg = runtime::handle_shell_hooks(pr, context_, name).value_or("");
      print("[client] " + msg);
      // Only a sign-out that happened leaves the page; a failed one says so where the user looks.
      if (msg == "Logged out") {
        set_page("Login");
      } else if (slots.form_error) {
        slots.form_error->set_form_error(msg);
      }
      return true;
    }
    if (slots.profile) {
      if (auto msg = slots.profile->handle_change_password_click(pr, name)) {
        print("[client] " + *msg);
        return true;
      }
    }
    if (auto msg = runtime::handle_update_click(pr, context_, name)) {
      print("[client] " + *msg);
      return true;
    }
    // handle_scene_button only records what the button meant; the take_ calls below read the
    // outcome. They are tested in order: buying, a payment row, going to the Library, closing,
    // opening the form, and last a plain redraw of the modal.
    if (purchase && purchase->modal_open() && purchase->handle_scene_button(name)) {
      const int row = purchase->take_row_click();
      if (purchase->take_buy_confirm()) {
        // A tournament entry is confirmed on the Events screen, while other purchases use the
        // purchase confirmation.
        if (purchase->modal_purpose() == "tournament") {
          if (slots.events) slots.events->open_join_confirm(pr);
          print("[client] tournament Join \xE2\x86\x92 Events Are you Sure?");
        } else if (purchase->open_purchase_confirm_from_modal(pr)) {
          print("[client] payment Purchase \xE2\x86\x92 Are you sure?");
        }
      } else if (row >= 0) {
        if (purchase->payform_open_edit(row, purchase->modal_return_condition(), purchase->modal_source())) {
          apply_payform();
          print("[client] edit payment [" + std::to_string(row) + "] \xE2\x86\x92 " + purchase->payform_overlay_condition());
        }
      } else if (purchase->take_go_library()) {
        close_purchase_page(true);
        print("[client] purchase UI \xE2\x86\x92 Library");
      } else if (!purchase->modal_open()) {
        close_purchase_page();
        print("[client] purchase closed (Back)");
      } else if (purchase->payform_active()) {
        apply_payform();
        print("[client] \xE2\x86\x92 " + purchase->payform_overlay_condition());
      } else {
        purchase->apply_to_model(pr);
        print("[client] Purchase:" + purchase->modal_overlay_condition());
      }
      return true;
    }
    // Lets a button be known by its text when its name is not listed: "  Add Payment Method " is
    // trimmed and lowered to "add payment method". With no hit the text is empty and cannot match.
    const std::string hit_text = hit ? lower(trimmed(hit->text)) : std::string();
    if (runtime::name_in(ADD_PAYMENT_NAMES, name) ||
        (hit_text == "add payment method" && !runtime::name_in(ADD_PAYMENT_EXCEPT, name))) {
      if (purchase) {
        // The profile's payment modal is opened first if none is open, so that the form has one to
        // return to.
        if (!purchase->modal_open()) purchase->open_for_profile(pr);
        if (purchase->payform_open_add_from_profile()) {
          apply_payform();
          print("[client] open Add Payment Method: Profile");
        } else {
          print("[client] payment methods full (3/3)");
        }
      }
      return true;
    }
    if (slots.events && slots.events->handle_scene_button(pr, name, sx, sy)) {
      slots.events->apply_conditions(pr);
      return true;
    }
    if (runtime::name_in(PLAY_GAME_BUTTONS, name)) {
      const std::string_view product = runtime::lookup(runtime::LAUNCH_BUTTON_PRODUCTS, name);
      if (purchase && purchase->open_launch_confirm(pr, product)) print("[client] Library " + name + " \xE2\x86\x92 Are you sure?");
      return true;
    }
    if (runtime::name_in(runtime::DISPLAY_MODE_BUTTONS, name)) {
      auto msg = runtime::set_display_mode_from_button(name, pr, context_, &window_);
      runtime::sync_settings_labels(pr, context_);
      state_.last_shape_key.reset();
      print("[client] " + msg.value_or(name));
      return true;
    }
    // Reached by hitboxes no row above claimed. As it always takes the press, a hitbox in the
    // title band acts as a button and does not move the window.
    if (hit) {
      navigate(hit, name);
      return true;
    }
    return false;
  }();
  if (row_d1_to_d16) {
    stop_window_drag();
    return true;
  }
  if (whit.action == HitAction::Resize) {
    state_.resizing = true;
    // The mask names the edges being dragged, and the press position becomes the origin from which
    // resize_step measures.
    state_.resize_mask = whit.mask;
    state_.dragging = false;
    state_.last_screen_x = screen_x;
    state_.last_screen_y = screen_y;
  } else if (whit.action == HitAction::Move) {
    state_.dragging = true;
    state_.resizing = false;
    state_.last_screen_x = screen_x;
    state_.last_screen_y = screen_y;
  } else {
    stop_window_drag();
  }
  return false;
}

// Runs an ordinary hitbox's own actions with the clean-up that leaving a page needs before them
// and the set-up that arriving needs after them.
void ClientLoop::navigate(EditorObject* hit, const std::string& name) {
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  auto* purchase = slots.purchase;
  const std::string label = trimmed(hit->text);
  // A button counts as navigation by its name or by its visible label, so renamed copies still
  // work as long as their text matches a label exactly.
  const bool top_nav = runtime::has_key(runtime::NAV_BUTTON_TO_PAGE, name) || runtime::name_in(NAV_LABELS, label);
  const bool to_profile = runtime::name_in(PROFILE_NAV_NAMES, name) || label == "Profile";
  // Going anywhere but Profile closes the payment form, the modal, the password panel and the
  // confirmation. Profile is left out because it shows the payment modal itself. The last two have
  // their own try blocks, so one failing does not keep the other open.
  if (top_nav && !to_profile) {
    if (purchase) {
      if (purchase->payform_active()) purchase->payform_close();
      purchase->close_modal(pr);
    }
    try {
      if (slots.profile) slots.profile->change_password_close(pr);
    } catch (...) {
    }
    try {
      if (purchase) purchase->close_purchase_confirm(pr);
    } catch (...) {
    }
  }
  const bool to_events = label == "Events" || runtime::name_in(EVENTS_NAV_NAMES, name);
  if (to_events) {
    // A missing service or one that throws counts as enabled; only a clear false hides Events.
    bool enabled = true;
    try {
      if (context_.services.tournaments_enabled) enabled = context_.services.tournaments_enabled();
    } catch (...) {
    }
    // Returns before the hitbox's own actions run, since those could open the Events page after
    // all.
    if (!enabled) {
      set_page("Home");
      print("[client] Events hidden \xE2\x80\x94 tournaments paused");
      stop_window_drag();
      return;
    }
  }
  // Events is told it is being left before the page changes; on_events_nav, by contrast, runs
  // after the actions, when its page has been set.
  if (top_nav && !to_events && slots.events) slots.events->on_leave(pr);
  pr.model->run_hitbox_actions(hit, "click");
  if (top_nav && to_events && slots.events) {
    slots.events->on_events_nav(pr);
    slots.events->apply_conditions(pr);
  }
  // Done after the hitbox's actions, so that payment overlays they switched on are cleared as
  // well.
  if (top_nav && !to_profile && purchase) purchase->clear_overlay_conditions(pr);
  runtime::handle_shell_hooks(pr, context_, name);
  print("[client] click " + name);
  if (to_profile && purchase && purchase->open_for_profile(pr)) {
    purchase->apply_to_model(pr);
    print("[client] Profile payments \xE2\x86\x92 " + purchase->modal_overlay_condition());
  }
}

// Resizes by the pointer's movement since the last step, keeping the view's ratio and the edges
// that are not being dragged.
void ClientLoop::resize_step(double screen_x, double screen_y) {
  const int dx = round_half_even(screen_x - state_.last_screen_x);
  const int dy = round_half_even(screen_y - state_.last_screen_y);
  // The last position is not advanced here, so slow movement adds up over several turns until it
  // rounds to a whole pixel.
  if (dx == 0 && dy == 0) return;
  const auto [wx, wy] = window_.position();
  const auto [ww, wh] = window_.size();
  int x = wx, y = wy, w = ww, h = wh;
  const int m = state_.resize_mask;
  // Dragging the left or top edge moves the origin and changes the size by the opposite amount;
  // the right and bottom edges change the size alone.
  if (m & RESIZE_L) x += dx, w -= dx;
  if (m & RESIZE_R) w += dx;
  if (m & RESIZE_T) y += dy, h -= dy;
  if (m & RESIZE_B) h += dy;
  const double ar = aspect();
  const bool side = m & (RESIZE_L | RESIZE_R), vert = m & (RESIZE_T | RESIZE_B);
  // A side edge sets the width and a top or bottom edge the height. At a corner the larger
  // movement leads, with the width winning a tie, and the other dimension follows from the ratio.
  const bool width_leads = side && (!vert || std::abs(dx) >= std::abs(dy));
  if (width_leads) {
    w = std::max(480, w);
    h = std::max(320, round_half_even(w / ar));
  } else {
    h = std::max(320, h);
    w = std::max(480, round_half_even(h * ar));
  }
  // The ratio and the minimum may have changed the size, so the origin is worked out again from
  // the fixed far edge. With wx 100 and ww 800 the right edge is 900: a width of 850 puts x at 50,
  // and one held at 480 puts it at 420.
  if (m & RESIZE_L) x = wx + ww - w;
  if (m & RESIZE_T) y = wy + wh - h;
  try {
    window_.set_position(x, y);
    window_.set_size(w, h);
    // Advanced only after both window calls succeed, so the movement of a failed step is measured
    // again on the next turn.
    state_.last_screen_x = screen_x;
    state_.last_screen_y = screen_y;
    state_.last_shape_key.reset();
  } catch (...) {
  }
}

void ClientLoop::move_step(double screen_x, double screen_y) {
  const double dx = screen_x - state_.last_screen_x, dy = screen_y - state_.last_screen_y;
  // Movement under half a pixel on both axes is left to accumulate, because the last position
  // stays where it was.
  if (std::abs(dx) < 0.5 && std::abs(dy) < 0.5) return;
  try {
    const auto [wx, wy] = window_.position();
    window_.set_position(static_cast<int>(wx + dx), static_cast<int>(wy + dy));
    state_.last_screen_x = screen_x;
    state_.last_screen_y = screen_y;
  } catch (...) {
  }
}

// Feeds a held button to whichever feature has a drag in progress and tells the features when the
// button is up.
void ClientLoop::drag_routing(bool down, double sx, double sy) {
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  if (down) {
    bool draft_drag = false;
    try {
      draft_drag = slots.text_fields && slots.text_fields->chat_draft_drag();
    } catch (...) {
    }
    // One feature at most receives the drag, with chat first. Selecting text in the chat draft
    // goes through chat too, though the text fields hold that state.
    if (slots.chat && (slots.chat->dragging() || draft_drag)) slots.chat->handle_drag(pr, sx, sy);
    else if (slots.events && slots.events->clip_dragging()) slots.events->scrollbar_drag(sy);
    else if (slots.friends && slots.friends->scrollbar_dragging()) slots.friends->scrollbar_drag(pr, sx, sy);
  } else {
    // Called on every turn with the button up, not just at the moment of release, so the chat and
    // events handlers must tolerate repeated calls.
    if (slots.chat) slots.chat->handle_release();
    if (slots.events) slots.events->scrollbar_release();
    if (slots.friends && slots.friends->scrollbar_dragging()) slots.friends->scrollbar_release();
  }
}

// Brings the purchase modal, the payment form and their conditions back in line with the page
// after anything in this turn may have changed it.
void ClientLoop::overlay_sync() {
  auto* p = context_.slots->purchase;
  if (!p) return;
  PlayProject& pr = *project_;
  std::vector<std::string> active;
  try {
    // A snapshot: changes made further down do not show in it. If reading fails the list stays
    // empty and every condition counts as off.
    active = pr.model->active_condition_names();
  } catch (...) {
  }
  auto on = [&](std::string_view n) { return std::find(active.begin(), active.end(), n) != active.end(); };
  const bool profile_on = on("Profile");
  // The Profile page carries its payment menu, so that menu is opened again whenever the modal is
  // closed or belongs to another source. An active form is not disturbed.
  if (profile_on && !p->payform_active() && (!p->modal_open() || p->modal_source() != "profile")) {
    if (p->open_for_profile(pr)) p->apply_to_model(pr);
  }
  auto* events = context_.slots->events;
  if (p->modal_open() && !p->payform_active()) {
    const std::string ret = p->modal_return_condition();
    // The user has left the page the modal belongs to: a modal opened over Store has Store as its
    // return page, and once Store is off the modal closes. The profile's modal is spared while
    // Profile is on, even if its return page is another.
    if (!ret.empty() && !on(ret) && !(p->modal_source() == "profile" && profile_on)) {
      p->close_purchase_confirm(pr);
      p->close_modal(pr);
    } else if (!p->purchase_confirm_active(pr) && !(events && events->events_sure_active(pr)) &&
               !on(p->modal_overlay_condition())) {
      // The modal is open but its overlay is not showing, so it is applied again. The test above
      // holds off while a purchase or Events confirmation is in front, since the overlay may be
      // hidden then.
      p->apply_to_model(pr);
    }
  } else if (!p->modal_open()) {
    // A profile edit still pending counts as a reason to leave the overlays alone, as do the form,
    // the confirmation and a waiting launch.
    const bool pending_edit = context_.slots->form_error && context_.slots->form_error->profile_edit_pending();
    if (!profile_on && !p->payform_active() && !p->purchase_confirm_active(pr) && !p->launch_confirm_pending() &&
        !pending_edit) {
      const bool any = std::any_of(active.begin(), active.end(), [](const std::string& n) {
        return std::any_of(PAYMENT_PREFIXES.begin(), PAYMENT_PREFIXES.end(),
                           [&](std::string_view pre) { return n.starts_with(pre); });
      });
      if (any) p->clear_overlay_conditions(pr);
    }
  }
  // Applied every turn while the form is open, so its page and overlay come back if something else
  // changed the conditions.
  if (p->payform_active()) apply_payform();
}

void ClientLoop::per_frame_services(double sx, double sy) {
  using clock = std::chrono::steady_clock;
  const double now = std::chrono::duration<double>(clock::now().time_since_epoch()).count();
  // A new heartbeat starts only when the last has finished and three seconds have passed since it
  // began. Replacing the future of an unfinished std::async task would block the frame until that
  // task ended.
  if (services_.heartbeat && (!heartbeat_job_.valid() || ready(heartbeat_job_)) && now - last_heartbeat_ >= 3.0) {
    last_heartbeat_ = now;
    heartbeat_job_ = std::async(std::launch::async, [hb = services_.heartbeat] {
      // Nothing reads this future's result, so a failed heartbeat is dropped and the next one
      // simply tries again.
      try {
        hb();
      } catch (...) {
      }
    });
  }
  // The check answers from memory between its intervals; asking every few seconds is enough.
  if (services_.update_check && (!update_job_.valid() || ready(update_job_)) && now - last_update_check_ >= 5.0) {
    last_update_check_ = now;
    // The function is copied into the task, as for the heartbeat, so the worker does not need this
    // object.
    update_job_ = std::async(std::launch::async, [check = services_.update_check] {
      try {
        check();
      } catch (...) {
      }
    });
  }
  try {
    runtime::apply_update_banner(*project_, context_, std::make_pair(sx, sy));
  } catch (...) {
  }
  try {
    // The turn's cached visible list, so that an idle turn allocates nothing here.
    bool query_focused = false;
    for (const EditorObject* o : runtime::visible(*project_))
      query_focused = query_focused || (o->kind == model::KIND_LIST && model::is_friends_search_list(*o) &&
                                        o->list_friends_query_focus);
    bool caret_on = true;
    if (query_focused) {
      const double wall = services_.wall_clock
                              ? services_.wall_clock()
                              : std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      // The caret changes every half second: at 10.2 s the doubled time is 20, even, so it is on;
      // at 10.6 s it is 21, so it is off. The clock is read only while a search list has focus.
      caret_on = static_cast<long long>(wall * 2) % 2 == 0;
    }
    scene::set_friends_search_caret_on(caret_on);
  } catch (...) {
  }
  try {
    // The last step before the frame is drawn, so Events prepares from the state that the input
    // and overlay work left behind.
    if (context_.slots->events) context_.slots->events->prepare(*project_);
  } catch (...) {
  }
}

// ---- keys, characters and the wheel -------------------------------------------------------------

void ClientLoop::reload_project() {
  try {
    // Thrown so that a missing reload function is reported through the same handler as a failed
    // load.
    if (!services_.reload) throw std::runtime_error("no project to reload");
    // The new project is loaded and its name read before the old one is replaced, so a failure up
    // to there leaves the running project in use.
    auto fresh = services_.reload();
    const std::string file = fresh->path.filename().string();
    project_ = std::move(fresh);
    ++generation_;
    state_.last_shape_key.reset();
    print("[client] Reloaded " + file);
  } catch (const std::exception& e) {
    print(std::string("[client] Reload failed: ") + e.what());
  }
}

// Clears focus from a field that is no longer shown. Both key and character input call it before
// offering anything to the text fields.
void ClientLoop::drop_hidden_focus() {
  runtime::TextFieldsSlot* fields = context_.slots->text_fields;
  if (!fields) return;
  const std::string focused = fields->focused_field();
  if (!focused.empty() && !screens::field_shown(*project_, focused)) fields->clear_focus();
}

// Offers a key press to the features from the front of the screen backwards; the first to take it
// ends the search, and Escape and F5 act on the window and project only if nobody did.
void ClientLoop::on_key(int key, int action, int mods) {
  // Held keys repeat like fresh presses, while releases are ignored.
  if (action != GLFW_PRESS && action != GLFW_REPEAT) return;
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  // A field the user can no longer see (its panel closed this turn, before any frame showed it
  // gone) takes no keys: they go where they would with nothing focused.
  drop_hidden_focus();
  auto* p = slots.purchase;
  const std::optional<std::string> name = special_key(key, mods);
  // A key can close the form as well as edit it, so the next screen is chosen from the form's
  // state afterwards, much as for a press.
  if (name && p && p->payform_active() && p->payform_handle_key(*name)) {
    if (p->payform_active()) {
      apply_payform();
    } else if (p->modal_open()) {
      p->apply_to_model(pr);
    } else {
      const std::string page = p->payform_return_condition();
      set_page(page.empty() ? "Profile" : page);
    }
    return;
  }
  if (name && slots.events && slots.events->events_page_active(pr) && slots.events->handle_key(*name)) {
    slots.events->apply_conditions(pr);
    return;
  }
  if (name && slots.friends && slots.friends->handle_key(*name, pr)) return;
  const bool change_pw = slots.profile && slots.profile->change_password_active(pr);
  if (slots.text_fields) {
    // The password panel lies over the chat, so the draft is blocked and loses focus while the
    // panel is open. The flag is set on every key, which also lifts the block after the panel
    // closes.
    slots.text_fields->set_block_chat_draft(change_pw);
    if (change_pw && slots.text_fields->focused_field() == "chat_draft") slots.text_fields->clear_focus();
  }
  if (name && !change_pw && slots.chat && slots.chat->handle_key(*name, pr)) return;
  // An open confirmation takes every key that gets this far and answers only to Escape, as a No.
  // Tab and F5 therefore do nothing behind it.
  if (p && p->purchase_confirm_active(pr)) {
    if (name == "ESCAPE") p->confirm_choose_no(pr);
    return;
  }
  if (name == "TAB" || name == "SHIFT_TAB") {
    // Tab from a changed profile field asks for the change to be committed first and does not move
    // the focus.
    if (slots.form_error && slots.form_error->profile_field_dirty()) {
      slots.form_error->request_profile_commit(pr);
      return;
    }
    if (slots.text_fields && slots.text_fields->focus_next(pr, name == "SHIFT_TAB")) return;
  }
  if (name && slots.text_fields && slots.text_fields->handle_key(*name)) {
    // Enter in a sign-in field leaves the name of the button to press, which then takes the same
    // path as a click. Reading it also clears it.
    if (auto submit = slots.text_fields->take_auth_submit()) submit_auth(*submit);
    if (slots.text_fields->take_profile_commit() && slots.form_error) slots.form_error->request_profile_commit(pr);
    return;
  }
  // The Profile page's payment menu is part of that page and comes back with it on the next turn,
  // so Escape does not stop there: it goes on and closes the window.
  if (p && p->modal_open() && name == "ESCAPE" && p->modal_source() != "profile") {
    close_purchase_page();
    return;
  }
  if (name == "ESCAPE") {
    window_.request_close();
    return;
  }
  // Kept as the last step: reloading replaces the project that pr refers to, so pr must not be
  // used after it.
  if (key == GLFW_KEY_F5) reload_project();
}

void ClientLoop::on_char(unsigned codepoint) {
  // Control codes are not text; keys such as Backspace and Enter arrive through on_key.
  if (codepoint < 32 || codepoint == 127) return;
  const std::string ch = utf8(codepoint);
  if (ch.empty()) return;
  auto& slots = *context_.slots;
  PlayProject& pr = *project_;
  drop_hidden_focus();
  auto* p = slots.purchase;
  if (p && p->payform_active()) {
    // The form takes every character while it is open, whatever its handler answers, so typing
    // cannot reach fields behind it.
    p->payform_handle_key(ch);
    return;
  }
  // Characters are swallowed while a purchase confirmation is showing.
  if (p && p->purchase_confirm_active(pr)) return;
  if (slots.events && slots.events->events_page_active(pr) && slots.events->handle_char(ch)) return;
  if (slots.friends && slots.friends->handle_char(ch, pr)) return;
  const bool change_pw = slots.profile && slots.profile->change_password_active(pr);
  if (slots.text_fields) {
    // The character is dropped along with the focus, so nothing typed over the password panel ends
    // up in the chat draft.
    if (change_pw && slots.text_fields->focused_field() == "chat_draft") {
      slots.text_fields->clear_focus();
      return;
    }
    slots.text_fields->set_block_chat_draft(change_pw);
    slots.text_fields->handle_key(ch);
  }
}

void ClientLoop::on_scroll(double, double yoff) {
  try {
    auto& slots = *context_.slots;
    PlayProject& pr = *project_;
    const auto [ww, wh] = window_.size();
    const auto [mx, my] = window_.cursor();
    // Before the first turn has stored a shown view, the project's own view is used.
    const auto [sx, sy] = window_to_shown(shown_view_.value_or(pr.view), mx, my, ww, wh);
    // Chat ends the event when it takes it. Friends is always asked after that, and the Events
    // page scrolls only where the panel does not cover the cursor.
    if (slots.chat && slots.chat->handle_wheel(pr, sx, sy, yoff)) return;
    if (slots.friends) slots.friends->handle_wheel(pr, sx, sy, yoff);
    if (runtime::friends_chat_covers_point(pr, sx, sy)) return;
    if (slots.events) slots.events->handle_wheel(pr, sx, sy, yoff);
  } catch (...) {
  }
}

}  // namespace morlo::shell
