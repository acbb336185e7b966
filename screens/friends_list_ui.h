// screens/friends_list_ui.h — the Friends List panel of the played project: its friends-search lists
// filled from the friends service, their toolbar, rows, query, wheel and scrollbar, and the panel's
// dialogs (the "Are you Sure?" removal, the incoming friend-request popup with its chip, the sending
// of picked requests and the one timed status line).
//
// Everything runs on the UI thread. Mode, query, picks and scroll stay on the list objects; this
// object keeps only the dialogs' state, the status and the scrollbar drag.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/scene/friends_search.h"
#include "designer/scene/list_layout.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"

namespace morlo::services {
class Friends;
struct FriendRequestRow;
}  // namespace morlo::services

namespace morlo::screens {

class ChatUi;
using runtime::EditorObject;

inline constexpr const char* COND_FRIENDS_LIST = "Friends List";
inline constexpr const char* COND_DELETE_CONFIRM = "Friends: Delete Confirm";
inline constexpr const char* COND_INCOMING = "Friends: Incoming Request";
inline constexpr const char* OBJ_DELETE_PANEL = "Friends Delete Panel";
inline constexpr const char* OBJ_DELETE_DIM = "Friends Delete Dim";
inline constexpr const char* OBJ_DELETE_TITLE = "Are you Sure";
inline constexpr const char* OBJ_DELETE_SUB = "Friends Delete Sub";
inline constexpr const char* OBJ_DELETE_YES = "Delete Yes";
inline constexpr const char* OBJ_DELETE_NO = "Delete No";
inline constexpr const char* OBJ_INCOMING_PANEL = "Friends Incoming Panel";
inline constexpr const char* OBJ_INCOMING_TITLE = "Friend Request Title";
inline constexpr const char* OBJ_INCOMING_ACCEPT = "Request Accept";
inline constexpr const char* OBJ_INCOMING_DECLINE = "Request Decline";

inline constexpr const char* MODE_BASE = "base";
inline constexpr const char* MODE_ADD = "add";
inline constexpr const char* MODE_SEARCH = "search";
inline constexpr const char* MODE_DELETE = "delete";

inline constexpr double FRIENDS_STATUS_LIFETIME = 3.5;
inline constexpr std::size_t FRIENDS_QUERY_LIMIT = 48;
// The toolbar's buttons are hit where the list drawing puts them.
inline constexpr double TOOLBAR_MARGIN = 8;
inline constexpr double TOOLBAR_GAP = 8;
inline constexpr double CHIP_W = 28;
inline constexpr double CHIP_H = 22;

inline constexpr Rgb ZEBRA_ROW_A = {0.42, 0.42, 0.45};
inline constexpr Rgb ZEBRA_ROW_B = {0.33, 0.33, 0.36};
inline constexpr Rgb ZEBRA_OLD_ROW_A = {0.2, 0.2, 0.22};
inline constexpr Rgb ZEBRA_OLD_ROW_B = {0.15, 0.15, 0.17};
inline constexpr double ZEBRA_TOLERANCE = 0.025;

inline constexpr Rgb DIALOG_INK = {0.95, 0.95, 0.97};
inline constexpr Rgb DIALOG_FILL = {0.31, 0.32, 0.31};
inline constexpr Rgb STATUS_GREEN = {0.15, 0.75, 0.35};
inline constexpr Rgb STATUS_RED = {0.86, 0.24, 0.24};

// What a list without rows shows in its body, by mode.
// A "\n" starts the next line.
inline constexpr std::string_view NO_FRIENDS_LINE = "No friends yet.\nPress \"Add +\" and type a friend code.";
inline constexpr std::string_view ADD_EMPTY_QUERY_LINE = "Type a friend code or name,\nclick the row, then press Add.";
inline constexpr std::string_view ADD_NO_MATCH_LINE = "No one has that friend code or name.";
inline constexpr std::string_view NO_FRIEND_MATCHES_LINE = "No friend matches.";
std::string_view empty_rows_line(std::string_view mode, std::string_view query);
// The removal dialog's line under "Are you Sure?": who Yes removes, the name cut with "..." so that
// the line fits `max_width` in `font` at `font_size` points.
inline constexpr double DELETE_LINE_FONT = 14;
std::string delete_confirm_line(std::string_view name, double max_width, std::string_view font = "arial",
                                double font_size = DELETE_LINE_FONT);
// The page under the removal dialog is dimmed to this opacity when the project authors no dim.
inline constexpr double DELETE_DIM_OPACITY = 0.45;

// With no friends-search list shown the status stands above where the list would be.
inline constexpr double DEFAULT_ANCHOR_X = 1243;
inline constexpr double DEFAULT_ANCHOR_TOP = 575;

// Whether a list type names a friends-search list ("friends_search" and its spellings, any case).
bool is_friends_search_type(std::string_view list_type);
// The visible friends-search lists in draw order.
std::vector<EditorObject*> iter_friends_search_lists(runtime::PlayProject& project);
// Keeps a "Status" column: the default three columns for a list without any.
void ensure_status_column(EditorObject& list);
// Replaces the old zebra pair by the current one; other colours stay.
void lighten_friends_row_colors(EditorObject& list);
// Measures the list; a list that grew keeps its right edge.
void fit_friends_list_width(EditorObject& list);

struct FriendsListDeps {
  services::Friends* friends = nullptr;
  // Set once the chat exists; without one the rows open no conversation.
  ChatUi* chat = nullptr;
  std::function<void(std::string_view line)> console = {};
  // Monotonic seconds for the status's expiry; the steady clock when unset.
  std::function<double()> clock = {};
};

class FriendsListUi : public runtime::FriendsSlot {
 public:
  explicit FriendsListUi(FriendsListDeps deps);
  void set_chat(ChatUi* chat) { deps_.chat = chat; }

