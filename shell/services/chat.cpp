// shell/services/chat.cpp — chat threads, sending through the allowlist filter, delivery into the
// recipient's profile file and the unread counts.
//
// The sender's own state and the recipient's file are each changed under that file's
// cross-process lock from what is on disk at that moment, so two windows writing to each other at
// once lose nothing.
#include "shell/services/chat.h"
#include "shell/services/money.h"

#include <algorithm>
#include <tuple>

#include "chat_filter/filter.h"
#include "common/log.h"
#include "common/loose.h"
#include "common/utf8.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Reads one field of loosely shaped stored data without throwing: a missing or null field, or a
// value that is no object, gives an empty string. A value of another type goes through to_text, so
// a friend code stored as a number can still be read. Callers therefore treat "absent" and "empty"
// alike.
std::string text_value(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

// Callers list the candidates from the preferred name to the last resort; the result is empty only
// when all of them are.
std::string first_non_empty(std::initializer_list<std::string> texts) {
  for (const std::string& text : texts) {
    if (!text.empty()) return text;
  }
  return {};
}

// An unread count as stored: a number, negative counting as 0; anything else counts as 0.
long long stored_unread(const Json& thread) {
  if (!thread.is_object()) return 0;
  auto unread = thread.find("unread");
  if (unread == thread.end() || !unread->is_number()) return 0;
  return std::max<long long>(0, to_whole(*unread).value_or(0));
}

// Entries that are no objects add 0 through stored_unread. The addition saturates, so huge stored
// counts stop at the limit instead of wrapping into a negative total.
long long sum_unread(const Json& threads) {
  long long total = 0;
  if (!threads.is_object()) return 0;
  for (const auto& [code, thread] : threads.items()) total = saturating_add(total, stored_unread(thread));
  return total;
}

// The code of whoever is signed in to a profile state, normalised for comparing. A missing session
// and a placeholder that is_no_code recognises both give an empty string, so deliver must never
// search for an empty code.
std::string session_code(const Json& state) {
  auto session = state.find("session");
  if (session == state.end()) return {};
  std::string code = normalise_friend_code(text_value(*session, "friend_code"));
  return is_no_code(code) ? std::string() : code;
}

// The first friend record of a state's list with the code, as its shown name; empty when none.
std::string friend_name_in(const Json& state, const std::string& code) {
  auto list = state.find("friends_list");
  if (list == state.end() || !list->is_array()) return {};
  for (const Json& entry : *list) {
    if (normalise_friend_code(text_value(entry, "friend_code")) == code) {
      // The first matching record ends the search even when both its names are empty; deliver then
      // falls back to the name the sender gave.
      return first_non_empty({text_value(entry, "display_name"), text_value(entry, "username")});
    }
  }
  return {};
}

// Returns the map inside the given state, putting an empty object in place of a missing or wrongly
// typed one, so callers can index it straight away. Because it may modify the state, it belongs
// inside an update callback, and the reference must not outlive that state.
Json& thread_map(Json& state) {
  Json& threads = state["chat_threads"];
  if (!threads.is_object()) threads = Json::object();
  return threads;
}

Json new_thread(const std::string& code, const std::string& name) {
  return Json{{"friend_code", code}, {"username", name}, {"messages", Json::array()}, {"unread", 0}};
}

}  // namespace

// These four keys are the stored form of a message and must stay in step with those
// chat_message_from reads.
Json to_json(const ChatMessage& message) {
  return Json{{"from", message.from}, {"username", message.username}, {"text", message.text}, {"ts", message.ts}};
}

ChatMessage chat_message_from(const Json& value) {
  double ts = 0;
  if (value.is_object() && value.contains("ts")) ts = to_number(value["ts"]).value_or(0);
  return ChatMessage{.from = text_value(value, "from"),
                     .username = text_value(value, "username"),
                     .text = text_value(value, "text"),
                     .ts = ts};
}

// Builds a copy that tolerates damaged data: entries of the message list that are no objects are
// skipped, and a missing list gives an empty history.
ChatThread chat_thread_from(const Json& value) {
  ChatThread thread{.friend_code = text_value(value, "friend_code"),
                    .username = text_value(value, "username"),
                    .unread = stored_unread(value)};
  if (value.is_object()) {
    auto messages = value.find("messages");
    if (messages != value.end() && messages->is_array()) {
      for (const Json& message : *messages) {
        if (message.is_object()) thread.messages.push_back(chat_message_from(message));
      }
    }
  }
  return thread;
}

