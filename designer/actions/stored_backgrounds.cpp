// designer/actions/stored_backgrounds.cpp — baking, writing and cataloguing stored backgrounds.
#include "designer/actions/stored_backgrounds.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <stdexcept>
#include <system_error>

#if __has_include(<stb_image_write.h>)
#include <stb_image_write.h>
#else
#include <stb/stb_image_write.h>
#endif

#include "common/files.h"
#include "common/log.h"
#include "common/numbers.h"
#include "designer/actions/rgb_edits.h"
#include "designer/model/designer_paths.h"
#include "designer/model/text_rules.h"

namespace morlo::actions {
namespace fs = std::filesystem;

namespace {

// Turns a colour or fade into a PNG in the store folder and keeps a JSON catalog of those
// pictures. Storing cleans the colour, bakes its pixels, encodes and writes the PNG, and only then
// adds a catalog entry and updates the settings, so a failed bake leaves both as they were.
// Listing goes the other way, from catalog entries to the files that still exist. The replaceable
// clock is the one piece of state kept in memory; it is allocated once and not freed, so it stays
// usable while other statics are destroyed.
LocalTimeSource& time_source() {
  static auto* source = new LocalTimeSource;
  return *source;
}

// An empty source tests false and falls through to the system clock, which is how installing null
// restores it.
std::tm local_now() {
  if (const LocalTimeSource& source = time_source()) return source();
  std::time_t now = std::time(nullptr);
  std::tm local{};
#ifdef _WIN32
  // The two platforms take these arguments in opposite order; both fill the caller's struct
  // instead of a shared static one.
  localtime_s(&local, &now);
#else
  localtime_r(&now, &local);
#endif
  return local;
}

// With a four-digit year this is 15 characters, well inside the buffer, and such stamps sort by
// time when compared as text.
std::string stamp(const std::tm& t) {
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d_%H%M%S", &t);
  return text;
}

Json empty_catalog() { return Json{{"version", 1}, {"items", Json::array()}}; }

fs::path catalog_path() { return store_dir() / std::string(STORED_CATALOG_FILE); }

// The part after the last separator of either system, as a stored name may come from either.
std::string base_name(std::string_view value) {
  auto cut = value.find_last_of("/\\");
  return std::string(cut == std::string_view::npos ? value : value.substr(cut + 1));
}

// weakly_canonical accepts a path whose tail does not exist yet. If it fails, the plain absolute
// path is returned, from the overload that may throw.
fs::path resolved(const fs::path& path) {
  std::error_code ec;
  fs::path out = fs::weakly_canonical(fs::absolute(path, ec), ec);
  return ec ? fs::absolute(path) : out;
}

// The clamp must come before the cast, since converting a double outside the byte's range is
// undefined: 1.02 scales to 260.1 and ends as 255.
std::uint8_t channel_byte(double v) {
  double scaled = round_half_even(v * 255.0);
  return static_cast<std::uint8_t>(std::clamp(scaled, 0.0, 255.0));
}

// Maps a point of the unit square (u rightwards, v downwards) to a place along the fade. DRev
// gives 0 at the top right (u 1, v 0) and 1 at the bottom left (u 0, v 1). The return after the
// switch covers a value outside the enum.
double fade_t(FadeDirection direction, double u, double v) {
  switch (direction) {
    case FadeDirection::H: return u;
    case FadeDirection::HRev: return 1.0 - u;
    case FadeDirection::V: return v;
    case FadeDirection::VRev: return 1.0 - v;
    case FadeDirection::D: return (u + v) / 2.0;
    case FadeDirection::DRev: return (1.0 - u + v) / 2.0;
  }
  return u;
}

// The first free "<base>.png", "<base>_2.png", ... in the store folder.
std::string free_file_name(const fs::path& dir, const std::string& base) {
  std::error_code ec;
  std::string name = base + ".png";
  // With bg.png and bg_2.png present the answer is bg_3.png. An error from exists reads as "not
  // there", so the loop ends instead of throwing.
  for (int n = 2; fs::exists(dir / name, ec); ++n) name = base + "_" + std::to_string(n) + ".png";
  return name;
}

}  // namespace

namespace detail {

std::string slug(std::string_view name) {
  std::string out;
  // The bytes are taken as unsigned because isspace and isalnum are undefined for negative values.
  // " My Sky! " becomes "my_sky".
  for (unsigned char c : model::trim(name)) {
    if (std::isspace(c)) {
      out += '_';
    } else if (c < 0x80 && (std::isalnum(c) || c == '_' || c == '-')) {
      out += static_cast<char>(std::tolower(c));
    }
  }
  // Only ASCII has been kept, so the cut cannot split a multi-byte character.
  if (out.size() > 40) out.resize(40);
  return out.empty() ? "bg" : out;
}

void bake_background(const ColorSpec& colour, std::vector<std::uint8_t>& rgba) {
  constexpr int n = STORED_BACKGROUND_SIZE;
  rgba.resize(static_cast<std::size_t>(n) * n * 4);
  std::span<const Rgb> stops(colour.stops);
  for (int y = 0; y < n; ++y) {
    // Sampling is at pixel centres, so v runs from 0.5/512 to 511.5/512 and the first and last
    // rows are equally far from the ends of the fade.
    const double v = (y + 0.5) / n;
    std::uint8_t* row = rgba.data() + static_cast<std::size_t>(y) * n * 4;
    for (int x = 0; x < n; ++x) {
      const Rgb c = colour.is_fade() ? sample_stops(stops, fade_t(colour.direction, (x + 0.5) / n, v))
                                     : sample_stops(stops, 0.0);
      row[x * 4 + 0] = channel_byte(c[0]);
      row[x * 4 + 1] = channel_byte(c[1]);
      row[x * 4 + 2] = channel_byte(c[2]);
      row[x * 4 + 3] = 255;
    }
  }
}

std::string encode_png(int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The encoder gets a bare pointer and reads width * height * 4 bytes from it, so the size has to
  // be proved here.
  if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) {
    throw std::runtime_error("picture size does not match its pixels");
  }
  std::string bytes;
  // Captures nothing, so it converts to the plain function pointer stb needs; the output string
  // travels through the context argument.
  auto append = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
  };
  if (stbi_write_png_to_func(append, &bytes, width, height, 4, rgba.data(), width * 4) == 0 || bytes.empty()) {
    throw std::runtime_error("PNG encoding failed");
  }
  return bytes;
}

}  // namespace detail

