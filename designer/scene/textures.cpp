// designer/scene/textures.cpp — texture lookup inside the search folders and the bounded decoded-image cache.
#include "designer/scene/textures.h"

#include <stb_image.h>
#include <vulkan/vulkan.h>

#include <algorithm>
#include <cstdint>
#include <list>
#include <map>
#include <system_error>
#include <utility>

#include "designer/model/designer_paths.h"
#include "designer/model/text_rules.h"
#include "designer/scene/scene_log.h"

namespace morlo::scene {
namespace fs = std::filesystem;

namespace {

// Turns a texture name into RGBA pixels: resolve_texture_path finds the file, load_texture_rgba
// takes its pixels from the cache or has decode_image_file read them, and evict_to_limits then
// drops the least recently used images. Entries are keyed by resolved path and served only while
// the file's modification time is unchanged. The map, the use order and the byte total must change
// together, because each entry holds an iterator into the use order and eviction finds entries
// through that list.
struct CacheEntry {
  fs::file_time_type mtime;
  int width = 0;
  int height = 0;
  engine::PixelBuffer rgba;
  std::list<std::string>::iterator lru;  // position in the use order, newest first
};

// Process-wide and unlocked, like every other drawing cache: textures are drawn on one thread.
struct TextureState {
  TextureLimits limits;
  bool user_paths_allowed = false;
  std::optional<fs::path> base_dir;
  std::map<std::string, CacheEntry, std::less<>> cache;
  std::list<std::string> use_order;
  // The sum of entry_bytes over the cache; each insertion and removal has to adjust it.
  std::size_t bytes = 0;
  // Counts successful decodes, not cache hits; clearing the cache leaves it alone.
  std::size_t decodes = 0;
};

TextureState& state() {
  static TextureState s;
  return s;
}

bool regular_file(const fs::path& p) {
  std::error_code ec;
  // The error_code form makes a missing or unreadable path count as no file instead of throwing.
  return fs::is_regular_file(p, ec);
}

// The canonical form of an existing path, or empty.
fs::path canonical_or_empty(const fs::path& p) {
  std::error_code ec;
  fs::path out = fs::canonical(p, ec);
  return ec ? fs::path() : out;
}

// True when `inner` (canonical) lies inside `root` (canonical).
bool lies_inside(const fs::path& inner, const fs::path& root) {
  // Compares whole components, so "/a/textures" does not count as inside "/a/tex", as a string
  // prefix test would have it.
  auto r = root.begin();
  auto i = inner.begin();
  for (; r != root.end(); ++r, ++i) {
    if (r->empty()) continue;  // a trailing separator
    if (i == inner.end() || *i != *r) return false;
  }
  return true;
}

std::size_t entry_bytes(const CacheEntry& e) { return e.rgba ? e.rgba->size() : 0; }

void drop_entry(TextureState& s, std::map<std::string, CacheEntry, std::less<>>::iterator it) {
  // The size and the list position are read from the entry, so the map erase has to come last.
  s.bytes -= entry_bytes(it->second);
  s.use_order.erase(it->second.lru);
  s.cache.erase(it);
}

void evict_to_limits(TextureState& s) {
  while (!s.use_order.empty() &&
         (s.cache.size() > s.limits.cache_max_entries || s.bytes > s.limits.cache_max_bytes)) {
    // Relies on each listed key being in the map; erasing the end iterator would be undefined.
    drop_entry(s, s.cache.find(s.use_order.back()));
  }
}

}  // namespace

void set_texture_limits(const TextureLimits& limits) {
  TextureState& s = state();
  s.limits = limits;
  s.limits.max_dimension = std::max(1, s.limits.max_dimension);
  // Lower cache limits take effect at once; max_dimension is tested only when a file is decoded.
  evict_to_limits(s);
}

TextureLimits texture_limits() { return state().limits; }

void set_texture_limits_from_device(VkPhysicalDevice_T* physical_device) {
  if (physical_device == nullptr) return;
  VkPhysicalDeviceProperties properties{};
  vkGetPhysicalDeviceProperties(physical_device, &properties);
  if (properties.limits.maxImageDimension2D == 0) return;
  // Starts from the current limits, so the cache limits set earlier survive.
  TextureLimits limits = state().limits;
  // Capped at 2^30 so that the unsigned device value fits an int.
  limits.max_dimension = static_cast<int>(std::min<std::uint32_t>(properties.limits.maxImageDimension2D, 1u << 30));
  set_texture_limits(limits);
}

void set_user_texture_paths_allowed(bool allowed) { state().user_paths_allowed = allowed; }

void set_texture_base_dir(fs::path dir) {
  if (dir.empty()) {
    state().base_dir.reset();
  } else {
    state().base_dir = std::move(dir);
  }
}

fs::path texture_base_dir() {
  const TextureState& s = state();
  return s.base_dir ? *s.base_dir : model::designer_dir();
}

std::vector<fs::path> texture_search_roots(const std::optional<fs::path>& project_root) {
  const fs::path u = texture_base_dir();
  // The order is the priority, as the first match wins. Without a project root the base folder
  // simply stands twice.
  return {project_root && !project_root->empty() ? *project_root : u,
          u,
          u / "assets" / "textures",
          u / "shared_engine" / "assets" / "images",
          u / "assets" / "images",
          u / "assets"};
}

std::optional<fs::path> resolve_texture_path(std::string_view name, const std::optional<fs::path>& project_root) {
  std::string_view text = model::trim(name);
  while (!text.empty() && text.front() == '"') text.remove_prefix(1);
  while (!text.empty() && text.back() == '"') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const fs::path wanted(text);

  // When allowed, the name is first tried as an ordinary path, relative to the working directory,
  // and the root test below does not apply.
  if (state().user_paths_allowed && regular_file(wanted)) {
    std::error_code ec;
    fs::path absolute = fs::absolute(wanted, ec);
    // Normalised as text only, so links stay in the path, while names found below a root come back
    // canonical.
    if (!ec) return absolute.lexically_normal();
  }

  // The name as a path below each root, then its last component alone; a candidate that leaves
  // its root (through "..", an absolute name or a link) is not looked at.
  const fs::path last = wanted.filename();
  // For "ui/wood.png" each root is tried with "ui/wood.png" and then "wood.png" before the next
  // root, so a bare match in an earlier root beats the full path in a later one.
  for (const fs::path& root : texture_search_roots(project_root)) {
    const fs::path canonical_root = canonical_or_empty(root);
    if (canonical_root.empty()) continue;
    // Appending an absolute path to a root would yield the absolute path itself, so such a name is
    // tried by its last component only.
    for (const fs::path& candidate : {wanted.is_absolute() ? fs::path() : root / wanted, root / last}) {
      if (candidate.empty() || last.empty() || !regular_file(candidate)) continue;
      const fs::path resolved = canonical_or_empty(candidate);
      if (!resolved.empty() && lies_inside(resolved, canonical_root)) return resolved;
    }
  }
  return std::nullopt;
}

std::optional<LoadedTexture> load_texture_rgba(std::string_view name, const std::optional<fs::path>& project_root) {
  const auto path = resolve_texture_path(name, project_root);
  if (!path) return std::nullopt;
  std::error_code ec;
  const fs::file_time_type mtime = fs::last_write_time(*path, ec);
  if (ec) return std::nullopt;

  TextureState& s = state();
  const std::string key = path->string();
  if (auto it = s.cache.find(key); it != s.cache.end()) {
    // Tests for a different time, not a newer one, so a file replaced by an older copy is also
    // reloaded.
    if (it->second.mtime == mtime) {
      // splice moves the list node itself, so the entry's stored iterator stays valid.
      s.use_order.splice(s.use_order.begin(), s.use_order, it->second.lru);
      return LoadedTexture{key, it->second.width, it->second.height, it->second.rgba};
    }
    // Dropped before decoding, so the old picture does not linger if the new file fails to decode.
    drop_entry(s, it);
  }

  std::string error;
  std::optional<DecodedImage> image = decode_image_file(*path, &error);
  if (!image) {
    if (!error.empty()) scene_log("scene_background", "failed to load " + key + ": " + error);
    // Failures are not cached; the next call tries the file again.
    return std::nullopt;
  }
  const int w = image->width;
  const int h = image->height;
  std::vector<std::uint8_t> bytes = std::move(image->rgba);

  LoadedTexture out{key, w, h, engine::make_pixel_buffer(std::move(bytes))};
  // Pushed first, because the entry stores begin() as its own position.
  s.use_order.push_front(key);
  CacheEntry entry{mtime, w, h, out.rgba, s.use_order.begin()};
  // Counted before the entry is moved into the map.
  s.bytes += entry_bytes(entry);
  s.cache.emplace(key, std::move(entry));
  // The image just loaded is the newest, so it goes last; one larger than the whole budget is
  // still returned, only not kept.
  evict_to_limits(s);
  return out;
}

std::optional<DecodedImage> decode_image_file(const fs::path& path, std::string* error) {
  const auto fail = [error](std::string reason) -> std::optional<DecodedImage> {
    if (error != nullptr) *error = std::move(reason);
    return std::nullopt;
  };
  TextureState& s = state();
  const std::string name = path.string();
  int w = 0;
  int h = 0;
  int channels = 0;
  // Reads only the image's header, so an oversized picture is refused before its pixels are
  // allocated.
  if (stbi_info(name.c_str(), &w, &h, &channels) == 0) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "unknown image format");
  }
  // The empty reason makes load_texture_rgba fail without a log line.
  if (w < 1 || h < 1) return fail("");
  if (w > s.limits.max_dimension || h > s.limits.max_dimension) {
    return fail("image " + std::to_string(w) + "x" + std::to_string(h) + " is larger than the device limit of " +
                std::to_string(s.limits.max_dimension));
  }
  // The final 4 forces RGBA output; channels reports what the file itself holds.
  stbi_uc* pixels = stbi_load(name.c_str(), &w, &h, &channels, 4);
  if (pixels == nullptr) {
    const char* reason = stbi_failure_reason();
    return fail(reason ? reason : "decoding failed");
  }
  ++s.decodes;
  // Widened before multiplying: 30000 x 30000 x 4 is 3.6 billion, too much for a 32-bit int.
  const std::size_t size = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
  DecodedImage out{w, h, std::vector<std::uint8_t>(pixels, pixels + size)};
  // The pixels were copied into the vector above, so stb's own buffer can be released.
  stbi_image_free(pixels);
  if (w < 1 || h < 1) return fail("");
  return out;
}

std::size_t texture_cache_entries() { return state().cache.size(); }
std::size_t texture_cache_bytes() { return state().bytes; }
std::size_t texture_decode_count() { return state().decodes; }

void clear_texture_cache() {
  TextureState& s = state();
  // Map and list are emptied together, as the entries point into the list; limits and folders stay
  // as set.
  s.cache.clear();
  s.use_order.clear();
  s.bytes = 0;
}

}  // namespace morlo::scene
