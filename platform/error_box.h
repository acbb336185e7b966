// platform/error_box.h — what both systems' error box shares: the handler tests install in its place,
// and the system's own dialog that each system provides.
#pragma once

#include <string>

namespace morlo::platform::detail {

// Shows the system's modal error dialog (a message box on Windows; a dialog tool on Linux, when one
// is installed and a display is there).
void show_system_error_dialog(const std::string& title, const std::string& text);

}  // namespace morlo::platform::detail
