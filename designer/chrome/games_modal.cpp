// designer/chrome/games_modal.cpp — the Games dialog's geometry, targets and picture.
#include "designer/chrome/games_modal.h"

#include "designer/chrome/create_grid.h"

namespace morlo::chrome::detail {

namespace {

constexpr model::LayoutColor BACKDROP = {0.05, 0.05, 0.07};

// The view may point into state, so it must not outlive it. An empty stored name gives the
// default, so an edit of the field starts from "New Game" and not from an empty box.
std::string_view new_name_text(const ChromeState& state) {
  return state.games_new_name.empty() ? GAMES_DEFAULT_NEW_NAME : std::string_view(state.games_new_name);
}

// Null when there is no controller, no open session or a session of another kind, so callers test
// one pointer. The result points into the controller's session and is good only while that session
// stays open.
scene::TextEditSession* open_edit(scene::TextEditController* edit, std::string_view kind) {
  if (!edit || !edit->session || edit->session->kind != kind) return nullptr;
  return &*edit->session;
}

// Centres the session in the box with both centre fields set, so the caret follows the centred text.
void centre_session(scene::TextEditSession& s, const Rect& box, double font_size) {
  place_session_in_box(s, box, font_size, true);
  // The anchors copy x and y as the placing left them, so these two lines must stay after the
  // call.
  s.anchor_center_x = s.x;
  s.anchor_center_y = s.y;
}

HitTarget& centred_edit_hit(ChromeDrawLists& lists, const Rect& box, std::string_view kind, std::string_view name,
                            std::string_view edit_kind, std::string text) {
  // The record is handed back so that the caller can fill in more, as the row loop does with the
  // index.
  HitTarget& h = add_edit_hit(lists, box, kind, name, edit_kind, std::move(text), true);
  h.font_size = 14;
  return h;
}

}  // namespace

// The 32 px box in a 36 px pitch leaves 4 px between rows. With list_top 56, row 2 starts at 56 +
// 72 = 128.
Rect GamesModalLayout::row(int n) const {
  return Rect{panel.x + GAMES_PAD, list_top + GAMES_ROW_PITCH * n, panel.w - 2 * GAMES_PAD, 32};
}

// A row counts only if its whole pitch fits, gap included. With list_top 56 and list_bottom 200,
// the fourth row ends at exactly 200 and still fits, so ten games show four rows. The rest get
// neither a picture nor a target.
int GamesModalLayout::rows_shown(int count) const {
  int n = 0;
  while (n < count && list_top + GAMES_ROW_PITCH * n + GAMES_ROW_PITCH <= list_bottom) ++n;
  return n;
}

// The title and list top hang from the panel's top edge, the name row from its bottom edge, so a
// taller panel gives its extra height to the list. The new_name width of p.w - 208 ends the field
// 4 px left of the Create button.
GamesModalLayout games_modal_layout(const Rect& p) {
  GamesModalLayout l;
  l.panel = p;
  l.close = Rect{p.x1() - 40, p.y + 12, 28, 28};
  l.title_y = p.y + 16;
  l.list_top = p.y + 56;
  l.list_bottom = p.y1() - 120;
  l.name_label = Rect{p.x + GAMES_PAD, p.y1() - 100, 70, 32};
  l.new_name = Rect{p.x + 92, p.y1() - 100, p.w - 208, 32};
  l.create = Rect{p.x1() - 112, p.y1() - 100, 96, 32};
  return l;
}

GamesListing read_games_listing() { return {model::list_games(), model::active_game_id()}; }

// The edit controller goes unused: targets depend on the stored names and the layout, not on what
// is being typed.
void register_games_modal_hits(ChromeDrawLists& lists, const ChromeState& state, const scene::TextEditController*,
                               const GamesListing& listing) {
  const GamesModalLayout l = games_modal_layout(model::games_modal_rect());
  // This target covers the whole window and overlaps each one added below, so keep it first, with
  // the controls later in the list.
  add_hit(lists, Rect{0, 0, model::window_w(), model::window_h()}, "games_backdrop");
  add_hit(lists, l.close, "games_close");
  centred_edit_hit(lists, l.new_name, "games_new_name", {}, "games_new_name", std::string(new_name_text(state)));
  add_hit(lists, l.create, "games_create");
  const int shown = l.rows_shown(static_cast<int>(listing.games.size()));
  for (int n = 0; n < shown; ++n) {
    const model::GameEntry& g = listing.games[static_cast<size_t>(n)];
    // The edit text is the plain name, without the dot the picture puts before the active game.
    // The id goes in as the target's name, and the drawing finds the renamed row by comparing the
    // session's item_name with that id.
    centred_edit_hit(lists, l.row(n), "games_select", g.id, "game_rename", g.name).index = n;
  }
}

// Reads the library on each call. Passing one listing to both the registering and the drawing
// overload avoids a second read and keeps rows and targets in step.
void register_games_modal_hits(ChromeDrawLists& lists, const ChromeState& state, const scene::TextEditController* edit) {
  register_games_modal_hits(lists, state, edit, read_games_listing());
}

// Besides drawing, this moves an open rename or new-name session into its box, so it changes the
// controller's session. It uses the same panel rectangle and row count as the registering, which
// keeps the picture over the targets.
void draw_games_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit,
                      const GamesListing& listing) {
  const GamesModalLayout l = games_modal_layout(model::games_modal_rect());
  const Rect& p = l.panel;
  const Rect window{0, 0, model::window_w(), model::window_h()};
  lists.rectangles.push_back({.color = to_color(BACKDROP),
                              .fill = true,
                              .transparency = 0.55,
                              .corner_0 = engine::Vec3{0, 0, 0},
                              .corner_3 = engine::Vec3{double(window.x1()), double(window.y1()), 0}});
  panel(lists, p, model::COL_PANEL);
  label(lists, "Games", p.x + GAMES_PAD, l.title_y, 20, model::COL_TEXT, true);
  label(lists, "Each game is a separate scene folder. New games start blank.", p.x + GAMES_PAD, l.title_y + 26, 12,
        model::COL_DIM, false);
  panel(lists, l.close, model::COL_BUTTON);
  label_in_box(lists, "X", l.close, 14, model::COL_TEXT, true);

  scene::TextEditSession* rename = open_edit(edit, "game_rename");
  const int shown = l.rows_shown(static_cast<int>(listing.games.size()));
  for (int n = 0; n < shown; ++n) {
    const model::GameEntry& g = listing.games[static_cast<size_t>(n)];
    const Rect r = l.row(n);
    const bool active = g.id == listing.active_id;
    const bool renaming = rename && rename->item_name == g.id;
    // Renaming outranks active: the active game under rename takes the hot colour and shows the
    // typed text without its dot.
    panel(lists, r, renaming ? model::COL_BUTTON_HOT : active ? model::COL_ROW_PRIMARY : model::COL_BUTTON);
    std::string text = renaming ? rename->text : active ? "● " + g.name : g.name;
    label_in_box(lists, std::move(text), r, 14, active || renaming ? model::COL_TEXT : model::COL_DIM, true);
    if (renaming) centre_session(*rename, r, 14);
  }
  // The hint follows the last shown row. Even with a full list it starts at most 4 px below
  // list_bottom, and the name row begins 20 px below it.
  label(lists, std::string(GAMES_HINT), p.x + GAMES_PAD, l.list_top + GAMES_ROW_PITCH * shown + 4.0, 11,
        model::COL_DIM, false);

  panel(lists, l.name_label, model::COL_BUTTON);
  label_in_box(lists, "Name", l.name_label, 12, model::COL_DIM, true);
  scene::TextEditSession* typing = open_edit(edit, "games_new_name");
  panel(lists, l.new_name, typing ? model::COL_BUTTON_HOT : model::COL_BUTTON);
  // Typed text wins over the stored name. If the chosen one is empty, the default name is drawn,
  // even while the field is being edited.
  const std::string_view field = typing ? std::string_view(typing->text) : std::string_view(state.games_new_name);
  label_in_box(lists, std::string(field.empty() ? GAMES_DEFAULT_NEW_NAME : field), l.new_name, 13, model::COL_TEXT,
               true);
  if (typing) centre_session(*typing, l.new_name, 13);
  panel(lists, l.create, model::COL_BUTTON_HOT);
  label_in_box(lists, "Create", l.create, 13, model::COL_TEXT, true);
}

void draw_games_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit) {
  draw_games_modal(lists, state, edit, read_games_listing());
}

}  // namespace morlo::chrome::detail
