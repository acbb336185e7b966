// screens/friend_dialogs.cpp — the Friends List panel's dialogs: the "Are you Sure?" removal, the
// incoming friend-request popup with its chip, the sending of picked requests and the status line.
#include <algorithm>
#include <exception>

#include "designer/scene/list_layout.h"
#include "screens/chat_ui.h"
#include "screens/friends_list_ui.h"
#include "screens/friends_util.h"
#include "shell/services/friends.h"

namespace morlo::screens {
using runtime::PlayProject;
using namespace detail;

namespace {

engine::Color col(const Rgb& c, double a = 1) { return engine::color_from_rgb(c, a); }

Rgb fill_of(const EditorObject& o) {
  if (!o.rect_layer_colors.empty()) {
    const ColorSpec& c = o.rect_layer_colors.back();
    if (!c.stops.empty()) return c.stops.front();
  }
  return DIALOG_FILL;
}

double positive_or(double v, double fallback) { return v > 0 ? v : fallback; }

constexpr double DELETE_PANEL_W = 360;
constexpr double DELETE_LINE_MARGIN = 20;

void place_rect(EditorObject& o, double cx, double cy, double w, double h) {
  o.x = cx;
  o.y = cy;
  o.rect_w = w;
  o.rect_h = h;
  o.rect_x0 = cx - w / 2;
  o.rect_x1 = cx + w / 2;
  o.rect_y0 = cy - h / 2;
  o.rect_y1 = cy + h / 2;
}

void place_button(EditorObject& o, double cx, double cy, double w, double h) {
  o.x = cx;
  o.y = cy;
  o.box_width = o.rect_w = w;
  o.box_height = o.rect_h = h;
}

// The project's own click actions neither run nor come back.
void quiet(EditorObject& o) {
  o.hitbox_actions.clear();
  o.hitbox_defaults_seeded = true;
}

EditorObject* first_named(PlayProject& project, std::string_view name) {
  EditorObject* found = nullptr;
  each_named(project, name, [&](EditorObject& o) {
    if (!found) found = &o;
  });
  return found;
}

void rounded(engine::DrawApi& r, double cx, double cy, double w, double h, const Rgb& c, double radius,
             double transparency = 1) {
  r.draw_overlay_rectangle({.color = col(c), .fill = true, .transparency = transparency,
                            .corner_0 = engine::Vec3{cx - w / 2, cy - h / 2, 0},
                            .corner_3 = engine::Vec3{cx + w / 2, cy + h / 2, 0}, .corner_radius = radius});
}

void outline(engine::DrawApi& r, double cx, double cy, double w, double h, double width, double radius) {
  r.draw_overlay_rectangle({.color = col(DIALOG_INK), .fill = false, .width = width,
                            .corner_0 = engine::Vec3{cx - w / 2, cy - h / 2, 0},
                            .corner_3 = engine::Vec3{cx + w / 2, cy + h / 2, 0}, .corner_radius = radius});
}

void centred_text(engine::DrawApi& r, std::string_view text, double x, double y, std::string_view font, double fs,
                  const Rgb& c, bool bold = false) {
  r.draw_overlay_textbox(text, {.font_type = std::string(font), .font_size = fs, .position = {x, y, 0},
                                .color = col(c), .bold = bold, .y_down = true, .anchor = std::string("center")});
}

}  // namespace

std::string delete_confirm_line(std::string_view name, double max_width) {
  const std::string before = "Remove ", after = " from your friends?";
  const std::string who = name.empty() ? std::string("this friend") : std::string(name);
  const double room = max_width - scene::measure_text_width(before + after, "arial", DELETE_LINE_FONT);
  return before + scene::ellipsize_text(who, std::max(4.0, room), "arial", DELETE_LINE_FONT) + after;
}

bool FriendsListUi::delete_confirm_open(PlayProject& project) { return condition_on(project, COND_DELETE_CONFIRM); }
bool FriendsListUi::incoming_request_open(PlayProject& project) { return condition_on(project, COND_INCOMING); }

std::pair<double, double> FriendsListUi::confirm_center(PlayProject& project) {
  if (EditorObject* client = first_named(project, "Client")) return {client->x, client->y};
  return {750, 750};
}

bool FriendsListUi::hit_named(PlayProject& project, std::string_view name, double sx, double sy) {
  EditorObject* o = first_named(project, name);
  if (!o || o->transparency <= 0.01) return false;
  const double w = o->box_width > 0 ? o->box_width : positive_or(o->rect_w, 40);
  const double h = o->box_height > 0 ? o->box_height : positive_or(o->rect_h, 24);
  return sx >= o->x - w / 2 && sx <= o->x + w / 2 && sy >= o->y - h / 2 && sy <= o->y + h / 2;
}

// ---- removal ------------------------------------------------------------------------------------------

void FriendsListUi::open_delete_confirm(PlayProject& project, std::string_view code, std::string_view name) {
  pending_code_ = upper_trim(code);
  pending_name_ = trim(name);
  pending_line_ = delete_confirm_line(pending_name_, DELETE_PANEL_W - 2 * DELETE_LINE_MARGIN);
  set_condition_named(project, COND_DELETE_CONFIRM, true);
  // Named copies: the lambda below captures them (captured structured bindings are not portable to clang 14).
  const auto center = confirm_center(project);
  const double cx = center.first;
  const double cy = center.second;
  for (const char* n : {OBJ_DELETE_PANEL, OBJ_DELETE_TITLE, OBJ_DELETE_YES, OBJ_DELETE_NO}) {
    each_named(project, n, [&](EditorObject& o) {
      o.transparency = 1;
      quiet(o);
      o.has_hitbox = std::string_view(n) != OBJ_DELETE_TITLE;
      if (std::string_view(n) == OBJ_DELETE_PANEL) {
        place_rect(o, cx, cy, DELETE_PANEL_W, 200);
      } else if (std::string_view(n) == OBJ_DELETE_TITLE) {
        o.x = cx;
        o.y = cy - 45;
        o.text = "Are you Sure?";
      } else {
        place_button(o, std::string_view(n) == OBJ_DELETE_YES ? cx - 70 : cx + 70, cy + 40, 110, 44);
      }
    });
  }
  print("[client] delete confirm open " + single_quoted(pending_name_) + " " + pending_code_);
}

void FriendsListUi::close_delete_confirm(PlayProject& project) {
  pending_code_.clear();
  pending_name_.clear();
  pending_line_.clear();
  set_condition_named(project, COND_DELETE_CONFIRM, false);
}

bool FriendsListUi::handle_delete_confirm_click(PlayProject& project, double sx, double sy) {
  if (!delete_confirm_open(project)) return false;
  if (hit_named(project, OBJ_DELETE_YES, sx, sy)) {
    const std::string code = pending_code_;
    const std::string name = pending_name_;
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
  std::vector<std::pair<std::string, std::string>> pairs;
  std::vector<std::string> placed;
  for (std::size_t i = 0; i < list.list_items.size(); ++i) {
    const auto& row = list.list_items[i];
    if (row.size() < 2) continue;
    const std::string code = upper_trim(row_code(list, i));
    if (std::find(picks.begin(), picks.end(), code) == picks.end()) continue;
    if (std::find(placed.begin(), placed.end(), code) != placed.end()) continue;
    pairs.emplace_back(code, row[0]);
    placed.push_back(code);
  }
  for (const std::string& code : picks)
    if (std::find(placed.begin(), placed.end(), code) == placed.end()) pairs.emplace_back(code, "");
  services::SendCount sent{.sent = 0, .message = "No new friend requests sent."};
  if (deps_.friends) {
    try {
      sent = deps_.friends->send_friend_requests(pairs);
    } catch (const std::exception& e) {
      sent = {.sent = 0, .message = e.what()};
    }
  }
  list.extras[std::string(scene::FRIENDS_SELECTED_EXTRA)] = Json::array();
  set_status(sent.message, sent.sent == 0);
  print("[client] friend requests: " + sent.message);
}

// ---- the incoming request popup ------------------------------------------------------------------------

FriendsListUi::Anchor FriendsListUi::popup_anchor(PlayProject& project) {
  std::vector<EditorObject*> lists = iter_friends_search_lists(project);
  if (lists.empty()) return {};
  EditorObject& list = *lists.front();
  try {
    const scene::ListMetrics m = scene::list_metrics(list);
    return {.x = list.x, .top = list.y - m.h / 2, .w = m.w};
  } catch (const std::exception&) {
    const double w = list.list_w > 0 ? list.list_w : positive_or(list.rect_w, 422);
    const double h = list.list_h > 0 ? list.list_h : positive_or(list.rect_h, 630);
    return {.x = list.x, .top = list.y - h / 2, .w = w};
  }
}

void FriendsListUi::layout_incoming_objects(PlayProject& project) {
  const Anchor a = popup_anchor(project);
  const double pw = std::clamp(a.w, 280.0, 420.0);
  const double ph = 200;
  const double cx = a.x;
  const double cy = a.top - 14 - ph / 2;
  chip_x_ = cx + pw / 2 - CHIP_W / 2;
  chip_y_ = (cy - ph / 2) - 4 - CHIP_H / 2;
  for (const char* n : {OBJ_INCOMING_PANEL, OBJ_INCOMING_TITLE, OBJ_INCOMING_ACCEPT, OBJ_INCOMING_DECLINE}) {
    const std::string_view name(n);
    each_named(project, name, [&](EditorObject& o) {
      quiet(o);
      if (minimized_) {
        o.transparency = 0;
        o.has_hitbox = false;
        return;
      }
      o.transparency = 1;
      if (name == OBJ_INCOMING_PANEL) {
        o.has_hitbox = true;
        place_rect(o, cx, cy, pw, ph);
      } else if (name == OBJ_INCOMING_TITLE) {
        o.has_hitbox = false;
        o.x = cx;
        o.y = cy - 45;
        o.text = incoming_name_ + " sent you a Friend Request";
        o.box_width = o.rect_w = pw - 20;
      } else {
        o.has_hitbox = true;
        const bool accept = name == OBJ_INCOMING_ACCEPT;
        place_button(o, accept ? cx - 80 : cx + 80, cy + 40, 130, 44);
        o.text = accept ? "Accept" : "Decline";
      }
    });
  }
}

void FriendsListUi::open_incoming(PlayProject& project, const services::FriendRequestRow& request) {
  incoming_code_ = upper_trim(request.from_friend_code);
  std::string name = trim(request.from_display_name);
  if (name.empty()) name = trim(request.from_username);
  incoming_name_ = name.empty() ? "Someone" : name;
  layout_incoming_objects(project);
  set_condition_named(project, COND_INCOMING, true);
  print("[client] incoming request from " + single_quoted(incoming_name_) + " " + incoming_code_);
}

void FriendsListUi::close_incoming(PlayProject& project) {
  incoming_code_.clear();
  incoming_name_.clear();
  minimized_ = false;
  set_condition_named(project, COND_INCOMING, false);
}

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

void FriendsListUi::sync_incoming_request_popup(PlayProject& project) {
  if (!project.model || delete_confirm_open(project)) return;
  std::optional<services::FriendRequestRow> request;
  try {
    if (deps_.friends) request = deps_.friends->peek_incoming_request();
  } catch (const std::exception&) {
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
  if (upper_trim(request->from_friend_code) != incoming_code_) {
    open_incoming(project, *request);
    return;
  }
  std::string name = trim(request->from_display_name);
  if (name.empty()) name = trim(request->from_username);
  incoming_name_ = name.empty() ? "Someone" : name;
  layout_incoming_objects(project);
}

bool FriendsListUi::handle_incoming_request_click(PlayProject& project, double sx, double sy) {
  if (!incoming_request_open(project)) return false;
  if (std::abs(sx - chip_x_) <= CHIP_W / 2 && std::abs(sy - chip_y_) <= CHIP_H / 2) {
    minimized_ = !minimized_;
    if (!incoming_name_.empty()) layout_incoming_objects(project);
    print(std::string("[client] incoming request ") + (minimized_ ? "minimized" : "expanded"));
    return true;
  }
  if (minimized_) return false;
  const bool accept = hit_named(project, OBJ_INCOMING_ACCEPT, sx, sy);
  if (accept || hit_named(project, OBJ_INCOMING_DECLINE, sx, sy)) {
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
    next_incoming(project);
    return true;
  }
  return hit_named(project, OBJ_INCOMING_PANEL, sx, sy);
}

// ---- drawing ----------------------------------------------------------------------------------------------

void FriendsListUi::draw_panel(engine::DrawApi& r, const EditorObject& o, double def_w, double def_h) {
  const double w = positive_or(o.rect_w, def_w);
  const double h = positive_or(o.rect_h, def_h);
  const double radius = o.corner_radius > 0 ? o.corner_radius : 8;
  rounded(r, o.x, o.y, w, h, fill_of(o), radius);
  outline(r, o.x, o.y, w, h, 2.5, radius);
}

void FriendsListUi::draw_button(engine::DrawApi& r, const EditorObject& o, std::string_view label, double def_w,
                                double def_h, double def_fs) {
  const double w = o.box_width > 0 ? o.box_width : positive_or(o.rect_w, def_w);
  const double h = o.box_height > 0 ? o.box_height : positive_or(o.rect_h, def_h);
  const double radius = o.corner_radius > 0 ? o.corner_radius : 4;
  rounded(r, o.x, o.y, w, h, fill_of(o), radius);
  outline(r, o.x, o.y, w, h, 2, radius);
  centred_text(r, label, o.x, o.y, o.font_type.empty() ? "lilitaone" : o.font_type,
               o.font_size > 0 ? o.font_size : def_fs, DIALOG_INK);
}

void FriendsListUi::draw_chip(engine::DrawApi& r) {
  rounded(r, chip_x_, chip_y_, CHIP_W, CHIP_H, DIALOG_FILL, 3);
  outline(r, chip_x_, chip_y_, CHIP_W, CHIP_H, 1.5, 3);
  const double dx = 0.22 * CHIP_W;
  const double dy = 0.22 * CHIP_H;
  r.draw_overlay_triangle({.color = col(DIALOG_INK), .fill = true,
                           .points = std::array<engine::Vec3, 3>{engine::Vec3{chip_x_ - dx, chip_y_ - dy, 0},
                                                                 engine::Vec3{chip_x_ + dx, chip_y_ - dy, 0},
                                                                 engine::Vec3{chip_x_, chip_y_ + dy, 0}}});
}

void FriendsListUi::draw_delete_confirm(engine::DrawApi& r, PlayProject& project) {
  if (!delete_confirm_open(project)) return;
  if (EditorObject* client = first_named(project, "Client")) {
    const double w = positive_or(client->rect_w, 1400);
    const double h = positive_or(client->rect_h, 1100);
    r.draw_overlay_rectangle({.color = engine::Color{0, 0, 0, 1}, .fill = true, .transparency = 0.45,
                              .corner_0 = engine::Vec3{client->x - w / 2, client->y - h / 2, 0},
                              .corner_3 = engine::Vec3{client->x + w / 2, client->y + h / 2, 0}});
  }
  if (EditorObject* panel = first_named(project, OBJ_DELETE_PANEL)) draw_panel(r, *panel, 360, 200);
  if (EditorObject* title = first_named(project, OBJ_DELETE_TITLE)) {
    centred_text(r, title->text.empty() ? "Are you Sure?" : title->text, title->x, title->y,
                 title->font_type.empty() ? "lilitaone" : title->font_type,
                 title->font_size > 0 ? title->font_size : 26, DIALOG_INK);
  }
  if (!pending_line_.empty()) {
    const auto [cx, cy] = confirm_center(project);
    centred_text(r, pending_line_, cx, cy - 6, "arial", DELETE_LINE_FONT, DIALOG_INK);
  }
  if (EditorObject* yes = first_named(project, OBJ_DELETE_YES)) draw_button(r, *yes, "Yes", 110, 44, 22);
  if (EditorObject* no = first_named(project, OBJ_DELETE_NO)) draw_button(r, *no, "No", 110, 44, 22);
}

void FriendsListUi::draw_incoming_request(engine::DrawApi& r, PlayProject& project) {
  if (!incoming_request_open(project)) return;
  if (!minimized_) {
    if (EditorObject* panel = first_named(project, OBJ_INCOMING_PANEL)) draw_panel(r, *panel, 420, 220);
    if (EditorObject* title = first_named(project, OBJ_INCOMING_TITLE)) {
      centred_text(r, title->text, title->x, title->y, title->font_type.empty() ? "lilitaone" : title->font_type,
                   title->font_size > 0 ? title->font_size : 22, DIALOG_INK);
    }
    if (EditorObject* accept = first_named(project, OBJ_INCOMING_ACCEPT))
      draw_button(r, *accept, accept->text.empty() ? "Accept" : accept->text, 130, 44, 22);
    if (EditorObject* decline = first_named(project, OBJ_INCOMING_DECLINE))
      draw_button(r, *decline, decline->text.empty() ? "Decline" : decline->text, 130, 44, 22);
  }
  draw_chip(r);
}

void FriendsListUi::draw_friends_status(engine::DrawApi& r, PlayProject& project) {
  const std::string text = active_status();
  if (text.empty()) return;
  double x = DEFAULT_ANCHOR_X;
  double y = DEFAULT_ANCHOR_TOP - 18;
  for (EditorObject* list : iter_friends_search_lists(project)) {
    try {
      const scene::ListMetrics m = scene::list_metrics(*list);
      x = list->x;
      y = list->y - m.h / 2 - 18;
      break;
    } catch (const std::exception&) {
    }
  }
  centred_text(r, text, x, y, "arial", 16, status_refusal_ ? STATUS_RED : STATUS_GREEN, true);
}

}  // namespace morlo::screens
