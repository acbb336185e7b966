// shell/services/local_state.cpp — reading, caching, merging and writing the per-profile state.
#include "shell/services/local_state.h"

#include <algorithm>
#include <system_error>

#include "common/files.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

void log_state(std::string_view message) { log_services(message); }

// The file text: indent 2, characters outside ASCII as \u escapes, no trailing newline. Text that
// is not valid UTF-8 (it can only come from outside input) is written with replacement characters
// rather than failing the whole save.
std::string encode_state(const Json& state) {
  // The JSON library writes NaN and infinity as null, which would quietly replace the value, so
  // such a state is refused by an exception before anything reaches the file.
  if (!json_all_finite(state)) throw std::invalid_argument("state holds a number that is not finite");
  return state.dump(2, ' ', true, Json::error_handler_t::replace);
}

// Valid JSON that is not an object, such as a bare list, fails as well. On failure out is left as
// it was.
bool parse_object(const std::string& text, Json& out) {
  JsonParse parsed = parse_json(text);
  if (!parsed.ok || !parsed.value.is_object()) return false;
  out = std::move(parsed.value);
  return true;
}

// A plain token found in a file is protected before the text goes to disk.
void protect_token_for_disk(Context& context, Json& state, std::string& sealed_plain,
                            std::string& sealed_text) {
  if (!state.is_object() || !state.contains("session") || !state["session"].is_object()) return;
  Json& session = state["session"];
  auto found = session.find("api_token");
  if (found == session.end() || !found->is_string()) return;
  std::string token = found->get<std::string>();
  // A token that is already protected passes through unchanged, so it is never sealed twice.
  if (token.empty() || !context.vault || context.vault->is_protected(token)) return;
  // The two texts are a pair: the last plain token and its sealed form. Saving another setting
  // while the token stays the same reuses that form instead of asking the vault again.
  if (!sealed_text.empty() && sealed_plain == token) {
    *found = sealed_text;
    return;
  }
  std::optional<std::string> sealed = context.vault->protect(token);
  if (!sealed) {
    // When the vault cannot seal the token, it is left out of the file rather than written in
    // plain form. Only the copy meant for disk loses it.
    log_state("API token kept out of the state file: no key to protect it");
    session.erase("api_token");
    return;
  }
  sealed_plain = token;
  sealed_text = *sealed;
  *found = *sealed;
}

// For files outside the store: the pair is thrown away afterwards, so another profile's token
// never ends up in the store's own pair.
void protect_token_for_disk(Context& context, Json& state) {
  std::string plain;
  std::string text;
  protect_token_for_disk(context, state, plain, text);
}

}  // namespace

Json default_session() {
  return Json{{"logged_in", false},   {"username", ""},     {"email", ""},
              {"display_name", "Guest"}, {"user_id", ""},    {"is_seller", false},
              {"seller_bio", ""},     {"friend_code", "----"}};
}

// set_setting changes only keys that exist already, so a new setting needs its default here before
// it can be stored.
Json default_settings() {
  return Json{{"master_volume", 80}, {"music_volume", 70}, {"sfx_volume", 80},
              {"fullscreen", false}, {"vsync", true},      {"show_fps", false}};
}

Json default_local_state() {
  Json state = Json::object();
  state["session"] = default_session();
  state["settings"] = default_settings();
  state["owned_product_ids"] = Json::array();
  state["payment_methods"] = Json::array();
  state["friends_list"] = Json::array();
  state["friend_requests_out"] = Json::array();
  state["chat_threads"] = Json::object();
  state["chat_unread_total"] = 0;
  state["cart_ids"] = Json::array();
  return state;
}

// Trimming and lower-casing make " Anna " and "anna" the same profile with the same file. The
// result can be empty, which stands for the default profile.
std::string profile_tag(std::string_view profile) {
  return keep_letters_digits(to_lower(trim(profile)), U"-_");
}

