// shell/runtime/scene_draw.h — the frame of the played project: the base pass (screens' state, the
// window background, every visible object not held back), the front passes of the dialogs and side
// panels, and draw_client_frame, which runs them in the main loop's order.
#pragma once

#include <optional>

#include "shell/runtime/play_project.h"

namespace morlo::runtime {

void draw_scene(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void draw_client_background(engine::DrawApi& renderer, PlayProject& project);
void draw_thick_line(engine::DrawApi& renderer, double x0, double y0, double x1, double y1, double w,
                     const Rgb& col, double transparency = 1, double corner_radius = 0,
                     const std::optional<ColorSpec>& color_spec = std::nullopt);
void draw_front_modal_object(engine::DrawApi& renderer, EditorObject& o, double base_t, ClientContext& context);

void redraw_friends_chat_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void redraw_change_password_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void redraw_payment_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void redraw_purchase_confirm_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);
void redraw_events_sure_front(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);

// Steps 1 to 11 of the loop's draw: everything of one frame but handing it to the renderer.
void draw_client_frame(engine::DrawApi& renderer, PlayProject& project, ClientContext& context);

}  // namespace morlo::runtime
