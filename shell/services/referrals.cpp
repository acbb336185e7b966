// shell/services/referrals.cpp — referral resolution and commission credits.
#include "shell/services/referrals.h"

#include <cmath>
#include <optional>

#include "common/files.h"
#include "common/loose.h"
#include "common/numbers.h"
#include "shell/services/money.h"
#include "shell/services/text_rules.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

// Turns a typed referral code into a stored referrer, and later turns a purchase into that
// referrer's commission. Partner rows from a JSON file are tried first and local accounts second,
// both when a code is resolved and when money is credited. Codes meet in normalised form, so
// punctuation and case do not matter. Crediting runs inside one state update and takes the partner
// file's lock within it. The small JSON readers here turn missing or null values into blanks,
// empty lists or zero, so hand-edited data does not need separate checks at each use.
std::string text_value(const Json& object, const char* key) {
  if (!object.is_object()) return {};
  auto found = object.find(key);
  if (found == object.end() || found->is_null()) return {};
  return found->is_string() ? found->get<std::string>() : to_text(*found);
}

// The rows of a partners document, object form or bare list, unfiltered.
Json raw_rows(const Json& document) {
  if (document.is_array()) return document;
  if (document.is_object()) {
    auto rows = document.find("partners");
    if (rows != document.end() && rows->is_array()) return *rows;
  }
  return Json::array();
}

bool usable_row(const Json& row) { return row.is_object() && !trim(text_value(row, "code")).empty(); }

// A missing file and one that does not parse both come back as an empty list, so callers see "no
// partners" rather than an error.
Json read_partner_document(FileOps& files, const fs::path& path) {
  std::optional<std::string> text = files.read(path);
  if (!text) return Json::array();
  JsonParse parsed = parse_json(*text);
  return parsed.ok ? parsed.value : Json::array();
}

// Builds the document afresh from the note and the rows. A file that held a bare list takes the
// object form at the next save, and other top-level keys are not carried over.
std::string partners_text(const Json& rows) {
  Json document = Json::object();
  document["note"] = PARTNERS_NOTE;
  document["partners"] = rows.is_array() ? rows : Json::array();
  return dump_json(document, 2);
}

// Tries the name as a key first, then scans the username fields ignoring case, and skips entries
// that are not objects. The result points into users, so look it up again after anything that may
// add accounts.
Json* find_account(Json& users, const std::string& name) {
  if (!users.is_object()) return nullptr;
  if (auto exact = users.find(name); exact != users.end() && exact->is_object()) return &*exact;
  for (auto& [key, account] : users.items()) {
    if (account.is_object() && equals_ignore_case(trim(text_value(account, "username")), name)) return &account;
  }
  return nullptr;
}

// The total under `key` (missing or unreadable: 0) grown by `cents`; absent when the sum would pass
// the 64-bit limit.
std::optional<long long> grown_total(const Json& object, const char* key, long long cents) {
  // Callers pass objects they have already checked, as value() needs one. An absent result means
  // overflow and nothing else, because an unreadable total counts as 0.
  return checked_add(to_whole(object.value(key, Json(0))).value_or(0), cents);
}

void log_referrals(std::string_view message) { log_services(message); }

}  // namespace

// 999 cents gives 199.8 and so 200. Prices of 1 and 2 cents give 0.2 and 0.4, which round to no
// commission at all.
long long commission_cents(long long price_cents) {
  double price = static_cast<double>(std::max(0LL, price_cents));
  return round_to_whole(price * REFERRAL_RATE);
}

// "aaaa-bbbb" and "AAAA BBBB" both become "AAAABBBB".
std::string normalise_code(std::string_view code) { return to_upper(keep_letters_digits(code)); }

// A blank code is a success with no referrer, since the field is optional. After that the first
// match wins, so a partner's code takes precedence over a local user with the same name or friend
// code.
ReferralResolution resolve_referrer_in(const Json& state, const Json& partners, std::string_view code,
                                       std::string_view self_username) {
  std::string typed = trim(code);
  if (typed.empty()) return {.ok = true, .code = "", .message = ""};
  std::string wanted = normalise_code(typed);
  std::string self = trim(self_username);
  if (!self.empty() && normalise_code(self) == wanted) {
    return {.ok = false, .code = "", .message = "Can't use your own referral code."};
  }
  if (partners.is_array()) {
    for (const Json& row : partners) {
      if (!usable_row(row)) continue;
      std::string partner = text_value(row, "code");
      // Comparison uses the normalised form, but the result keeps the partner's punctuation: a row
      // with " mia-10 " answers "MIA-10" to a typed "mia10".
      if (normalise_code(partner) == wanted) return {.ok = true, .code = to_upper(trim(partner)), .message = ""};
    }
  }
  auto users = state.find("_local_users");
  if (users != state.end() && users->is_object()) {
    for (const auto& [key, account] : users->items()) {
      if (!account.is_object()) continue;
      std::string username = trim(text_value(account, "username"));
      std::string friend_code = normalise_code(text_value(account, "friend_code"));
      bool by_name = !username.empty() && equals_ignore_case(username, typed);
      // A friend code of "----" normalises to nothing, and so does typed punctuation such as "--".
      // The empty test keeps the two from matching.
      bool by_code = !friend_code.empty() && friend_code == wanted;
      if (!by_name && !by_code) continue;
      // The earlier check knows just the user's name. Typing one's own friend code gets past it
      // and is caught here, once the code has led to an account.
      if (!self.empty() && equals_ignore_case(username, self)) {
        return {.ok = false, .code = "", .message = "Can't use your own referral code."};
      }
      return {.ok = true, .code = username, .message = ""};
    }
  }
  return {.ok = false, .code = "", .message = "Unknown referral code."};
}

