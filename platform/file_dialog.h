// platform/file_dialog.h — what both systems' open-file dialog shares: the handler tests install in
// its place, and the system's own dialog that each system provides.
#pragma once

#include "platform/platform.h"

namespace morlo::platform::detail {

OpenFileResult show_system_open_dialog(const OpenFileDialog& dialog);

}  // namespace morlo::platform::detail