// An empty tag gives "local_state.json", and "anna" gives "local_state_anna.json".
std::string state_file_name(std::string_view tag) {
  return tag.empty() ? std::string("local_state.json") : "local_state_" + std::string(tag) + ".json";
}

// Merges one level deep. A stored settings object holding only vsync = false keeps the other five
// defaults, while lists and plain values replace the default whole. Keys without a default are
// kept, so saving does not drop them.
Json merge_with_defaults(const Json& stored) {
  Json merged = default_local_state();
  if (!stored.is_object()) return merged;
  for (const auto& [key, value] : stored.items()) {
    auto existing = merged.find(key);
    if (existing != merged.end() && existing->is_object() && value.is_object()) {
      for (const auto& [inner_key, inner_value] : value.items()) (*existing)[inner_key] = inner_value;
    } else {
      // A stored value of another type also wins over a default object, so readers still have to
      // check that session or settings is an object.
      merged[key] = value;
    }
  }
  return merged;
}

std::vector<fs::path> profile_state_files(const Paths& paths) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(paths.state_dir(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = it->path().filename().string();
    if (name.starts_with("local_state") && name.ends_with(".json") && it->is_regular_file(ec)) {
      files.push_back(it->path());
    }
  }
  // Directory order is not defined, so sorting gives callers the same order each time.
  std::sort(files.begin(), files.end());
  return files;
}

// ---- The store --------------------------------------------------------------------------------

LocalStateStore::LocalStateStore(Context& context) : context_(context) {}

// Picks the default profile when nobody called set_profile. It creates no folder, so merely
// reading does not lay one down for a profile without older files.
void LocalStateStore::ensure_selected() {
  if (!selected_) select("", false);
}

// The caller holds mutex_. Selecting again, even the same profile, drops the cached state, so the
// next access reads the file.
void LocalStateStore::select(std::string_view profile, bool create_folder) {
  tag_ = profile_tag(profile);
  fs::path folder = context_.paths.state_dir();
  path_ = folder / state_file_name(tag_);
  selected_ = true;
  std::error_code ec;
  // Accounts, chats and payment methods live here: the installed build's per-user folder is its
  // owner's alone; a source run's shell folder is a checkout and keeps its mode, but what the
  // services write into either is readable by its owner only.
  keep_folder_private(folder);
  if (create_folder) {
    if (context_.paths.installed) {
      create_private_folder(context_.paths.user_root);
      create_private_folder(folder);
    } else {
      fs::create_directories(folder, ec);
    }
    remove_stale_temporaries(folder);
  }

  // An earlier installation may have kept this profile's file beside the program.
  if (!fs::exists(path_, ec)) {
    // The candidates are tried in this order and the first one copied wins. The originals stay
    // where they are.
    std::vector<fs::path> candidates = {context_.paths.shell_dir / path_.filename()};
    if (context_.paths.installed) {
      candidates.push_back(context_.paths.install_dir / "_internal" / path_.filename());
      candidates.push_back(context_.paths.install_dir / path_.filename());
    }
    for (const fs::path& candidate : candidates) {
      std::error_code check;
      if (!fs::is_regular_file(candidate, check)) continue;
      // In a source run a candidate can be the state file itself, so both the file's identity and
      // the normalised path are compared before copying.
      if (fs::exists(path_, check) && fs::equivalent(candidate, path_, check)) continue;
      if (candidate.lexically_normal() == path_.lexically_normal()) continue;
      std::error_code copy;
      fs::create_directories(path_.parent_path(), copy);
      // If another window has created the file in the meantime, skip_existing leaves it alone and
      // copy_file answers false.
      if (!fs::copy_file(candidate, path_, fs::copy_options::skip_existing, copy) || copy) continue;
      fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, copy);
      // The copy takes over the original's modification time, so it does not look newer than its
      // contents.
      auto time = fs::last_write_time(candidate, copy);
      if (!copy) fs::last_write_time(path_, time, copy);
      break;
    }
  }
  // The cached state belongs to the previous selection and must not be served for the new path.
  live_.reset();
  live_stamp_.reset();
  live_path_.clear();
}