void set_local_time_source(LocalTimeSource source) { time_source() = std::move(source); }

fs::path store_dir() { return model::designer_dir() / "assets" / "textures"; }

// A failure to create the folder is not reported here; it surfaces when a file is then written.
fs::path ensure_store() {
  fs::path dir = store_dir();
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

Json load_catalog() {
  ensure_store();
  const fs::path path = catalog_path();
  JsonFileRead read = read_json_file(path);
  if (!read.exists) {
    Json fresh = empty_catalog();
    // The caller can work with the empty catalog even if it could not be saved, so a failed write
    // is only logged.
    try {
      save_catalog(fresh);
    } catch (const std::exception& e) {
      log_line("bg", std::string("catalog write failed: ") + e.what());
    }
    return fresh;
  }
  if (!read.ok || !read.value.is_object()) {
    // Its entries may still be wanted: keep the file, and write a new one only when something is stored.
    auto aside = move_aside(path);
    log_line("bg", "unreadable catalog moved aside to " + (aside ? aside->string() : std::string("(failed)")));
    return empty_catalog();
  }
  Json catalog = std::move(read.value);
  // Callers index and insert into items without checking, so an object lacking a proper array is
  // given an empty one.
  if (!catalog.contains("items") || !catalog["items"].is_array()) catalog["items"] = Json::array();
  return catalog;
}

void save_catalog(const Json& catalog) {
  ensure_store();
  write_json_atomic(catalog_path(), catalog, 2);
}

std::vector<fs::path> list_stored_paths() {
  const Json catalog = load_catalog();
  const fs::path dir = store_dir();
  std::vector<fs::path> out;
  for (const Json& item : catalog["items"]) {
    if (!item.is_object()) continue;
    const Json* value = nullptr;
    // A string "file" wins; "path" is read when "file" is missing or not a string.
    if (item.contains("file") && item["file"].is_string()) value = &item["file"];
    else if (item.contains("path") && item["path"].is_string()) value = &item["path"];
    if (value == nullptr) continue;
    const std::string stored = value->get<std::string>();
    const std::string name = base_name(model::trim(stored));
    // "." and ".." hold no separator, so base_name lets them through, yet they would name the
    // folder itself or its parent.
    if (name.empty() || name == "." || name == "..") continue;
    std::error_code ec;
    fs::path file = dir / name;
    // An entry whose file is gone is skipped but stays in the catalog.
    if (fs::is_regular_file(file, ec)) out.push_back(resolved(file));
  }
  return out;
}

std::optional<fs::path> store_background(const ColorSpec& colour, model::EditorSettings* settings,
                                         std::optional<std::string> name) {
  ColorSpec spec = colour;
  // front() below and the sampling need at least one stop.
  if (spec.stops.empty()) spec.stops.push_back(FALLBACK_RGB);
  for (Rgb& stop : spec.stops) {
    // Infinities and NaN become 0, as clamp would pass NaN on to the byte conversion.
    for (double& c : stop) c = std::isfinite(c) ? std::clamp(c, 0.0, 1.0) : 0.0;
  }
  const bool fade = spec.is_fade();
  const std::string kind = fade ? "fade" : "solid";
  const Rgb solid = spec.stops.front();
  // Taken once, so the default file name and the entry's created field carry the same time.
  const std::string created = stamp(local_now());
  const std::string base = detail::slug(name ? *name : "bg_" + kind + "_" + created);

  fs::path file;
  try {
    const fs::path dir = ensure_store();
    std::vector<std::uint8_t> rgba;
    detail::bake_background(spec, rgba);
    file = dir / free_file_name(dir, base);
    write_file_atomic(file, detail::encode_png(STORED_BACKGROUND_SIZE, STORED_BACKGROUND_SIZE, rgba));
  } catch (const std::exception& e) {
    log_line("bg", std::string("store bake failed: ") + e.what());
    return std::nullopt;
  }

  const fs::path absolute = resolved(file);
  try {
    // If the old catalog was unreadable, load_catalog has moved it aside by now, so the save below
    // starts a new one.
    Json catalog = load_catalog();
    Json entry{{"name", base},
               {"file", file.filename().string()},
               {"kind", kind},
               {"solid", Json::array({solid[0], solid[1], solid[2]})},
               {"created", created}};
    Json& items = catalog["items"];
    items.insert(items.begin(), std::move(entry));
    save_catalog(catalog);
  } catch (const std::exception& e) {
    // The PNG is there and the folder scan lists it; only its catalog entry is missing.
    log_line("bg", std::string("catalog write failed: ") + e.what());
  }

  // Reached even when the catalog write failed, because the PNG itself exists.
  if (settings != nullptr) {
    settings->scene_background_texture = absolute.string();
    settings->scene_background_mode = "texture";
    settings->scene_background_color = solid;
    // A solid colour clears the spec, so an earlier fade does not linger in the settings.
    settings->scene_background_color_spec = fade ? std::optional<ColorSpec>(spec) : std::nullopt;
  }
  log_line("bg", "stored background -> " + absolute.string());
  return absolute;
}

std::optional<fs::path> store_background_from_session(Session& session, model::EditorSettings* settings,
                                                      std::optional<std::string> name) {
  ColorSpec colour;
  try {
    // If the session's colour cannot be packed, the draft's 0 to 255 values are stored as a solid
    // colour instead.
    colour = packed_rgb_result(session);
  } catch (const std::exception&) {
    colour = ColorSpec::solid(rgb01_from_255(session.rgb_draft));
  }
  return store_background(colour, settings, std::move(name));
}

}  // namespace morlo::actions
