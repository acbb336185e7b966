// designer/scene/friends_search.h — the friends-search list: its four modes, the rows each mode shows,
// the base snapshot of the user's friends, scrolling any list by whole rows with its scroll bar, and
// the horizontal layout of the toolbar's buttons. The client's friends panel and the designer's play
// mode share these routines; the list drawing draws the toolbar from the same geometry.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "designer/model/records.h"

namespace morlo::scene {

inline constexpr std::array<std::string_view, 4> MODES = {"base", "add", "search", "delete"};

// The mode trimmed and lower-cased when it is one of MODES, else "base".
std::string normalize_mode(std::string_view mode);
// The list's title in a mode: the same in every mode and for every query.
std::string_view mode_title(std::string_view mode, std::string_view query);

}  // namespace morlo::scene
