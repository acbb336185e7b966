// tests/support/services_driver/main.cpp — runs one operation of the platform services for one
// profile and prints its result as one JSON line (or writes it to --out), so a test can play two
// client windows as two real processes on one folder.
//
//   morlo-services-driver --shell DIR [--profile NAME] [--now SECONDS] [--api URL] [--out FILE] OP ARGS...
//
// Operations: register USER EMAIL PASSWORD DISPLAY | login NAME PASSWORD | logout | whoami |
// send-request CODE [NAME] | send-many PREFIX COUNT | accept CODE | decline CODE | remove CODE | friends | incoming |
// outgoing | heartbeat | beat-many COUNT | offline | online CODE | chat-send CODE TEXT [COUNT] | messages CODE |
// unread | clear-unread [CODE]. With COUNT, chat-send sends TEXT followed by " <n>" COUNT times.
// Tournaments, as a player who owns both tournament games and never starts one:
// tournament-create PRODUCT START_IN_SECONDS [CAP] | tournament-join ID | tournament-check-in ID |
// tournament-start-now ID | tournament-report ID [WINNER] | tournaments.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files.h"
#include "common/json.h"
#include "shell/services/accounts.h"
#include "shell/services/api_client.h"
#include "shell/services/chat.h"
#include "shell/services/context.h"
#include "shell/services/friends.h"
#include "shell/services/launcher.h"
#include "shell/services/local_state.h"
#include "shell/services/referrals.h"
#include "shell/services/tournaments.h"

namespace fs = std::filesystem;
using morlo::Json;
using namespace morlo::services;

namespace {

Json op_result(const morlo::OpResult& result) { return Json{{"ok", result.ok}, {"message", result.message}}; }

int usage(const std::string& why) {
  std::cerr << "morlo-services-driver: " << why << "\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  fs::path shell_dir;
  std::string profile;
  std::optional<double> fixed_now;
  std::string api_url;
  fs::path out_file;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (!arg.starts_with("--")) break;
    if (i + 1 >= args.size()) return usage("missing value after " + arg);
    const std::string& value = args[++i];
    if (arg == "--shell") {
      shell_dir = value;
    } else if (arg == "--profile") {
      profile = value;
    } else if (arg == "--now") {
      fixed_now = std::stod(value);
    } else if (arg == "--api") {
      api_url = value;
    } else if (arg == "--out") {
      out_file = value;
    } else {
      return usage("unknown option " + arg);
    }
  }
  if (shell_dir.empty()) return usage("--shell is required");
  if (i >= args.size()) return usage("no operation");
  const std::string op = args[i];
  std::vector<std::string> rest(args.begin() + static_cast<long>(i) + 1, args.end());
  auto arg_at = [&](std::size_t n) { return n < rest.size() ? rest[n] : std::string(); };

  Context context = system_context(Paths{.shell_dir = shell_dir, .user_root = shell_dir / "user_data" / "Morlo"});
  std::shared_ptr<ManualClock> manual;
  if (fixed_now) {
    manual = std::make_shared<ManualClock>(*fixed_now);
    context.clock = manual;
  }
  auto env = std::make_shared<MapEnvironment>();
  if (!api_url.empty()) env->set("MORLO_API_URL", api_url);
  context.env = env;

  LocalStateStore store(context);
  store.set_profile(profile);
  ApiClient api(context, store);
  Referrals referrals(context, store);
  Accounts accounts(context, store, api, referrals, {.password_cost = minimum_password_cost()});
  Friends friends(context, store, api);
  friends.install_account_hooks(accounts);
  Chat chat(context, store, friends);
  Identity identity(context, store, api);
  Tournaments tournaments(context, TournamentLinks{
                                       .user_id = [&identity] { return identity.user_id(); },
                                       .player_name = [&store] { return player_display_name(store.session()); },
                                       .tournaments_enabled = [] { return true; },
                                       .owned_ids =
                                           [] {
                                             std::set<std::string> ids;
                                             for (const auto& game : TOURNAMENT_GAMES) ids.insert(game.id);
                                             return ids;
                                           },
                                       .launch_by_id = [](const std::string&) {
                                         return morlo::OpResult{false, "The driver opens no games."};
                                       },
                                   });

