// shell/runtime/dropdowns.h — dropdown lists in play mode (open, pick, close, growing downward with
// the top edge fixed), the resolution a picked row asks for, and the client's own plain list drawing.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include "designer/scene/list_layout.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

bool list_is_dropdown(const EditorObject& o);
scene::ListMetrics client_list_metrics(EditorObject& o);
void list_dropdown_set_open(EditorObject& o, bool want_open);
// (taken, status text or absent)
std::pair<bool, std::optional<std::string>> try_list_dropdown_click(PlayProject& project, ClientContext& context,
                                                                    double sx, double sy);
std::string apply_resolution_choice(ClientContext& context, std::string_view label);
std::optional<std::pair<int, int>> take_pending_resolution(ClientContext& context);
void redraw_open_dropdowns_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void draw_client_list(engine::DrawApi& renderer, EditorObject& o, double base_t);

}  // namespace morlo::runtime
