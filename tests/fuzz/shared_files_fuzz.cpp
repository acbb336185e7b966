// tests/fuzz/shared_files_fuzz.cpp — the files client windows share beside the program, as the friends
// and tournaments services read and change them: friend requests, presence and the local events
// store. A shared file that does not read is kept (moved aside), never overwritten; presence never
// shows or keeps an entry stamped in the future or long past; a stored tournament reads, writes and
// reads back the same; a credit never lowers a wallet.
// Input: the three files' texts, separated by 0x1e (an empty part: the file is missing).
#include <cstddef>
#include <cstdint>
#include <set>

#include "common/files.h"
#include "common/json.h"
#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/friends.h"
#include "shell/services/local_state.h"
#include "shell/services/referrals.h"
#include "shell/services/tournaments.h"
#include "tests/fuzz/document_checks.h"
#include "tests/fuzz/service_world.h"

using namespace morlo;
using namespace morlo::services;

namespace {

// Signs a made-up player in, lays up to three input texts down as the shared files, and runs the
// friends and tournaments services over them. Checks run between the stages on what the services
// answer and what they leave on disk. The order matters: the session and the files must be in
// place before the services are used, and the search for kept files comes last, once every stage
// has had its chance to overwrite them. The player's friend code and user id recur in several
// helpers and have to stay the same in all of them.
constexpr const char* MY_CODE = "FUZZ1234";
// In seconds: with the clock at 1700000000, a stamp of 1700000060 still passes and 1700000061
// counts as the future.
constexpr double FUTURE_SLACK = 60;  // far more than any clock drift between windows

// Writes the session straight into the local state, so no login request is needed. The user id
// must match the one in the tournament links and in the credit_wallet call.
void sign_in(LocalStateStore& store) {
  store.update([](Json& state) {
    state["session"] = Json{{"logged_in", true},   {"username", "fuzzer"}, {"email", ""},
                            {"display_name", "Fuzzer"}, {"user_id", "u-fuzz"}, {"is_seller", false},
                            {"seller_bio", ""},     {"friend_code", MY_CODE}};
  });
}

// Most results are dropped: what counts is that each call returns or refuses. It must run before
// check_presence, which judges the presence file as these calls leave it.
void exercise_friends(Friends& friends) {
  for (const FriendRequestRow& row : friends.list_incoming_requests()) {
    (void)friends.is_online(row.from_friend_code);
  }
  (void)friends.peek_incoming_request();
  friends.heartbeat();
  (void)friends.send_friend_request("WXYZ9876", "someone");
  if (const auto first = friends.peek_incoming_request()) (void)friends.decline_incoming_request(first->from_friend_code);
  (void)friends.rows_for_display(friends.list_friends());
}

// Judges the file on disk, not the input. A file that is missing or does not parse to a map passes
// here; the entry point's last loop covers unreadable inputs.
void check_presence(const std::filesystem::path& path, double now) {
  const auto text = read_file(path);
  if (!text) return;
  const JsonParse parsed = parse_json(*text);
  if (!parsed.ok || !parsed.value.is_object()) return;
  for (const auto& [code, entry] : parsed.value.items()) {
    if (!entry.is_object() || !entry.contains("ts") || !entry["ts"].is_number()) continue;
    const double ts = entry["ts"].get<double>();
    // The player's own entry is exempt from both limits.
    if (code == MY_CODE) continue;
    fuzz::require(ts <= now + FUTURE_SLACK, "a presence writer drops entries stamped in the future", code);
    fuzz::require(now - ts <= PRESENCE_DROP, "a presence writer drops entries long past", code);
  }
}

// Takes its stamps from the input text, while is_online answers through the service, so this has
// to run before anything rewrites the presence file.
void check_future_presence_offline(Friends& friends, std::string_view presence_text, double now) {
  const JsonParse parsed = parse_json(presence_text);
  if (!parsed.ok || !parsed.value.is_object()) return;
  for (const auto& [code, entry] : parsed.value.items()) {
    if (!entry.is_object() || !entry.contains("ts") || !entry["ts"].is_number()) continue;
    // Only codes that normalise to themselves are tried, so a key in another spelling is not held
    // against the service.
    if (entry["ts"].get<double>() > now + FUTURE_SLACK && normalise_friend_code(code) == code && code != MY_CODE) {
      fuzz::require(!friends.is_online(code), "an entry stamped in the future is not online", code);
    }
  }
}

void exercise_tournaments(Context& context) {
  TournamentLinks links{
      .user_id = [] { return std::string("u-fuzz"); },
      .player_name = [] { return std::string("Fuzzer"); },
      .tournaments_enabled = [] { return true; },
      .owned_ids = [] { return std::set<std::string>{TOURNAMENT_GAMES[0].id, TOURNAMENT_GAMES[1].id}; },
      .launch_by_id = [](const std::string&) { return OpResult{false, "not in a fuzz run"}; },
  };
  Tournaments events(context, links);
  for (const TournamentRecord& record : events.list_tournaments()) {
    // Compares two written forms, not the stored text, so the first read may tidy a record; after
    // that, nothing more may change.
    const Json written = record.to_json();
    const Json again = TournamentRecord::from_json(written).to_json();
    fuzz::require(again == written, "a stored tournament reads back the same", fuzz::shown(again));
    (void)events.get_tournament(record.id);
    (void)events.my_match(record.id);
  }
  (void)events.wallet_cents();
  events.clear_joins_on_launch();
  // Starts ten minutes after the fixed clock, at 1700000600, so the new event still lies ahead
  // when it is joined.
  const CreateResult created = events.create_tournament(
      {.product_id = TOURNAMENT_GAMES[0].id, .start_at = context.clock->now() + 600, .seed_cents = 500});
  if (created.record) (void)events.join(created.record->id);
  // Read after the create and the join, so any change they make to the balance is not blamed on
  // the credit.
  const long long before = events.wallet_cents();
  events.credit_wallet("u-fuzz", 250);
  // Asks only that the balance does not fall: 1000 staying at 1000 passes, 999 fails.
  fuzz::require(events.wallet_cents() >= before, "a credit never lowers a wallet",
                std::to_string(before) + " became " + std::to_string(events.wallet_cents()));
  // Lists again so that an event created above is joined along with the stored ones.
  for (const TournamentRecord& record : events.list_tournaments()) (void)events.join(record.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split_parts(fuzz::as_text(data, size), 3);
  fuzz::World world;
  LocalStateStore store(world.context);
  store.set_profile("");
  sign_in(store);
  ApiClient api(world.context, store);
  Friends friends(world.context, store, api);

  // The order is that of the input's parts and of the names array below; all three change
  // together.
  const std::filesystem::path files[3] = {friends.requests_path(), friends.presence_path(),
                                          world.shell_dir() / EVENTS_FILE_NAME};
  for (int i = 0; i < 3; ++i) {
    if (!parts[i].empty()) fuzz::write_file(files[i], parts[i]);
  }
  const double now = world.context.clock->now();

  // Each stage has its own guard and the result is ignored, so a refusal in one still lets the
  // next ones run.
  fuzz::read_or_refuse([&] { check_future_presence_offline(friends, parts[1], now); }, "presence reads");
  fuzz::read_or_refuse([&] { exercise_friends(friends); }, "the friends service reads the shared files");
  fuzz::read_or_refuse([&] { check_presence(files[1], now); }, "presence reads back");
  fuzz::read_or_refuse([&] { exercise_tournaments(world.context); }, "the events store reads");

  const char* names[3] = {"friend requests", "presence", "events"};
  for (int i = 0; i < 3; ++i) {
    // Only text that is not JSON at all is checked. Valid JSON of the wrong shape, such as "[1]",
    // is skipped.
    if (parts[i].empty() || parse_json(parts[i]).ok) continue;
    // Searches the whole shell folder by content, so a file moved aside under any name counts as
    // kept.
    fuzz::require(fuzz::some_file_holds(world.shell_dir(), parts[i]),
                  "a shared file that does not read is kept, never overwritten", names[i]);
  }
  return 0;
}
