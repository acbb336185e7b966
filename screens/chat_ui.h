// screens/chat_ui.h — the chat panel of the played project bound to the chat service: the sidebar of
// up to nine partners with its scrollbar, the header, the message view, sending the compose box and
// the green unread badge on the Chat button while the panel is closed. The panel comes in two
// layouts ("Chat: Friends Off" and "Chat: Friends On") whose object names are fixed by the project.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screens/chat_view.h"
#include "shell/services/chat.h"
#include "shell/runtime/play_project.h"
#include "shell/runtime/screen_slots.h"


namespace morlo::screens {

class TextInput;
using runtime::EditorObject;

inline constexpr const char* COND_CHAT_OFF = "Chat: Friends Off";
inline constexpr const char* COND_CHAT_ON = "Chat: Friends On";
inline constexpr const char* BADGE_NAME = "Chat Unread Badge";
inline constexpr const char* FIELD_DRAFT = "chat_draft";
inline constexpr double BADGE_SIZE = 26;
inline constexpr long long BADGE_MAX = 9;
inline constexpr int CHAT_SLOTS = 9;
inline constexpr Rgb BADGE_GREEN = {0.15, 0.72, 0.32};
inline constexpr Rgb CHAT_STATUS_RED = {0.86, 0.24, 0.24};
inline constexpr double CHAT_STATUS_FONT = 13;
// What the message area says while it has no bubble to show: no friend yet, friends but no chat
// opened yet, a chat without messages.
inline constexpr std::string_view CHAT_NO_PARTNER_LINE = "No chats yet. Add a friend to chat with first.";
inline constexpr std::string_view CHAT_PICK_FRIEND_LINE = "Pick a friend in the Friends List to chat.";
inline constexpr std::string_view CHAT_NO_MESSAGES_LINE = "No messages yet. Say hello!";
inline constexpr Rgb CHAT_EMPTY_INK = {0.78, 0.79, 0.82};
inline constexpr double CHAT_EMPTY_FONT = 16;

// The object names of one chat layout.
struct ChatVariant {
  const char* condition;
  const char* header;
  std::array<const char*, CHAT_SLOTS> slots;
  std::array<const char*, CHAT_SLOTS> row_rects;
  const char* side_track;
  const char* side_thumb;
  const char* msg_panel;
  const char* fallback_panel;
  const char* input;
  const char* send;
  const char* header_line;
  std::array<const char*, 4> opaque_panels;
  const char* close_rect;
  const char* close_tri;
  // The refusal line's centre when the compose box cannot be read.
  double status_x, status_y;
};
const ChatVariant& chat_variant_off();
const ChatVariant& chat_variant_on();

struct ChatUiDeps {
  services::Chat* chat = nullptr;
  // The compose box's field (its draft, wrap and scrollbar); without it nothing can be typed.
  TextInput* fields = nullptr;
  std::function<void(std::string_view line)> console = {};
};

class ChatUi : public runtime::ChatSlot {
 public:
  explicit ChatUi(ChatUiDeps deps);

  // ---- the slot ----
  void apply(runtime::PlayProject& project) override;
  void draw(engine::DrawApi& renderer, runtime::PlayProject& project) override;
  bool handle_click(runtime::PlayProject& project, double sx, double sy) override;
  bool handle_key(std::string_view key, runtime::PlayProject& project) override;
  bool handle_wheel(runtime::PlayProject& project, double sx, double sy, double yoff) override;
  bool dragging() override { return sidebar_drag_ || msg_drag_; }
  void handle_drag(runtime::PlayProject& project, double sx, double sy) override { drag(project, sx, sy); }
  void handle_release() override;

  // ---- the screen ----
  const ChatVariant* active_variant(runtime::PlayProject& project);
  bool chat_open(runtime::PlayProject& project) { return active_variant(project) != nullptr; }
  bool friends_list_open(runtime::PlayProject& project);
  bool open_friend(std::string_view friend_code, std::string_view username = {});
  bool drag(runtime::PlayProject& project, double sx, double sy);
  void send(runtime::PlayProject& project);

  const std::string& active_code() const { return active_code_; }
  void clear_active_code() { active_code_.clear(); }
  void set_active_code(std::string code) { active_code_ = std::move(code); }
  int sidebar_scroll() const { return sidebar_scroll_; }
  void set_sidebar_scroll(int v) { sidebar_scroll_ = v; }
  int msg_scroll() const { return msg_scroll_; }
  void set_msg_scroll(int v) { msg_scroll_ = v; }
  const std::string& status() const { return status_; }
  const std::optional<MsgScrollGeom>& msg_scroll_geom() const { return msg_geom_; }
  MessageView& view() { return view_; }
  // What the message area says while it shows no bubble.
  std::string_view empty_line();
  // The threads the sidebar shows: those with a user name, newest first.
  std::vector<services::ThreadSummary> threads_for_sidebar();

 private:
  void print(std::string_view line);
  void layout_unread_badge(runtime::PlayProject& project);
  void ensure_opaque_panels(runtime::PlayProject& project, const ChatVariant& v);
  void layout_side_scroll(runtime::PlayProject& project, const ChatVariant& v, int n_threads);
  int max_sidebar(int n_threads) const { return std::max(0, n_threads - CHAT_SLOTS); }
  bool on_chrome(runtime::PlayProject& project, const ChatVariant& v, double sx, double sy);
  std::optional<MsgArea> msg_area(runtime::PlayProject& project, const ChatVariant& v);
  void draw_compose(engine::DrawApi& r, runtime::PlayProject& project, const ChatVariant& v);
  void draw_status(engine::DrawApi& r, runtime::PlayProject& project, const ChatVariant& v, const MsgArea* area);
  void draw_empty_line(engine::DrawApi& r, const MsgArea& area);

  ChatUiDeps deps_;
  std::string active_code_;
  int sidebar_scroll_ = 0;
  int msg_scroll_ = 0;
  bool sidebar_drag_ = false;
  double sidebar_grab_ = 0;
  bool msg_drag_ = false;
  double msg_grab_ = 0;
  std::optional<MsgScrollGeom> msg_geom_;
  std::string status_;
  // The partners of the page shown, slot by slot (code, user name), as the last apply left them.
  std::vector<std::pair<std::string, std::string>> page_;
  int n_threads_ = 0;
  MessageView view_;
  // The shown partner's history as last read, and what it was read for.
  std::vector<services::ChatMessage> messages_;
  std::string shown_code_;
  services::ThreadKey shown_key_;
  std::uint64_t messages_revision_ = 0;
};

}  // namespace morlo::screens