fs::path LocalStateStore::set_profile(std::string_view profile) {
  std::lock_guard guard(mutex_);
  select(profile, true);
  return path_;
}

fs::path LocalStateStore::state_path() {
  std::lock_guard guard(mutex_);
  ensure_selected();
  return path_;
}

// Answers the tag as used in the file name, not the name as it was typed; empty for the default
// profile.
std::string LocalStateStore::profile_name() {
  std::lock_guard guard(mutex_);
  ensure_selected();
  return tag_;
}

std::size_t LocalStateStore::file_reads() {
  std::lock_guard guard(mutex_);
  return file_reads_;
}

// Answers the state as the rest of the client uses it: completed with defaults and with a readable
// token. A missing file gives the defaults without creating one. The caller says whether it holds
// the file's lock already, so that it is not requested a second time.
Json LocalStateStore::read_from_disk(bool file_locked) {
  ++file_reads_;
  std::optional<std::string> text = context_.files->read(path_);
  if (!text) return default_local_state();
  Json stored;
  if (!parse_object(*text, stored)) {
    // Keep the damaged file for a person to look at; never let defaults overwrite it. Another
    // window may be replacing it right now, so look again under its lock before moving it.
    std::unique_ptr<FileOps::Lock> lock;
    if (!file_locked) lock = context_.files->lock(path_);
    std::optional<std::string> again = context_.files->read(path_);
    if (!again) return default_local_state();
    if (parse_object(*again, stored)) return merge_with_defaults(stored);
    std::optional<fs::path> aside = context_.files->move_aside(path_);
    log_state("state file " + path_.filename().string() + " is not a JSON object; kept as " +
              (aside ? aside->filename().string() : std::string("it is (could not move it)")) +
              ", starting from defaults");
    return default_local_state();
  }
  Json state = merge_with_defaults(stored);
  Json& session = state["session"];
  if (session.is_object()) {
    auto token = session.find("api_token");
    if (token != session.end() && token->is_string() && context_.vault &&
        context_.vault->is_protected(token->get<std::string>())) {
      std::string sealed = token->get<std::string>();
      std::optional<std::string> plain = context_.vault->unprotect(sealed);
      if (plain) {
        // Remembered so that write can put the same sealed text back as long as the token does not
        // change.
        sealed_plain_ = *plain;
        sealed_text_ = sealed;
        *token = *plain;
      } else {
        log_state("the stored API token cannot be unlocked for this user; sign in again");
        // Without this, callers would take the sealed text for a usable token.
        session.erase("api_token");
      }
    }
  }
  return state;
}

void LocalStateStore::refresh(bool file_locked) {
  ensure_selected();
  // Under the file's lock a change always starts from the file itself: another window's rename can
  // leave a stamp that looks unchanged (a reused inode, the same size, a coarse modification time),
  // and a change made on a stale copy would lose that window's write.
  std::optional<FileStamp> stamp = context_.files->stamp(path_);
  // Readers share the cached state until the path or the file's stamp changes, so frequent reads
  // cost a stamp and no parsing.
  if (!file_locked && live_ && live_path_ == path_ && stamp == live_stamp_) return;
  live_ = read_from_disk(file_locked);
  live_path_ = path_;
  // Taken again: a malformed file has been moved aside by the read.
  live_stamp_ = context_.files->stamp(path_);
}

// The caller holds mutex_ and the file's lock. The token is sealed in a copy, so live_ keeps the
// plain one for the client's requests.
void LocalStateStore::write(const Json& state) {
  Json on_disk = state;
  protect_token_for_disk(context_, on_disk, sealed_plain_, sealed_text_);
  // The text is encoded before the write begins. If that throws, both the file and the cached
  // state stay as they were.
  context_.files->write_atomic(path_, encode_state(on_disk));
  live_ = state;
  live_path_ = path_;
  // Takes the stamp of the client's own write, so the next read does not load the same contents
  // again.
  live_stamp_ = context_.files->stamp(path_);
}

