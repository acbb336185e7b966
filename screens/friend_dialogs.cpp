// screens/friend_dialogs.cpp — the Friends List panel's dialogs: the "Are you Sure?" removal, the
// incoming friend-request popup with its chip, the sending of picked requests and the status line.
#include <algorithm>
#include <exception>

#include "designer/scene/list_layout.h"
#include "designer/scene/shape_draw.h"
#include "screens/chat_ui.h"
#include "screens/friends_list_ui.h"
#include "screens/friends_util.h"
#include "shell/services/friends.h"
#include "shared_engine/overlay_redirect.h"

namespace morlo::screens {
using runtime::PlayProject;
using namespace detail;

namespace {

engine::Color col(const Rgb& c, double a = 1) { return engine::color_from_rgb(c, a); }

// A gradient counts by its first stop alone: the first text layer's first colour is the ink, and
// DIALOG_INK stands in when there is no layer or that layer has no stops.
Rgb ink_of(const EditorObject& o) {
  if (!o.text_layer_colors.empty() && !o.text_layer_colors.front().stops.empty())
    return o.text_layer_colors.front().stops.front();
  return DIALOG_INK;
}

// Zero, a negative size and NaN all fail the comparison and give the fallback, so an unset size in
// the project still yields a usable box.
double positive_or(double v, double fallback) { return v > 0 ? v : fallback; }

// Where a project without the authored dialogs puts them.
constexpr double DELETE_PANEL_W = 440;
constexpr double DELETE_LINE_MARGIN = 20;
constexpr double DIALOG_BUTTON_W = 140, DIALOG_BUTTON_H = 48;
constexpr double INCOMING_X = 750, INCOMING_Y = 194, INCOMING_W = 400, INCOMING_H = 96;
// The minimise chip sits this far inside the request's top right corner.
constexpr double CHIP_INSET = 8;

// Moves an object by (dx, dy), its rectangle corners with it.
void shift(EditorObject& o, double dx, double dy) {
  o.x += dx;
  o.y += dy;
  o.rect_x0 += dx;
  o.rect_x1 += dx;
  o.rect_y0 += dy;
  o.rect_y1 += dy;
}

// The project's own click actions neither run nor come back.
void quiet(EditorObject& o) {
  o.hitbox_actions.clear();
  o.hitbox_defaults_seeded = true;
}

// Null when no object has the name, so callers must test the result. With several objects of one
// name the first one visited counts.
EditorObject* first_named(PlayProject& project, std::string_view name) {
  EditorObject* found = nullptr;
  each_named(project, name, [&](EditorObject& o) {
    if (!found) found = &o;
  });
  return found;
}

// Takes a centre and a size and hands the overlay two opposite corners: cx 100 with w 40 spans 80
// to 120. Transparency works as opacity here, so the default of 1 is fully solid.
void rounded(engine::DrawApi& r, double cx, double cy, double w, double h, const Rgb& c, double radius,
             double transparency = 1) {
  r.draw_overlay_rectangle({.color = col(c), .fill = true, .transparency = transparency,
                            .corner_0 = engine::Vec3{cx - w / 2, cy - h / 2, 0},
                            .corner_3 = engine::Vec3{cx + w / 2, cy + h / 2, 0}, .corner_radius = radius});
}

void centred_text(engine::DrawApi& r, std::string_view text, double x, double y, std::string_view font, double fs,
                  const Rgb& c, bool bold = false) {
  r.draw_overlay_textbox(text, {.font_type = std::string(font), .font_size = fs, .position = {x, y, 0},
                                .color = col(c), .bold = bold, .y_down = true, .anchor = std::string("center")});
}

}  // namespace

// The fixed words are measured first and only the name is cut to what they leave: with 400 allowed
// and 250 taken by the words, the name gets 150. The room has a floor of 4, so a very small
// max_width cannot pass a negative width on, though the line may then be wider than asked. An
// empty name reads "this friend".
std::string delete_confirm_line(std::string_view name, double max_width, std::string_view font, double font_size) {
  const std::string before = "Remove ", after = " from your friends?";
  const std::string who = name.empty() ? std::string("this friend") : std::string(name);
  const double room = max_width - scene::measure_text_width(before + after, font, font_size);
  return before + scene::ellipsize_text(who, std::max(4.0, room), font, font_size) + after;
}

bool FriendsListUi::delete_confirm_open(PlayProject& project) { return condition_on(project, COND_DELETE_CONFIRM); }
bool FriendsListUi::incoming_request_open(PlayProject& project) { return condition_on(project, COND_INCOMING); }

// The dialog's centre is that of the object named "Client"; without one it is the fixed point 750,
// 750. Opening the dialog and the fallback drawing of its line both use it.
std::pair<double, double> FriendsListUi::confirm_center(PlayProject& project) {
  if (EditorObject* client = first_named(project, "Client")) return {client->x, client->y};
  return {750, 750};
}

// The box is centred on the object's position and its edges count as inside: x 100 with width 40
// takes 80 to 120. Box sizes win over rectangle sizes, and 40 by 24 is the last resort. An object
// faded to 0.01 or less refuses the press, which is how hidden buttons stay dead.
bool FriendsListUi::hit_named(PlayProject& project, std::string_view name, double sx, double sy) {
  EditorObject* o = first_named(project, name);
  if (!o || o->transparency <= 0.01) return false;
  const double w = o->box_width > 0 ? o->box_width : positive_or(o->rect_w, 40);
  const double h = o->box_height > 0 ? o->box_height : positive_or(o->rect_h, 24);
  return sx >= o->x - w / 2 && sx <= o->x + w / 2 && sy >= o->y - h / 2 && sy <= o->y + h / 2;
}

// ---- removal ------------------------------------------------------------------------------------------

void FriendsListUi::open_delete_confirm(PlayProject& project, std::string_view code, std::string_view name) {
  // The code is stored trimmed and in upper case, the same form the chat's active code is brought
  // to before the two are compared after a removal.
  pending_code_ = upper_trim(code);
  pending_name_ = trim(name);
  set_condition_named(project, COND_DELETE_CONFIRM, true);
  // The dialog keeps its authored layout and is only moved onto the client's centre; a project
  // without the authored panel gets the same dialog at the same size.
  const auto [cx, cy] = confirm_center(project);
  double panel_w = DELETE_PANEL_W;
  double dx = 0, dy = 0;
  // The offset is taken once, before anything moves, and then applied to all the parts, so their
  // layout to each other survives. A panel at 700, 600 with the client at 750, 750 gives 50, 150;
  // opening again finds the panel already centred and gives 0, 0, so the moves do not add up.
  if (EditorObject* panel = first_named(project, OBJ_DELETE_PANEL)) {
    panel_w = positive_or(panel->rect_w, DELETE_PANEL_W);
    dx = cx - panel->x;
    dy = cy - panel->y;
  }
  for (const char* n : {OBJ_DELETE_PANEL, OBJ_DELETE_TITLE, OBJ_DELETE_SUB, OBJ_DELETE_YES, OBJ_DELETE_NO}) {
    const std::string_view which(n);
    each_named(project, which, [&](EditorObject& o) {
      o.transparency = 1;
      quiet(o);
      // The title and the line below it are plain text and lose their hitbox; the panel keeps one
      // beside the two answers.
      o.has_hitbox = which == OBJ_DELETE_YES || which == OBJ_DELETE_NO || which == OBJ_DELETE_PANEL;
      shift(o, dx, dy);
      if (which == OBJ_DELETE_TITLE) o.text = "Are you Sure?";
    });
  }
  // The line is built once per opening and kept in pending_line_, which the drawing uses instead
  // of the object's own text. At the default panel width the name and words get 440 - 2 * 20 =
  // 400.
  const EditorObject* sub = first_named(project, OBJ_DELETE_SUB);
  pending_line_ = delete_confirm_line(pending_name_, panel_w - 2 * DELETE_LINE_MARGIN,
                                      sub && !sub->font_type.empty() ? std::string_view(sub->font_type) : "arial",
                                      sub && sub->font_size > 0 ? sub->font_size : DELETE_LINE_FONT);
  print("[client] delete confirm open " + single_quoted(pending_name_) + " " + pending_code_);
}

void FriendsListUi::close_delete_confirm(PlayProject& project) {
  pending_code_.clear();
  pending_name_.clear();
  pending_line_.clear();
  set_condition_named(project, COND_DELETE_CONFIRM, false);
}

// The dialog is modal: while it is open every press returns true, also one beside the buttons, so
// nothing underneath reacts. False means that it was not open.
bool FriendsListUi::handle_delete_confirm_click(PlayProject& project, double sx, double sy) {
  if (!delete_confirm_open(project)) return false;
  if (hit_named(project, OBJ_DELETE_YES, sx, sy)) {
    // Copies are needed because close_delete_confirm clears both members, while the code is still
    // compared with the active chat afterwards.
    const std::string code = pending_code_;
    const std::string name = pending_name_;
    // This refusal stands when there is no friends service. An exception is turned into a refusal
    // as well, so every outcome goes on to the log, the closing and the refresh below.
    OpResult result{.ok = false, .message = "Friend not found."};
    if (deps_.friends) {
      try {
        result = deps_.friends->remove_friend(code);
      } catch (const std::exception& e) {
        result = {.ok = false, .message = e.what()};
      }
    }
    print("[client] delete friend " + single_quoted(name) + " " + code + ": " + result.message);
    if (!result.ok) set_status(result.message, true);
    close_delete_confirm(project);
    refresh_lists(project);
    if (deps_.chat && upper_trim(deps_.chat->active_code()) == code) deps_.chat->clear_active_code();
    return true;
  }
  if (hit_named(project, OBJ_DELETE_NO, sx, sy)) {
    close_delete_confirm(project);
    print("[client] delete confirm cancelled");
    return true;
  }
  return true;
}

// ---- sending requests ---------------------------------------------------------------------------------

void FriendsListUi::send_selected_requests(PlayProject& /*project*/, EditorObject& list) {
  // The picks are codes in a JSON array among the list's extras. Entries that are not strings or
  // are blank are passed over, and a code that comes twice after trimming and upper-casing is kept
  // once, in the order picked.
  std::vector<std::string> picks;
  auto found = list.extras.find(scene::FRIENDS_SELECTED_EXTRA);
  if (found != list.extras.end() && found->second.is_array()) {
    for (const Json& v : found->second) {
      if (!v.is_string()) continue;
      std::string code = upper_trim(v.get<std::string>());
      if (!code.empty() && std::find(picks.begin(), picks.end(), code) == picks.end()) picks.push_back(code);
    }
  }
  if (picks.empty()) {
    set_status("Select someone first", true);
    return;
  }
  // The rows supply the name for each picked code, and placed remembers which codes have been
  // paired. With picks AAA and BBB and a row for BBB alone, the pairs are BBB with its name, then
  // AAA with an empty name.
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> placed;
  for (std::size_t i = 0; i < list.list_items.size(); ++i) {
    const auto& row = list.list_items[i];
    // A row with fewer than two cells is not used for a name; if its code was picked, the loop
    // after this one still sends it, without a name.
    if (row.size() < 2) continue;
    const std::string code = upper_trim(row_code(list, i));
    if (std::find(picks.begin(), picks.end(), code) == picks.end()) continue;
    // Two rows with the same code make one request, under the first row's name.
    if (std::find(placed.begin(), placed.end(), code) != placed.end()) continue;
    pairs.emplace_back(code, row[0]);
    placed.push_back(code);
  }
  for (const std::string& code : picks)
    if (std::find(placed.begin(), placed.end(), code) == placed.end()) pairs.emplace_back(code, "");
  // Without a friends service this count of zero stands, and the status below then shows it as a
  // refusal.
  services::SendCount sent{.sent = 0, .message = "No new friend requests sent."};
  if (deps_.friends) {
    try {
      sent = deps_.friends->send_friend_requests(pairs);
    } catch (const std::exception& e) {
      sent = {.sent = 0, .message = e.what()};
    }
  }
  // The picks are emptied whatever the outcome, so pressing again without a new pick ends at
  // "Select someone first".
  list.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = Json::array();
  set_status(sent.message, sent.sent == 0);
  print("[client] friend requests: " + sent.message);
}

// ---- the incoming request popup ------------------------------------------------------------------------

void FriendsListUi::layout_incoming_objects(PlayProject& project) {
  // The notice stays where it is authored; the chip goes inside its top right corner.
  double cx = INCOMING_X, cy = INCOMING_Y, pw = INCOMING_W, ph = INCOMING_H;
  // The authored panel overrides the defaults, and a panel without a positive size keeps its own
  // position with the default width or height.
  if (EditorObject* panel = first_named(project, OBJ_INCOMING_PANEL)) {
    cx = panel->x;
    cy = panel->y;
    pw = positive_or(panel->rect_w, INCOMING_W);
    ph = positive_or(panel->rect_h, INCOMING_H);
  }
  // The chip's centre is kept in members because both the press test and the drawing read it, so
  // this layout must run before either. With the default notice the chip's right edge is at 750 +
  // 200 - 8 = 942 and its top edge at 194 - 48 + 8 = 154.
  chip_x_ = cx + pw / 2 - CHIP_INSET - CHIP_W / 2;
  chip_y_ = cy - ph / 2 + CHIP_INSET + CHIP_H / 2;
  for (const char* n : {OBJ_INCOMING_PANEL, OBJ_INCOMING_TITLE, OBJ_INCOMING_ACCEPT, OBJ_INCOMING_DECLINE}) {
    const std::string_view name(n);
    each_named(project, name, [&](EditorObject& o) {
      quiet(o);
      // Zero transparency hides the parts and also makes hit_named refuse them. The chip is not
      // one of these objects and stays, so the notice can be expanded again.
      if (minimized_) {
        o.transparency = 0;
        o.has_hitbox = false;
        return;
      }
      o.transparency = 1;
      o.has_hitbox = name != OBJ_INCOMING_TITLE;
      if (name == OBJ_INCOMING_TITLE) {
        // Centred on the notice, the title keeps clear of the chip on both sides.
        const std::string_view font = o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type);
        const double size = o.font_size > 0 ? o.font_size : 16;
        const std::string after = " sent you a Friend Request";
        // Each side gives up the chip's width and two insets, one to the panel's edge and one as a
        // gap to the text. For a 400 wide notice that leaves 400 - 32 - 2 * CHIP_W, less the fixed
        // words, for the name.
        const double room = pw - 4 * CHIP_INSET - 2 * CHIP_W - scene::measure_text_width(after, font, size, o.bold);
        o.text = scene::ellipsize_text(incoming_name_, std::max(4.0, room), font, size, o.bold) + after;
      } else if (name != OBJ_INCOMING_PANEL) {
        o.text = name == OBJ_INCOMING_ACCEPT ? "Accept" : "Decline";
      }
    });
  }
}

