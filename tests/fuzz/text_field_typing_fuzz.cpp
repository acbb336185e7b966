// tests/fuzz/text_field_typing_fuzz.cpp — a text field typed into with arbitrary bytes and editing
// keys, as the window's character and key callbacks deliver them: the value is always valid UTF-8,
// typing never takes it past the field's limit, and the caret always lies within the value.
// Input: a byte choosing the field, then operations: a byte whose low 4 bits choose a key, or a
// "character" of the next 1 to 4 bytes taken as they are, or a new field.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/utf8.h"
#include "screens/text_input.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;

namespace {

constexpr std::array<const char*, 7> FIELDS = {"store_search", "login_pass", "pay_last4", "profile_username",
                                               "reg_user", "chat_draft", "friends_query"};
constexpr std::array<const char*, 9> KEYS = {"LEFT", "RIGHT", "HOME",  "END",   "BACKSPACE",
                                             "DELETE", "ENTER", "ESCAPE", "TAB"};

bool valid_utf8(const std::string& s) { return utf8_encode(utf8_decode(s)) == s; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  screens::TextInput fields;
  std::string field = FIELDS[data[0] % FIELDS.size()];
  fields.focus_field(field);
  for (std::size_t i = 1; i < size && i < 4096;) {
    const std::uint8_t op = data[i++];
    const unsigned kind = op & 0x0f;
    if (kind < KEYS.size()) {
      fields.handle_key(KEYS[kind]);
    } else if (kind == 15) {
      field = FIELDS[(op >> 4) % FIELDS.size()];
      fields.focus_field(field);
    } else {
      const std::size_t n = std::min<std::size_t>((op >> 4) % 4 + 1, size - i);
      fields.handle_key(std::string(reinterpret_cast<const char*>(data + i), n));
      i += n;
    }
    const std::string value = fields.get(field);
    fuzz::require(valid_utf8(value), "a typed value is valid UTF-8", fuzz::preview(value));
    fuzz::require(utf8_length(value) <= static_cast<std::size_t>(screens::field_spec(field).max_len),
                  "typing keeps a value within its field's limit");
    if (fields.focused() == field) {
      fuzz::require(fields.caret() >= 0 && static_cast<std::size_t>(fields.caret()) <= utf8_length(value),
                    "the caret lies within the value", std::to_string(fields.caret()));
    }
  }
  return 0;
}
