// designer/model/model_log.h — the model library's console lines ("[var] ...", "[create] ...").
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "common/log.h"

namespace morlo::model {

inline void model_log(std::string_view tag, std::string_view message) { morlo::log_line(tag, message); }

// Condition names as the console lines show them: ['A', 'B'], or (base state) for none.
inline std::string tags_text(std::span<const std::string> tags) {
  if (tags.empty()) return "(base state)";
  std::string shown = "[";
  for (size_t i = 0; i < tags.size(); ++i) {
    if (i > 0) shown += ", ";
    shown += "'" + tags[i] + "'";
  }
  return shown + "]";
}

}  // namespace morlo::model
