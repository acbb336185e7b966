// designer/interaction/press_router.cpp — the press chain: paint-source drops, the mode button, the
// hitbox-assignment gate, the Play-mode diversion, list-reorder arming, the open dialog, the commit
// on an empty press, the panels, the gizmo handles and the scene.
#include "designer/interaction/press_router.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "common/log.h"
#include "designer/actions/conventions.h"
#include "designer/actions/edit_commit.h"
#include "designer/actions/hitbox_assign.h"
#include "designer/actions/list_drag.h"
#include "designer/actions/palette_sources.h"
#include "designer/interaction/drags.h"
#include "designer/interaction/mode.h"
#include "designer/interaction/play_preview.h"
#include "designer/interaction/router_branches.h"
#include "designer/model/editor_layout.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/dirty.h"
#include "designer/sprites/session.h"

namespace morlo::interaction {

namespace hk = sprites::hit_kind;

namespace detail {

// Branches call this before they open another edit, start a drag or replace a draft, so two inline
// edits never compete for the one edit target and buffer in the session.
void commit_open_edit(Press& p) {
  if (p.session.editing_text) actions::commit_edit(p.model, p.settings, p.session);
}

// Parsing trims blanks, allows one leading sign and then insists on digits alone, so "1.5" and
// "1e3" fail at the digit scan.
std::optional<int> id_index(std::string_view id) {
  while (!id.empty() && (id.front() == ' ' || id.front() == '\t')) id.remove_prefix(1);
  while (!id.empty() && (id.back() == ' ' || id.back() == '\t')) id.remove_suffix(1);
  if (id.empty()) return std::nullopt;
  size_t i = (id[0] == '+' || id[0] == '-') ? 1 : 0;
  if (i == id.size()) return std::nullopt;
  for (size_t k = i; k < id.size(); ++k)
    if (id[k] < '0' || id[k] > '9') return std::nullopt;
  double value = 0.0;
  // from_chars accepts a leading minus but not a plus, so the plus is stepped over here.
  const char* first = id.data() + (id[0] == '+' ? 1 : 0);
  const auto [end, ec] = std::from_chars(first, id.data() + id.size(), value);
  if (ec != std::errc() || end != id.data() + id.size() || !std::isfinite(value)) return std::nullopt;
  // The range test runs on the double because converting an out-of-range double to int is
  // undefined: "4294967296" yields nullopt here instead of some arbitrary index.
  if (value < static_cast<double>(std::numeric_limits<int>::min()) ||
      value > static_cast<double>(std::numeric_limits<int>::max()))
    return std::nullopt;
  return static_cast<int>(value);
}

// The sign is tested before the cast to size_t, since a negative int would turn into a huge
// unsigned value.
std::optional<int> id_index_below(std::string_view id, size_t size) {
  const auto i = id_index(id);
  if (!i || *i < 0 || static_cast<size_t>(*i) >= size) return std::nullopt;
  return i;
}

std::string rgb_text(const scene::Rgb255& rgb) {
  return "(" + std::to_string(rgb[0]) + ", " + std::to_string(rgb[1]) + ", " + std::to_string(rgb[2]) + ")";
}

}  // namespace detail

namespace {

using detail::Press;

// Kinds whose press leaves a selected number slot or palette colour alive, so the user can scroll
// or edit a section without losing the source.
bool keeps_sources(std::string_view kind) {
  return kind == hk::SECTION_SCROLL_UP || kind == hk::SECTION_SCROLL_DOWN || kind == hk::SECTION_ADD ||
         kind == hk::SECTION_DEL || kind == hk::SECTION_EDIT || kind == hk::HIDE_ASSIGN;
}

// Runs for each press whose kind is not in keeps_sources, a miss included. A number source
// survives a press on a number box and an RGB source one on an RGB box; the two are judged
// independently, so one press may drop both.
void drop_live_sources(Press& p, const sprites::HitBox* h) {
  Session& s = p.session;
  const bool num_edit = s.editing_text && s.edit_target.starts_with("num_bank:");
  const bool num_live = s.selected_num_index >= 0 || !s.number_focus.empty() || num_edit;
  if (num_live && !actions::is_number_box_hit(h)) {
    // An open bank-slot edit is committed before its selection is cleared, so the typed value is
    // not simply abandoned.
    if (num_edit) actions::commit_edit(p.model, p.settings, s);
    actions::clear_num_source(s);
    sprites::mark(s, sprites::STATES, sprites::CREATE);
  }
  const bool rgb_live = s.selected_rgb_index >= 0 || !s.color_focus.empty();
  if (rgb_live && !actions::is_rgb_box_hit(h)) {
    actions::clear_rgb_source(s);
    s.color_focus.clear();
    sprites::mark(s, sprites::STATES);
  }
}

// Reads the id of a SET_MODE box without regard to case. An empty id counts as Edit mode; text
// outside the list, such as "play" or "0", means Play mode.
bool edit_mode_id(std::string_view id) {
  std::string lower(id);
  // The cast to unsigned char is required: std::tolower is undefined for negative values other
  // than EOF.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.empty() || lower == "edit" || lower == "edit_mode" || lower == "1" || lower == "true";
}

// Box kinds that may pass while a Set Action assignment is in progress. A new control that must
// work during assignment has to be added here, or assignment_gate swallows its press.
constexpr std::string_view GATE_KINDS[] = {
    hk::VAR_SET,          hk::COND_SET,          hk::LIST_ROW,            hk::SET_MODE,
    hk::COND_MODE,        hk::STATE_SET,         hk::VAR_VALUE,           hk::STATE_PATH,
    hk::LIST_RENAME,      hk::SECTION_BACK,      hk::STATE_CHANGE,        hk::HITBOX_ACTION,
    hk::VAR_VALUE_ADD,    hk::VAR_VALUE_DEL,     hk::CONDITION_CHECK,     hk::TOGGLE_EDIT_MODE,
    hk::SECTION_SCROLL_UP, hk::HITBOX_ACTION_DONE, hk::SECTION_SCROLL_DOWN, hk::HITBOX_ACTION_CANCEL,
};

// List rows are told apart by id prefix; these four are the kinds of row an assignment can pick.
bool pickable_row_id(std::string_view id) {
  return id.starts_with("state:") || id.starts_with("cond:") || id.starts_with("hb:") || id.starts_with("var:");
}

// Whether the gate swallows the press (and says why).
bool assignment_gate(const sprites::HitBox* h) {
  if (h == nullptr) {
    log_line("hitbox", "Set Action — Conditions / States / Variables: chip then Set Action. Cancel to exit.");
    return true;
  }
  bool allowed = false;
  for (std::string_view k : GATE_KINDS) allowed = allowed || h->kind == k;
  if (!allowed) {
    log_line("hitbox", "Set Action active — use Conditions/States/Variables or Cancel");
    return true;
  }
  if (h->kind == hk::LIST_ROW && !pickable_row_id(h->id)) {
    log_line("hitbox", "Set Action — pick a State, Condition, Variable, or Hitbox");
    return true;
  }
  // A rename box whose id lacks a pickable prefix is swallowed too, but without a console line.
  return h->kind == hk::LIST_RENAME && !pickable_row_id(h->id);
}

// Recognises the scroll arrows of the RGB column, the one kind of press handle_click passes on to
// the panels when an open dialog does not want it.
bool rgbs_scroll_box(const sprites::HitBox& h) {
  if (h.kind != hk::SECTION_SCROLL_UP && h.kind != hk::SECTION_SCROLL_DOWN) return false;
  const auto col = detail::id_index(h.id);
  return col && *col == sprites::COL_RGBS;
}

// Half-open bounds: x = 0 is inside the scene and x = SCENE_W is outside.
bool in_scene(double mx, double my) {
  return 0 <= mx && mx < model::SCENE_W && 0 <= my && my < model::SCENE_H;
}

// Corners are tried before the rotation knob, so a corner wins where the two overlap. An open edit
// is committed before the drag begins.
bool gizmo_press(Press& p) {
  if (const auto corner = resize_corner_hit(p.model, p.session, p.mx, p.my)) {
    detail::commit_open_edit(p);
    begin_resize_drag(p.model, p.session, p.mx, p.my, corner->first, corner->second);
    return true;
  }
  if (const auto knob = rotation_knob_hit(p.model, p.session, p.mx, p.my)) {
    detail::commit_open_edit(p);
    begin_rotate_drag(p.model, p.settings, p.session, p.mx, p.my, *knob);
    return true;
  }
  return false;
}

}  // namespace

// The order of the steps is the behaviour: each stage may end the press, and later ones rely on
// the earlier ones having let it through. Moving a stage changes which control wins.
bool handle_click(actions::EditorModel& model, model::EditorSettings& settings, actions::Session& session,
                  const sprites::HitList& hits, double mx, double my, int mods) {
  return actions::guarded("press", "failed", false, [&] {
    // A null h means the press met no box. The branches read p.hit without a null check, so Press
    // refers to a static empty box in that case, one that outlives the call.
    const sprites::HitBox* h = hits.hit(mx, my);
    static const sprites::HitBox NO_BOX{};
    Press p{model, settings, session, hits, h != nullptr ? *h : NO_BOX, mx, my, mods};

    if (h == nullptr || !keeps_sources(h->kind)) drop_live_sources(p, h);

    // Handled ahead of the assignment gate, the Play-mode diversion and the dialog, so the mode
    // button works in each of those situations. An assignment in progress is ended before the mode
    // changes.
    if (h != nullptr && (h->kind == hk::TOGGLE_EDIT_MODE || h->kind == hk::SET_MODE)) {
      detail::commit_open_edit(p);
      if (session.hitbox_action_mode) actions::end_hitbox_action_mode(session, true);
      if (h->kind == hk::SET_MODE) {
        set_edit_mode(model, session, edit_mode_id(h->id));
      } else {
        toggle_edit_mode(model, session);
      }
      return true;
    }

    // A press the gate lets through carries on down the chain as usual.
    if (session.hitbox_action_mode) {
      sprites::clear_list_drag(session);
      if (assignment_gate(h)) return true;
    }

    // In Play mode nothing below this block runs: the scene gets the press, and one elsewhere is
    // reported as handled so that no editing control reacts.
    if (!session.edit_mode) {
      sprites::clear_list_drag(session);
      if (in_scene(mx, my)) return play_mode_click(model, session, mx, my);
      log_line("mode", "Play Mode — click the scene (or Edit Mode button / Esc)");
      return true;
    }

    const bool reorder_box = h != nullptr && (h->kind == hk::LIST_ROW || h->kind == hk::RGB_SWATCH);
    if (reorder_box && !session.modal && !session.hitbox_action_mode) {
      // The same press goes on to select the row.
      actions::arm_list_drag_from_hit(model, settings, session, *h, mx, my);
    } else {
      sprites::clear_list_drag(session);
    }

    // The dialog sees the press before the panels do. What it declines ends here as unhandled,
    // apart from the RGB column's arrows, which stay usable for reaching more swatches.
    if (session.modal) {
      if (h == nullptr) return false;
      const detail::Outcome o = detail::route_modal(p);
      if (o.handled) return o.result;
      if (!rgbs_scroll_box(*h)) return false;
    }

    // With no box hit, closing an open edit is the one thing left to do, and the result says
    // whether there was one. The gizmo test comes later, so handles respond only where some box
    // was hit.
    if (h == nullptr) {
      if (!session.editing_text) return false;
      actions::commit_edit(model, settings, session);
      return true;
    }

    // Panels come before the gizmo handles, so a panel button wins where a handle lies over it;
    // the handles in turn win over scene objects.
    for (auto branch : {detail::route_top, detail::route_strip}) {
      const detail::Outcome o = branch(p);
      if (o.handled) return o.result;
    }

    // An open dialog can get this far through the RGB arrows, hence the second modal test: no
    // resize or rotation may start behind it.
    if (!session.modal && gizmo_press(p)) return true;

    for (auto branch : {detail::route_scene, detail::route_selected}) {
      const detail::Outcome o = branch(p);
      if (o.handled) return o.result;
    }
    return false;
  });
}

}  // namespace morlo::interaction
