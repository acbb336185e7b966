// shell/runtime/client_bake.h — the bounds of the window background baked from the "Client" object,
// and the check that a played project's file can replace the local copy.
#pragma once

#include <filesystem>
#include <string_view>

#include "designer/model/records.h"

namespace morlo::runtime {

// A bake serves at most a full-screen window on an 8K screen; the design itself is 1400 x 1000.
// Beyond these the background would take hundreds of megabytes on the main thread.
constexpr int MAX_BAKE_SIDE = 8192;
constexpr double MAX_BAKE_PIXELS = 7680.0 * 4320.0;

struct BakeSize {
  int w = 0;
  int h = 0;
};

// The pixel size the "Client" object bakes to: its size rounded up (100 where absent or zero, at
// least 2). Raises std::runtime_error, naming the asked size, when a side is not a finite number,
// is longer than MAX_BAKE_SIDE or the whole is more than MAX_BAKE_PIXELS.
BakeSize client_bake_size(const model::EditorObject& client);

// Whether the document text loads as a played project: JSON, the model reader, and a "Client"
// object (first state) within the bake's bounds. Raises the load's own error when not.
void check_client_project_text(std::string_view text);

}  // namespace morlo::runtime