  // ---- the slot ----
  void apply(runtime::PlayProject& project) override;
  bool handle_click(runtime::PlayProject& project, double sx, double sy) override;
  bool handle_key(std::string_view key, runtime::PlayProject& project) override;
  bool handle_char(std::string_view character, runtime::PlayProject& project) override;
  bool handle_wheel(runtime::PlayProject& project, double sx, double sy, double yoff) override;
  bool scrollbar_dragging() override { return drag_list_ != nullptr; }
  void scrollbar_drag(runtime::PlayProject& project, double sx, double sy) override;
  void scrollbar_release() override { drag_list_ = nullptr; }
  void draw_friends_status(engine::DrawApi& renderer, runtime::PlayProject& project) override;
  void draw_delete_confirm(engine::DrawApi& renderer, runtime::PlayProject& project) override;
  void draw_incoming_request(engine::DrawApi& renderer, runtime::PlayProject& project) override;
  bool handle_delete_confirm_click(runtime::PlayProject& project, double sx, double sy) override;
  bool handle_incoming_request_click(runtime::PlayProject& project, double sx, double sy) override;

  // ---- the list ----
  bool scrollbar_press(runtime::PlayProject& project, double sx, double sy);
  // The status until it expires; empty then.
  std::string active_status();
  // Success (green) or refusal (red) of the live status.
  bool status_is_refusal() const { return status_refusal_; }
  void set_status(std::string_view text, bool refusal = false);

  // ---- the dialogs ----
  bool delete_confirm_open(runtime::PlayProject& project);
  bool incoming_request_open(runtime::PlayProject& project);
  void open_delete_confirm(runtime::PlayProject& project, std::string_view code, std::string_view name);
  void close_delete_confirm(runtime::PlayProject& project);
  void send_selected_requests(runtime::PlayProject& project, EditorObject& list);
  void sync_incoming_request_popup(runtime::PlayProject& project);
  const std::string& pending_removal_code() const { return pending_code_; }
  const std::string& pending_removal_line() const { return pending_line_; }
  const std::string& incoming_code() const { return incoming_code_; }
  const std::string& incoming_name() const { return incoming_name_; }
  bool incoming_minimized() const { return minimized_; }
  std::pair<double, double> chip_center() const { return {chip_x_, chip_y_}; }
  // The delete confirmation's centre: the "Client" object's, else (750, 750).
  std::pair<double, double> confirm_center(runtime::PlayProject& project);

 private:
  void print(std::string_view line);
  double now();
  void sync_base_from_service(EditorObject& list);
  void refresh_lists(runtime::PlayProject& project);
  void enter_mode(runtime::PlayProject& project, EditorObject& list, std::string_view mode);
  void back_to_base(EditorObject& list);
  void focus_query(runtime::PlayProject& project, EditorObject& list);
  bool toolbar_press(runtime::PlayProject& project, EditorObject& list, const scene::ListMetrics& m, double sx);
  void row_press(runtime::PlayProject& project, EditorObject& list, int row);
  void open_incoming(runtime::PlayProject& project, const services::FriendRequestRow& request);
  void close_incoming(runtime::PlayProject& project);
  void next_incoming(runtime::PlayProject& project);
  void layout_incoming_objects(runtime::PlayProject& project);
  bool hit_named(runtime::PlayProject& project, std::string_view name, double sx, double sy);
  std::vector<EditorObject*> wheel_lists(runtime::PlayProject& project);
  void draw_panel(engine::DrawApi& r, EditorObject& o);
  void draw_button(engine::DrawApi& r, EditorObject& o, std::string_view label, double def_fs);
  void draw_chip(engine::DrawApi& r);

  FriendsListDeps deps_;
  std::string status_;
  double status_until_ = 0;
  bool status_refusal_ = false;
  EditorObject* drag_list_ = nullptr;
  double drag_grab_ = 0;
  std::string pending_code_;
  std::string pending_name_;
  std::string pending_line_;
  std::string incoming_code_;
  std::string incoming_name_;
  bool minimized_ = false;
  double chip_x_ = 0, chip_y_ = 0;
  // The friend code of a shown row. The list drawing rewrites the code cells of a friends list into
  // its ten-digit form; the codes this screen put in the rows are kept so a press still names the
  // friend the service knows.
  std::string row_code(const EditorObject& list, std::size_t row) const;
  void keep_row_codes(const EditorObject& list);
  std::map<const EditorObject*, std::vector<std::string>> row_codes_;
  // Reused every frame, so a steady frame does not allocate for the walk.
  std::vector<EditorObject*> lists_;
  scene::ListMetrics metrics_;
};

}  // namespace morlo::screens
