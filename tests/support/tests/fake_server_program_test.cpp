// tests/support/tests/fake_server_program_test.cpp — morlo-fake-server as the README starts it: it
// prints the address to start clients with, answers there with priced games, tournaments on and two
// accounts that are friends, and ends cleanly on Ctrl-C.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <httplib.h>

#include "common/json.h"
#include "shell/services/catalog.h"

namespace {

using morlo::Json;

// The program with its output on a pipe; interrupted and reaped at the end.
class ServerProgram {
 public:
  // Forks, points the child's standard output at a pipe and replaces the child with the server;
  // the parent keeps the read end for lines_until.
  ServerProgram() {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      // After dup2 standard output is the child's own hold on the pipe, so the reader sees the end
      // of the stream once the program exits.
      close(fds[0]);
      close(fds[1]);
      execl(MORLO_FAKE_SERVER_PATH, MORLO_FAKE_SERVER_PATH, static_cast<char*>(nullptr));
      // Reached when execl fails. _exit skips the exit handlers and stream buffers the child
      // copied from the test process.
      _exit(127);
    }
    // If the parent kept this write end open, read would never report the end of the output, even
    // after the server had gone.
    close(fds[1]);
    out_ = fds[0];
  }
  ~ServerProgram() {
    // After interrupt() pid_ is -1 and there is nothing left to reap. Otherwise a test that
    // stopped early still leaves no running server behind.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ >= 0) close(out_);
  }
  // The lines printed until one holds `text` (or the hang guard ends the wait).
  std::vector<std::string> lines_until(const std::string& text) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < until) {
      // Lines kept from earlier calls are searched before anything is read, so text that has
      // already been printed is found at once. The result holds every line so far, not just the
      // new ones.
      for (const std::string& line : lines_)
        if (line.find(text) != std::string::npos) return lines_;
      pollfd p{.fd = out_, .events = POLLIN, .revents = 0};
      // Waiting in slices of 100 ms lets the loop look at its deadline again even when the server
      // prints nothing.
      if (poll(&p, 1, 100) <= 0) continue;
      char chunk[512];
      const ssize_t n = read(out_, chunk, sizeof chunk);
      // Zero is the end of the output: the program has gone, so the lines gathered so far are
      // returned without waiting out the minute.
      if (n <= 0) break;
      pending_.append(chunk, static_cast<std::size_t>(n));
      // A chunk can end in the middle of a line. From "ab\ncd" this stores "ab" and keeps "cd" in
      // pending_ until its newline arrives.
      for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1))
        lines_.push_back(pending_.substr(0, end));
    }
    return lines_;
  }
  // Ctrl-C; the exit status, or -1 when it did not end normally.
  int interrupt() {
    kill(pid_, SIGINT);
    int status = 0;
    waitpid(pid_, &status, 0);
    // The process has been reaped and its id may be reused, so the destructor must not signal it.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  std::string pending_;
  std::vector<std::string> lines_;
};

// A failed connection or a status other than 200 gives a null value, and a body that is not JSON
// gives a discarded one instead of an exception, so the caller's comparison is what fails.
Json get_json(httplib::Client& http, const std::string& path, const std::string& token = "") {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  auto answer = http.Get(path, headers);
  if (!answer || answer->status != 200) return Json();
  return Json::parse(answer->body, nullptr, false);
}

std::string sign_in(httplib::Client& http, const std::string& user, const std::string& password) {
  auto answer = http.Post("/v1/auth/login", Json{{"username", user}, {"password", password}}.dump(), "application/json");
  if (!answer || answer->status != 200) return {};
  return Json::parse(answer->body, nullptr, false).value("token", "");
}

TEST(FakeServerProgram, PrintsTheClientLinesAndAnswersWithPricesTournamentsAndTwoFriends) {
  ServerProgram program;
  const std::vector<std::string> lines = program.lines_until("--profile b");
  std::string url;
  for (const std::string& line : lines) {
    if (line.rfind("MORLO_API_URL=", 0) == 0) url = line.substr(14, line.find(' ') - 14);
  }
  ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << ::testing::PrintToString(lines);
  const std::string client = std::string(MORLO_BINARY_DIR) + "/shell/morlo";
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MORLO_API_URL=" + url + " " + client + " --profile a"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "MORLO_API_URL=" + url + " " + client + " --profile b"), lines.end());

  httplib::Client http(url);
  const Json features = get_json(http, "/v1/features");
  EXPECT_EQ(features, (Json{{"games_free", false}, {"tournaments_enabled", true}}));
  const Json catalog = get_json(http, "/v1/catalog");
  ASSERT_TRUE(catalog.contains("products")) << catalog.dump();
  std::vector<std::string> priced;
  for (const Json& product : catalog["products"])
    if (product.value("price_cents", 0) > 0) priced.push_back(product.value("id", ""));
  // Vectors compare in order, so the catalog must list Stakkor before Tavlo, and no other product
  // may have a price above zero.
  EXPECT_EQ(priced, (std::vector<std::string>{morlo::services::STAKKOR_ID, morlo::services::TAVLO_ID}));

  const std::string ann = sign_in(http, "ann", "pass1");
  const std::string bob = sign_in(http, "bob", "pass2");
  // With an empty token get_json would leave out the Authorization header, so the test stops here.
  ASSERT_FALSE(ann.empty());
  ASSERT_FALSE(bob.empty());
  EXPECT_EQ(get_json(http, "/v1/friends", ann)["friends"][0].value("username", ""), "bob");
  EXPECT_EQ(get_json(http, "/v1/friends", bob)["friends"][0].value("username", ""), "ann");

  // Paying on the checkout page turns the session the client polls paid and puts the game in the
  // buyer's library.
  const httplib::Headers as_ann{{"Authorization", "Bearer " + ann}};
  auto checkout = http.Post(std::string("/v1/checkout?product_id=") + morlo::services::TAVLO_ID, as_ann, "{}",
                            "application/json");
  ASSERT_TRUE(checkout && checkout->status == 201);
  const std::string session = Json::parse(checkout->body, nullptr, false).value("id", "");
  EXPECT_EQ(Json::parse(checkout->body, nullptr, false).value("url", ""), url + "/pay/" + session);
  auto page = http.Get("/pay/" + session);
  ASSERT_TRUE(page && page->status == 200);
  EXPECT_NE(page->body.find("<form method=\"post\">"), std::string::npos) << page->body;
  // This post carries no bearer token; the session id in the path is what links the payment to the
  // checkout.
  ASSERT_TRUE(http.Post("/pay/" + session, "", "text/plain"));
  EXPECT_EQ(get_json(http, "/v1/checkout/status?id=" + session, ann).value("paid", false), true);
  EXPECT_EQ(get_json(http, "/v1/library", ann)["owned_product_ids"], Json::array({morlo::services::TAVLO_ID}));
  EXPECT_EQ(get_json(http, "/v1/library", bob)["owned_product_ids"], Json::array());

  // Zero needs a normal exit; a server killed by the signal itself would give -1.
  EXPECT_EQ(program.interrupt(), 0);
}

}  // namespace