// The sender's name falls back from display name to username to "Someone". The layout must follow
// the assignments, since it writes the name into the title. minimized_ is taken as it stands, so a
// caller that wants the notice expanded resets it first.
void FriendsListUi::open_incoming(PlayProject& project, const services::FriendRequestRow& request) {
  incoming_code_ = upper_trim(request.from_friend_code);
  std::string name = trim(request.from_display_name);
  if (name.empty()) name = trim(request.from_username);
  incoming_name_ = name.empty() ? "Someone" : name;
  layout_incoming_objects(project);
  set_condition_named(project, COND_INCOMING, true);
  print("[client] incoming request from " + single_quoted(incoming_name_) + " " + incoming_code_);
}

// Resetting minimized_ here lets the next request start expanded. The cleared code and name belong
// to the request just dropped.
void FriendsListUi::close_incoming(PlayProject& project) {
  incoming_code_.clear();
  incoming_name_.clear();
  minimized_ = false;
  set_condition_named(project, COND_INCOMING, false);
}

// Runs after an answer. A failed read counts as no further request and closes the popup, unlike in
// sync_incoming_request_popup, which leaves it as it is. A following request is shown expanded.
void FriendsListUi::next_incoming(PlayProject& project) {
  std::optional<services::FriendRequestRow> next;
  try {
    if (deps_.friends) next = deps_.friends->peek_incoming_request();
  } catch (const std::exception&) {
  }
  if (!next) {
    close_incoming(project);
    return;
  }
  minimized_ = false;
  open_incoming(project, *next);
}

