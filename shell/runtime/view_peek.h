// shell/runtime/view_peek.h — what the window needs of the played project before the project is
// loaded: the "Client" object of the first state, read from the start of the document alone, so the
// window and the renderer can start while the whole document is read and patched on a worker.
#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "shell/runtime/play_project.h"

namespace morlo::runtime {

// A project of the document's scene size whose model holds only the first state's "Client" object
// (read by the model's own reader), with the view and the Client colour set from it as the load sets
// them. Absent when the document does not show that object before the first state's objects end,
// or when what it shows does not read; the caller then loads the whole project first.
std::unique_ptr<PlayProject> peek_client_view(std::string_view text, ClientContext& context);

}  // namespace morlo::runtime