  Json result;
  try {
    if (op == "register") {
      result = op_result(accounts.register_account(
          {.username = arg_at(0), .password = arg_at(2), .email = arg_at(1), .display_name = arg_at(3)}));
    } else if (op == "login") {
      result = op_result(accounts.login(arg_at(0), arg_at(1)));
    } else if (op == "logout") {
      accounts.logout();
      result = Json{{"ok", true}};
    } else if (op == "whoami") {
      result = accounts.current_user();
      result.erase("api_token");
    } else if (op == "send-request") {
      result = op_result(friends.send_friend_request(arg_at(0), arg_at(1)));
    } else if (op == "send-many") {
      // COUNT requests to the codes PREFIX0000, PREFIX0001, ... (nobody need hold them).
      int count = std::stoi(arg_at(1));
      int sent = 0;
      for (int n = 0; n < count; ++n) {
        std::string number = std::to_string(n);
        if (friends.send_friend_request(arg_at(0) + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number, "").ok) ++sent;
      }
      result = Json{{"ok", sent == count}, {"sent", sent}};
    } else if (op == "accept") {
      result = op_result(friends.accept_incoming_request(arg_at(0)));
    } else if (op == "decline") {
      result = op_result(friends.decline_incoming_request(arg_at(0)));
    } else if (op == "add-friend") {
      result = op_result(friends.add_friend_by_code(arg_at(0), arg_at(1)));
    } else if (op == "remove") {
      result = op_result(friends.remove_friend(arg_at(0)));
    } else if (op == "friends") {
      result = Json::array();
      for (const FriendRecord& record : friends.list_friends()) result.push_back(to_json(record));
    } else if (op == "incoming") {
      result = Json::array();
      for (const FriendRequestRow& row : friends.list_incoming_requests()) result.push_back(to_json(row));
    } else if (op == "outgoing") {
      result = Json::array();
      for (const OutgoingRequest& request : friends.list_outgoing_requests()) result.push_back(to_json(request));
    } else if (op == "heartbeat") {
      friends.heartbeat();
      result = Json{{"ok", true}};
    } else if (op == "beat-many") {
      // COUNT beats, each as a window that has just opened (so no beat waits for the interval),
      // all stamped with this run's clock: drivers started at once on one fixed time agree on the
      // time as windows on one machine do, however fast each of them runs.
      int count = std::stoi(arg_at(0));
      for (int n = 0; n < count; ++n) Friends(context, store, api).heartbeat();
      result = Json{{"ok", true}};
    } else if (op == "offline") {
      friends.mark_offline();
      result = Json{{"ok", true}};
    } else if (op == "online") {
      result = Json{{"online", friends.is_online(arg_at(0))}, {"label", friends.status_label(arg_at(0))}};
    } else if (op == "chat-send") {
      int count = rest.size() > 2 ? std::stoi(rest[2]) : 0;
      if (count <= 0) {
        result = op_result(chat.send_message(arg_at(0), arg_at(1)));
      } else {
        int sent = 0;
        std::string failure;
        for (int n = 0; n < count; ++n) {
          morlo::OpResult one = chat.send_message(arg_at(0), arg_at(1) + " " + std::to_string(n));
          if (one.ok) {
            ++sent;
          } else if (failure.empty()) {
            failure = one.message;
          }
        }
        result = Json{{"ok", sent == count}, {"sent", sent}, {"message", failure}};
      }
    } else if (op == "messages") {
      result = Json::array();
      for (const ChatMessage& message : chat.get_messages(arg_at(0))) result.push_back(to_json(message));
    } else if (op == "unread") {
      result = Json{{"unread", chat.unread_total()}};
    } else if (op == "clear-unread") {
      chat.clear_unread(arg_at(0));
      result = Json{{"ok", true}};
    } else if (op == "tournament-create") {
      NewTournament form{.product_id = arg_at(0), .start_at = context.clock->now() + std::stod(arg_at(1))};
      if (!arg_at(2).empty()) form.cap = std::stoll(arg_at(2));
      const CreateResult created = tournaments.create_tournament(form);
      result = Json{{"ok", created.ok}, {"message", created.message}, {"id", created.record ? created.record->id : ""}};
    } else if (op == "tournament-join") {
      result = op_result(tournaments.join(arg_at(0)));
    } else if (op == "tournament-check-in") {
      result = op_result(tournaments.check_in(arg_at(0)));
    } else if (op == "tournament-start-now") {
      result = op_result(tournaments.start_now(arg_at(0)));
    } else if (op == "tournament-report") {
      std::optional<std::string> winner;
      if (!arg_at(1).empty()) winner = arg_at(1);
      result = op_result(tournaments.report_result(arg_at(0), winner));
    } else if (op == "tournaments") {
      result = Json::array();
      for (const TournamentRecord& record : tournaments.list_tournaments()) result.push_back(record.to_json());
    } else {
      return usage("unknown operation " + op);
    }
  } catch (const std::exception& error) {
    std::cerr << "morlo-services-driver: " << op << " failed: " << error.what() << "\n";
    return 1;
  }

  std::string line = morlo::dump_json(result, -1);
  if (!out_file.empty()) {
    morlo::write_file_atomic(out_file, line);
  } else {
    std::cout << line << "\n" << std::flush;
  }
  return 0;
}