Referrals::Referrals(Context& context, LocalStateStore& store) : context_(context), store_(store) {}

fs::path Referrals::partners_path() const { return context_.paths.shell_dir / "referral_partners.json"; }

Json Referrals::load_partners() {
  Json rows = Json::array();
  for (const Json& row : raw_rows(read_partner_document(*context_.files, partners_path()))) {
    if (usable_row(row)) rows.push_back(row);
  }
  return rows;
}

// Takes the same lock as credit_purchase, so this write cannot land between that method's read of
// the file and its write.
void Referrals::save_partners(const Json& rows) {
  auto lock = context_.files->lock(partners_path());
  context_.files->write_atomic(partners_path(), partners_text(rows));
}

ReferralResolution Referrals::resolve_referrer(std::string_view code, std::string_view self_username) {
  Json partners = load_partners();
  ReferralResolution result;
  store_.read([&](const Json& state) { result = resolve_referrer_in(state, partners, code, self_username); });
  return result;
}

// Each early return leaves the update callback with paid still 0. It is set on the last line,
// after the totals have grown and the product is marked.
long long Referrals::credit_purchase(std::string_view buyer_username, std::string_view product_id,
                                     long long price_cents) {
  long long paid = 0;
  const std::string product(product_id);
  store_.update([&](Json& state) {
    std::string buyer = to_lower(trim(buyer_username));
    if (buyer.empty() || price_cents <= 0) return;
    if (!state.contains("_local_users") || !state["_local_users"].is_object()) return;
    Json& users = state["_local_users"];
    Json* account = find_account(users, buyer);
    if (!account) return;
    std::string referred_by = trim(text_value(*account, "referred_by"));
    if (referred_by.empty()) return;
    // Indexing adds the list when the record has none. The reference serves just the duplicate
    // check below; the mark at the end goes through a new lookup.
    Json& paid_products = (*account)["_referral_paid_products"];
    if (!paid_products.is_array()) paid_products = Json::array();
    for (const Json& done : paid_products) {
      if (done.is_string() && done.get<std::string>() == product) return;
    }
    long long commission = commission_cents(price_cents);
    if (commission == 0) return;

    // A commission that would carry an earned total past the 64-bit limit is not paid at all
    // (nothing changes and the product stays unmarked) rather than wrapping the total round to a
    // debt. Either every total it touches grows or none does.
    auto refuse = [&] {
      log_referrals("referral commission of " + std::to_string(commission) + " cents for " + referred_by +
                    " not credited: the earned total is at its limit");
    };

    // Partners first: their file is changed under its own lock, inside the state's.
    bool partner_paid = false;
    {
      auto lock = context_.files->lock(partners_path());
      // Reads the rows unfiltered, unlike load_partners, because the whole list is written back:
      // rows without a code would otherwise vanish from the file. Reading under the lock keeps the
      // total current.
      Json rows = raw_rows(read_partner_document(*context_.files, partners_path()));
      for (Json& row : rows) {
        if (!usable_row(row) || normalise_code(text_value(row, "code")) != normalise_code(referred_by)) continue;
        std::string named = to_lower(trim(text_value(row, "user_id")));
        if (named.empty()) named = to_lower(trim(text_value(row, "username")));
        // The partner's linked local account, or null when there is none. It hides the buyer's
        // pointer of the same name within this loop. contains() comes first because indexing a
        // missing name would create an empty account.
        Json* account = !named.empty() && users.contains(named) && users[named].is_object() ? &users[named] : nullptr;
        std::optional<long long> partner_total = grown_total(row, "earned_cents", commission);
        // With no linked account a plain 0 stands in, so that an absent value below can mean
        // overflow alone.
        std::optional<long long> account_total =
            account ? grown_total(*account, "referral_earned_cents", commission) : std::optional<long long>(0);
        if (!partner_total || !account_total) return refuse();
        row["earned_cents"] = *partner_total;
        context_.files->write_atomic(partners_path(), partners_text(rows));
        if (account) (*account)["referral_earned_cents"] = *account_total;
        partner_paid = true;
        break;
      }
    }
    // No partner row matched, so referred_by is taken as a local user's name, the other form
    // resolve_referrer_in returns.
    if (!partner_paid) {
      Json* referrer = find_account(users, to_lower(referred_by));
      if (!referrer) return;
      std::optional<long long> total = grown_total(*referrer, "referral_earned_cents", commission);
      if (!total) return refuse();
      (*referrer)["referral_earned_cents"] = *total;
      Json& session = state["session"];
      // The session carries its own copy of the total, which must follow when the referrer is the
      // one signed in.
      if (session.is_object() && equals_ignore_case(text_value(session, "username"), referred_by)) {
        session["referral_earned_cents"] = (*referrer)["referral_earned_cents"];
      }
    }
    // The buyer's record may have moved when referrer rows were added above; look it up again.
    Json* buyer_account = find_account(users, buyer);
    if (buyer_account) (*buyer_account)["_referral_paid_products"].push_back(product);
    paid = commission;
  });
  return paid;
}

}  // namespace morlo::services
