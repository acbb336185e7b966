// tests/fuzz/local_state_fuzz.cpp — a profile's local state file as the store finds it on disk: a file
// that does not read is kept aside (never overwritten by defaults), a change to what was read can be
// saved, and the saved file reads back to the same document in a fresh store.
#include <cstddef>
#include <cstdint>

#include "common/json.h"
#include "shell/services/local_state.h"
#include "tests/fuzz/document_checks.h"
#include "tests/fuzz/service_world.h"

using namespace morlo;
using namespace morlo::services;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::World world;
  LocalStateStore store(world.context);
  const auto path = store.set_profile("");
  fuzz::write_file(path, bytes);
  const JsonParse parsed = parse_json(bytes);
  const bool readable = parsed.ok && parsed.value.is_object();

  Json loaded;
  fuzz::read_or_refuse([&] { loaded = store.load(); }, "a state file loads");
  fuzz::require(loaded.is_object(), "the loaded state is a map");
  const Json defaults = default_local_state();
  for (const auto& [key, value] : defaults.items()) {
    fuzz::require(loaded.contains(key), "the loaded state holds every default key", key);
  }
  if (!readable) {
    fuzz::require(fuzz::some_file_holds(path.parent_path(), bytes), "an unreadable state file is kept aside");
  }

  Json saved;
  try {
    saved = store.update([](Json& state) { state["chat_unread_total"] = 3; });
  } catch (const std::exception& e) {
    fuzz::fail("a state that loaded can be changed and saved", e.what());
  }
  if (!readable) {
    fuzz::require(fuzz::some_file_holds(path.parent_path(), bytes), "a saved state never overwrites a kept file");
  }

  LocalStateStore fresh(world.context);
  fresh.set_profile("");
  const Json reread = fresh.load();
  fuzz::require(reread == saved, "a saved state reads back the same in a fresh store",
                fuzz::shown(reread));
  // Another profile's view keeps the session's token sealed as stored; the rest must agree.
  std::optional<Json> other = read_profile_file(world.context, path);
  fuzz::require(other.has_value(), "another profile can read the saved file");
  Json mine = saved;
  for (Json* state : {&*other, &mine}) {
    if ((*state)["session"].is_object()) (*state)["session"].erase("api_token");
  }
  fuzz::require(*other == mine, "another profile reads the saved file the same", fuzz::shown(*other));
  return 0;
}
