// designer/model/model_log.h — the model library's console lines ("[var] ...", "[create] ...").
#pragma once

#include <string_view>

#include "common/log.h"

namespace morlo::model {

inline void model_log(std::string_view tag, std::string_view message) { morlo::log_line(tag, message); }

}  // namespace morlo::model
