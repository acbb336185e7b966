// designer/scene/friends_search.h — the friends-search list: its four modes, the rows each mode shows,
// the base snapshot of the user's friends, scrolling any list by whole rows with its scroll bar, and
// the horizontal layout of the toolbar's buttons. The client's friends panel and the designer's play
// mode share these routines; the list drawing draws the toolbar from the same geometry.
//
// Modes: "base" shows the friends; "add" the directory people who match the query and are not
// friends yet; "search" and "delete" the friends that match the query. The friends rows live in the
// list's base snapshot (`list_friends_base_items`), taken when the list leaves base mode.
#pragma once

#include <array>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/color_spec.h"
#include "designer/model/records.h"

namespace morlo::scene {

using model::EditorObject;
using model::TextRows;

inline constexpr std::array<std::string_view, 4> MODES = {"base", "add", "search", "delete"};

inline constexpr Rgb TOOLBAR_BTN_FILL = {0.58, 0.58, 0.6};
inline constexpr Rgb TOOLBAR_BTN_BORDER = {0.2, 0.2, 0.22};
inline constexpr Rgb TOOLBAR_BTN_TEXT = {0.0, 0.0, 0.0};
inline constexpr double TOOLBAR_TEXTBOX_PAD = 5.0;

// Run-time members of a list object (EditorObject::extras), never saved with the project.
// The friend codes (upper case) picked in add mode for friend requests: a JSON list of texts.
inline constexpr std::string_view FRIENDS_SELECTED_EXTRA = "list_friends_selected";
// The status line the client's friends screen shows above the list: a JSON text.
inline constexpr std::string_view FRIENDS_STATUS_EXTRA = "list_friends_status";
// What the client's friends screen shows in the body of a list without rows: a JSON text, one line
// per "\n", each fitted to the list's width.
inline constexpr std::string_view FRIENDS_EMPTY_EXTRA = "list_friends_empty";
// The mode the shown rows were last built for; tells an empty snapshot of a user without friends
// from one not taken yet (rows set directly in base mode are the friends, search results are not).
inline constexpr std::string_view FRIENDS_ROWS_MODE_EXTRA = "_friends_rows_mode";

// The mode trimmed and lower-cased when it is one of MODES, else "base".
std::string normalize_mode(std::string_view mode);
// The list's title in a mode: the same in every mode and for every query.
std::string_view mode_title(std::string_view mode, std::string_view query);

// ---- toolbar layout ------------------------------------------------------------------------------------

struct ToolbarBoxSize {
  double w = 0;
  double h = 0;
};
// A toolbar text box around a label drawn at max(11, fs - 1): its ink plus `pad` on every side,
// at least 24 x 18.
ToolbarBoxSize textbox_chrome_size(std::string_view text, double fs, std::string_view font = "arial",
                                   bool bold = true, double pad = TOOLBAR_TEXTBOX_PAD);

// Left and right x of one toolbar box.
struct XRange {
  double x0 = 0;
  double x1 = 0;
  double width() const { return x1 - x0; }
  bool operator==(const XRange&) const = default;
};

struct ToolbarLayoutOptions {
  std::string_view font = "arial";
  double pad = 8;
  double gap = 8;
  double h_pad = TOOLBAR_TEXTBOX_PAD;
};

// "Add +", "Search" and "Delete" from the panel's left edge; shrunk together (never below 45 %) when
// they would pass the right padding.
std::array<XRange, 3> base_toolbar_btn_xs(double x0, double w, double fs, const ToolbarLayoutOptions& options = {});
double back_btn_width(double fs, std::string_view font = "arial");
// "Back", the query field and "Add" of add mode.
std::array<XRange, 3> add_mode_toolbar_xs(double x0, double w, double fs, const ToolbarLayoutOptions& options = {});

// ---- rows -------------------------------------------------------------------------------------------------

// Copies of the shown rows become the base snapshot.
void snapshot_base_items(EditorObject& o);
// The friends rows: the snapshot, or while none has been taken, the rows shown in base mode.
TextRows base_items_of(const EditorObject& o);
// The friend codes (trimmed, upper case) of rows with at least two cells.
std::set<std::string> friend_codes_set(const TextRows& rows);
// The directory as rows of user name and ten-digit friend code.
TextRows sample_directory_rows(int max_n = 100);
// Directory people matching a non-empty query who are not among the friends.
TextRows filter_add_rows(const TextRows& friends_rows, std::string_view query);
// Friends matching the query (all of them for an empty one).
TextRows filter_search_rows(const TextRows& friends_rows, std::string_view query);

// ---- scrolling (any list) -----------------------------------------------------------------------------------

int list_max_scroll(EditorObject& o);
void clamp_list_scroll(EditorObject& o);
// Moves the first shown row; false (and nothing) for null or an object that is not a list.
bool scroll_list_by(EditorObject* o, int delta_rows);

struct ScrollbarGeom {
  double track_x = 0, track_y0 = 0, track_y1 = 0, track_h = 0;
  double thumb_y0 = 0, thumb_y1 = 0, thumb_h = 0;
  int max_scroll = 0;
  int scroll = 0;
  double body_top = 0, body_h = 0;
  double x0 = 0, w = 0;
};
// Absent when there is nothing to scroll (and the list is at the top), or for a non-list.
std::optional<ScrollbarGeom> list_scrollbar_geom(EditorObject* o);
// Sets the first row from a position 0..1 along the track (halves to even); true when it changed.
bool scroll_list_to_frac(EditorObject& o, double frac);

// ---- modes ---------------------------------------------------------------------------------------------------

enum class ScrollReset { Clamp, ToTop };

// Rebuilds the title and the shown rows for the mode and query.
void apply_mode_to_list(EditorObject& o, ScrollReset scroll = ScrollReset::Clamp);
// Switches mode: picks cleared, query emptied (and focused in every mode but base), rows rebuilt.
void set_mode(EditorObject& o, std::string_view mode);
void set_query(EditorObject& o, std::string_view query);
// Adds a directory row to the friends; false for a row of fewer than two cells or a known code.
bool add_row_to_friends(EditorObject& o, const std::vector<std::string>& row);

// The picked codes of add mode, trimmed and upper-cased, empty ones dropped.
std::set<std::string> picked_friend_codes(const EditorObject& o);

}  // namespace morlo::scene
