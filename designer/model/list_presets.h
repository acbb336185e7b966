// designer/model/list_presets.h — the three types of list object (friends list, friends list with a
// search toolbar, dropdown), the preset each type imposes, the rows that seed a new dropdown, friend
// codes, and the sample friends directory that new friends lists take their preview rows from.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "designer/model/records.h"

namespace morlo::model {

inline constexpr std::string_view LIST_TYPE_FRIENDS = "friends";
inline constexpr std::string_view LIST_TYPE_FRIENDS_SEARCH = "friends_search";
inline constexpr std::string_view LIST_TYPE_DROPDOWN = "dropdown";
inline constexpr std::array<std::string_view, 3> LIST_TYPE_CHOICES = {
    LIST_TYPE_FRIENDS, LIST_TYPE_FRIENDS_SEARCH, LIST_TYPE_DROPDOWN};

// The row limit of a list whose preset names none.
inline constexpr int LIST_MAX_FRIENDS = 100;

inline constexpr std::array<std::string_view, 4> FRIENDS_SEARCH_MODES = {"base", "add", "search", "delete"};

// The rows of a new dropdown, in order; "1920x1080" is selected at first.
inline constexpr std::array<std::string_view, 16> COMMON_RESOLUTIONS = {
    "3840x2160", "3440x1440", "2560x1440", "2560x1080", "1920x1200", "1920x1080", "1680x1050", "1600x900",
    "1536x864",  "1440x900",  "1366x768",  "1280x1024", "1280x800",  "1280x720",  "1024x768",  "800x600"};
inline constexpr std::string_view DEFAULT_RESOLUTION = "1920x1080";

struct ListTypePreset {
  std::string_view list_type;
  std::string_view title;
  std::span<const std::string_view> columns;
  int max_items = LIST_MAX_FRIENDS;
  bool show_title = true;
  bool show_header = true;
  std::optional<int> collapsed_rows;  // rows shown while closed; only a dropdown has it
};

// One preset per type, in LIST_TYPE_CHOICES order.
std::span<const ListTypePreset> list_type_presets();
// The preset of a normalised type, or nullptr.
const ListTypePreset* find_list_type_preset(std::string_view list_type);

// Trimmed and lower-cased; aliases of the dropdown and friends-search types map to them and
// everything else (empty included) is "friends".
std::string normalize_list_type(std::string_view list_type);
bool is_friends_search_list(const EditorObject& object);
// Trimmed and lower-cased; anything but the four modes is "base".
std::string normalize_friends_search_mode(std::string_view mode);

// Rewrites a list from its type's preset: title, columns, shown rows, row limit, scroll and
// selection clamps, and the per-type reset of the dropdown and friends-search state. Without a type
// the object's own `list_type` is used.
void apply_list_type_preset(EditorObject& object, std::optional<std::string_view> list_type = std::nullopt);

// Any text to a 10-digit friend code: its first ten digits, or its digits padded with leading
// zeros, or (with no digits) |seed| modulo 10^10 in ten digits.
std::string normalize_friend_code(std::string_view raw, long long seed = 0);

struct SampleFriend {
  std::string_view username;
  std::string_view friend_code;
};

// The fixed sample directory: 100 made-up handles and distinct 10-digit codes, in a fixed order.
extern const std::array<SampleFriend, 100> SAMPLE_FRIENDS;

// Up to max_n rows [user name, friend code] from the sample directory (none for max_n <= 0).
TextRows build_friends_list_items(int max_n = LIST_MAX_FRIENDS);

// The ten numbered rows ("Friend 1", "1111111111" ...) that stand in for a directory that cannot be
// read. The directory is compiled in, so build_friends_list_items never needs them; other callers
// that load a directory of their own may.
TextRows generated_friends_list_items(int max_n = 10);

}  // namespace morlo::model