std::string filter_reason_message(std::string_view reason) {
  if (reason == "too_long") return "Message too long (" + std::to_string(chat_filter::MAX_MESSAGE_LEN) + " max)";
  if (reason == "url_not_allowed") return "Links are not allowed in chat";
  constexpr std::string_view prefix = "not_allowed:";
  // The size test leaves a bare "not_allowed:" to the general text below, since there would be no
  // word to quote. With "not_allowed:foo" the 12 characters of the prefix are cut and the message
  // names "foo".
  if (reason.starts_with(prefix) && reason.size() > prefix.size()) {
    return "\"" + std::string(reason.substr(prefix.size())) + "\" is not allowed (no profanity or misspellings)";
  }
  return "Message not allowed (no profanity or misspellings)";
}

Chat::Chat(Context& context, LocalStateStore& store, Friends& friends)
    : context_(context), store_(store), friends_(friends) {}

// Checks the code and the friends list before touching the state, so a refused call leaves no
// thread behind. The name passed in matters only when a thread is created.
ChatThread Chat::ensure_thread(std::string_view raw_code, std::string_view username) {
  std::string code = normalise_friend_code(raw_code);
  if (utf8_length(code) < 4) throw ChatRefusal("Invalid friend code");
  std::optional<FriendRecord> record;
  for (FriendRecord& entry : friends_.list_friends()) {
    if (normalise_friend_code(entry.friend_code) == code) {
      record = std::move(entry);
      break;
    }
  }
  if (!record) throw ChatRefusal("Can only chat with people on your friends list");
  std::string friend_name = first_non_empty({record->display_name, record->username});
  std::string given = trim(username);

  Json thread;
  store_.update_if_changed([&](Json& state) {
    // Must be tested before thread_map, which repairs a missing or wrongly typed map and would
    // hide that there is something to save.
    bool changed = !state["chat_threads"].is_object();
    Json& threads = thread_map(state);
    auto found = threads.find(code);
    if (found == threads.end() || !found->is_object()) {
      // A new thread takes the caller's name first, then the friend record's, then the code
      // itself. An existing thread follows the friend record instead, so a friend's new name
      // replaces the stored one at the next call.
      threads[code] = new_thread(code, first_non_empty({given, friend_name, code}));
      changed = true;
    } else if (!friend_name.empty() && text_value(*found, "username") != friend_name) {
      (*found)["username"] = friend_name;
      changed = true;
    }
    // Copied inside the callback, so the caller gets the thread exactly as this update leaves it.
    thread = threads[code];
    return changed;
  });
  return chat_thread_from(thread);
}

OpResult Chat::open_or_create(std::string_view friend_code, std::string_view username) {
  try {
    ensure_thread(friend_code, username);
  } catch (const ChatRefusal& refusal) {
    return {.ok = false, .message = refusal.what()};
  }
  return {.ok = true, .message = ""};
}

// An exact comparison against the list as last filled: callers refresh friend_codes_ first and
// pass a normalised code.
bool Chat::counts_as_friend(std::string_view code) const {
  return std::find(friend_codes_.begin(), friend_codes_.end(), code) != friend_codes_.end();
}

bool Chat::has_friends() {
  friends_.friend_codes(friend_codes_);
  return !friend_codes_.empty();
}

std::vector<ThreadSummary> Chat::list_threads() {
  friends_.friend_codes(friend_codes_);
  std::vector<ThreadSummary> summaries;
  store_.read([&](const Json& state) {
    auto threads = state.find("chat_threads");
    if (threads == state.end() || !threads->is_object()) return;
    for (const auto& [key, value] : threads->items()) {
      if (!value.is_object()) continue;
      ChatThread thread = chat_thread_from(value);
      // The code stored in the thread wins; the map key stands in when that field is empty.
      std::string code = normalise_friend_code(first_non_empty({thread.friend_code, key}));
      if (!counts_as_friend(code)) continue;
      // Taken before the messages are moved into the summary below. A thread without messages gets
      // 0 and so sorts after those with real times.
      double last = thread.messages.empty() ? 0 : thread.messages.back().ts;
      summaries.push_back(ThreadSummary{.friend_code = code,
                                        .username = first_non_empty({thread.username, code}),
                                        .messages = std::move(thread.messages),
                                        .last_ts = last});
    }
  });
  // Both parts of the key sort in descending order: the newest message comes first, and at equal
  // times "bob" stands before "Anna", ignoring case. Full ties keep the order of the stored map.
  std::stable_sort(summaries.begin(), summaries.end(), [](const ThreadSummary& a, const ThreadSummary& b) {
    return std::make_tuple(a.last_ts, to_lower(a.username)) > std::make_tuple(b.last_ts, to_lower(b.username));
  });
  return summaries;
}

