// shell/services/profile.cpp — Profile edits, the email change with its mailed code, passwords.
//
// The email code is kept only as a keyed digest with a fresh random salt, compared in constant
// time, and a pending change takes at most five wrong codes: a state file that leaks does not give
// the code away, and the code cannot be guessed by trying. The outbox, which stands in for the
// mail a user would receive, holds the code in the clear by design.
#include "shell/services/profile.h"
#include "shell/services/money.h"

#include <sodium.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/log.h"
#include "common/loose.h"
#include "common/utf8.h"
#include "shell/services/passwords.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

const char* const LOG_IN_FIRST = "Log in first.";
const char* const RECORD_MISSING = "User record missing.";

// The pending change's fields; all present or all absent. "pending_email_code" is the clear code
// of earlier files, still honoured (and cleared) while it lasts.
const char* const PENDING_FIELDS[] = {"pending_email",         "pending_email_code_salt", "pending_email_code_digest",
                                      "pending_email_sent_at", "pending_email_from",      "pending_email_attempts",
                                      "pending_email_code"};

// A missing key, a null and a non-object all read as empty text, so callers test for emptiness
// alone. A value of another type goes through to_text.
std::string text_value(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

// Absent and null both give nullopt, which the cooldown checks take as "never changed".
std::optional<double> number_field(const Json& object, const char* key) {
  if (!object.is_object()) return std::nullopt;
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  return to_number(*found);
}

// A value that is absent or cannot be read as a whole number counts as 0. Negative numbers pass
// through, so callers clamp with std::max before counting or indexing.
long long whole_field(const Json& object, const char* key) {
  if (!object.is_object()) return 0;
  auto found = object.find(key);
  if (found == object.end()) return 0;
  return to_whole(*found).value_or(0);
}

// Erases every field of the list, the clear code of earlier files included, so no half-filled
// change stays behind.
void clear_pending(Json& account) {
  for (const char* field : PENDING_FIELDS) account.erase(field);
}

// A change counts as pending only with both an address and a code in one of its two forms. The
// salt is not looked at here; code_matches does that.
bool has_pending(const Json& account) {
  return !text_value(account, "pending_email").empty() &&
         (!text_value(account, "pending_email_code_digest").empty() ||
          !text_value(account, "pending_email_code").empty());
}

// The comparison is strict: a code whose age equals EMAIL_CODE_TTL_SEC exactly is still accepted.
bool pending_expired(const Json& account, double now) {
  std::optional<double> sent = number_field(account, "pending_email_sent_at");
  return sent && now - *sent > EMAIL_CODE_TTL_SEC;
}

std::string to_hex(const unsigned char* bytes, std::size_t count) {
  // sodium_bin2hex also writes a terminator, so the buffer is one longer than the digits and
  // pop_back drops it: 32 bytes need 65 characters and return 64.
  std::string out(count * 2 + 1, '\0');
  sodium_bin2hex(out.data(), out.size(), bytes, count);
  out.pop_back();
  return out;
}

// A keyed BLAKE2b digest of the code under the salt.
std::array<unsigned char, crypto_generichash_BYTES> code_digest(std::string_view salt, std::string_view code) {
  std::array<unsigned char, crypto_generichash_BYTES> digest{};
  // The code is the message and the salt the key. The salt goes in as its text bytes, not decoded
  // from hex, so the text stored must be exactly the text used here.
  crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(code.data()), code.size(),
                     reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
  return digest;
}

// A stored digest decides alone: once one is present, a clear code is not consulted, even if the
// digest turns out to be malformed.
bool code_matches(const Json& account, std::string_view typed) {
  std::string digest_hex = text_value(account, "pending_email_code_digest");
  if (!digest_hex.empty()) {
    std::string salt = text_value(account, "pending_email_code_salt");
    std::array<unsigned char, crypto_generichash_BYTES> stored{};
    std::size_t length = 0;
    // Refuses a salt below libsodium's minimum key length, text that is not hex, and a digest of
    // the wrong size. Without the length test a short digest would be compared with the zeros that
    // fill the rest of the array.
    if (salt.size() < crypto_generichash_KEYBYTES_MIN ||
        sodium_hex2bin(stored.data(), stored.size(), digest_hex.data(), digest_hex.size(), nullptr, &length,
                       nullptr) != 0 ||
        length != stored.size()) {
      return false;
    }
    auto computed = code_digest(salt, typed);
    return sodium_memcmp(computed.data(), stored.data(), stored.size()) == 0;
  }
  std::string clear = text_value(account, "pending_email_code");
  // sodium_memcmp reads the same number of bytes from both sides, so the sizes must agree first or
  // it would read past the shorter text.
  if (clear.empty() || clear.size() != typed.size()) return false;
  return sodium_memcmp(clear.data(), typed.data(), clear.size()) == 0;
}

// Another account: one whose user id differs from the user's own.
template <typename Fn>
bool any_other_account(const Json& state, const Json& self, Fn&& test) {
  auto users = state.find("_local_users");
  if (users == state.end() || !users->is_object()) return false;
  std::string own_id = text_value(self, "user_id");
  for (const auto& [key, account] : users->items()) {
    // Entries that are not objects are passed over, so a test may call find on the account without
    // checking its type.
    if (!account.is_object() || text_value(account, "user_id") == own_id) continue;
    if (test(key, account)) return true;
  }
  return false;
}

// Only the stored address is trimmed and lower-cased here. The caller must pass `email` in that
// form already, or a taken address would look free.
bool email_taken(const Json& state, const Json& self, const std::string& email) {
  return any_other_account(state, self, [&](const std::string&, const Json& account) {
    return to_lower(trim(text_value(account, "email"))) == email;
  });
}

// A name is taken when it is another account's key, current username or former username, so a name
// someone has given up stays reserved. The user's own record is skipped, which lets them return to
// a name they once had.
bool username_taken(const Json& state, const Json& self, const std::string& name) {
  std::string wanted = to_lower(trim(name));
  auto same = [&](const std::string& other) { return to_lower(trim(other)) == wanted; };
  return any_other_account(state, self, [&](const std::string& key, const Json& account) {
    if (same(key) || same(text_value(account, "username"))) return true;
    auto history = account.find("username_history");
    if (history != account.end() && history->is_array()) {
      for (const Json& former : *history) {
        // The history comes from a file and may hold values that are not strings; these are
        // compared by their text form.
        if (same(former.is_string() ? former.get<std::string>() : to_text(former))) return true;
      }
    }
    return false;
  });
}

// The checks of one edit against a state; `account` is the user's own record.
OpResult check_edit(const Json& state, const Json& account, std::string_view field, std::string_view value, double now) {
  if (field == PROFILE_USERNAME) {
    std::string name = username_from_register(value);
    // An unchanged name passes before the limits are looked at, so saving the form as it stands
    // works during a cooldown or after the last permitted change.
    if (name == to_lower(trim(text_value(account, "username")))) return {.ok = true, .message = ""};
    std::size_t length = utf8_length(name);
    if (length < static_cast<std::size_t>(USERNAME_MIN)) {
      // The 3 is written out in the text, while the maximum below comes from its constant; a
      // change to USERNAME_MIN needs this text changed too.
      return {.ok = false, .message = "Username must be at least 3 characters."};
    }
    if (only_of(name, U"_-")) return {.ok = false, .message = "Username: letters, numbers, _ and - only."};
    if (length > static_cast<std::size_t>(USERNAME_MAX)) {
      return {.ok = false, .message = "Username must be at most " + std::to_string(USERNAME_MAX) + " characters."};
    }
    // The count is also the index into the cooldown table. Clamping at 0 and refusing at
    // USERNAME_MAX_CHANGES keep it within 0 to USERNAME_MAX_CHANGES - 1, so the table needs at
    // least that many entries.
    long long changes = std::max(0LL, whole_field(account, "username_changes"));
    if (changes >= USERNAME_MAX_CHANGES) {
      return {.ok = false, .message = "Username can only be changed " + std::to_string(USERNAME_MAX_CHANGES) + " times."};
    }
    std::optional<double> changed_at = number_field(account, "username_changed_at");
    double wait = USERNAME_COOLDOWNS_SEC[changes];
    // With a change at 1000 and a wait of 600, a try at 1500 is refused with 100 seconds left,
    // shown as "1 minute"; at 1600 it passes. An account with no recorded change has no wait.
    if (changed_at && now < *changed_at + wait) {
      return {.ok = false, .message = "You can change your username in " + format_wait(*changed_at + wait - now) + "."};
    }
    if (username_taken(state, account, name)) return {.ok = false, .message = "Username already taken."};
    return {.ok = true, .message = ""};
  }
  if (field == PROFILE_DISPLAY) {
    std::string name = trim(value);
    // This comparison keeps case, unlike the one for usernames: "Ann" to "ann" is a real change
    // and is subject to the cooldown.
    if (name == trim(text_value(account, "display_name"))) return {.ok = true, .message = ""};
    // Standing after the equality test, this refuses an empty name only when the account has a
    // display name to lose.
    if (name.empty()) return {.ok = false, .message = "Enter a display name."};
    if (utf8_length(name) > static_cast<std::size_t>(DISPLAY_NAME_MAX)) {
      return {.ok = false,
              .message = "Display name must be at most " + std::to_string(DISPLAY_NAME_MAX) + " characters."};
    }
    std::optional<double> changed_at = number_field(account, "display_name_changed_at");
    if (changed_at && now < *changed_at + DISPLAY_COOLDOWN_SEC) {
      return {.ok = false, .message = "You can change your display name in " +
                                      format_wait(*changed_at + DISPLAY_COOLDOWN_SEC - now) + "."};
    }
    return {.ok = true, .message = ""};
  }
  if (field == PROFILE_EMAIL) {
    // Brought to the trimmed lower-case form that email_taken expects; the stored address gets the
    // same treatment before the two are compared.
    std::string email = to_lower(trim(value));
    if (email == to_lower(trim(text_value(account, "email")))) return {.ok = true, .message = ""};
    if (!email_valid(email)) return {.ok = false, .message = "invalid email address"};
    if (email_taken(state, account, email)) return {.ok = false, .message = "Email already registered."};
    return {.ok = true, .message = ""};
  }
  return {.ok = false, .message = "Unknown field."};
}

bool signed_in(const Json& state) {
  auto session = state.find("session");
  // The session must be known to be an object before value() is called on it; a missing flag
  // counts as signed out.
  return session != state.end() && session->is_object() && truthy(session->value("logged_in", Json(false)));
}

void log_mailer(std::string_view message) { log_line("mailer", message); }

}  // namespace

