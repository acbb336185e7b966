// designer/sprites/modal_hitbox_actions.cpp — the Hitbox Actions dialog: one object's actions as
// numbered readable rows with a Del button each, scrolling seven at a time.
#include <algorithm>
#include <cmath>
#include <string>

#include "common/utf8.h"
#include "designer/sprites/hitbox_action_label.h"
#include "designer/sprites/modal_dialogs.h"
#include "designer/sprites/modals.h"

namespace morlo::sprites::detail {

namespace {

// Lists the session's draft actions as rows in a fixed-size dialog, showing a window of
// consecutive entries chosen by the stored scroll position. One box calculation feeds both the
// drawing and the visible-row count, so the two agree. A scroll that runs past the end is
// corrected before the rows are drawn. Hit boxes go in from back to front: the backdrop, then the
// row buttons, then the arrows that overlap them.
constexpr double HA_W = 560, HA_H = 420;
constexpr double HA_ROW_H = 36, HA_PITCH = 42;
// Text of 48 code points stays whole; longer text keeps 47 and gains three dots, so 49 becomes 50.
constexpr std::size_t HA_LABEL_MAX = 48, HA_LABEL_KEEP = 47;

struct HaBox {
  double x0, y0, x1, y1, list_top, list_bot;
};

HaBox hitbox_actions_box(double design_w, double design_h) {
  // Centred across, but with about a third of the spare height above: a design 820 high leaves 400
  // spare, so y0 is 128.
  const double x0 = (design_w - HA_W) * 0.5, y0 = (design_h - HA_H) * 0.32;
  const double x1 = x0 + HA_W, y1 = y0 + HA_H;
  return {x0, y0, x1, y1, y0 + 56, y1 - 64};
}

}  // namespace

int hitbox_actions_visible_rows(double design_h) {
  const HaBox b = hitbox_actions_box(0, design_h);
  // The list is 420 - 56 - 64 = 300 high at any design height, and 300 / 42 is 7.14, floored to 7
  // rows.
  return std::max(1, static_cast<int>(std::floor((b.list_bot - b.list_top) / HA_PITCH)));
}

std::string hitbox_action_row_text(std::string_view label) {
  if (utf8_length(label) <= HA_LABEL_MAX) return std::string(label);
  return utf8_substr(label, 0, HA_LABEL_KEEP) + "...";
}

void draw_hitbox_actions_modal(SpriteLists& sprites, const GlyphBank& glyphs, TextureBank& bank, Session& session,
                               HitList& hits, double design_w, double design_h) {
  const HaBox b = hitbox_actions_box(design_w, design_h);
  hits.add(0, 0, design_w, design_h, hit_kind::HA_BACKDROP, "backdrop");
  dialog_body(sprites, bank, b.x0, b.y0, b.x1, b.y1, "ha_");
  text(sprites, glyphs, session.modal_title.empty() ? std::string("Hitbox Actions") : session.modal_title, b.x0 + 16,
       b.y0 + 14, "ha_title");

  labelled_button(sprites, glyphs, close_red(bank), "X", b.x1 - 44, b.y0 + 10, b.x1 - 12, b.y0 + 42, "ha_x");
  hits.add(b.x1 - 44, b.y0 + 10, b.x1 - 12, b.y0 + 42, hit_kind::HA_CLOSE, "close");

  const std::vector<model::HitboxAction>& actions = session.hitbox_actions_draft;
  const int n = static_cast<int>(actions.size());
  const int vis = hitbox_actions_visible_rows(design_h);
  int scroll = std::max(0, session.hitbox_actions_scroll);
  if (scroll > std::max(0, n - vis)) {
    // Needed once the list has shrunk: 10 actions with 7 visible allow a scroll of at most 3, so 5
    // becomes 3.
    scroll = std::max(0, n - vis);
    session.hitbox_actions_scroll = scroll;
  }

  if (n == 0) {
    text(sprites, glyphs, "(no actions)", b.x0 + 24, b.list_top + 12, "ha_empty");
  }
  for (int idx = scroll; idx < std::min(n, scroll + vis); ++idx) {
    // The position counts from the first visible row, while idx stays absolute in the tags and the
    // hit id; a screen-relative id would name the wrong entry once scrolled.
    const double ry = b.list_top + (idx - scroll) * HA_PITCH;
    const std::string id = std::to_string(idx);
    // An entry that is not a mapping reads as an empty one here, so the row says what Del removes.
    const model::HitboxAction& entry = actions[static_cast<std::size_t>(idx)];
    const std::string label =
        hitbox_action_row_text(format_hitbox_action_label(entry.is_object() ? entry : model::HitboxAction::object()));
    quad(sprites, btn(bank), b.x0 + 16, ry, b.x1 - 100, ry + HA_ROW_H, "ha_row" + id);
    text(sprites, glyphs, std::to_string(idx + 1) + ". " + label, b.x0 + 24, ry + 10, "ha_label" + id);
    labelled_button(sprites, glyphs, close_red(bank), "Del", b.x1 - 92, ry, b.x1 - 16, ry + HA_ROW_H, "ha_del" + id);
    hits.add(b.x1 - 92, ry, b.x1 - 16, ry + HA_ROW_H, hit_kind::HA_DEL, id);
  }

  if (scroll > 0) {
    // Added after the rows because the arrow covers part of the first Del button, and the later
    // box wins where they overlap.
    labelled_button(sprites, glyphs, btn(bank), "^", b.x1 - 44, b.list_top - 4, b.x1 - 16, b.list_top + 22, "ha_up");
    hits.add(b.x1 - 44, b.list_top - 4, b.x1 - 16, b.list_top + 22, hit_kind::HA_SCROLL_UP, "up");
  }
  if (scroll + vis < n) {
    labelled_button(sprites, glyphs, btn(bank), "v", b.x1 - 44, b.list_bot - 28, b.x1 - 16, b.list_bot, "ha_dn");
    hits.add(b.x1 - 44, b.list_bot - 28, b.x1 - 16, b.list_bot, hit_kind::HA_SCROLL_DOWN, "dn");
  }

  labelled_button(sprites, glyphs, accent(bank), "Close", b.x1 - 100, b.y1 - 48, b.x1 - 16, b.y1 - 16, "ha_close");
  hits.add(b.x1 - 100, b.y1 - 48, b.x1 - 16, b.y1 - 16, hit_kind::HA_CLOSE, "close");
}

}  // namespace morlo::sprites::detail
