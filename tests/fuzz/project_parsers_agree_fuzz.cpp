// tests/fuzz/project_parsers_agree_fuzz.cpp — the fast project parser against the general one: both
// accept the same texts, and on every text they accept they give the same value with the same key
// order.
#include <cstddef>
#include <cstdint>

#include "common/json.h"
#include "designer/model/project_document.h"
#include "tests/fuzz/fuzz_support.h"

using namespace morlo;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  const JsonParse general = parse_json(text);
  bool fast_ok = true;
  Json fast;
  try {
    fast = model::parse_project_text(text);
  } catch (const std::runtime_error&) {
    fast_ok = false;
  }
  fuzz::require(general.ok == fast_ok, "both parsers accept the same texts",
                std::string(general.ok ? "only the general parser" : "only the fast parser") +
                    " accepted it; general: " + (general.ok ? "ok" : general.error));
  if (!general.ok) return 0;
  fuzz::require(fast == general.value, "both parsers give the same value");
  fuzz::require(fast.dump() == general.value.dump(), "both parsers give the same key order");
  return 0;
}