std::string format_wait(double seconds) {
  // Infinite, NaN and negative waits become 0 before the cast, since converting a double that does
  // not fit an integer is undefined.
  long long whole = std::isfinite(seconds) && seconds > 0 ? static_cast<long long>(seconds) : 0;
  auto unit = [](long long n, const char* name) {
    return std::to_string(n) + " " + name + (n == 1 ? "" : "s");
  };
  // Only the largest unit is shown, rounded down: 90000 seconds give "1 day" and 7199 give "1
  // hour". Below a minute the std::max still gives "1 minute", never "0 minutes".
  if (whole >= 86400) return unit(whole / 86400, "day");
  if (whole >= 3600) return unit(whole / 3600, "hour");
  return unit(std::max(1LL, whole / 60), "minute");
}

// Spaces around the code are ignored, as confirm_email_change ignores them, but a space or sign
// inside it fails. Only the shape is tested, not whether the code is right.
bool looks_like_email_code(std::string_view value) {
  std::string code = trim(value);
  return code.size() == static_cast<std::size_t>(EMAIL_CODE_LEN) &&
         std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

ProfileEdits::ProfileEdits(Context& context, LocalStateStore& store, ApiClient& api, Referrals& referrals,
                           Accounts& accounts)
    : context_(context), store_(store), api_(api), referrals_(referrals), accounts_(accounts) {}

fs::path ProfileEdits::outbox_path() const { return context_.paths.shell_dir / EMAIL_OUTBOX_FILE; }

OpResult ProfileEdits::preview_profile_change(std::string_view field, std::string_view new_value) {
  // The refusal for a signed-out user is the starting value, so the early return in the reader
  // needs to set nothing.
  OpResult result{.ok = false, .message = LOG_IN_FIRST};
  double now = context_.clock->now();
  store_.read([&](const Json& state) {
    if (!signed_in(state)) return;
    std::optional<std::string> key = current_account_key(state);
    if (!key) {
      result.message = RECORD_MISSING;
      return;
    }
    // The answer holds only for the state just read. The methods that write run check_edit again
    // inside their update.
    result = check_edit(state, state["_local_users"][*key], field, new_value, now);
  });
  return result;
}

OpResult ProfileEdits::apply_profile_change(std::string_view field, std::string_view new_value) {
  // Referrals branch off first because check_edit does not know that field and would answer
  // "Unknown field."
  if (field == PROFILE_REFERRAL) return apply_referral(new_value);
  OpResult checked = preview_profile_change(field, new_value);
  if (!checked.ok) return checked;
  if (!accounts_.current_user_record()) return {.ok = false, .message = RECORD_MISSING};
  // An email is not written by the update below; it takes its own path, which may need a mailed
  // code. Past this line only the username and the display name remain.
  if (field == PROFILE_EMAIL) return request_email_change(new_value);

  double now = context_.clock->now();
  OpResult result{.ok = true, .message = ""};
  store_.update_if_changed([&](Json& state) {
    std::optional<std::string> key = current_account_key(state);
    if (!key) {
      result = {.ok = false, .message = RECORD_MISSING};
      return false;
    }
    Json& users = state["_local_users"];
    // A copy, not a reference: a rename erases the old key, which would leave a reference to the
    // record dangling. The edits therefore reach the state only when the copy is put back.
    Json account = users[*key];
    // Checked again under the lock: another window may have changed the account meanwhile.
    result = check_edit(state, account, field, new_value, now);
    if (!result.ok) return false;
    if (field == PROFILE_USERNAME) {
      std::string name = username_from_register(new_value);
      std::string old_name = text_value(account, "username");
      // A name that differs only in case ends here with success, using up neither a change nor a
      // cooldown.
      if (equals_ignore_case(name, old_name)) return false;
      Json& history = account["username_history"];
      if (!history.is_array()) history = Json::array();
      // Both names are recorded, without duplicates, for username_taken to find. Going from "ann"
      // to "bob" leaves both; going on to "cat" adds only "cat".
      for (const std::string& entry : {old_name, name}) {
        if (entry.empty()) continue;
        if (std::find(history.begin(), history.end(), Json(entry)) == history.end()) history.push_back(entry);
      }
      account["username"] = name;
      // A negative stored count starts again from 0, and the saturating sum cannot overflow on a
      // huge one.
      account["username_changes"] = saturating_add(std::max(0LL, whole_field(account, "username_changes")), 1);
      account["username_changed_at"] = now;
      // Accounts are keyed by username, so a rename moves the record. The key may already equal
      // the new name when the username field differed from it; then the record is replaced in
      // place.
      if (*key != name) {
        users.erase(*key);
        users[name] = account;
      } else {
        users[*key] = account;
      }
      // The session's copy changes in the same update as the account, so no reader sees the two
      // disagree.
      state["session"]["username"] = name;
      return true;
    }
    std::string name = trim(new_value);
    // check_edit also answers ok for an unchanged name. Without this line, saving the same name
    // would start a new cooldown.
    if (name == trim(text_value(account, "display_name"))) return false;
    account["display_name"] = name;
    account["display_name_changed_at"] = now;
    users[*key] = account;
    state["session"]["display_name"] = name;
    return true;
  });
  return result;
}

// Works in three steps: copy the account out of the state, resolve the code and tell the server,
// then store the result. The slow request thus runs outside the state's update.
OpResult ProfileEdits::apply_referral(std::string_view raw) {
  std::optional<Accounts::AccountRef> record;
  bool logged_in = false;
  store_.read([&](const Json& state) {
    logged_in = signed_in(state);
    std::optional<std::string> key = current_account_key(state);
    if (key) record = Accounts::AccountRef{.key = *key, .account = state["_local_users"][*key]};
  });
  if (!logged_in) return {.ok = false, .message = LOG_IN_FIRST};
  if (!record) return {.ok = false, .message = RECORD_MISSING};
  std::string typed = trim(raw);
  std::string current = trim(text_value(record->account, "referred_by"));
  if (typed == current) return {.ok = true, .message = ""};
  // The conditional yields a temporary Json, which the const reference keeps alive to the end of
  // the function. An absent list becomes null and counts as nothing paid.
  const Json& paid = record->account.contains("_referral_paid_products") ? record->account["_referral_paid_products"]
                                                                          : Json();
  // The lock needs both a code and a paid product: a user who has bought something but has no
  // referral code yet may still enter one.
  if (!current.empty() && truthy(paid)) return {.ok = false, .message = "Referral code is locked after a purchase."};
  std::string username = text_value(record->account, "username");
  // A record without a username field is known by its key instead.
  if (username.empty()) username = record->key;
  ReferralResolution resolved = referrals_.resolve_referrer(typed, username);
  if (!resolved.ok) return {.ok = false, .message = resolved.message};
  std::string referred_by = resolved.code;
  if (api_.configured()) {
    ApiResult answer = api_.request("POST", "/v1/me/referral",
                                    {.body = Json{{"referral_code", typed}}, .auth = true, .timeout_seconds = 10});
    // A refusal returns before the local write, so the state keeps its old code when the server
    // did not accept the new one.
    if (answer.status != 200 && answer.status != 201) {
      std::string error = text_value(answer.body, "error");
      return {.ok = false, .message = error.empty() ? std::string("Could not save referral code.") : error};
    }
    // The code the server reports wins over the one resolved locally; an answer without it leaves
    // the local one in use.
    std::string from_server = text_value(answer.body, "referred_by");
    if (!from_server.empty()) referred_by = from_server;
  }
  bool stored = false;
  store_.update_if_changed([&](Json& state) {
    // The account is looked up again because the earlier copy may be out of date after the
    // request. If it is gone, `stored` stays false and the caller gets the missing-record message.
    std::optional<std::string> key = current_account_key(state);
    if (!key) return false;
    state["_local_users"][*key]["referred_by"] = referred_by;
    state["session"]["referred_by"] = referred_by;
    stored = true;
    return true;
  });
  if (!stored) return {.ok = false, .message = RECORD_MISSING};
  return {.ok = true, .message = ""};
}

OpResult ProfileEdits::request_email_change(std::string_view new_email) {
  OpResult checked = preview_profile_change(PROFILE_EMAIL, new_email);
  if (!checked.ok) return checked;
  std::string email = to_lower(trim(new_email));
  double now = context_.clock->now();
  // Drawn before the state's lock: the code, and the salt its digest is keyed with.
  char code[8];
  // Padded with zeros to six digits, so a draw of 42 becomes "000042". Six digits and the
  // terminator fit the eight bytes.
  std::snprintf(code, sizeof code, "%06u", static_cast<unsigned>(context_.random->uniform(1'000'000)));
  std::string salt = context_.random->hex(16);
  // The array converts to a view that ends at the terminator, so the digest covers just the
  // digits, the same bytes a user types.
  auto digest = code_digest(salt, code);

  // Carries the result out of the update, whose own return value only says whether the state
  // changed. Missing is the starting value and stands when no account is found.
  enum class Outcome { Missing, Refused, Unchanged, Stored, Pending } outcome = Outcome::Missing;
  OpResult refusal;
  std::string from;
  store_.update_if_changed([&](Json& state) {
    std::optional<std::string> key = current_account_key(state);
    if (!key) return false;
    Json& account = state["_local_users"][*key];
    refusal = check_edit(state, account, PROFILE_EMAIL, email, now);
    if (!refusal.ok) {
      outcome = Outcome::Refused;
      return false;
    }
    std::string current = to_lower(trim(text_value(account, "email")));
    // Asking for the address already in use changes nothing, and an earlier pending change stays
    // open.
    if (email == current) {
      outcome = Outcome::Unchanged;
      return false;
    }
    // With no current address there is no mailbox to send a code to, so the new one is stored at
    // once.
    if (current.empty()) {
      account["email"] = email;
      state["session"]["email"] = email;
      clear_pending(account);
      outcome = Outcome::Stored;
      return true;
    }
    // A new request replaces the earlier one entirely: its code stops working, and a clear code
    // from an earlier file goes too, so only the new digest can match.
    clear_pending(account);
    account["pending_email"] = email;
    account["pending_email_code_salt"] = salt;
    account["pending_email_code_digest"] = to_hex(digest.data(), digest.size());
    account["pending_email_sent_at"] = now;
    // The code is mailed to this current address, not the new one, so whoever reads the old
    // mailbox approves the change.
    account["pending_email_from"] = current;
    account["pending_email_attempts"] = 0;
    from = current;
    outcome = Outcome::Pending;
    return true;
  });
  switch (outcome) {
    case Outcome::Missing:
      return {.ok = false, .message = RECORD_MISSING};
    case Outcome::Refused:
      return refusal;
    case Outcome::Unchanged:
    case Outcome::Stored:
      return {.ok = true, .message = ""};
    case Outcome::Pending:
      break;
  }
  int minutes = static_cast<int>(EMAIL_CODE_TTL_SEC / 60);
  // Sent only after the update has ended, so the outbox's file lock is not taken inside it.
  send_mail(from, "Confirm your Morlo email change",
            "You requested changing your Morlo email to " + email + ".\nEnter this code in Profile to approve: " +
                code + "\n(Code expires in " + std::to_string(minutes) + " minutes.)");
  sodium_memzero(code, sizeof code);
  return {.ok = true, .message = "Code sent to your email. Enter it here."};
}

void ProfileEdits::send_mail(const std::string& to, const std::string& subject, const std::string& body) {
  Json mail{{"ts", context_.clock->now()}, {"to", to_lower(trim(to))}, {"subject", trim(subject)}, {"body", trim(body)}};
  try {
    // The lock covers reading, appending and rewriting, since the whole file is replaced; two
    // writers without it could each drop the other's mail.
    auto lock = context_.files->lock(outbox_path());
    Json mails = Json::array();
    if (std::optional<std::string> text = context_.files->read(outbox_path())) {
      JsonParse parsed = parse_json(*text);
      // An outbox that does not parse, or is not an array, is replaced by a new list holding just
      // this mail.
      if (parsed.ok && parsed.value.is_array()) mails = std::move(parsed.value);
    }
    mails.push_back(mail);
    // Drops from the front, where the oldest mails are: with one mail over the limit, exactly the
    // first is erased.
    if (mails.size() > EMAIL_OUTBOX_KEEP) mails.erase(mails.begin(), mails.end() - EMAIL_OUTBOX_KEEP);
    context_.files->write_atomic(outbox_path(), dump_json(mails, 2));
  } catch (const std::exception& error) {
    log_mailer(std::string("outbox write failed: ") + error.what());
  }
  // The body holds the code: it goes to the outbox only, never to the console.
  log_mailer("To: " + mail["to"].get<std::string>());
  log_mailer("Subject: " + mail["subject"].get<std::string>());
}

// The checks run in a fixed order: a change must be pending, then unexpired, then matched by the
// code, and its address must still be free. An expired change is thus cleared without counting a
// wrong code.
OpResult ProfileEdits::confirm_email_change(std::string_view raw_code) {
  std::string typed = trim(raw_code);
  double now = context_.clock->now();
  OpResult result{.ok = false, .message = LOG_IN_FIRST};
  store_.update_if_changed([&](Json& state) {
    if (!signed_in(state)) return false;
    std::optional<std::string> key = current_account_key(state);
    if (!key) {
      result.message = RECORD_MISSING;
      return false;
    }
    Json& account = state["_local_users"][*key];
    if (!has_pending(account)) {
      result.message = "No email change pending.";
      return false;
    }
    if (pending_expired(account, now)) {
      clear_pending(account);
      result.message = "Code expired. Request a new email change.";
      // Returns true although the answer is a refusal: the cleared fields are a change to the
      // state and must be saved.
      return true;
    }
    if (!code_matches(account, typed)) {
      // With a limit of five, the first four wrong codes raise the stored count to 4, and the
      // fifth clears the change instead of being counted. After that even the right code finds
      // nothing pending.
      long long attempts = saturating_add(std::max(0LL, whole_field(account, "pending_email_attempts")), 1);
      if (attempts >= EMAIL_CODE_MAX_ATTEMPTS) {
        clear_pending(account);
        result.message = "Too many wrong codes. Request a new email change.";
      } else {
        account["pending_email_attempts"] = attempts;
        result.message = "Invalid verification code.";
      }
      return true;
    }
    std::string email = to_lower(trim(text_value(account, "pending_email")));
    // The address was free at the request, but another account may have taken it while the code
    // was on its way.
    if (email_taken(state, account, email)) {
      clear_pending(account);
      result.message = "Email already registered.";
      return true;
    }
    account["email"] = email;
    state["session"]["email"] = email;
    clear_pending(account);
    result = {.ok = true, .message = "Email updated."};
    return true;
  });
  return result;
}

OpResult ProfileEdits::cancel_email_change() {
  OpResult result{.ok = false, .message = LOG_IN_FIRST};
  store_.update_if_changed([&](Json& state) {
    if (!signed_in(state)) return false;
    std::optional<std::string> key = current_account_key(state);
    if (!key) {
      result.message = RECORD_MISSING;
      return false;
    }
    // Set before looking for a pending change, so cancelling when there is none also succeeds,
    // without touching the state.
    result = {.ok = true, .message = ""};
    Json& account = state["_local_users"][*key];
    if (!has_pending(account)) return false;
    clear_pending(account);
    return true;
  });
  return result;
}

// Looks with a plain read first, and starts an update only when an expired change has to be
// cleared. An expired change is reported as none.
std::optional<PendingEmailChange> ProfileEdits::get_pending_email_change() {
  double now = context_.clock->now();
  std::optional<PendingEmailChange> view;
  bool expired = false;
  store_.read([&](const Json& state) {
    if (!signed_in(state)) return;
    std::optional<std::string> key = current_account_key(state);
    if (!key) return;
    const Json& account = state["_local_users"][*key];
    if (!has_pending(account)) return;
    if (pending_expired(account, now)) {
      expired = true;
      return;
    }
    std::string from = text_value(account, "pending_email_from");
    // A pending record that lacks the sender's address shows the account's present email instead.
    if (from.empty()) from = text_value(account, "email");
    view = PendingEmailChange{.pending_email = text_value(account, "pending_email"),
                              .from_email = to_lower(trim(from)),
                              .sent_at = number_field(account, "pending_email_sent_at").value_or(0)};
  });
  if (expired) {
    store_.update_if_changed([&](Json& state) {
      std::optional<std::string> key = current_account_key(state);
      if (!key) return false;
      Json& account = state["_local_users"][*key];
      // Tested again because the state was free between the read and this update: a new request
      // made meanwhile has a later send time and must not be cleared.
      if (!has_pending(account) || !pending_expired(account, now)) return false;
      clear_pending(account);
      return true;
    });
  }
  return view;
}

bool ProfileEdits::verify_password(std::string_view password) {
  std::optional<Accounts::AccountRef> record = accounts_.current_user_record();
  if (!record) return false;
  // The namespace is spelled out because this method's own name hides the free function. An
  // account without a stored hash gives empty text, which matches no password.
  return services::verify_password(password, text_value(record->account, "password_hash"));
}

OpResult ProfileEdits::change_password(std::string_view current, std::string_view new_password) {
  if (!accounts_.is_logged_in()) return {.ok = false, .message = LOG_IN_FIRST};
  // The present password is proved before the new one is looked at, so a wrong one gets the same
  // answer whatever the new one is.
  if (!verify_password(current)) return {.ok = false, .message = WRONG_PASSWORD};
  // Counts characters, not bytes: four accented letters are enough. The 4 in the text must be kept
  // in step with PASSWORD_MIN by hand.
  if (utf8_length(new_password) < static_cast<std::size_t>(PASSWORD_MIN)) {
    return {.ok = false, .message = "Password must be at least 4 characters."};
  }
  if (!accounts_.current_user_record()) return {.ok = false, .message = RECORD_MISSING};
  // Hashing is slow on purpose; it happens before the state's lock is taken.
  std::string hash = accounts_.hash_new_password(new_password);
  bool stored = false;
  store_.update_if_changed([&](Json& state) {
    std::optional<std::string> key = current_account_key(state);
    if (!key) return false;
    // Sets only this field on the record as it is now, so edits made elsewhere while the hash was
    // being computed are kept.
    state["_local_users"][*key]["password_hash"] = hash;
    stored = true;
    return true;
  });
  if (!stored) return {.ok = false, .message = RECORD_MISSING};
  return {.ok = true, .message = ""};
}

}  // namespace morlo::services
