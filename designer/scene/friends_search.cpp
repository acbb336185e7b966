// designer/scene/friends_search.cpp — friends-search modes, rows, snapshot, scrolling and toolbar layout.
#include "designer/scene/friends_search.h"

#include "designer/model/list_presets.h"

namespace morlo::scene {

std::string normalize_mode(std::string_view mode) { return model::normalize_friends_search_mode(mode); }

std::string_view mode_title(std::string_view, std::string_view) { return "Friends List"; }

}  // namespace morlo::scene
