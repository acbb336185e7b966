// shell/services/tests/http_client_test.cpp — the libcurl client under the API: streamed bodies,
// status lines, headers, request bodies and time-outs, against the fake server; and addresses that
// libcurl would read otherwise than the address checks do.
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/http_client.h"
#include "shell/services/packages.h"
#include "shell/services/update_archive.h"
#include "shell/services/update_check.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/held_route.h"

namespace morlo::services {
namespace {

using morlo::testing::FakeRequest;
using morlo::testing::FakeResponse;
using morlo::testing::FakeServer;
using morlo::testing::HeldRoute;

class CurlHttpClientTest : public ::testing::Test {
 protected:
  FakeServer server;
  CurlHttpClient http;
};

TEST_F(CurlHttpClientTest, StreamsSuccessBodyToSinkInOrder) {
  std::string big;
  // The letters repeat every 26 bytes, so a lost or swapped piece shifts the pattern and shows in
  // the comparison. libcurl passes its write callback at most 16 KB at a time by default, so
  // 300000 bytes need at least 19 calls, which is why more than one chunk is expected.
  for (int i = 0; i < 300000; ++i) big.push_back(static_cast<char>('a' + i % 26));
  server.handle("GET", "/pkg.zip", [&](const FakeRequest&) { return FakeResponse::text(big, 200, "application/zip"); });
  std::string received;
  int chunks = 0;
  HttpResponse response = http.send({.url = server.base_url() + "/pkg.zip", .on_body_chunk = [&](std::string_view chunk) {
                                       received.append(chunk);
                                       ++chunks;
                                       return true;
                                     }});
  EXPECT_TRUE(response.transport_ok);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(received, big);
  EXPECT_GT(chunks, 1);
  EXPECT_TRUE(response.body.empty());
  EXPECT_EQ(response.headers["content-type"], "application/zip");
}

TEST_F(CurlHttpClientTest, ErrorBodyStaysInResponseNotInSink) {
  server.fail_with_status(404, R"({"error": "no such package"})");
  bool sink_called = false;
  HttpResponse response = http.send({.url = server.base_url() + "/pkg.zip", .on_body_chunk = [&](std::string_view) {
                                       sink_called = true;
                                       return true;
                                     }});
  // An error status is still a finished exchange: transport_ok says that an answer came, status
  // says what it was. Callers have to test both, since the sink was not called and the error text
  // is in body.
  EXPECT_TRUE(response.transport_ok);
  EXPECT_EQ(response.status, 404);
  EXPECT_EQ(response.reason, "Not Found");
  EXPECT_EQ(response.body, R"({"error": "no such package"})");
  EXPECT_FALSE(sink_called);
}

TEST_F(CurlHttpClientTest, SinkRefusalStopsTransferAsFailure) {
  server.handle("GET", "/big", [](const FakeRequest&) { return FakeResponse::text(std::string(200000, 'x')); });
  HttpResponse response = http.send({.url = server.base_url() + "/big", .on_body_chunk = [](std::string_view) { return false; }});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_EQ(response.error, "transfer stopped");
}

TEST_F(CurlHttpClientTest, MethodBodyAndHeadersGoOutAsGiven) {
  server.handle("PUT", "/v1/thing", [](const FakeRequest& request) {
    // The route answers with what it got, joined by bars, so one comparison proves that method,
    // body and header arrived. HTTP method names are case-sensitive, and the lower-case put given
    // below must come out as PUT.
    return FakeResponse::text(request.method + "|" + request.body + "|" + request.header("X-Probe"), 202);
  });
  HttpResponse response = http.send({.method = "put",
                                     .url = server.base_url() + "/v1/thing",
                                     .headers = {{"X-Probe", "yes"}},
                                     .body = std::string("{\"a\":1}")});
  EXPECT_EQ(response.status, 202);
  EXPECT_EQ(response.reason, "Accepted");
  EXPECT_EQ(response.body, "PUT|{\"a\":1}|yes");
}

TEST_F(CurlHttpClientTest, EmptyPostBodyIsSent) {
  server.handle("POST", "/v1/presence", [](const FakeRequest& request) {
    return FakeResponse::text(request.header("Content-Length"));
  });
  HttpResponse response = http.send({.method = "POST", .url = server.base_url() + "/v1/presence", .body = std::string()});
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, "0");
}

// The answer is held far past the time-out; a call that ignored it would only come back when the
// hang guard lets the answer go, and then with that answer.
TEST_F(CurlHttpClientTest, TimeOutBoundsTheWaitForAnAnswer) {
  HeldRoute held(server, "GET", "/slow", [](const FakeRequest&) { return FakeResponse::text("late"); });
  HttpResponse response = http.send({.url = server.base_url() + "/slow", .timeout_seconds = 1});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_TRUE(response.error.find("timed out") != std::string::npos ||
              response.error.find("too slow") != std::string::npos)
      << response.error;
  EXPECT_EQ(held.answered(), 0);
}

// A server that drips its answer fast enough for the low-speed rule still meets the deadline.
TEST_F(CurlHttpClientTest, DrippingAnswerEndsAtTheDeadline) {
  // Thirty drips 200 ms apart take about 6 seconds, six times the limit. After 1 second about five
  // have gone out, so the count below stays well under 30.
  server.drip(30, "/drip", std::chrono::milliseconds(200));
  HttpResponse response = http.send({.url = server.base_url() + "/drip", .timeout_seconds = 1});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_LT(server.hostile_bytes_sent(), 30);
}

// A download may outlast its time-out only while it keeps moving: a trickle ends at the stall limit.
TEST_F(CurlHttpClientTest, StreamedBodyThatBarelyMovesIsEnded) {
  server.drip(30, "/drip", std::chrono::milliseconds(200));
  std::string received;
  HttpResponse response = http.send({.url = server.base_url() + "/drip",
                                     .timeout_seconds = 1,
                                     .on_body_chunk = [&](std::string_view chunk) {
                                       received.append(chunk);
                                       return true;
                                     }});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_LT(received.size(), 30u);
}

TEST_F(CurlHttpClientTest, CancellingEndsBackgroundTransfersNotTheClosingThreads) {
  server.drip(120, "/drip");
  std::optional<HttpResponse> dripped;
  // The 300 second time-out is far longer than the test's own waits, so the deadline can't be what
  // ends this transfer. The lambda writes dripped by reference, so it may be read only after the
  // join.
  std::thread waiting([&] { dripped = http.send({.url = server.base_url() + "/drip", .timeout_seconds = 300}); });
  const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // The cancel must hit a transfer that is under way, so the loop waits for the first byte. The 60
  // second guard keeps a server that sends nothing from blocking the test for good.
  while (server.hostile_bytes_sent() < 1 && std::chrono::steady_clock::now() < guard) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  cancel_background_transfers();
  waiting.join();
  ASSERT_TRUE(dripped);
  EXPECT_FALSE(dripped->transport_ok);
  EXPECT_EQ(dripped->error, TRANSFER_CANCELLED);
  EXPECT_LT(server.hostile_bytes_sent(), 120);

  // Afterwards the closing thread's own requests (its farewell calls) run; another thread's do not.
  server.clear_faults();
  server.handle("GET", "/after", [](const FakeRequest&) { return FakeResponse::text("ok"); });
  HttpResponse after = http.send({.url = server.base_url() + "/after"});
  EXPECT_TRUE(after.transport_ok);
  EXPECT_EQ(after.body, "ok");
  // The join comes before after is read again, so the two threads do not touch it together. The
  // request is refused before it is sent: the server still counts one call to /after.
  std::thread([&] { after = http.send({.url = server.base_url() + "/after"}); }).join();
  EXPECT_EQ(after.error, TRANSFER_CANCELLED);
  EXPECT_EQ(server.requests_to("/after").size(), 1u);
  // The cancel belongs to no single client object, so it is lifted here; later tests in the same
  // process that send from another thread would otherwise be refused.
  resume_background_transfers();
}

TEST_F(CurlHttpClientTest, OnlyHttpSchemesAreSpoken) {
  HttpResponse response = http.send({.url = "file:///etc/passwd"});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_TRUE(response.body.empty());
}

// ---- Addresses with control characters -------------------------------------------------------

// The whole text, NULs included.
template <std::size_t N>
std::string with_nuls(const char (&text)[N]) {
  // N counts the closing NUL of the literal, so N - 1 keeps the rest: "a\0b" has N = 4 and gives 3
  // characters. Building from a plain pointer would stop at the first NUL.
  return std::string(text, N - 1);
}

struct HostileAddress {
  const char* label;
  std::string url;  // "HOST" stands for the fake server's 127.0.0.1:<port>
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Printing the
// label keeps raw control characters out of the test output.
void PrintTo(const HostileAddress& address, std::ostream* out) { *out << address.label; }

class HostileAddressTest : public ::testing::TestWithParam<HostileAddress> {
 protected:
  FakeServer server;
  CurlHttpClient http;

