// designer/scene/textures.h — texture files named by a project (the scene wallpaper, placed texture
// objects): where they are looked for, and the decoded RGBA8 images kept between frames.
//
// A project is outside input, so a name it holds is only looked for inside the fixed search folders
// (never through "..", an absolute path or a link out of them). Absolute paths are honoured only
// where the host says its paths come from its own user (the designer's file dialog). Images larger
// than the device can hold are refused before they are decoded, and the decoded-image cache keeps at
// most a bounded number of bytes and entries, dropping the least recently used first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared_engine/draw_api.h"

struct VkPhysicalDevice_T;

namespace morlo::scene {

// A decoded image. `key` is the resolved absolute path as text; `rgba` is shared with the cache and
// stays the same buffer while the file is unchanged, so the renderer uploads it once.
struct LoadedTexture {
  std::string key;
  int width = 0;
  int height = 0;
  engine::PixelBuffer rgba;
};

// The smallest largest 2D image every Vulkan device supports; the real limit is installed by
// whoever owns the device (set_texture_limits).
inline constexpr int DEFAULT_MAX_TEXTURE_DIMENSION = 4096;

struct TextureLimits {
  int max_dimension = DEFAULT_MAX_TEXTURE_DIMENSION;  // width and height, each
  std::size_t cache_max_bytes = 256u << 20;
  std::size_t cache_max_entries = 64;
};
void set_texture_limits(const TextureLimits& limits);
TextureLimits texture_limits();
// Takes the largest 2D image size from the device (VkPhysicalDevice) that will upload the
// textures; null leaves the limit as it is. The host that opens the renderer calls it once.
void set_texture_limits_from_device(VkPhysicalDevice_T* physical_device);

// Whether a name that is an absolute path (or a path relative to the working folder) may be used
// as it stands. Off by default: the client and exported games only read their own folders. The
// designer host turns it on, since its texture paths are the files its user picked.
void set_user_texture_paths_allowed(bool allowed);

// The folder the search starts from (U): the designer's folder, or an exported game's folder.
// Defaults to the designer folder of the model library; an empty path goes back to that default.
void set_texture_base_dir(std::filesystem::path dir);
std::filesystem::path texture_base_dir();

// The search folders in order: the project root (else U), U, U/assets/textures,
// U/shared_engine/assets/images, U/assets/images, U/assets.
std::vector<std::filesystem::path> texture_search_roots(const std::optional<std::filesystem::path>& project_root);

// The absolute path of an existing file for a name, or absent. The name is trimmed of blanks and
// then of double quotes at both ends.
std::optional<std::filesystem::path> resolve_texture_path(std::string_view name,
                                                          const std::optional<std::filesystem::path>& project_root = {});

// The decoded image (PNG, JPEG, BMP, GIF and the other formats the image library reads), decoded
// again only when the file's modification time changes. Absent when the name does not resolve, the
// file cannot be decoded, or the image is larger than the device's limit.
std::optional<LoadedTexture> load_texture_rgba(std::string_view name,
                                               const std::optional<std::filesystem::path>& project_root = {});

// An image file decoded to RGBA8 (rows top-down, width x height x 4 bytes).
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// Decodes the file at `path` as it stands (no search, no cache). The header is read first, so an
// image larger than the device's limit is never decoded. Absent on failure, with the image
// library's reason (or the size refusal) in `error` when one is given.
std::optional<DecodedImage> decode_image_file(const std::filesystem::path& path, std::string* error = nullptr);

// Cache upkeep, for tests and for a host that wants its memory back.
std::size_t texture_cache_entries();
std::size_t texture_cache_bytes();
// How many times an image has been decoded in this process.
std::size_t texture_decode_count();
void clear_texture_cache();

}  // namespace morlo::scene
