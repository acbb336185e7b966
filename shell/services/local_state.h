// shell/services/local_state.h — the per-profile local state document: the signed-in session, the
// client's settings, owned games, friends, chats, local accounts and ratings. One live document per
// store, re-read when another window rewrites the file, changed under a lock that every process
// honours, and written through a temporary file and a rename.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.h"
#include "shell/services/context.h"

namespace morlo::services {

// The defaults: the nine top-level keys, the eight session keys and the six settings.
Json default_session();
Json default_settings();
Json default_local_state();

// The profile text trimmed, lower-cased and reduced to letters, digits, "-" and "_".
std::string profile_tag(std::string_view profile);
// "local_state.json" for an empty tag, else "local_state_<tag>.json".
std::string state_file_name(std::string_view tag);

// A stored document over a fresh copy of the defaults, one level deep: objects of both merge entry
// by entry, every other value replaces the default; keys the defaults lack are kept.
Json merge_with_defaults(const Json& stored);

// Every profile's state file in the state folder ("local_state*.json"), sorted by name.
std::vector<std::filesystem::path> profile_state_files(const Paths& paths);

class LocalStateStore {
 public:
  explicit LocalStateStore(Context& context);
  LocalStateStore(const LocalStateStore&) = delete;
  LocalStateStore& operator=(const LocalStateStore&) = delete;

  // Selects a profile's file (empty text: the default profile), creates the state folder, copies a
  // state file of an earlier installation in when this one has none, and forgets the live document.
  std::filesystem::path set_profile(std::string_view profile);
  std::filesystem::path state_path();
  // The profile tag; empty for the default profile.
  std::string profile_name();

  // A copy of the live document (read again only when the file changed on disk).
  Json load();
  // Lets a reader look at the live document without copying it; the store's lock is held meanwhile,
  // so the reader must not call back into the store.
  void read(const std::function<void(const Json& state)>& reader);
  // A copy of the session record.
  Json session();

  // Writes the document and makes it the live one. Prefer update() wherever the change is made
  // against what is stored: save() overwrites whatever another window wrote meanwhile.
  void save(const Json& state);
  // Load, change, save as one step, under the store's lock and the file's cross-process lock, with
  // the latest file on disk as the starting point. Returns a copy of the saved document. An
  // exception from the mutator leaves the file as it was. The mutator must not call back into the
  // store (its lock is held); slow work (password hashing, requests) belongs before the call.
  Json update(const std::function<void(Json& state)>& mutator);
  // As update(), but the mutator answers whether it changed anything, and nothing is written
  // (and other windows see no change) when it did not. Returns the mutator's answer. The mutator
  // must not call back into the store (its lock is held).
  bool update_if_changed(const std::function<bool(Json& state)>& mutator);

  Context& context() { return context_; }
  // How many times the file has been read and parsed; lets tests see that the cache held.
  std::size_t file_reads();

 private:
  void ensure_selected();
  void select(std::string_view profile, bool create_folder);
  // `file_locked`: the caller already holds the file's cross-process lock.
  void refresh(bool file_locked);
  Json read_from_disk(bool file_locked);
  void write(const Json& state);

  Context& context_;
  std::mutex mutex_;
  bool selected_ = false;
  std::string tag_;
  std::filesystem::path path_;
  std::optional<Json> live_;
  std::filesystem::path live_path_;
  std::optional<FileStamp> live_stamp_;
  std::size_t file_reads_ = 0;
  // The protected form of the token last read or written, so an unchanged token is not sealed
  // afresh (and the file not changed) on every save.
  std::string sealed_plain_;
  std::string sealed_text_;
};

// Changes another profile's state file (friendship mirroring, chat delivery): read, change and
// write under that file's lock. The mutator answers whether it changed anything; nothing is
// written otherwise. False when the file is missing, unreadable or malformed (then it is left as
// it is: it belongs to its own profile). The session's protected token is carried over as stored.
bool update_profile_file(Context& context, const std::filesystem::path& file,
                         const std::function<bool(Json& state)>& mutator);
// Reads one profile's state file merged over the defaults; absent when missing or malformed.
std::optional<Json> read_profile_file(Context& context, const std::filesystem::path& file);

// ---- Settings: a thin view on the document's "settings" map --------------------------------

// A copy of the settings.
Json get_settings(LocalStateStore& store);
// Stores one setting, but only when the key is already a setting; the document is saved either way.
void set_setting(LocalStateStore& store, const std::string& key, const Json& value);

}  // namespace morlo::services
