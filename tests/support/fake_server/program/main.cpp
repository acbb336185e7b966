// morlo-fake-server — the tests' fake platform server as a program, for trying the online features
// by hand: on 127.0.0.1 (a port the system picks) with both games priced, tournaments on and two
// accounts that are friends of each other. It prints the lines that start two clients against it
// and runs until Ctrl-C. Its hosted checkout page is a form on the server itself: paying there
// completes the purchase the client is waiting for.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <string>

#include "shell/services/catalog.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/social_routes.h"
#include "tests/support/fake_server/store_routes.h"

using morlo::Json;
using namespace morlo::testing;

namespace {

Json friend_entry(const FakeAccount& account) {
  return Json{{"username", account.username},
              {"display_name", account.display_name},
              {"friend_code", account.friend_code}};
}

FakeResponse page(const std::string& title, const std::string& body) {
  return FakeResponse::text("<!doctype html><html><head><meta charset=\"utf-8\"><title>" + title +
                                "</title></head><body style=\"font-family:sans-serif;margin:3em\"><h1>" + title +
                                "</h1>" + body + "</body></html>",
                            200, "text/html; charset=utf-8");
}

}  // namespace

int main() {
  // Ctrl-C and kill are taken by sigwait below; the server's threads inherit the blocked mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  FakeServer server;
  FakeStore store(server);
  install_social_routes(server);
  store.set_features(Json{{"games_free", false}, {"tournaments_enabled", true}});
  store.set_catalog(Json{{"products",
                          Json::array({Json{{"id", morlo::services::STAKKOR_ID}, {"price_cents", 299}},
                                       Json{{"id", morlo::services::TAVLO_ID}, {"price_cents", 499}}})}});
  const FakeAccount ann = server.add_account(
      FakeAccount{.username = "ann", .email = "ann@example.com", .password = "pass1", .display_name = "Ann"});
  const FakeAccount bob = server.add_account(
      FakeAccount{.username = "bob", .email = "bob@example.com", .password = "pass2", .display_name = "Bob"});
  set_server_friends(server, "ann", Json::array({friend_entry(bob)}));
  set_server_friends(server, "bob", Json::array({friend_entry(ann)}));

  // The session ids are the store's own ("cs_test_<n>"), so nothing else reaches the page.
  server.handle("GET", "/pay/(cs_test_[0-9]+)", [&store](const FakeRequest& request) {
    const std::string id = request.captures.at(0);
    const auto session = store.session(id);
    if (!session) return page("No such checkout", "");
    if (session->paid) return page("Paid", "<p>Go back to Morlo: the game is in the Library.</p>");
    return page("Fake checkout", "<p>" + session->product_id + "</p><form method=\"post\"><button>Pay</button></form>");
  });
  server.handle("POST", "/pay/(cs_test_[0-9]+)", [&store](const FakeRequest& request) {
    const std::string id = request.captures.at(0);
    if (!store.session(id)) return page("No such checkout", "");
    store.pay(id);
    std::printf("[fake-server] checkout %s paid\n", id.c_str());
    std::fflush(stdout);
    return page("Paid", "<p>Go back to Morlo: the game is in the Library.</p>");
  });

  const std::string url = server.base_url();
  const std::string client = std::string(MORLO_BINARY_DIR) + "/shell/morlo";
  std::printf("[fake-server] listening on %s (Ctrl-C stops it)\n", url.c_str());
  std::printf("[fake-server] accounts: ann / pass1 and bob / pass2, friends of each other\n");
  std::printf("[fake-server] 3D Stakkor $2.99 and 3D Tavlo $4.99; tournaments (Events) on\n");
  std::printf("[fake-server] checkout pages: %s/pay/<session>, or curl -X POST that address to pay\n", url.c_str());
  std::printf("[fake-server] start two clients, each in its own terminal:\n");
  std::printf("MORLO_API_URL=%s %s --profile a\n", url.c_str(), client.c_str());
  std::printf("MORLO_API_URL=%s %s --profile b\n", url.c_str(), client.c_str());
  std::fflush(stdout);

  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  std::printf("[fake-server] stopped\n");
  return 0;
}
