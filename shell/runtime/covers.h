// shell/runtime/covers.h — store cover images drawn over their placeholder rectangles, and the game
// pages' descriptions laid into their textboxes.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/scene/object_geometry.h"
#include "shell/runtime/play_project.h"

namespace morlo::runtime {

void load_store_cover_textures(PlayProject& project, ClientContext& context);

// The largest monitor's size in pixels when the client starts; zero when not known.
struct ScreenSize {
  int w = 0;
  int h = 0;
};
// The largest scale the view is ever drawn at on that screen: full screen, or the largest window
// its aspect allows there. Never below 1 (the design's own size); 0 when the screen is not known.
double largest_view_scale(const ViewCrop& view, ScreenSize screen);
// The size a w x h image is kept at when it is never drawn larger than bound_w x bound_h pixels:
// the aspect kept, both sides at least the bound's, never larger than the image itself.
std::pair<int, int> fitted_image_size(int w, int h, double bound_w, double bound_h);
// Area-averaged downscale of RGBA pixels (premultiplied while averaging, so transparent pixels lend
// no colour); to_w <= w and to_h <= h.
std::vector<std::uint8_t> downscale_rgba(const std::vector<std::uint8_t>& rgba, int w, int h, int to_w, int to_h);
// Shrinks each decoded cover to what its largest placeholder (the Events cover included) shows at
// `scale`; placeholders of one file keep sharing one image and key. A scale of 0 or less keeps them.
void fit_store_covers(PlayProject& project, double scale);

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
// The covers are decoded at the size the largest view on `screen` can show them (fit_store_covers
// over the project's placeholders), not at their files' size.
StartImages prepare_start_images(const PlayProject& project, const std::filesystem::path& shell_dir,
                                 ScreenSize screen);
// On the main thread: the images join the project and their lines are printed.
void take_start_images(PlayProject& project, ClientContext& context, StartImages images);
// Uploads one texture and keeps it under its key without a copy of the pixels; false when it could
// not (the record then keeps its pixels and draws as before).
using ResidentUpload = std::function<bool(const TextureRecord&)>;
// An image of one colour throughout draws the same at any size from 2 x 2 pixels of it: the record
// is made that (its key marked so), and true is answered.
bool shrink_if_one_colour(TextureRecord& rec);
// Hands the baked background and the covers to the renderer (an image of one colour as 2 x 2) and frees their pixels: only the
// renderer's texture stays. Records that share a key are uploaded once.
void make_textures_resident(PlayProject& project, const ResidentUpload& upload);
void apply_store_descriptions(PlayProject& project, ClientContext& context);
// True when the object is a cover placeholder whose drawing is done by this call.
bool draw_store_cover_if_any(engine::DrawApi& renderer, PlayProject& project, ClientContext& context,
                             const EditorObject& o, bool under_solids);
scene::Aabb rect_corners(const EditorObject& o);
std::string wrap_store_description(std::string_view text, double max_width, double font_size);

}  // namespace morlo::runtime
