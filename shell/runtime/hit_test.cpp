// shell/runtime/hit_test.cpp — the play-mode hit test: groups in a fixed priority (Events confirm,
// tabs, toggles, purchase confirmation, password change, payment windows, panel, page), a hit area
// per kind, and nothing of the page through an open Friends/Chat panel.
#include <cmath>
#include <numbers>

#include "designer/model/text_rules.h"
#include "shared_engine/text_batch.h"
#include "shell/runtime/classify.h"
#include "shell/runtime/hit_test.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::runtime {

bool point_in_oriented_rect(double px, double py, double cx, double cy, double w, double h, double rotation_deg) {
  const double t = rotation_deg * std::numbers::pi / 180.0;
  const double dx = px - cx, dy = py - cy;
  const double lx = dx * std::cos(t) - dy * std::sin(t);
  const double ly = dx * std::sin(t) + dy * std::cos(t);
  return std::abs(lx) <= std::max(0.5, w / 2) && std::abs(ly) <= std::max(0.5, h / 2);
}

bool point_in_triangle(double px, double py, double x0, double y0, double x1, double y1, double x2, double y2) {
  auto sign = [&](double ax, double ay, double bx, double by) { return (px - bx) * (ay - by) - (ax - bx) * (py - by); };
  const bool n1 = sign(x0, y0, x1, y1) < 0, n2 = sign(x1, y1, x2, y2) < 0, n3 = sign(x2, y2, x0, y0) < 0;
  return n1 == n2 && n2 == n3;
}

double dist_point_to_segment(double px, double py, double x0, double y0, double x1, double y1) {
  const double vx = x1 - x0, vy = y1 - y0;
  const double len2 = vx * vx + vy * vy;
  if (len2 < 1e-12) return std::hypot(px - x0, py - y0);
  const double t = std::clamp(((px - x0) * vx + (py - y0) * vy) / len2, 0.0, 1.0);
  return std::hypot(px - (x0 + t * vx), py - (y0 + t * vy));
}

HitGeometry textbox_border_geometry(const EditorObject& o) {
  const double fs = o.font_size != 0 ? o.font_size : 28.0;
  try {
    const auto box = engine::measure_textbox_border_box(
        o.text, {.font_type = o.font_type.empty() ? std::string_view("arial") : std::string_view(o.font_type),
                 .font_size = fs,
                 .bold = o.bold,
                 .position = {o.x, o.y, 0},
                 .pad_top = o.pad_top,
                 .pad_bottom = o.pad_bottom,
                 .pad_left = o.pad_left,
                 .pad_right = o.pad_right,
                 .y_down = true,
                 .anchor = "center"});
    return {box.center_x, box.center_y, box.width, box.height, o.rotation};
  } catch (...) {
    return {o.x, o.y, std::max(40.0, o.box_width != 0 ? o.box_width : 4 * fs),
            std::max(20.0, o.box_height != 0 ? o.box_height : 1.4 * fs), o.rotation};
  }
}

HitGeometry textbox_hit_geometry(const EditorObject& o) {
  HitGeometry g = textbox_border_geometry(o);
  const double aw = o.box_width != 0 ? o.box_width : o.rect_w;
  const double ah = o.box_height != 0 ? o.box_height : o.rect_h;
  if (has_key(NAV_BUTTON_TO_PAGE, o.name) || aw >= 1.05 * g.w || ah >= 1.05 * g.h) {
    if (aw > 1) g.w = std::max(g.w, aw);
    if (ah > 1) g.h = std::max(g.h, ah);
    if (o.x != 0) g.cx = o.x;
    if (o.y != 0) g.cy = o.y;
  }
  return g;
}

bool point_in_hitbox(EditorObject& o, double mx, double my) {
  if (o.kind == model::KIND_RECTANGLE) return point_in_oriented_rect(mx, my, o.x, o.y, o.rect_w, o.rect_h, o.rotation);
  if (o.kind == model::KIND_TRIANGLE) return point_in_triangle(mx, my, o.tx0, o.ty0, o.tx1, o.ty1, o.tx2, o.ty2);
  if (o.kind == model::KIND_LINE) {
    const double lw = o.line_width;
    return dist_point_to_segment(mx, my, o.x0, o.y0, o.x1, o.y1) <= std::max(0.5, lw / 2 + 4);
  }
  if (o.kind == model::KIND_LIST) return point_in_oriented_rect(mx, my, o.x, o.y, o.list_w, o.list_h, 0);
  const HitGeometry g = textbox_hit_geometry(o);
  return point_in_oriented_rect(mx, my, g.cx, g.cy, g.w, g.h, g.rotation_deg);
}

