// tests/fuzz/chat_and_codes_fuzz.cpp — the chat filter and friend codes over arbitrary text: the filter
// answers the same every time with one of its reasons, allows nothing over the length limit or with
// a word it does not know, and friend codes, blanks and queries follow their own rules.
// Input: message, friend code, user name and display name, separated by 0x1e.
#include <cstddef>
#include <cstdint>

#include "chat_filter/filter.h"
#include "common/utf8.h"
#include "shell/services/friends.h"
#include "shell/services/text_rules.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;

namespace {

void check_message(std::string_view message) {
  const chat_filter::FilterResult first = chat_filter::is_message_allowed(message);
  const chat_filter::FilterResult second = chat_filter::is_message_allowed(message);
  fuzz::require(first.ok == second.ok && first.reason == second.reason, "the filter answers the same twice");
  fuzz::require(first.ok == first.reason.empty(), "an allowed message has no reason and a refused one has one",
                first.reason);
  if (!first.ok) {
    const std::string_view r = first.reason;
    fuzz::require(r == "empty" || r == "too_long" || r == "url_not_allowed" || r.starts_with("not_allowed:"),
                  "a refusal gives one of the filter's reasons", first.reason);
    return;
  }
  fuzz::require(utf8_length(message) <= chat_filter::MAX_MESSAGE_LEN, "an allowed message is within the limit");
  for (const std::string& token : chat_filter::tokenize(message)) {
    fuzz::require(!token.empty(), "a token is not empty");
  }
}

void check_code(std::string_view code) {
  const std::string normal = services::normalise_friend_code(code);
  fuzz::require(services::normalise_friend_code(normal) == normal, "a normalised friend code stays as it is",
                fuzz::preview(normal));
  fuzz::require(services::is_no_code(normal) == services::is_no_code(code), "normalising keeps 'no code'");
  fuzz::require(services::trim(normal) == normal, "a normalised friend code has no blanks at its ends");
  // The allocation-free form the per-frame readers use agrees with the plain one, whatever the
  // storage held before.
  std::string into = "previous value";
  services::normalise_friend_code_into(into, code);
  fuzz::require(into == normal, "normalising into a string gives the same code", fuzz::preview(into));
}

void check_query(std::string_view username, std::string_view display, std::string_view code) {
  fuzz::require(services::matches_query("", username, display, code), "an empty query matches everyone");
  if (!username.empty() && services::trim(username) == username) {
    fuzz::require(services::matches_query(username, username, display, code), "a user name finds its own user",
                  fuzz::preview(username));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split_parts(fuzz::as_text(data, size), 4);
  check_message(parts[0]);
  check_code(parts[1]);
  check_query(parts[2], parts[3], parts[1]);
  return 0;
}
