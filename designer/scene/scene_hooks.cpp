// designer/scene/scene_hooks.cpp — installs the scene library's steps into the model's object hooks.
#include "designer/scene/scene_hooks.h"

#include "designer/model/object_ops.h"
#include "designer/scene/list_layout.h"
#include "designer/scene/object_bake.h"

namespace morlo::scene {

void install_scene_hooks() {
  model::ObjectHooks& hooks = model::object_hooks();
  hooks.ensure_list_colors = [](model::EditorObject& o) { ensure_list_colors(o); };
  hooks.list_metrics = [](model::EditorObject& o) { list_metrics(o); };
  install_object_bake_hooks();
}

}  // namespace morlo::scene
