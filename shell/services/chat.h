// shell/services/chat.h — one message thread per friend, kept in the profile's local state, and
// delivery between client windows on one machine: a sent message is appended to the sender's
// thread and written straight into the recipient profile's state file, where it counts as unread
// once its sender is on the recipient's friends list (the local one, or the platform server's).
// Every message passes the chat allowlist filter first.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "common/result.h"
#include "shell/services/context.h"
#include "shell/services/friends.h"
#include "shell/services/local_state.h"

namespace morlo::services {

struct ChatMessage {
  std::string from = {};  // "self" or "other"
  std::string username = {};
  std::string text = {};
  double ts = 0;
};

struct ChatThread {
  std::string friend_code = {};
  std::string username = {};
  std::vector<ChatMessage> messages = {};
  long long unread = 0;
};

// What tells one state of a thread's history from another without reading it whole: a history only
// grows at its end (and may lose its oldest messages), so a new message changes the count or an end.
struct ThreadKey {
  std::size_t count = 0;
  double first_ts = 0;
  double last_ts = 0;
  std::string last_text = {};
  bool operator==(const ThreadKey&) const = default;
};

struct ThreadSummary {
  std::string friend_code = {};
  std::string username = {};
  std::vector<ChatMessage> messages = {};
  double last_ts = 0;
};

Json to_json(const ChatMessage& message);
ChatMessage chat_message_from(const Json& value);
ChatThread chat_thread_from(const Json& value);

// A refusal of ensure_thread; its message is shown as it stands.
class ChatRefusal : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The message shown for a filter reason ("url_not_allowed", "not_allowed:<token>", ...).
std::string filter_reason_message(std::string_view reason);

class Chat {
 public:
  Chat(Context& context, LocalStateStore& store, Friends& friends);

  // A copy of the friend's thread, made when missing; throws ChatRefusal for a short code or a
  // code that is not a friend's.
  ChatThread ensure_thread(std::string_view friend_code, std::string_view username = {});
  OpResult open_or_create(std::string_view friend_code, std::string_view username = {});
  // The threads of current friends, newest last message first. A thread delivered by somebody who
  // is no friend (any more) stays stored but is not listed.
  std::vector<ThreadSummary> list_threads();
  // Whether the friends list holds anybody (what the chat's empty state says depends on it).
  bool has_friends();
  std::vector<ChatMessage> get_messages(std::string_view friend_code);
  // Cheap enough for every frame: the screens read the messages again only when it changes.
  ThreadKey thread_key(std::string_view friend_code);
  OpResult send_message(std::string_view friend_code, std::string_view text);
  // The unread messages of current friends' threads.
  long long unread_total();
  // One thread read, or all of them for an empty code.
  void clear_unread(std::string_view friend_code = {});
  // Incoming messages arrive through the state file's re-read; there is nothing to fetch.
  void pull_remote_threads() {}

 private:
  // Writes the message into the recipient's profile file; false when it was not delivered.
  bool deliver(const std::string& recipient_code, const std::string& sender_code, const std::string& sender_name,
               const std::string& text, double ts);

  // Whether the code is among friend_codes_ as last read.
  bool counts_as_friend(std::string_view code) const;

  Context& context_;
  LocalStateStore& store_;
  Friends& friends_;
  // The friends' codes, read afresh by each call that needs them; kept to reuse the storage.
  std::vector<std::string> friend_codes_;
  std::string code_scratch_;
};

}  // namespace morlo::services
