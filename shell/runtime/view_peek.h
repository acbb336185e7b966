// shell/runtime/view_peek.h — what the window needs of the played project before the project is
// loaded: the "Client" object of the first state, read from the start of the document alone, so the
// window and the renderer can start while the whole document is read and patched on a worker.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::runtime {

// A project of the document's scene size (as far as the root shows it before its model) whose model
// holds only the first state's "Client" object (read by the model's own reader), with the view and
// the Client colour set from it as the load sets them. Of the document only that object is built;
// the values read on the way are passed over, and nothing after the object is read. Absent when the
// root is no map, when the document does not show that object before the first state's objects end,
// when what it shows nests deeper than MAX_JSON_DEPTH (common/json.h) or is malformed, or when the
// object does not read; the caller then loads the whole project first, and that load says why.
std::unique_ptr<PlayProject> peek_client_view(std::string_view text, ClientContext& context);

}  // namespace morlo::runtime
