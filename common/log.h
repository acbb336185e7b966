// common/log.h — console lines: one line per event, a bracketed tag and a blank first, flushed at once.
#pragma once

#include <string_view>

namespace morlo {

// Writes "[tag] message" and a newline to standard output and flushes. Safe from any thread.
void log_line(std::string_view tag, std::string_view message);

}  // namespace morlo
