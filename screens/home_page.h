// screens/home_page.h — the Home page's two lines that must stay true: the line under the title
// follows the account's library (a way to the Store while it is empty, the resume line once there
// is a game to go back to), and the promotion's line follows the prices of the games Home shows.
// Everything it reads is already in memory; it never waits on the network.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/runtime/play_project.h"

namespace morlo::services {
class Accounts;
class Catalog;
class FeatureFlags;
}  // namespace morlo::services

namespace morlo::screens {

inline constexpr const char* HOME_CONDITION = "Home";
inline constexpr const char* OBJ_HOME_SUB = "Home Sub";
inline constexpr const char* OBJ_HOME_PROMO_SUB = "Home Promo Sub";

inline constexpr std::string_view HOME_RESUME_LINE = "Pick up where you left off";
inline constexpr std::string_view HOME_EMPTY_LIBRARY_LINE = "Your library is empty. Browse the Store to find a game.";
inline constexpr std::string_view HOME_FREE_PROMO = "Free to play, made for friends";

// What the two lines are made from: whether there is a game to resume, and the price of each game
// Home shows (0 or less for free).
struct HomeFacts {
  bool has_game = false;
  std::vector<long long> prices_cents = {};
  bool operator==(const HomeFacts&) const = default;
};

struct HomeLines {
  std::string sub;
  std::string promo;
  bool operator==(const HomeLines&) const = default;
};

// The lines for those facts. The promotion says "free" only when every game shown is free; a priced
// catalog gives the lowest price ("Games from $2.99, made for friends").
HomeLines home_lines(const HomeFacts& facts);

struct HomeDeps {
  services::Accounts* accounts = nullptr;
  services::Catalog* catalog = nullptr;
  services::FeatureFlags* flags = nullptr;
};

class HomePage {
 public:
  explicit HomePage(HomeDeps deps) : deps_(deps) {}

  // The per-frame step: while Home is shown, sets the two lines by object name (a text that is
  // already right is not written again).
  void apply(runtime::PlayProject& project);

 private:
  // What the services say now (signed out: nothing to resume), in place, so that a steady frame
  // reuses its storage.
  void read_facts(HomeFacts& out);

  HomeDeps deps_;
  HomeFacts facts_;
  std::optional<HomeFacts> last_facts_;
  HomeLines lines_;
};

}  // namespace morlo::screens
