// designer/scene/object_bake.h — baking an object's look into one transparent RGBA texture on the
// CPU and drawing it as a single textured quad instead of its live layers and glyphs, and the
// bookkeeping that keeps a bake honest: a signature of everything the bake depends on, a stale
// mark that geometry refreshes and colour edits set, and the reset of a clone's bake.
//
// Which kinds may be baked is BAKEABLE_KINDS, and it is empty: no object is ever baked or drawn
// from a bake, every object is drawn live, and only the bookkeeping runs. The rasterisers are what a
// kind placed in the set would use.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "common/json.h"
#include "designer/model/editor_model.h"
#include "designer/model/records.h"
#include "designer/scene/bake_atlas.h"
#include "shared_engine/draw_api.h"

namespace morlo::scene {

using model::EditorModel;
using model::EditorObject;

// The kinds that may be baked: none in this system.
inline constexpr std::array<std::string_view, 0> BAKEABLE_KINDS = {};
bool is_bakeable_kind(std::string_view kind);

// The longest texture edge of a bake, in pixels; bakes are never scaled up.
inline constexpr int BAKE_MAX_EDGE = 512;

inline constexpr std::string_view SCENE_ATLAS_KEY = "atlas:scene_bake";
inline constexpr int SCENE_ATLAS_SIZE = 4096;

// The run-time attachment (EditorObject::attachments) that holds a stored bake. Never saved.
inline constexpr std::string_view BAKE_ATTACHMENT = "_bake";

struct BakeData : model::RuntimeAttachment {
  engine::PixelBuffer rgba;  // tw x th x 4, rows top to bottom
  int tw = 0, th = 0;        // texture size in pixels
  double ww = 0, wh = 0;     // the world size the texture covers
  std::string sig;           // the signature at bake time
};

// 20 hexadecimal digits of the SHA-1 of everything the bake of this object depends on.
std::string object_bake_sig(const EditorObject& o);

// True when a bake was stored (never, with no bakeable kind).
bool bake_object(EditorObject& o);
bool has_valid_bake(const EditorObject& o);
// Marks the bake stale.
void mark_bake_dirty(EditorObject& o);
// Drops a stored bake and marks it stale.
void clear_bake(EditorObject& o);
// Whether the stale mark is set (an absent mark counts as stale).
bool bake_is_dirty(const EditorObject& o);
// The stored bake, or null.
const BakeData* stored_bake(const EditorObject& o);

// Bakes the objects (by ObjectKey) that just left the selection; returns how many were baked.
int bake_objects_leaving_selection(EditorModel* model, std::span<const std::string> leaving_keys);

// Queues the object as one textured quad in the base pass; false when it has no valid bake (the
// caller then draws it live).
bool draw_baked(engine::DrawApi& renderer, const EditorObject& o);

// The process's scene atlas, made on first request.
BakeAtlas& scene_atlas();

// Installs the model's bake-reset hook of object cloning (model::object_hooks().clear_bake).
void install_object_bake_hooks();

// ---- rasterising ------------------------------------------------------------------------------

struct BakeSize {
  double w = 0, h = 0;
  bool operator==(const BakeSize&) const = default;
};
struct BakePixels {
  int w = 0, h = 0;
  double scale = 1.0;
  bool operator==(const BakePixels&) const = default;
};

// The world size a bake of the object covers.
BakeSize bake_world_size(EditorObject& o);
// The texture size for a world size: at most BAKE_MAX_EDGE on the longer side, at least 2 x 2.
BakePixels bake_texture_size(BakeSize world);
// A stored colour entry as RGBA bytes: its primary, values above 1.5 read as 0..255.
std::array<std::uint8_t, 4> bake_color_bytes(const Json& entry);

struct BakedImage {
  std::vector<std::uint8_t> rgba;
  int tw = 0, th = 0;
  double ww = 0, wh = 0;
};
// Rasterises the object whatever BAKEABLE_KINDS says: rectangles and triangles by their layers,
// every other kind as a textbox. Raises when it cannot.
BakedImage rasterize_bake(EditorObject& o);

}  // namespace morlo::scene
