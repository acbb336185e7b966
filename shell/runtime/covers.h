// shell/runtime/covers.h — store cover images drawn over their placeholder rectangles, and the game
// pages' descriptions laid into their textboxes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "designer/scene/object_geometry.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

void load_store_cover_textures(PlayProject& project, ClientContext& context);

// The images start-up makes while the window opens: the background baked from a copy of the
// "Client" object and the decoded covers. Made on a worker from copies only (no model, no context);
// the console lines wait for the main thread.
struct StartImages {
  std::optional<TextureRecord> background = {};
  std::map<std::string, TextureRecord, std::less<>> covers = {};
  std::vector<std::string> lines = {};
};
// A copy of the first state's "Client" object, if there is one.
std::optional<EditorObject> client_object_copy(const PlayProject& project);
// Raises what the bake raises (a "Client" too large for any window, say).
StartImages prepare_start_images(std::optional<EditorObject> client, Rgb client_bg,
                                 const std::filesystem::path& shell_dir);
// On the main thread: the images join the project and their lines are printed.
void take_start_images(PlayProject& project, ClientContext& context, StartImages images);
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
