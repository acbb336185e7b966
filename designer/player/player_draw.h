// designer/player/player_draw.h — how the standalone player draws a game: the scene wallpaper over the
// whole scene, then the visible lines, triangles, rectangles and textboxes of the current state in
// the model's order, queued on any renderer (the Vulkan window or a test's recording fake).
#pragma once

#include "designer/model/editor_model.h"
#include "designer/model/editor_settings.h"
#include "designer/model/records.h"
#include "shared_engine/draw_api.h"

namespace morlo::player {

inline constexpr double PLAYER_SCENE = 1500.0;

// The project's wallpaper (its colour, fade or texture) over the 1500 x 1500 scene.
void draw_player_background(engine::DrawApi& renderer, const model::EditorSettings& settings);

// One object by its kind, through the scene library's bodies; lists, textures and generic objects are
// not drawn, nor is an object of opacity 0. Normalises the object's layer lists, as every drawing does.
void draw_player_object(engine::DrawApi& renderer, model::EditorObject& object);

// A whole frame's draw calls: the wallpaper, then every object the model lists as visible.
void draw_player_frame(engine::DrawApi& renderer, model::EditorModel& model, const model::EditorSettings& settings);

}  // namespace morlo::player