// Brings the popup in line with the service's current request: it opens, closes, switches to
// another sender or refreshes the one shown. While the removal dialog is open nothing changes, so
// a request does not pop up over that question.
void FriendsListUi::sync_incoming_request_popup(PlayProject& project) {
  if (!project.model || delete_confirm_open(project)) return;
  std::optional<services::FriendRequestRow> request;
  try {
    if (deps_.friends) request = deps_.friends->peek_incoming_request();
  } catch (const std::exception&) {
    // A failed read does not tell whether the request is gone, so an open popup stays and a closed
    // one stays closed.
    return;
  }
  const bool open = incoming_request_open(project);
  if (!request) {
    if (open) close_incoming(project);
    return;
  }
  if (!open) {
    minimized_ = false;
    open_incoming(project, *request);
    return;
  }
  // Codes identify the request, both in the trimmed upper-case form. A switch to another sender
  // here keeps minimized_, so a notice the user has folded away does not unfold by itself.
  if (upper_trim(request->from_friend_code) != incoming_code_) {
    open_incoming(project, *request);
    return;
  }
  // The same request is still up: its name is read again and the layout repeated, so a changed
  // sender name or a moved panel shows, and the chip follows.
  std::string name = trim(request->from_display_name);
  if (name.empty()) name = trim(request->from_username);
  incoming_name_ = name.empty() ? "Someone" : name;
  layout_incoming_objects(project);
}