  std::string url() const {
    std::string text = GetParam().url;
    const std::size_t at = text.find("HOST");
    if (at != std::string::npos) text.replace(at, 4, "127.0.0.1:" + std::to_string(server.port()));
    return text;
  }
};

TEST_P(HostileAddressTest, NoCheckAcceptsItAndNothingIsSent) {
  const std::string address = url();
  EXPECT_FALSE(is_clean_url(address));
  EXPECT_FALSE(is_loopback_url(address));
  EXPECT_FALSE(is_allowed_update_address(address));
  EXPECT_EQ(url_origin(address), "");
  // The same address stands on both sides, so a plain comparison would call them equal; with no
  // origin to compare, the bearer token must still be withheld.
  EXPECT_FALSE(bearer_allowed(address, address));

  HttpResponse response = http.send({.url = address});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_TRUE(response.error.starts_with("refusing the address ")) << response.error;
  EXPECT_EQ(response.error.find('\0'), std::string::npos);
  EXPECT_THROW(fetch_update_address(http, {.url = address}), UpdateError);
  // The message is built only when the check fails, that is when there is at least one request, so
  // reading requests()[0] does not touch an empty list.
  EXPECT_TRUE(server.requests().empty()) << "reached the server at " << server.requests()[0].path;
}

// An octal or hex escape takes in the digits that follow it, so each one here is followed by the
// end of the literal or a character that ends it, such as the dot after \0. A new row has to keep
// to that, and its label must be unique and made of letters, digits or underscores, since it
// becomes part of the test name.
INSTANTIATE_TEST_SUITE_P(
    Table, HostileAddressTest,
    ::testing::Values(HostileAddress{"nul_after_loopback_host", with_nuls("http://127.0.0.1\0.evil.example/")},
                      HostileAddress{"nul_after_server", with_nuls("http://HOST\0.evil.example/")},
                      HostileAddress{"nul_before_user_info", with_nuls("http://evil.example\0@HOST/")},
                      HostileAddress{"nul_in_path", with_nuls("http://HOST/v1/client/update\0/x")},
                      HostileAddress{"nul_behind_https", with_nuls("https://cdn.example\0.evil.example/p.zip")},
                      HostileAddress{"line_break", with_nuls("http://HOST/x\r\nX-Injected: 1")},
                      HostileAddress{"tab", with_nuls("http://HOST/\tx")},
                      HostileAddress{"blank", with_nuls("http://HOST/a b")},
                      HostileAddress{"delete", with_nuls("http://HOST/\x7f")},
                      HostileAddress{"escape", with_nuls("http://HOST/\x1b[2J")}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CleanAddressTest, OrdinaryAddressesAreClean) {
  EXPECT_TRUE(is_clean_url("https://api.example.com/v1/packages/com.local.3d-tavlo/url?x=%20y"));
  EXPECT_TRUE(is_clean_url("http://127.0.0.1:8080/files/caf\xc3\xa9.zip"));
  EXPECT_EQ(shown_url(with_nuls("http://a\0b c")), "http://a%00b%20c");
}

}  // namespace
}  // namespace morlo::services
