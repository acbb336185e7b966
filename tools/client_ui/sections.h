// tools/client_ui/sections.h — one function per section of the layout document, each appending its
// objects in the document's object order; client_ui.cpp calls them in the document's order.
#pragma once

#include "designer/model/records.h"
#include "tools/client_ui/layout_kit.h"

namespace morlo::client_ui::detail {

// Document skeleton: the state's conditions in order, "Login" on.
void add_conditions(model::EditorState& state);

// Objects in drawing order.
void chrome_and_top_bar(Layout& out);
void sign_in_and_registration(Layout& out);
void home(Layout& out);
void store_and_free_games(Layout& out);
void game_pages(Layout& out);
void library(Layout& out);
void profile(Layout& out);
void settings_page(Layout& out);
void events_list(Layout& out);
void events_create(Layout& out);
void events_detail(Layout& out);
void events_match(Layout& out);
void results(Layout& out);
void brackets(Layout& out);
void friends_and_chat(Layout& out);
void payment_methods_menu(Layout& out);
void purchase_complete(Layout& out);
void payment_form(Layout& out);
void dialogs(Layout& out);
void parked_names(Layout& out);

// The bracket sizes the Events pages offer, in order.
inline constexpr int BRACKET_SIZES[] = {16, 32, 64, 128};

// The geometry of one bracket of n players, from the formulas of its section.
struct BracketGeometry {
  int n = 0;
  int side_rounds = 0;  // R
  double pitch = 0;     // P
  double slot_h = 0, slot_w = 0, font = 0, corner = 0;
  double final_h = 0, final_font = 0;
  double column_x(int c) const;
  int matches(int r) const;              // m_r per side
  double match_y(int r, int i) const;
};
BracketGeometry bracket_geometry(int n);

}  // namespace morlo::client_ui::detail
