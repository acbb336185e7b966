// designer/actions/stored_backgrounds.h — the library of scene backgrounds shared by every game of
// the designer: a colour or fade baked into a 512 x 512 PNG under the designer's assets/textures,
// recorded newest first in catalog.json there, and listed first by the texture browser.
//
// The catalog is outside input: its entries name files only by base name inside the store folder,
// so a hand-edited or copied catalog can never list a file elsewhere. A catalog that does not parse
// is moved aside and never overwritten; PNGs are written beside their name and renamed into place,
// so the folder scan never meets half a file.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "common/json.h"
#include "designer/model/editor_settings.h"
#include "designer/sprites/session.h"

namespace morlo::actions {

using sprites::Session;

inline constexpr int STORED_BACKGROUND_SIZE = 512;
inline constexpr std::string_view STORED_CATALOG_FILE = "catalog.json";

// designer_dir() / "assets/textures".
std::filesystem::path store_dir();
// The store folder, created when missing.
std::filesystem::path ensure_store();
// The catalog {version, items}. A missing file is written as the empty catalog; a file that does
// not parse, or is no object, is moved aside and an empty catalog comes back in memory only.
Json load_catalog();
// Written through a temporary file renamed over catalog.json. Throws on failure.
void save_catalog(const Json& catalog);
// The stored PNGs that exist, as absolute paths, in catalog order.
std::vector<std::filesystem::path> list_stored_paths();

// Bakes the colour (a solid colour or a fade), writes the PNG, puts its entry first in the catalog
// and, with settings, makes it the scene background texture. The PNG's absolute path, or absent
// when the bake or the write failed (the catalog is then untouched).
std::optional<std::filesystem::path> store_background(const ColorSpec& colour,
                                                      model::EditorSettings* settings = nullptr,
                                                      std::optional<std::string> name = std::nullopt);

// The "Store as Background" button: stores the RGB Values dialog's current colour or fade.
std::optional<std::filesystem::path> store_background_from_session(Session& session,
                                                                   model::EditorSettings* settings = nullptr,
                                                                   std::optional<std::string> name = std::nullopt);

// The local time the file stamps are taken from; tests install a fixed one, null restores the clock.
using LocalTimeSource = std::function<std::tm()>;
void set_local_time_source(LocalTimeSource source);

namespace detail {
// The file base a name gives: trimmed, lower case, blanks as "_", only ASCII letters, digits, "_"
// and "-", at most 40 characters; "bg" when nothing is left.
std::string slug(std::string_view name);
// The 512 x 512 RGBA8 picture of a colour (alpha 255), rows top-down.
void bake_background(const ColorSpec& colour, std::vector<std::uint8_t>& rgba);
// PNG bytes of an RGBA8 picture. Throws when the encoder fails.
std::string encode_png(int width, int height, const std::vector<std::uint8_t>& rgba);
}  // namespace detail

}  // namespace morlo::actions
