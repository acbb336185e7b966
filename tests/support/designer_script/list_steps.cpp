// tests/support/designer_script/list_steps.cpp — the scripted host's steps on the bottom strip:
// presses on rows and name boxes, reorder drags, the columns' Add and Delete, and copy and paste.
// The strip is redrawn whenever a step marks it, so the next step presses the rows as now drawn.
#include <cstdio>
#include <stdexcept>

#include "designer/actions/clipboard.h"
#include "designer/actions/column_edit.h"
#include "designer/actions/list_clicks.h"
#include "designer/actions/list_drag.h"
#include "designer/model/text_rules.h"
#include "designer/sprites/bottom_layout.h"
#include "designer/sprites/bottom_ui.h"
#include "designer/sprites/dirty.h"
#include "tests/support/designer_script/script.h"

namespace morlo::designer_script {

namespace {

void say(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
}

// A column by index or by its title (any case).
int column_of(const std::vector<std::string>& w, size_t i) {
  // A title match is tried before a number, so num only sees words that name no column.
  if (i >= w.size()) throw std::invalid_argument("missing column");
  for (int c = 0; c < sprites::NUM_BOTTOM_COLS; ++c) {
    if (model::ascii_lower(sprites::SECTION_NAMES[static_cast<size_t>(c)]) == model::ascii_lower(w[i])) return c;
  }
  // The cast drops a fraction, so "1.9" picks column 1; a word that is neither title nor number
  // throws inside num, and Host::run prints it as an error.
  const int c = static_cast<int>(num(w, i));
  if (c < 0 || c >= sprites::NUM_BOTTOM_COLS) throw std::invalid_argument("no column " + w[i]);
  return c;
}

// A pressed row counts as a drag while it is still pending, before it has become active, so a
// release straight after the press also ends it.
bool list_drag_running(const sprites::Session& s) { return s.list_drag_pending || s.list_drag_active; }

}  // namespace

void Host::redraw_bottom_if_marked() {
  // The first call draws whatever the marks say; later calls need the STATES mark. The mark is
  // left in place here, because main still has to print it before clearing.
  if (bottom_drawn && !session.dirty.contains(std::string(sprites::STATES))) return;
  sprites::draw_bottom(sprites_out, glyphs, bank, model, settings, session, hits);
  bottom_drawn = true;
}

// handled tells Host::run whether the step was taken here; when it comes back false, run goes on
// to its own steps. The word list must not be empty, which run checks first.
bool Host::run_list_step(const std::vector<std::string>& w, bool& handled) {
  handled = true;
  const std::string& step = w[0];
  if (step == "key" && w.size() > 1 && (w[1] == "CTRL+C" || w[1] == "CTRL+V")) {
    if (w[1] == "CTRL+C") {
      say("copied " + std::to_string(actions::copy_selection(model, session)));
    } else {
      say("pasted " + std::to_string(actions::paste_clipboard(model, session)));
    }
    return true;
  }
  // Without a running list drag these two steps fall through, and Host::run gives them to the
  // scene drags instead.
  if ((step == "move" || step == "release") && list_drag_running(session)) {
    const double x = num(w, 1), y = num(w, 2);
    session.cursor_x = x, session.cursor_y = y;
    if (step == "move") {
      actions::update_list_drag(session, x, y);
    } else {
      const bool moved = actions::end_list_drag(model, settings, session);
      say(std::string("list drag ") + (moved ? "moved" : "changed nothing"));
    }
    return true;
  }
  if (step == "gesture" && w.size() > 1) {
    const std::string& kind = w[1];
    if (kind == "add" || kind == "del") {
      const int col = column_of(w, 2);
      if (kind == "add") {
        actions::bottom_add(model, settings, session, col);
      } else {
        actions::bottom_del(model, settings, session, col);
      }
      return true;
    }
    // "list" arms a reorder drag that later move and release steps carry on; "row" is a plain
    // press on a row or its name box.
    if (kind == "list" || kind == "row") {
      const double x = num(w, 2), y = num(w, 3);
      const int mods = w.size() > 4 ? static_cast<int>(num(w, 4)) : 0;
      session.cursor_x = x, session.cursor_y = y;
      const sprites::HitBox* h = hits.hit(x, y);
      if (kind == "list") {
        // Missing a row is printed but does not fail the step.
        if (!h || !actions::arm_list_drag_from_hit(model, settings, session, *h, x, y)) say("gesture list: no row there");
        return true;
      }
      if (h && h->kind == sprites::hit_kind::LIST_RENAME) {
        const sprites::HitBox box = *h;  // the handler may redraw nothing, but keep the box stable
        actions::handle_list_rename(model, settings, session, box.id, x, box.x0, mods);
      } else if (h && h->kind == sprites::hit_kind::LIST_ROW) {
        // The id is copied before the call, so the handler's argument does not depend on the hit
        // list staying as it is.
        const std::string id = h->id;
        actions::handle_list_row(model, settings, session, id, mods);
      } else {
        say("gesture row: no row there");
      }
      return true;
    }
  }
  handled = false;
  return true;
}

}  // namespace morlo::designer_script
