// designer/scene/scene_log.h — the scene library's console lines ("[geom] ...", "[scene_background] ...").
#pragma once

#include <string_view>

#include "common/log.h"

namespace morlo::scene {

// `tag` without brackets, as log_line takes it: scene_log("geom", "refresh Box: ...").
inline void scene_log(std::string_view tag, std::string_view message) { morlo::log_line(tag, message); }

}  // namespace morlo::scene