EditorObject* hitbox_at(PlayProject& project, ClientContext& context, double sx, double sy) {
  EditorModel& m = *project.model;
  if (m.at_forest_root()) return nullptr;
  const bool covered = friends_chat_covers_point(project, sx, sy);
  // Priority, lowest first; a press tests from the highest group down.
  enum Group { Base, FcRest, Purchase, ChangePassword, Confirm, Toggles, TopNav, EventsSure, Count };
  std::array<std::vector<EditorObject*>, Count> groups;
  for (EditorObject* o : visible(project)) {
    if (!o->has_hitbox || o->transparency <= MIN_OPACITY) continue;
    const bool purchase = is_purchase_ui_object(*o);
    const bool cp = is_change_password_ui_object(*o);
    const bool confirm = is_purchase_confirm_object(*o, context);
    const bool sure = is_events_sure_object(*o);
    const bool fc = is_friends_or_chat_ui_object(*o);
    const bool top_nav = has_key(NAV_BUTTON_TO_PAGE, o->name) && o->condition_tags.empty();
    if (purchase) groups[Purchase].push_back(o);
    if (cp) groups[ChangePassword].push_back(o);
    if (confirm) groups[Confirm].push_back(o);
    if (sure) groups[EventsSure].push_back(o);
    if (fc) groups[is_friends_chat_toggle_object(*o) ? Toggles : FcRest].push_back(o);
    if (top_nav) groups[TopNav].push_back(o);
    if (!purchase && !cp && !confirm && !sure && !fc && !top_nav) groups[Base].push_back(o);
  }
  std::vector<std::pair<int, std::size_t>> keys;
  sort_by_purchase_tier(groups[Purchase], keys);
  if (covered) {
    groups[Base].clear();
    groups[TopNav].clear();
    groups[Purchase].clear();
  }
  for (int g = Count - 1; g >= 0; --g) {
    auto& list = groups[static_cast<std::size_t>(g)];
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
      if (point_in_hitbox(**it, sx, sy)) return *it;
    }
  }
  return nullptr;
}

std::pair<double, double> window_to_scene(const PlayProject& project, double mx, double my, double win_w, double win_h) {
  const ViewCrop& v = project.view;
  if (win_w <= 1 || win_h <= 1) return {mx + v.x0, my + v.y0};
  return {v.x0 + mx * v.w / win_w, v.y0 + my * v.h / win_h};
}

services::RegisterForm typed_register_form(ScreenSlots& slots) {
  auto field = [&](std::string_view id) { return slots.text_fields ? slots.text_fields->field_value(id) : std::string(); };
  services::RegisterForm form;
  form.username = field("reg_user");
  form.password = field("reg_pass");
  form.email = field("reg_email");
  form.display_name = field("reg_display");
  form.referral_code = field("reg_referral");
  form.require_invite = false;
  return form;
}

std::optional<std::string> handle_shell_hooks(PlayProject& project, ClientContext& context, std::string_view obj_name) {
  const std::string_view name = model::trim(obj_name);
  ClientServices& svc = context.services;
  ScreenSlots empty;
  ScreenSlots& slots = context.slots ? *context.slots : empty;
  auto field = [&](std::string_view id) { return slots.text_fields ? slots.text_fields->field_value(id) : std::string(); };
  if (name_in(LOGOUT_BUTTONS, name)) {
    try {
      if (svc.logout) svc.logout();
      if (slots.text_fields) {
        slots.text_fields->clear_all_values();
        slots.text_fields->clear_focus();
      }
    } catch (const std::exception& e) {
      return "Logout failed: " + std::string(e.what());
    }
    try {
      if (slots.purchase) {
        slots.purchase->set_pending_purchase("");
        slots.purchase->close_modal(project);
      }
    } catch (...) {
    }
    return std::string("Logged out");
  }
  if (name == LOGIN_BUTTON) {
    try {
      if (!svc.login) return std::string("username + password not found");
      const OpResult r = svc.login(field("login_user"), field("login_pass"));
      if (r.ok) {
        if (slots.text_fields) {
          slots.text_fields->clear_value("login_pass");
          slots.text_fields->clear_focus();
        }
        if (slots.form_error) slots.form_error->clear_form_error();
        return std::string("Signed in");
      }
      return r.message.empty() ? std::string("username + password not found") : r.message;
    } catch (const std::exception& e) {
      return "Sign-in failed: " + std::string(e.what());
    }
  }
  if (name == REGISTER_BUTTON) {
    try {
      if (!svc.register_account) return std::string("Register failed");
      const OpResult r = svc.register_account(typed_register_form(slots));
      if (r.ok) {
        if (slots.text_fields) {
          slots.text_fields->clear_value("reg_pass");
          slots.text_fields->clear_focus();
          slots.text_fields->sync_from_session();
        }
        return std::string("Registered");
      }
      return r.message.empty() ? std::string("Register failed") : r.message;
    } catch (const std::exception& e) {
      return "Register failed: " + std::string(e.what());
    }
  }
  if (std::string_view product = lookup(LAUNCH_BUTTON_PRODUCTS, name); !product.empty()) {
    try {
      if (!svc.launch_by_id) return std::string();
      return svc.launch_by_id(product).message;
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
  }
  return std::nullopt;
}

}  // namespace morlo::runtime