Json LocalStateStore::load() {
  std::lock_guard guard(mutex_);
  refresh(false);
  return *live_;
}

// Avoids the copy that load makes. The lock is held throughout, so the reader should be short,
// stay out of the store and keep no reference to the state.
void LocalStateStore::read(const std::function<void(const Json& state)>& reader) {
  std::lock_guard guard(mutex_);
  refresh(false);
  reader(*live_);
}

Json LocalStateStore::session() {
  std::lock_guard guard(mutex_);
  refresh(false);
  auto found = live_->find("session");
  return found != live_->end() ? *found : Json();
}

// Replaces the whole file with the given state and does not look at what is there now. A change
// that must build on the current contents, perhaps written by another window, belongs in update.
void LocalStateStore::save(const Json& state) {
  std::lock_guard guard(mutex_);
  ensure_selected();
  auto lock = context_.files->lock(path_);
  write(state);
}

// The order matters: own lock, file lock, fresh read, change, write. With the file lock held from
// read to write, another window taking it cannot slip a change in between. The mutator gets a
// copy, so one that throws leaves file and cache untouched.
Json LocalStateStore::update(const std::function<void(Json& state)>& mutator) {
  std::lock_guard guard(mutex_);
  ensure_selected();
  auto lock = context_.files->lock(path_);
  refresh(true);
  Json changed = *live_;
  mutator(changed);
  write(changed);
  return changed;
}

bool LocalStateStore::update_if_changed(const std::function<bool(Json& state)>& mutator) {
  std::lock_guard guard(mutex_);
  ensure_selected();
  auto lock = context_.files->lock(path_);
  refresh(true);
  Json changed = *live_;
  // Answering false discards the copy, even if the mutator altered it, and spares the write.
  if (!mutator(changed)) return false;
  write(changed);
  return true;
}

// ---- Other profiles' files ----------------------------------------------------------------------

std::optional<Json> read_profile_file(Context& context, const fs::path& file) {
  std::optional<std::string> text = context.files->read(file);
  if (!text) return std::nullopt;
  Json stored;
  // Unlike the store's own read, a malformed file is neither moved aside nor replaced by defaults,
  // and a sealed token stays sealed.
  if (!parse_object(*text, stored)) return std::nullopt;
  return merge_with_defaults(stored);
}

// Never creates a file: a missing or malformed one answers false, as does a mutator with nothing
// to change. The store's cache is not updated here; if the file is the selected profile's, the
// changed stamp makes the store read it again.
bool update_profile_file(Context& context, const fs::path& file,
                         const std::function<bool(Json& state)>& mutator) {
  auto lock = context.files->lock(file);
  std::optional<Json> state = read_profile_file(context, file);
  if (!state) return false;
  if (!mutator(*state)) return false;
  protect_token_for_disk(context, *state);
  context.files->write_atomic(file, encode_state(*state));
  return true;
}

// ---- Settings -----------------------------------------------------------------------------------

Json get_settings(LocalStateStore& store) {
  Json settings;
  store.read([&](const Json& state) {
    auto found = state.find("settings");
    // Copied inside the reader, since the state may change once the lock is gone. The answer is an
    // object even when the stored settings are not.
    settings = found != state.end() && found->is_object() ? *found : Json::object();
  });
  return settings;
}

void set_setting(LocalStateStore& store, const std::string& key, const Json& value) {
  store.update([&](Json& state) {
    Json& settings = state["settings"];
    // A key that is not among the settings is ignored, so a misspelt one never gets into the file.
    // The value's type is not compared with the default's.
    if (settings.is_object() && settings.contains(key)) settings[key] = value;
  });
}

}  // namespace morlo::services
