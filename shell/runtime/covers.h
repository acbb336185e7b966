// shell/runtime/covers.h — store cover images drawn over their placeholder rectangles, and the game
// pages' descriptions laid into their textboxes.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "designer/scene/object_geometry.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

void load_store_cover_textures(PlayProject& project, ClientContext& context);
// Uploads one texture and keeps it under its key without a copy of the pixels; false when it could
// not (the record then keeps its pixels and draws as before).
using ResidentUpload = std::function<bool(const TextureRecord&)>;
// Hands the baked background and the covers to the renderer and frees their pixels: only the
// renderer's texture stays. Records that share a key are uploaded once.
void make_textures_resident(PlayProject& project, const ResidentUpload& upload);
void apply_store_descriptions(PlayProject& project, ClientContext& context);
// True when the object is a cover placeholder whose drawing is done by this call.
bool draw_store_cover_if_any(engine::DrawApi& renderer, PlayProject& project, ClientContext& context,
                             const EditorObject& o, bool under_solids);
scene::Aabb rect_corners(const EditorObject& o);
std::string wrap_store_description(std::string_view text, double max_width, double font_size);

}  // namespace morlo::runtime
