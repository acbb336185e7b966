// shared_engine/font_registry.h — finds the font file behind a font id: the registry of imported
// fonts, a built-in table of system fonts and plain file-name guesses, searched in the engine's
// font folders and then the system font folders.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morlo::engine {

// One imported font: its regular face and, when it has one, its bold face (file names only).
struct FontRegistryEntry {
  std::string regular{};
  std::string bold{};  // empty: the regular face serves for bold
};

using FontRegistry = std::map<std::string, FontRegistryEntry>;

// Where fonts are looked for. The engine folder holds assets/fonts (and the registry); its parent's
// assets/fonts and fonts come next; the system folders last, searched with their sub-folders.
struct FontFolders {
  std::filesystem::path engine_dir{};
  std::vector<std::filesystem::path> system_dirs{};
};

// The folders in use: by default the engine's source folder and the platform's system font folders.
const FontFolders& font_folders();
// Replaces the folders (tests, an installed layout); clears the registry cache and the system index.
void set_font_folders(FontFolders folders);
// Another engine folder (an installed or exported layout) with the platform's system folders.
void set_font_engine_dir(const std::filesystem::path& engine_dir);
// Back to the default folders.
void reset_font_folders();

// The font id as every cache keys it: trimmed, lower-cased, "arial" when empty.
std::string normalize_font_id(std::string_view font_type);

// True for a name that stays inside the folder it is joined to: one path component, not "." or
// "..", without separators, drive colons or NUL. Font ids and registry file names pass this check
// before they ever reach the file system.
bool is_plain_file_name(std::string_view name);

// The registry file, assets/fonts/google_fonts_registry.json inside the engine folder.
std::filesystem::path font_registry_path();

// The registry's fonts by normalised id; empty without a usable registry. Re-read only when the
// file's modification time changes.
const FontRegistry& load_google_fonts_registry();

// The registry's ids for the designer's font cycle: "cinzel" first when present, then the others in
// ascending code-point order.
std::vector<std::string> installed_font_ids();

// Every existing file that resolution would accept for the id, best first; the atlas builder moves
// on to the next one when a file cannot be loaded.
std::vector<std::filesystem::path> font_file_candidates(std::string_view font_type, bool bold = false);

// The installed general fonts that lend a font the characters it lacks, best first: DejaVu Sans (its
// bold face first for bold), then the Windows system faces with the widest character sets.
std::vector<std::filesystem::path> fallback_font_files(bool bold = false);

// The first candidate, or absent when no font file is found at all.
std::optional<std::filesystem::path> resolve_font_path(std::string_view font_type, bool bold = false);

}  // namespace morlo::engine
