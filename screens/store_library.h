// screens/store_library.h — the store pages and the Library follow the user's purchases: the per-turn
// checkout follow-up, the price labels ("Free" or the catalog price), the two purchase buttons'
// owned and not-owned looks, the Library's two-column grid of owned games in purchase order with
// their Elo ratings (or, with none owned, an empty card that offers the Store), and the Play Game hit
// test. They write fields of named objects; none draws.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/purchase_modal.h"

namespace morlo::screens {

class PurchaseConfirm;

// Whether an object is a store price label, and which product it prices (empty for none).
bool is_price_label(const EditorObject& o);
std::string_view price_label_product(const EditorObject& o);

struct LibraryCard {
  std::string_view product_id;
  std::string_view container, title, play, elo;
  double container_x, container_y, title_y, play_y, elo_y;
};
inline constexpr std::array<LibraryCard, 2> LIBRARY_GROUPS = {{
    {"com.local.3d-tavlo", "Game: 3D Tavlo [Cont]", "3D Tavlo 3", "Play Game", "3D Tavlo Elo", 217, 393, 331, 393, 437},
    {"com.local.3d-stakkor", "Game: Stakkor [Cont]", "3D Stakkor 3", "Play Game 2", "3D Stakkor Elo", 529, 393, 331,
     393, 437},
}};
// The centre of Library slot k.
std::pair<double, double> library_slot_xy(int k);
// The Library with no game keeps the first card's frame for these lines and its button; the card
// leads to the Store as the page's own button does.
inline constexpr std::string_view LIBRARY_EMPTY_LINE = "No games yet";
inline constexpr std::string_view LIBRARY_EMPTY_HINT = "Browse the Store to find a game.";
inline constexpr std::string_view LIBRARY_EMPTY_BUTTON = "Go to Store";
inline constexpr const char* LIBRARY_STORE_BUTTON = "Store 9";
// Their rows, down the middle of the first card (y 301 to 485), all centred on its x.
inline constexpr double LIBRARY_EMPTY_LINE_Y = 343, LIBRARY_EMPTY_HINT_Y = 377, LIBRARY_EMPTY_BUTTON_Y = 435;

// One game card of the Store page: its objects, the card's own first.
struct StoreCard {
  std::string_view product_id;
  std::array<std::string_view, 5> parts;  // card, cover, name, genre line, price chip
};
inline constexpr std::array<StoreCard, 2> STORE_CARDS = {{
    {"com.local.3d-tavlo", {"Store Card Tavlo", "Tavlo 3D Img", "Store Name Tavlo", "Store Genre Tavlo", "$5 Tavlo"}},
    {"com.local.3d-stakkor",
     {"Store Card Stakkor", "Stakkor 3D Img", "Store Name Stakkor", "Store Genre Stakkor", "$5 Stakkor"}},
}};
inline constexpr const char* STORE_SEARCH_FIELD = "store_search";
// The empty state's line for a search that matches nothing, the query shortened to fit the card.
std::string store_no_match_line(std::string_view query);
inline constexpr const char* STORE_NO_MATCH_HINT = "Try another title or tag, or clear the search.";

class StoreLibrary {
 public:
  StoreLibrary(const PurchaseServices& services, PurchaseModal& modal) : services_(services), modal_(modal) {}

  static bool is_purchase_button(std::string_view name) { return purchase_button(name) != nullptr; }
  bool open_from_button(std::string_view name) { return modal_.open(name); }
  void tick_checkout(PlayProject& project);
  void apply_store_prices(PlayProject& project);
  // The Store page shows the cards the typed search matches (the catalog's search), left to
  // right in the page's order, and an empty card with a line when none does. Other pages that
  // share the cards (Free Games) show them all.
  void apply_store_search(PlayProject& project);
  void apply_owned_purchase_buttons(PlayProject& project);
  void apply_library_owned(PlayProject& project);
  std::string play_game_at_point(PlayProject& project, double sx, double sy) const;

  const std::string& checkout_seen() const { return checkout_seen_; }

 private:
  const PurchaseServices& services_;
  PurchaseModal& modal_;
  std::string checkout_seen_;
  std::vector<std::string> lib_applied_key_;
  // The query the Store cards were last laid out for (absent: all shown), and its matches.
  std::optional<std::string> search_applied_;
  std::string search_asked_;
  std::vector<std::string> search_matches_;
};

}  // namespace morlo::screens
