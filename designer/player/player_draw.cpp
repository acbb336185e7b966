// designer/player/player_draw.cpp — the player's frame: the scene library's wallpaper and bodies, in
// the model's visible order, so an exported game looks as it did in the designer.
#include "designer/player/player_draw.h"

#include "designer/scene/shape_draw.h"
#include "designer/scene/textbox_draw.h"

namespace morlo::player {

void draw_player_background(engine::DrawApi& renderer, const model::EditorSettings& settings) {
  scene::draw_scene_background(renderer, &settings);
}

void draw_player_object(engine::DrawApi& renderer, model::EditorObject& object) {
  if (object.kind == model::KIND_LINE) {
    scene::draw_line(renderer, object);
  } else if (object.kind == model::KIND_TRIANGLE) {
    scene::draw_triangle(renderer, object);
  } else if (object.kind == model::KIND_RECTANGLE) {
    scene::draw_rectangle(renderer, object);
  } else if (object.kind == model::KIND_TEXTBOX) {
    scene::draw_textbox(renderer, object);
  }
}

void draw_player_frame(engine::DrawApi& renderer, model::EditorModel& model, const model::EditorSettings& settings) {
  draw_player_background(renderer, settings);
  for (model::EditorObject* object : model.visible_objects()) draw_player_object(renderer, *object);
}

}  // namespace morlo::player
