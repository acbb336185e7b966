// shell/services/tests/http_client_test.cpp — the libcurl client under the API: streamed bodies,
// status lines, headers, request bodies and time-outs, against the fake server.
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "shell/services/context.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::services {
namespace {

using morlo::testing::FakeRequest;
using morlo::testing::FakeResponse;
using morlo::testing::FakeServer;

class CurlHttpClientTest : public ::testing::Test {
 protected:
  FakeServer server;
  CurlHttpClient http;
};

TEST_F(CurlHttpClientTest, StreamsSuccessBodyToSinkInOrder) {
  std::string big;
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

TEST_F(CurlHttpClientTest, TimeOutBoundsTheWaitForAnAnswer) {
  server.delay(std::chrono::milliseconds(2500));
  auto start = std::chrono::steady_clock::now();
  HttpResponse response = http.send({.url = server.base_url() + "/slow", .timeout_seconds = 1});
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_FALSE(response.transport_ok);
  EXPECT_FALSE(response.error.empty());
  EXPECT_LT(took, 2.4);
}

TEST_F(CurlHttpClientTest, OnlyHttpSchemesAreSpoken) {
  HttpResponse response = http.send({.url = "file:///etc/passwd"});
  EXPECT_FALSE(response.transport_ok);
  EXPECT_TRUE(response.body.empty());
}

}  // namespace
}  // namespace morlo::services
