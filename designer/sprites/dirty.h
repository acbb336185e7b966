// designer/sprites/dirty.h — the dirty flags: names of the regions of the sprite interface that a
// host must rebuild. Coarse flags name a whole region, fine flags one item in it, so that typing into
// one field or dragging one object does not rebuild a whole panel.
#pragma once

#include <set>
#include <string>
#include <string_view>

namespace morlo::sprites {

inline constexpr std::string_view CREATE = "create";
inline constexpr std::string_view SCENE = "scene";
inline constexpr std::string_view STATES = "states";
inline constexpr std::string_view MODAL = "modal";
inline constexpr std::string_view HITS = "hits";
inline constexpr std::string_view CREATE_TOOL = "create_tool";
inline constexpr std::string_view CREATE_PARAM = "create_param:";
inline constexpr std::string_view SCENE_GHOST = "scene_ghost";
inline constexpr std::string_view SCENE_OBJ = "scene_obj:";
inline constexpr std::string_view SCENE_SEL = "scene_sel";
inline constexpr std::string_view STATES_ROW = "states_row:";
inline constexpr std::string_view SELECTED = "selected";
inline constexpr std::string_view HEADER = "header";

// One Create-panel parameter cell.
std::string param(std::string_view key);
// One scene object, by its key or its bare name.
std::string obj(std::string_view name);
// One bottom-strip row.
std::string row(long long index);

// A copy of the flags without the fine flags that a coarse flag of the same set covers.
std::set<std::string> expand(const std::set<std::string>& flags);

}  // namespace morlo::sprites