// Reads without asking the friends list and without creating a thread, so the history of a former
// friend can still be fetched and an unknown code gives an empty list.
std::vector<ChatMessage> Chat::get_messages(std::string_view raw_code) {
  std::string code = normalise_friend_code(raw_code);
  std::vector<ChatMessage> messages;
  store_.read([&](const Json& state) {
    auto threads = state.find("chat_threads");
    if (threads == state.end() || !threads->is_object()) return;
    auto thread = threads->find(code);
    if (thread != threads->end()) messages = chat_thread_from(*thread).messages;
  });
  return messages;
}

// Converts only the first and last message, however long the history is. A missing, damaged or
// empty thread gives the default key, so these cases compare equal.
ThreadKey Chat::thread_key(std::string_view raw_code) {
  std::string code = normalise_friend_code(raw_code);
  ThreadKey key;
  store_.read([&](const Json& state) {
    auto threads = state.find("chat_threads");
    if (threads == state.end() || !threads->is_object()) return;
    auto thread = threads->find(code);
    if (thread == threads->end() || !thread->is_object()) return;
    auto messages = thread->find("messages");
    if (messages == thread->end() || !messages->is_array() || messages->empty()) return;
    key.count = messages->size();
    key.first_ts = chat_message_from(messages->front()).ts;
    const ChatMessage last = chat_message_from(messages->back());
    key.last_ts = last.ts;
    key.last_text = last.text;
  });
  return key;
}

OpResult Chat::send_message(std::string_view raw_code, std::string_view raw_text) {
  std::string text = trim(raw_text);
  if (text.empty()) return {.ok = false, .message = "Type a message first"};
  // The length is tested before the filter runs, and both come before ensure_thread, so a rejected
  // text creates no thread.
  if (utf8_length(text) > chat_filter::MAX_MESSAGE_LEN) return {.ok = false, .message = filter_reason_message("too_long")};
  chat_filter::FilterResult filtered = chat_filter::is_message_allowed(text);
  if (!filtered.ok) return {.ok = false, .message = filter_reason_message(filtered.reason)};
  std::string code = normalise_friend_code(raw_code);
  ChatThread thread;
  try {
    thread = ensure_thread(code);
  } catch (const ChatRefusal& refusal) {
    return {.ok = false, .message = refusal.what()};
  }

  Json session = store_.session();
  std::string my_name =
      first_non_empty({text_value(session, "display_name"), text_value(session, "username"), "Me"});
  std::string my_code = normalise_friend_code(text_value(session, "friend_code"));
  // An empty code makes deliver return at once: a sender without a code of their own keeps the
  // message on this side only, as the recipient would have no thread to file it under.
  if (is_no_code(my_code)) my_code.clear();
  // One reading of the clock serves both copies, so sender and recipient store the same time for
  // the message.
  double now = context_.clock->now();
  ChatMessage message{.from = "self", .username = my_name, .text = text, .ts = now};
  store_.update([&](Json& state) {
    Json& threads = thread_map(state);
    // The thread is looked up again because the state may have changed since ensure_thread
    // returned; its copy supplies only the name for a replacement.
    if (!threads.contains(code) || !threads[code].is_object()) threads[code] = new_thread(code, thread.username);
    Json& messages = threads[code]["messages"];
    if (!messages.is_array()) messages = Json::array();
    messages.push_back(to_json(message));
  });
  // The sender's copy is already saved here, so a failed delivery is only logged. The result is ok
  // even when deliver returns false: it means the message was accepted and kept, not that it
  // arrived.
  try {
    deliver(code, my_code, my_name, text, now);
  } catch (const std::exception& error) {
    log_line("chat", std::string("message kept on this side only: ") + error.what());
  }
  return {.ok = true, .message = ""};
}

