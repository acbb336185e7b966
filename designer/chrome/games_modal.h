// designer/chrome/games_modal.h — the Games dialog: the games of the library with the active one
// marked, each row both opening its game and renaming it in place, and a name field with a Create
// button for a new, blank game. Its targets join the frame; its picture is drawn by the host over it.
#pragma once

#include <vector>

#include "designer/chrome/chrome_records.h"
#include "designer/model/games_library.h"
#include "designer/scene/text_edit.h"

namespace morlo::chrome::detail {

inline constexpr int GAMES_PAD = 16;
inline constexpr int GAMES_ROW_PITCH = 36;
inline constexpr std::string_view GAMES_HINT = "Click = open game.  Double-click = rename.";
inline constexpr std::string_view GAMES_DEFAULT_NEW_NAME = "New Game";

struct GamesModalLayout {
  Rect panel{};
  Rect close{};
  int title_y = 0;
  int list_top = 0;
  int list_bottom = 0;
  Rect name_label{};
  Rect new_name{};
  Rect create{};
  // Row n from 0, whether it fits or not.
  Rect row(int n) const;
  // How many of `count` rows fit above the list bottom.
  int rows_shown(int count) const;
};

GamesModalLayout games_modal_layout(const Rect& panel);

// The games and the active id as the dialog shows them, read once for one frame.
struct GamesListing {
  std::vector<model::GameEntry> games{};
  std::string active_id{};
};
GamesListing read_games_listing();

void register_games_modal_hits(ChromeDrawLists& lists, const ChromeState& state, const scene::TextEditController* edit,
                               const GamesListing& listing);
void register_games_modal_hits(ChromeDrawLists& lists, const ChromeState& state, const scene::TextEditController* edit);
void draw_games_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit,
                      const GamesListing& listing);
void draw_games_modal(ChromeDrawLists& lists, const ChromeState& state, scene::TextEditController* edit);

}  // namespace morlo::chrome::detail
