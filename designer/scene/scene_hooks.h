// designer/scene/scene_hooks.h — what the scene library lends the model: the model's object creation
// sizes new lists and makes their colours solid through hooks, since the model cannot call this
// library directly. Static registration is lost when static libraries are linked, so the client,
// the designer and the exported player call install_scene_hooks() once at start-up.
#pragma once

namespace morlo::scene {

// Installs the list colour and list layout steps of the model's object creation and the bake
// reset of its cloning (model::object_hooks()). Safe to call more than once.
void install_scene_hooks();

}  // namespace morlo::scene