bool Chat::deliver(const std::string& recipient_code, const std::string& sender_code, const std::string& sender_name,
                   const std::string& text, double ts) {
  // Needed because session_code gives an empty string for a profile without a usable code; an
  // empty recipient would match the first such file.
  if (recipient_code.empty() || sender_code.empty()) return false;
  for (const fs::path& file : friends_.other_profile_files()) {
    std::optional<Json> state = read_profile_file(context_, file);
    if (!state || session_code(*state) != recipient_code) continue;
    // The sender cannot know whom the recipient counts as a friend: with a platform server that is
    // the server's list, which only the recipient's own session may read. So the message is always
    // written, and the recipient's window shows and counts only its friends' threads.
    bool delivered = update_profile_file(context_, file, [&](Json& other) {
      // The read above only picks the file. Another account may have signed in to that profile
      // since then, so the code is checked again on the state about to be changed.
      if (session_code(other) != recipient_code) return false;
      Json& threads = thread_map(other);
      if (!threads.contains(sender_code) || !threads[sender_code].is_object()) {
        // The recipient's own name for the sender comes first, then the name sent along, then the
        // code. A thread that already exists keeps its name.
        threads[sender_code] =
            new_thread(sender_code, first_non_empty({friend_name_in(other, sender_code), sender_name, sender_code}));
      }
      Json& thread = threads[sender_code];
      Json& messages = thread["messages"];
      if (!messages.is_array()) messages = Json::array();
      messages.push_back(to_json(ChatMessage{.from = "other", .username = sender_name, .text = text, .ts = ts}));
      thread["unread"] = saturating_add(stored_unread(thread), 1);
      // Recomputed from all threads rather than raised by one, so a total that had drifted is
      // corrected with each delivery.
      other["chat_unread_total"] = sum_unread(threads);
      return true;
    });
    // The search ends at the first profile whose session matches, whether or not the update went
    // through.
    return delivered;
  }
  return false;
}

long long Chat::unread_total() {
  // Only friends' threads count: anybody's window on this machine may deliver into this profile
  // (the stored "chat_unread_total" counts every thread), but a stranger raises no badge.
  // Most frames nothing is unread: then the friends list (which may mean reading the server's
  // settings) is not consulted at all.
  bool any = false;
  store_.read([&](const Json& state) {
    auto threads = state.find("chat_threads");
    if (threads == state.end() || !threads->is_object()) return;
    for (const auto& [key, thread] : threads->items()) {
      if (stored_unread(thread) > 0) {
        any = true;
        // Leaves only the callback; one unread thread is enough to make the full count below
        // necessary.
        return;
      }
    }
  });
  if (!any) return 0;
  friends_.friend_codes(friend_codes_);
  long long total = 0;
  if (friend_codes_.empty()) return 0;
  // A second, separate read: the total rests on this state alone, even if it changed after the
  // first look.
  store_.read([&](const Json& state) {
    auto threads = state.find("chat_threads");
    if (threads == state.end() || !threads->is_object()) return;
    for (const auto& [key, thread] : threads->items()) {
      // Reuses one member string for each key instead of creating a new one per thread.
      normalise_friend_code_into(code_scratch_, key);
      if (counts_as_friend(code_scratch_)) total = saturating_add(total, stored_unread(thread));
    }
  });
  return total;
}

void Chat::clear_unread(std::string_view raw_code) {
  std::string code = normalise_friend_code(raw_code);
  // The chat screen calls this on every pass: look before taking the file's lock.
  auto needs_change = [&](const Json& state) {
    // True when a thread in scope has an unread value other than 0, or when the stored total
    // differs from what it would be after clearing. With A at 2, B at 3 and a total of 5, clearing
    // A leaves A at 0 and the total at 3; the next pass expects 3, finds 3 and writes nothing.
    const Json& threads = state.contains("chat_threads") ? state["chat_threads"] : Json();
    const Json& total = state.contains("chat_unread_total") ? state["chat_unread_total"] : Json();
    if (!threads.is_object()) return total != Json(0);
    for (const auto& [key, thread] : threads.items()) {
      if (!code.empty() && key != code) continue;
      if (thread.is_object() && thread.contains("unread") && thread["unread"] != Json(0)) return true;
    }
    long long expected = 0;
    for (const auto& [key, thread] : threads.items()) {
      // Leaves out the thread being cleared, since it will count as 0; for an empty code each
      // thread is summed, and by this point their counts are already 0.
      if (code.empty() || key != code) expected = saturating_add(expected, stored_unread(thread));
    }
    return total != Json(expected);
  };
  bool wanted = false;
  store_.read([&](const Json& state) { wanted = needs_change(state); });
  if (!wanted) return;
  store_.update_if_changed([&](Json& state) {
    // Asked again on the state handed to the update, because another window may have cleared or
    // delivered something since the read.
    if (!needs_change(state)) return false;
    Json& threads = state["chat_threads"];
    if (!threads.is_object()) {
      state["chat_unread_total"] = 0;
      return true;
    }
    for (auto& [key, thread] : threads.items()) {
      if (!code.empty() && key != code) continue;
      if (thread.is_object() && thread.contains("unread")) thread["unread"] = 0;
    }
    // Summed after the loop, so the cleared threads count as 0 and the total agrees with what
    // needs_change expects next time.
    state["chat_unread_total"] = sum_unread(threads);
    return true;
  });
}

}  // namespace morlo::services
