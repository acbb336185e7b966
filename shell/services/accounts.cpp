// shell/services/accounts.cpp — registration, sign-in, sign-out and the session record.
#include "shell/services/accounts.h"

#include <regex>

#include "common/files.h"
#include "common/loose.h"
#include "common/utf8.h"
#include "shell/services/text_rules.h"

namespace morlo::services {

namespace {

const char* const TAKEN_NAME = "Username already taken. Log in instead.";
const char* const TAKEN_EMAIL = "Email already registered. Log in instead.";
const char* const NOT_FOUND = "username + password not found";

// A stored value as text: texts as they are, numbers and truth values as the text conversion
// shows them, anything absent or null as empty.
std::string text_value(const Json& object, const char* key) {
  // A list, a plain value or null in place of the object reads as empty too, so callers may pass a
  // server's answer or a stored account without checking its shape first.
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

// A member that is present but empty counts as missing: a stored display_name of "" gives the
// fallback, just as an absent one does.
std::string text_or(const Json& object, const char* key, const std::string& fallback) {
  std::string value = text_value(object, key);
  return value.empty() ? fallback : value;
}

// The server's own wording wins; the fallback serves for a body that is no map or has no "error"
// text.
std::string error_or(const Json& body, const char* fallback) {
  std::string error = text_value(body, "error");
  return error.empty() ? std::string(fallback) : error;
}

const std::regex& email_pattern() {
  static const std::regex pattern(
      "^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]+@[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?"
      "(?:\\.[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?)*"
      "\\.(?:com|net|org|edu|gov|io|co|me|app|dev|gg|tv|info|biz|us|uk|ca|au|de|fr)$",
      std::regex::ECMAScript | std::regex::icase);
  return pattern;
}

// Refuses ".a", "a." and "a..b". An empty part would pass, so the caller rules that out first.
bool dots_sane(std::string_view part) {
  return !part.starts_with(".") && !part.ends_with(".") && part.find("..") == std::string_view::npos;
}

std::string upper_hex(RandomSource& random, size_t bytes) { return to_upper(random.hex(bytes)); }

}  // namespace

bool email_valid(std::string_view address) {
  std::string email = to_lower(trim(address));
  size_t length = utf8_length(email);
  if (length == 0 || length > EMAIL_MAX) return false;
  size_t at = email.find('@');
  if (at == std::string::npos || email.find('@', at + 1) != std::string::npos) return false;
  // Both views point into the local copy, which must stay alive and unchanged while they are used.
  std::string_view local = std::string_view(email).substr(0, at);
  std::string_view domain = std::string_view(email).substr(at + 1);
  if (local.empty() || domain.empty() || domain.find('.') == std::string_view::npos) return false;
  if (!dots_sane(local) || !dots_sane(domain)) return false;
  size_t last_dot = domain.rfind('.');
  if (last_dot == 0 || last_dot + 1 >= domain.size()) return false;
  return std::regex_match(email, email_pattern());
}

// "  Bob Smith! " becomes "bob smith!", then "bob_smith!", then "bob_smith". Trimming comes before
// the blanks are replaced; otherwise the outer ones would turn into underscores. The result can be
// shorter than what was typed, or empty, so its length must be checked afterwards.
std::string username_from_register(std::string_view typed) {
  std::string lowered = to_lower(trim(typed));
  std::string spaced;
  for (char32_t c : utf8_decode(lowered)) utf8_append(spaced, is_blank(c) ? U'_' : c);
  return keep_letters_digits(spaced, U"_-");
}

// Finds which entry of "_local_users" the session belongs to. It returns the entry's key in that
// map, which need not equal the account's "username" member, so callers must index with the
// returned key. Absent when nobody is signed in, and also when a server account is signed in that
// has no local entry.
std::optional<std::string> current_account_key(const Json& state) {
  auto session = state.find("session");
  // The map check has to come before value(), which throws on anything but a map.
  if (session == state.end() || !session->is_object() || !truthy(session->value("logged_in", Json(false)))) {
    return std::nullopt;
  }
  std::string key = text_value(*session, "username");
  if (key.empty()) key = text_value(*session, "email");
  if (key.empty()) return std::nullopt;
  auto users = state.find("_local_users");
  if (users == state.end() || !users->is_object()) return std::nullopt;
  // An entry filed under exactly this key wins over an earlier one that merely has it as its
  // username or email.
  if (auto exact = users->find(key); exact != users->end() && exact->is_object()) return key;
  for (const auto& [account_key, account] : users->items()) {
    if (!account.is_object()) continue;
    std::string email = text_value(account, "email");
    if (text_value(account, "username") == key || account_key == key || (!email.empty() && email == key)) {
      return account_key;
    }
  }
  return std::nullopt;
}

Accounts::Accounts(Context& context, LocalStateStore& store, ApiClient& api, Referrals& referrals,
                   AccountsOptions options)
    : context_(context), store_(store), api_(api), referrals_(referrals), options_(options) {}

void Accounts::set_hooks(AccountHooks hooks) { hooks_ = std::move(hooks); }

// A hook that is not set is skipped, and one that throws is logged and dropped. The session is
// already stored when the sign-in hooks run, so their failure must not turn the sign-in into an
// error; likewise a failing presence_remove does not keep logout from clearing the session.
void Accounts::run_hook(const std::function<void()>& hook) {
  if (!hook) return;
  try {
    hook();
  } catch (const std::exception& error) {
    log_services(std::string("sign-in follow-up failed: ") + error.what());
  } catch (...) {
    log_services("sign-in follow-up failed");
  }
}

std::string Accounts::hash_new_password(std::string_view password) const {
  return hash_password(password, options_.password_cost);
}

Json Accounts::current_user() { return store_.session(); }

bool Accounts::is_logged_in() {
  Json session = store_.session();
  return session.is_object() && truthy(session.value("logged_in", Json(false)));
}

// A file that is missing, does not parse or has no "codes" list gives an empty list, and with that
// no invite code is valid.
std::vector<std::string> Accounts::load_invite_codes() {
  std::vector<std::string> codes;
  std::optional<std::string> text = context_.files->read(context_.paths.shell_dir / "invite_codes.json");
  if (!text) return codes;
  JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !parsed.value.is_object()) return codes;
  auto list = parsed.value.find("codes");
  if (list == parsed.value.end() || !list->is_array()) return codes;
  for (const Json& code : *list) {
    // A code written as a bare number is taken as its text; blank entries are dropped.
    std::string value = trim(code.is_string() ? code.get<std::string>() : to_text(code));
    if (!value.empty()) codes.push_back(value);
  }
  return codes;
}

bool Accounts::invite_code_valid(std::string_view code) {
  std::string typed = trim(code);
  if (typed.empty()) return false;
  for (const std::string& known : load_invite_codes()) {
    if (equals_ignore_case(known, typed)) return true;
  }
  return false;
}

// Makes the session from the server's answer and replaces the old one whole, so nothing of an
// earlier sign-in remains in it. Nothing is written without a username. A throw from storing it
// reaches the caller, and register_account and login both catch it and go on with the local
// accounts.
OpResult Accounts::apply_server_session(const Json& answer) {
  std::string username = trim(text_value(answer, "username"));
  // An answer that is no map also ends here, since it yields no username; the value() call further
  // down would throw on it.
  if (username.empty()) return {.ok = false, .message = "Online account missing username."};
  Json session = Json::object();
  session["logged_in"] = true;
  session["username"] = username;
  session["email"] = text_value(answer, "email");
  session["display_name"] = text_or(answer, "display_name", username);
  session["user_id"] = text_value(answer, "user_id");
  session["is_seller"] = false;
  session["seller_bio"] = "";
  session["friend_code"] = text_value(answer, "friend_code");
  session["referral_code"] = text_or(answer, "referral_code", username);
  session["referred_by"] = text_value(answer, "referred_by");
  session["referral_earned_cents"] = to_whole(answer.value("referral_earned_cents", Json(0))).value_or(0);
  session["api_token"] = text_value(answer, "token");
  store_.update([&](Json& state) { state["session"] = session; });
  // The hooks run after the update has returned, so they find the new session in the store.
  run_hook(hooks_.presence_heartbeat);
  run_hook(hooks_.refresh_library);
  return {.ok = true, .message = ""};
}

// The form is checked field by field and the first failure gives the message; no account is made
// before all checks pass. With a server configured the account is made there, and the local path
// is taken only when the server is unreachable or its session could not be stored.
OpResult Accounts::register_account(const RegisterForm& form) {
  std::string email = to_lower(trim(form.email));
  if (trim(form.username).empty()) return {.ok = false, .message = "Enter a username."};
  if (email.empty()) return {.ok = false, .message = "Enter an email."};
  if (!email_valid(email)) return {.ok = false, .message = "invalid email address"};
  if (trim(form.display_name).empty()) return {.ok = false, .message = "Enter a display name."};
  // Counted in characters, not bytes, and untrimmed: blanks are part of the password.
  if (utf8_length(form.password) < static_cast<size_t>(PASSWORD_MIN)) {
    return {.ok = false, .message = "Password must be at least 4 characters."};
  }
  // The length is checked on the cleaned name, since that is what gets stored: "a!!b" has four
  // characters but leaves "ab", which is too short.
  std::string username = username_from_register(form.username);
  if (utf8_length(username) < static_cast<size_t>(USERNAME_MIN)) {
    return {.ok = false, .message = "Username must be at least 3 characters."};
  }
  // "___" is long enough but holds no letter or digit.
  if (only_of(username, U"_-")) return {.ok = false, .message = "Username: letters, numbers, _ and - only."};
  if (form.require_invite && !invite_code_valid(form.invite_code)) {
    return {.ok = false, .message = "Invalid invite code. Ask for a private beta code."};
  }
  std::string display_name = trim(form.display_name);
  if (display_name.empty()) display_name = username;

  std::string referred_by;
  if (!api_.configured()) {
    // Without a server the referrer is looked up here, and a code that does not resolve stops the
    // registration. With one, the code travels in the request and referred_by stays empty.
    ReferralResolution referral = referrals_.resolve_referrer(form.referral_code, username);
    if (!referral.ok) return {.ok = false, .message = referral.message};
    referred_by = referral.code;
  } else {
    Json body = Json::object();
    body["email"] = email;
    body["username"] = username;
    body["password"] = form.password;
    body["display_name"] = display_name;
    std::string referral = trim(form.referral_code);
    if (!referral.empty()) body["referral_code"] = referral;
    ApiResult result = api_.request("POST", "/v1/auth/register", {.body = body, .auth = false, .timeout_seconds = 20});
    // Any outcome but an unreachable server is final, so a name the server refuses does not end up
    // as a local account instead.
    if (failure_kind(result) != FailureKind::Unreachable) {
      if (result.status == 0) return {.ok = false, .message = error_or(result.body, UNREADABLE_ANSWER.data())};
      // The status alone is not enough: a 200 without a token is treated as a refusal.
      bool accepted = (result.status == 200 || result.status == 201) && !trim(text_value(result.body, "token")).empty();
      if (!accepted) return {.ok = false, .message = error_or(result.body, "Could not register online.")};
      try {
        return apply_server_session(result.body);
      } catch (const std::exception& error) {
        log_services(std::string("online session could not be kept: ") + error.what());
      }
    }
    // Unreachable server: the account is made here, without a referrer (nobody could check it).
  }
  return local_register(form, username, email, display_name, referred_by);
}

OpResult Accounts::local_register(const RegisterForm& form, const std::string& username, const std::string& email,
                                  const std::string& display_name, const std::string& referred_by) {
  // Hashing is slow on purpose; do it before taking the state's lock.
  std::string password_hash = hash_new_password(form.password);
  // One reading of the clock serves all three times in the record, so they start out equal.
  double now = context_.clock->now();
  std::string user_id = "u_" + context_.random->hex(4);
  std::string friend_code = upper_hex(*context_.random, 2) + "-" + upper_hex(*context_.random, 2);

  // Carries the reason out of the update's callback. The uniqueness checks and the insertion share
  // one update, so no other update can add the same name between them.
  std::optional<std::string> refusal;
  store_.update([&](Json& state) {
    Json& users = state["_local_users"];
    if (!users.is_object()) users = Json::object();
    if (users.contains(username)) {
      refusal = TAKEN_NAME;
      return;
    }
    // The lookup above sees only the exact key; this pass also catches an account filed under
    // another key or spelled "Bob" when the new name is "bob".
    for (const auto& [key, account] : users.items()) {
      if (!account.is_object()) continue;
      if (equals_ignore_case(text_value(account, "username"), username)) {
        refusal = TAKEN_NAME;
        return;
      }
      // The new email arrives trimmed and in lower case, so the stored one is brought to the same
      // form before comparing.
      if (!email.empty() && to_lower(trim(text_value(account, "email"))) == email) {
        refusal = TAKEN_EMAIL;
        return;
      }
    }
    Json record = Json::object();
    record["username"] = username;
    record["password_hash"] = password_hash;
    record["email"] = email;
    record["display_name"] = display_name;
    record["user_id"] = user_id;
    record["friend_code"] = friend_code;
    record["is_seller"] = false;
    record["seller_bio"] = "";
    record["invite_code_used"] = to_upper(trim(form.invite_code));
    record["referred_by"] = referred_by;
    record["referral_earned_cents"] = 0;
    record["created_at"] = now;
    record["username_changes"] = 0;
    record["username_history"] = Json::array({username});
    record["username_changed_at"] = now;
    record["display_name_changed_at"] = now;
    users[username] = record;
    // These two lists sit at the root of the state, not in the record, so they are emptied
    // separately for the new account.
    state["owned_product_ids"] = Json::array();
    state["payment_methods"] = Json::array();
  });
  if (refusal) return {.ok = false, .message = *refusal};
  // Adding the record signs nobody in; login writes the session.
  return login(username, form.password);
}

// The name may be a username or an email and is trimmed and put in lower case; the password goes
// on exactly as typed. A reachable server decides alone, whether it accepts or refuses.
OpResult Accounts::login(std::string_view name, std::string_view password) {
  std::string prepared = to_lower(trim(name));
  if (api_.configured()) {
    Json body = Json{{"username", prepared}, {"password", std::string(password)}};
    ApiResult result = api_.request("POST", "/v1/auth/login", {.body = body, .auth = false, .timeout_seconds = 20});
    // The local accounts stand in for a server that cannot be reached, not for one whose answer
    // could not be read: that would turn a broken answer into "not found".
    if (failure_kind(result) != FailureKind::Unreachable) {
      if (result.status == 0) return {.ok = false, .message = error_or(result.body, UNREADABLE_ANSWER.data())};
      bool accepted = result.status == 200 && !trim(text_value(result.body, "token")).empty();
      if (!accepted) return {.ok = false, .message = error_or(result.body, NOT_FOUND)};
      try {
        return apply_server_session(result.body);
      } catch (const std::exception& error) {
        log_services(std::string("online session could not be kept: ") + error.what());
      }
    }
  }
  return local_login(prepared, password);
}

// Expects the name as login prepares it, because emails are compared in lower case. Lookup,
// password check and session happen in one update, so the account cannot change between them. An
// unknown name and a wrong password both leave `found` false and give the same message.
OpResult Accounts::local_login(const std::string& name, std::string_view password) {
  bool found = false;
  store_.update([&](Json& state) {
    auto users_it = state.find("_local_users");
    if (users_it == state.end() || !users_it->is_object()) return;
    Json& users = *users_it;
    std::string key;
    // The exact key is tried first; otherwise the first account in the map's order whose username
    // or email fits is taken.
    if (auto exact = users.find(name); exact != users.end() && exact->is_object()) {
      key = name;
    } else {
      for (const auto& [account_key, account] : users.items()) {
        if (!account.is_object()) continue;
        std::string email = to_lower(trim(text_value(account, "email")));
        if (equals_ignore_case(text_value(account, "username"), name) || (!email.empty() && email == name)) {
          key = account_key;
          break;
        }
      }
    }
    if (key.empty()) return;
    // A reference into the state, so a digest replaced below is saved by this same update.
    Json& account = users[key];
    std::string stored = text_value(account, "password_hash");
    if (!verify_password(password, stored)) return;
    if (is_legacy_digest(stored)) {
      // An unsalted digest from an earlier file: replace it while the password is at hand.
      account["password_hash"] = hash_new_password(password);
    }
    std::string username = text_or(account, "username", key);
    Json session = Json::object();
    session["logged_in"] = true;
    session["username"] = username;
    session["email"] = text_value(account, "email");
    session["display_name"] = text_or(account, "display_name", username);
    session["user_id"] = text_value(account, "user_id");
    session["is_seller"] = truthy(account.value("is_seller", Json(false)));
    session["seller_bio"] = text_value(account, "seller_bio");
    // An account without a friend code shows dashes instead of an empty field.
    session["friend_code"] = text_or(account, "friend_code", "----");
    session["referral_code"] = username;
    session["referred_by"] = text_value(account, "referred_by");
    session["referral_earned_cents"] = to_whole(account.value("referral_earned_cents", Json(0))).value_or(0);
    // Replaces the session whole. A local session has no "api_token", so one left from an earlier
    // online sign-in goes away with it.
    state["session"] = session;
    found = true;
  });
  if (!found) return {.ok = false, .message = NOT_FOUND};
  run_hook(hooks_.presence_heartbeat);
  return {.ok = true, .message = ""};
}

// The presence hook runs first, while the session still says who is signed in.
void Accounts::logout() {
  run_hook(hooks_.presence_remove);
  store_.update([](Json& state) { state["session"] = default_session(); });
}

std::optional<Accounts::AccountRef> Accounts::current_user_record() {
  std::optional<AccountRef> found;
  store_.read([&](const Json& state) {
    std::optional<std::string> key = current_account_key(state);
    // The state is const here, where indexing a missing key is not allowed; current_account_key
    // returns only keys it has found in "_local_users".
    if (key) found = AccountRef{.key = *key, .account = state["_local_users"][*key]};
  });
  return found;
}

// Marks the stored account and the session in one update, so the two agree. Being signed in is not
// enough: a server account without a local entry gets "User record missing."
OpResult Accounts::become_seller(std::string_view bio) {
  if (!is_logged_in()) return {.ok = false, .message = "Log in first."};
  bool found = false;
  std::string description = trim(bio);
  store_.update([&](Json& state) {
    std::optional<std::string> key = current_account_key(state);
    if (!key) return;
    // Indexing would create a missing entry, so the key has to be resolved before this line.
    Json& account = state["_local_users"][*key];
    account["is_seller"] = true;
    account["seller_bio"] = description;
    state["session"]["is_seller"] = true;
    state["session"]["seller_bio"] = description;
    found = true;
  });
  if (!found) return {.ok = false, .message = "User record missing."};
  return {.ok = true, .message = ""};
}

}  // namespace morlo::services