bool FriendsListUi::handle_incoming_request_click(PlayProject& project, double sx, double sy) {
  if (!incoming_request_open(project)) return false;
  // The chip is tested before the rest because it lies inside the panel, whose own test would
  // otherwise swallow the press. It answers in both states.
  if (std::abs(sx - chip_x_) <= CHIP_W / 2 && std::abs(sy - chip_y_) <= CHIP_H / 2) {
    minimized_ = !minimized_;
    if (!incoming_name_.empty()) layout_incoming_objects(project);
    print(std::string("[client] incoming request ") + (minimized_ ? "minimized" : "expanded"));
    return true;
  }
  // Folded, the notice takes no press but the chip's; the others go on to the page under it.
  if (minimized_) return false;
  const bool accept = hit_named(project, OBJ_INCOMING_ACCEPT, sx, sy);
  if (accept || hit_named(project, OBJ_INCOMING_DECLINE, sx, sy)) {
    // next_incoming overwrites or clears these members, so the answer, the log and the status work
    // on copies.
    const std::string code = incoming_code_;
    const std::string name = incoming_name_;
    OpResult result{.ok = false, .message = "Log in first."};
    if (deps_.friends) {
      try {
        result = accept ? deps_.friends->accept_incoming_request(code) : deps_.friends->decline_incoming_request(code);
      } catch (const std::exception& e) {
        result = {.ok = false, .message = e.what()};
      }
    }
    print(std::string("[client] ") + (accept ? "accept" : "decline") + " request " + single_quoted(name) + ": " +
          result.message);
    if (accept) refresh_lists(project);
    if (!result.ok) {
      set_status(result.message, true);
    } else if (accept) {
      set_status("You and " + name + " are now friends");
    }
    // The service is asked again even after a refusal, so a request that is still waiting comes
    // straight back, expanded.
    next_incoming(project);
    return true;
  }
  // A press on the bare panel is taken so that it does not reach the page below; one outside is
  // left to others, since this notice is not modal.
  return hit_named(project, OBJ_INCOMING_PANEL, sx, sy);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void FriendsListUi::draw_panel(engine::DrawApi& r, EditorObject& o) {
  // The panel as authored: its outer layer is the outline, its inner one the fill.
  engine::OverlayRedirect front(r);
  // A panel that cannot be drawn is left out of this frame, and the texts and buttons drawn after
  // it still appear.
  try {
    scene::draw_rectangle(front, o);
  } catch (const std::exception&) {
  }
}

void FriendsListUi::draw_button(engine::DrawApi& r, EditorObject& o, std::string_view label, double def_fs) {
  const double w = o.box_width > 0 ? o.box_width : positive_or(o.rect_w, DIALOG_BUTTON_W);
  const double h = o.box_height > 0 ? o.box_height : positive_or(o.rect_h, DIALOG_BUTTON_H);
  // The radius is held to half the shorter side: on a 140 by 48 button an authored 30 becomes 24.
  const double radius = std::clamp(o.corner_radius, 0.0, std::min(w, h) / 2);
  // One rounded plate per authored fill layer, each inset by its gap.
  const std::size_t layers = std::max<std::size_t>(1, o.rect_layer_colors.size());
  // The inset adds up from plate to plate, and a layer's gap takes effect on the next one. With a
  // first gap of 3, a 140 by 48 plate of radius 24 is followed by one of 134 by 42 with radius 21,
  // which leaves a rim of 3. A button without layers gets a single plate in DIALOG_FILL.
  double inset = 0;
  for (std::size_t i = 0; i < layers; ++i) {
    const Rgb fill = i < o.rect_layer_colors.size() && !o.rect_layer_colors[i].stops.empty()
                         ? o.rect_layer_colors[i].stops.front()
                         : DIALOG_FILL;
    rounded(r, o.x, o.y, w - 2 * inset, h - 2 * inset, fill, std::max(0.0, radius - inset));
    // A negative gap counts as zero, so an inner plate cannot grow past the one around it.
    if (i < o.rect_layer_gaps.size()) inset += std::max(0.0, o.rect_layer_gaps[i]);
  }
  centred_text(r, label, o.x, o.y, o.font_type.empty() ? "lilitaone" : o.font_type,
               o.font_size > 0 ? o.font_size : def_fs, ink_of(o));
}

void FriendsListUi::draw_chip(engine::DrawApi& r) {
  rounded(r, chip_x_, chip_y_, CHIP_W, CHIP_H, DIALOG_FILL, 4);
  // The triangle spans 0.44 of the chip each way and points down, since y grows downwards. It
  // looks the same whether the notice is folded or not.
  const double dx = 0.22 * CHIP_W;
  const double dy = 0.22 * CHIP_H;
  r.draw_overlay_triangle({.color = col(DIALOG_INK), .fill = true,
                           .points = std::array<engine::Vec3, 3>{engine::Vec3{chip_x_ - dx, chip_y_ - dy, 0},
                                                                 engine::Vec3{chip_x_ + dx, chip_y_ - dy, 0},
                                                                 engine::Vec3{chip_x_, chip_y_ + dy, 0}}});
}

// Later shapes cover earlier ones, so the order is dim, panel, texts, buttons. Each part is looked
// up anew and skipped when the project lacks it; the dim and the question line have substitutes.
void FriendsListUi::draw_delete_confirm(engine::DrawApi& r, PlayProject& project) {
  if (!delete_confirm_open(project)) return;
  // One dim over the page: the authored one, else the client's size at the same opacity.
  if (EditorObject* dim = first_named(project, OBJ_DELETE_DIM)) {
    draw_panel(r, *dim);
  } else if (EditorObject* client = first_named(project, "Client")) {
    const double w = positive_or(client->rect_w, 1400);
    const double h = positive_or(client->rect_h, 1100);
    r.draw_overlay_rectangle({.color = engine::Color{0, 0, 0, 1}, .fill = true, .transparency = DELETE_DIM_OPACITY,
                              .corner_0 = engine::Vec3{client->x - w / 2, client->y - h / 2, 0},
                              .corner_3 = engine::Vec3{client->x + w / 2, client->y + h / 2, 0}});
  }
  if (EditorObject* panel = first_named(project, OBJ_DELETE_PANEL)) draw_panel(r, *panel);
  if (EditorObject* title = first_named(project, OBJ_DELETE_TITLE)) {
    centred_text(r, title->text.empty() ? "Are you Sure?" : title->text, title->x, title->y,
                 title->font_type.empty() ? "lilitaone" : title->font_type,
                 title->font_size > 0 ? title->font_size : 26, ink_of(*title));
  }
  if (!pending_line_.empty()) {
    if (EditorObject* sub = first_named(project, OBJ_DELETE_SUB)) {
      centred_text(r, pending_line_, sub->x, sub->y, sub->font_type.empty() ? "arial" : sub->font_type,
                   sub->font_size > 0 ? sub->font_size : DELETE_LINE_FONT, ink_of(*sub), sub->bold);
    } else {
      // Without an authored line object the question is still asked, 8 above the dialog's centre
      // in the default font.
      const auto [cx, cy] = confirm_center(project);
      centred_text(r, pending_line_, cx, cy - 8, "arial", DELETE_LINE_FONT, DIALOG_INK);
    }
  }
  if (EditorObject* yes = first_named(project, OBJ_DELETE_YES)) draw_button(r, *yes, "Yes", 18);
  if (EditorObject* no = first_named(project, OBJ_DELETE_NO)) draw_button(r, *no, "No", 18);
}

void FriendsListUi::draw_incoming_request(engine::DrawApi& r, PlayProject& project) {
  if (!incoming_request_open(project)) return;
  if (!minimized_) {
    if (EditorObject* panel = first_named(project, OBJ_INCOMING_PANEL)) draw_panel(r, *panel);
    if (EditorObject* title = first_named(project, OBJ_INCOMING_TITLE)) {
      centred_text(r, title->text, title->x, title->y, title->font_type.empty() ? "arial" : title->font_type,
                   title->font_size > 0 ? title->font_size : 16, ink_of(*title), title->bold);
    }
    if (EditorObject* accept = first_named(project, OBJ_INCOMING_ACCEPT))
      draw_button(r, *accept, accept->text.empty() ? "Accept" : accept->text, 16);
    if (EditorObject* decline = first_named(project, OBJ_INCOMING_DECLINE))
      draw_button(r, *decline, decline->text.empty() ? "Decline" : decline->text, 16);
  }
  // Drawn last so that it lies on top of the panel, and outside the branch above because it is all
  // that remains of a folded notice.
  draw_chip(r);
}

void FriendsListUi::draw_friends_status(engine::DrawApi& r, PlayProject& project) {
  const std::string text = active_status();
  if (text.empty()) return;
  double x = DEFAULT_ANCHOR_X;
  double y = DEFAULT_ANCHOR_TOP - 18;
  // The first list whose metrics can be read places the status; one that throws is passed over for
  // the next, and with none the default anchor stays.
  for (EditorObject* list : iter_friends_search_lists(project)) {
    try {
      const scene::ListMetrics m = scene::list_metrics(*list);
      x = list->x;
      // A list's y is its centre, so half its height leads to the top edge and 18 more to the
      // text: y 500 and height 300 give 332.
      y = list->y - m.h / 2 - 18;
      break;
    } catch (const std::exception&) {
    }
  }
  centred_text(r, text, x, y, "arial", 16, status_refusal_ ? STATUS_RED : STATUS_GREEN, true);
}

}  // namespace morlo::screens
