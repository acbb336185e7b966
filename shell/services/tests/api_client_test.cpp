// shell/services/tests/api_client_test.cpp — the platform API client against the fake server:
// where the base address comes from, what goes out, and how every kind of answer comes back.
#include "shell/services/api_client.h"

#include <chrono>

#include <gtest/gtest.h>

#include "shell/services/tests/service_fixture.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/held_route.h"

namespace morlo::services {
namespace {

namespace fs = std::filesystem;
using morlo::testing::FakeRequest;
using morlo::testing::FakeResponse;
using morlo::testing::FakeServer;
using morlo::testing::HeldRoute;
using morlo::testing::write_text;
using test::TestWorld;

// Keeps every request and answers nothing; for checks that must not touch any network.
class RecordingHttp : public HttpClient {
 public:
  // The answer is a fixed 200 with an empty JSON object, so the client under test sees a success
  // and carries on. What a test checks is the request kept in `sent`, not this answer.
  HttpResponse send(const HttpRequest& request) override {
    sent.push_back(request);
    return HttpResponse{.transport_ok = true, .status = 200, .reason = "OK", .body = "{}", .error = {}, .headers = {}};
  }
  // Requests are kept in sending order as copies, so they can be read after the call has returned.
  // A test holds its own shared pointer to the object, because the context takes the client only
  // as an HttpClient.
  std::vector<HttpRequest> sent;
};

// Gives the value of the first header whose name matches exactly, letter case included. An absent
// header reads as an empty text, so a check against "" means absent or empty.
std::string header_of(const HttpRequest& request, const std::string& name) {
  for (const auto& [key, value] : request.headers) {
    if (key == name) return value;
  }
  return {};
}

// Members are built in the order they are declared: the context comes from the world, the store
// from the context, and the client from both. Moving one above the member it is built from would
// hand it an object that does not exist yet.
class ApiClientTest : public ::testing::Test {
 protected:
  TestWorld world;
  Context context = world.context();
  LocalStateStore store{context};
  ApiClient api{context, store};
  FakeServer server;

  // The extra slash makes the tests that call this also cover the joining of base and path. The
  // client already exists at this point, so the address has to be looked up when a request is
  // made, not when the client is constructed.
  void point_at_server() { world.env->set("MORLO_API_URL", server.base_url() + "/"); }
};

TEST_F(ApiClientTest, PathWithoutLeadingSlashJoinsBaseWithOneSlash) {
  point_at_server();
  server.handle("GET", "/v1/ping", [](const FakeRequest&) { return FakeResponse::json({{"pong", true}}); });
  // The method is given in lower case and the path without its slash. With a base ending in "/",
  // the server must still see GET and "/v1/ping", not "//v1/ping".
  ApiResult result = api.request("get", "v1/ping");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, Json({{"pong", true}}));
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/v1/ping");
  EXPECT_EQ(server.requests()[0].method, "GET");
}

TEST_F(ApiClientTest, BasePathPrefixIsKept) {
  // Blanks around the value and repeated slashes at its end are dropped, while the path inside it
  // stays: "/api//" becomes "/api", and "/v1/x" is then appended to give "/api/v1/x".
  world.env->set("MORLO_API_URL", "  " + server.base_url() + "/api//  ");
  EXPECT_EQ(api.api_url(), server.base_url() + "/api");
  api.request("GET", "/v1/x");
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].path, "/api/v1/x");
}

TEST(ApiClientOfflineTest, NothingConfiguredAnswersOfflineWithoutNetwork) {
  TestWorld world;
  Context context = world.context();
  auto http = std::make_shared<RecordingHttp>();
  // The recorder goes into the context before the store and client are built from it, and the
  // local pointer is kept so that the last check can see that nothing was sent.
  context.http = http;
  LocalStateStore store(context);
  ApiClient api(context, store);
  EXPECT_FALSE(api.configured());
  EXPECT_EQ(api.api_url(), "");
  ApiResult result = api.request("POST", "/v1/auth/login", {.body = Json::object()});
  // Status 0 stands for a request that got no usable HTTP answer. Here the body must be exactly
  // the "offline" error, which sets this case apart from a failed connection.
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.body, Json({{"error", "offline"}}));
  EXPECT_TRUE(http->sent.empty());
}

TEST(ApiClientConfigTest, NamedConfigFileWinsAndEmptyValueLetsSearchGoOn) {
  TestWorld world;
  Context context = world.context();
  LocalStateStore store(context);
  ApiClient api(context, store);
  fs::path named = world.root.path() / "elsewhere" / "cfg.json";
  // This file stays unchanged for the whole test and is the fallback behind the other sources. The
  // same client is asked again after each change, so an address remembered from an earlier call
  // would fail the later checks.
  write_text(world.shell_dir() / "api_config.json", R"({"api_url": "https://shell.example/"})");
  EXPECT_EQ(api.api_url(), "https://shell.example");

  world.env->set("MORLO_API_CONFIG", named.string());
  // The named file now wins over the one in the shell folder, and the key it holds besides
  // "api_url" does no harm.
  write_text(named, R"({"api_url": "https://named.example", "other": 1})");
  EXPECT_EQ(api.api_url(), "https://named.example");

  // A value of nothing but blanks is empty once trimmed, so the search moves on to the shell
  // folder. A file that is not JSON is passed over in the same way instead of ending the search.
  write_text(named, R"({"api_url": "   "})");
  EXPECT_EQ(api.api_url(), "https://shell.example");
  write_text(named, "not json");
  EXPECT_EQ(api.api_url(), "https://shell.example");

  // The environment variable comes before both files, and all three slashes at its end go. When it
  // is blank the search continues; the named file still holds "not json" then, so the shell
  // folder's address is the answer.
  world.env->set("MORLO_API_URL", "https://env.example///");
  EXPECT_EQ(api.api_url(), "https://env.example");
  world.env->set("MORLO_API_URL", "  ");
  EXPECT_EQ(api.api_url(), "https://shell.example");
}

TEST(ApiClientConfigTest, InstalledBuildLooksInInternalFolderAfterProgramFolder) {
  TestWorld world;
  Context context = world.context(true);
  LocalStateStore store(context);
  ApiClient api(context, store);
  // This file is written first and alone, which shows that the inner folder is searched at all.
  // The file beside the program comes later and must then take over.
  write_text(world.root.path() / "install" / "_internal" / "api_config.json", R"({"api_url": "https://internal.example"})");
  EXPECT_EQ(api.api_url(), "https://internal.example");
  write_text(world.root.path() / "install" / "api_config.json", R"({"api_url": "https://beside.example"})");
  // The installed build's shell folder is its program folder, searched first.
  EXPECT_EQ(api.api_url(), "https://beside.example");
  // A number is not an address, so this file counts as having no value although it is valid JSON,
  // and the inner folder's address comes back.
  write_text(world.root.path() / "install" / "api_config.json", R"({"api_url": 5})");
  EXPECT_EQ(api.api_url(), "https://internal.example");
}

TEST_F(ApiClientTest, HeadersAndJsonBody) {
  point_at_server();
  // The handler returns the JSON it parsed from the request, so the comparison covers both
  // directions: the two UTF-8 bytes of the accented letter must survive going out and coming back.
  // Status 201 shows that 200 is not the one accepted success.
  server.handle("POST", "/v1/echo", [](const FakeRequest& request) { return FakeResponse::json(request.json(), 201); });
  ApiResult result = api.request("post", "/v1/echo", {.body = Json{{"name", "Caf\xc3\xa9"}}});
  EXPECT_EQ(result.status, 201);
  EXPECT_EQ(result.body, Json({{"name", "Caf\xc3\xa9"}}));
  // A request without a body, made for its headers alone: it must announce no content type, and no
  // authorization since none was asked for.
  api.request("GET", "/v1/echo");
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].method, "POST");
  EXPECT_EQ(requests[0].header("User-Agent"), "MorloClient/1.0");
  EXPECT_EQ(requests[0].header("Accept"), "application/json");
  EXPECT_EQ(requests[0].header("Content-Type"), "application/json");
  EXPECT_EQ(requests[1].header("Content-Type"), "");
  EXPECT_EQ(requests[1].header("Authorization"), "");
}

TEST_F(ApiClientTest, BearerTokenOnlyWhenAskedAndSignedIn) {
  point_at_server();
  // Asking for authorization before any token is stored does not stop the request; it goes out
  // without the header.
  api.request("GET", "/v1/a", {.auth = true});
  // The blanks around the stored token must be gone both in the header and in what token()
  // returns; otherwise they would become part of the credential.
  store.update([](Json& state) { state["session"]["api_token"] = "  tok-9  "; });
  api.request("GET", "/v1/b", {.auth = true});
  api.request("GET", "/v1/c", {.auth = false});
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].header("Authorization"), "");
  EXPECT_EQ(requests[1].header("Authorization"), "Bearer tok-9");
  EXPECT_EQ(requests[2].header("Authorization"), "");
  EXPECT_EQ(api.token(), "tok-9");
}

// One server answer and the result expected from it. The name becomes the last part of the test's
// name, so it has to be unique in the table and made of letters, digits and underscores.
struct AnswerCase {
  const char* name;
  int status;
  const char* body;
  const char* content_type;
  // This differs from the server's status where a successful answer cannot be read: a 200 with
  // broken JSON is expected as 0.
  int want_status;
  // Either JSON text, which is parsed before comparing so that spacing does not matter, or the
  // marker "*error*" for an object holding just one text under "error", whatever its wording.
  const char* want_body;
};

// The parameter interface is added by itself because TestWithParam would bring in a second
// ::testing::Test base next to the fixture's.
class ApiAnswerTest : public ApiClientTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ApiAnswerTest, AnswerBecomesResultPair) {
  point_at_server();
  const AnswerCase& c = GetParam();
  server.handle("GET", "/v1/answer", [&](const FakeRequest&) { return FakeResponse::text(c.body, c.status, c.content_type); });
  ApiResult result = api.request("GET", "/v1/answer");
  EXPECT_EQ(result.status, c.want_status);
  // The conversion to std::string compares the characters; two plain char pointers would be
  // compared by address.
  if (std::string(c.want_body) == "*error*") {
    ASSERT_TRUE(result.body.contains("error"));
    EXPECT_TRUE(result.body["error"].is_string());
    EXPECT_EQ(result.body.size(), 1u);
  } else {
    EXPECT_EQ(result.body, Json::parse(c.want_body));
  }
}

// For a success, an empty body becomes {}, and JSON that is not an object is wrapped, so [1, 2]
// becomes {"data": [1, 2]}. For an error status, the number is kept and an object passes through
// unchanged, while plain text or a list is replaced by the status line, as in "HTTP Error 404: Not
// Found". An empty error body also gives {}.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApiAnswerTest,
    ::testing::Values(
        AnswerCase{"ok_empty_body", 200, "", "application/json", 200, "{}"},
        AnswerCase{"ok_list_under_data", 200, "[1, 2]", "application/json", 200, R"({"data": [1, 2]})"},
        AnswerCase{"ok_number_under_data", 200, "7", "application/json", 200, R"({"data": 7})"},
        AnswerCase{"ok_invalid_json_is_failure", 200, "{oops", "application/json", 0, "*error*"},
        AnswerCase{"ok_invalid_utf8_is_failure", 200, "{\"a\": \"\xff\"}", "application/json", 0, "*error*"},
        AnswerCase{"not_found_plain_text", 404, "nothing here", "text/plain", 404, R"({"error": "HTTP Error 404: Not Found"})"},
        AnswerCase{"error_object_kept", 409, R"({"error": "Username already taken.", "code": 3})", "application/json", 409,
                   R"({"error": "Username already taken.", "code": 3})"},
        AnswerCase{"error_list_gives_status_text", 500, "[1]", "application/json", 500,
                   R"({"error": "HTTP Error 500: Internal Server Error"})"},
        AnswerCase{"error_empty_body", 403, "", "application/json", 403, "{}"}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer is held far past the time-out; a request that ignored it would only come back when the
// hang guard lets the answer go, and then with that answer.
TEST_F(ApiClientTest, SlowAnswerTimesOutWithStatusZero) {
  point_at_server();
  HeldRoute held(server, "GET", "/v1/slow", [](const FakeRequest&) { return FakeResponse::json({{"late", true}}); });
  ApiResult result = api.request("GET", "/v1/slow", {.timeout_seconds = 1});
  EXPECT_EQ(result.status, 0);
  // Reading with a default gives an empty text when "error" is missing, so the check below fails
  // and prints the body. Either of the two wordings is accepted.
  const std::string error = result.body.value("error", std::string());
  EXPECT_TRUE(error.find("timed out") != std::string::npos || error.find("too slow") != std::string::npos)
      << result.body.dump();
  // No answer had been released when the request came back, so it was the one-second limit that
  // ended the wait.
  EXPECT_EQ(held.answered(), 0);
}

TEST_F(ApiClientTest, ConnectionClosedBeforeAnswerIsStatusZero) {
  point_at_server();
  // Set up before the request, so the server drops the connection instead of answering it. On a
  // missing "error", the lookup below yields null, which is_string() rejects.
  server.close_connection();
  ApiResult result = api.request("GET", "/v1/me");
  EXPECT_EQ(result.status, 0);
  EXPECT_TRUE(result.body["error"].is_string());
}

TEST_F(ApiClientTest, ClosedPortIsStatusZero) {
  point_at_server();
  // The address is stored first and the server stopped afterwards, so the client is sent to a port
  // where nobody listens any more. The two-second limit bounds the wait should the connection not
  // be refused at once.
  server.stop();
  ApiResult result = api.request("POST", "/v1/auth/login", {.body = Json::object(), .timeout_seconds = 2});
  EXPECT_EQ(result.status, 0);
  EXPECT_FALSE(result.body["error"].get<std::string>().empty());
}

TEST_F(ApiClientTest, RedirectIsFollowed) {
  point_at_server();
  server.handle("GET", "/v1/old", [](const FakeRequest&) {
    FakeResponse moved = FakeResponse::text("", 302);
    // The target is a path without a host, so the client has to resolve it against the address it
    // had asked. It therefore stays on the same server, and the request has no body.
    moved.headers["Location"] = "/v1/new";
    return moved;
  });
  server.handle("GET", "/v1/new", [](const FakeRequest&) { return FakeResponse::json({{"here", 1}}); });
  ApiResult result = api.request("GET", "/v1/old");
  EXPECT_EQ(result.status, 200);
  EXPECT_EQ(result.body, Json({{"here", 1}}));
}

TEST_F(ApiClientTest, BearerTokenNeverFollowsARedirectToAnotherOrigin) {
  point_at_server();
  // Two servers running side by side have different base addresses, which is enough to make this
  // one a foreign origin.
  FakeServer other;
  server.handle("GET", "/v1/library", [&](const FakeRequest&) {
    FakeResponse moved = FakeResponse::text("", 302);
    moved.headers["Location"] = other.base_url() + "/v1/library";
    return moved;
  });
  other.handle("GET", "/v1/library", [](const FakeRequest&) { return FakeResponse::json({{"owned", Json::array()}}); });
  store.update([](Json& state) { state["session"]["api_token"] = "tok-secret"; });
  ApiResult result = api.request("GET", "/v1/library", {.auth = true});
  // The refused redirect itself is the result: its own status, with the refusal as the error. The
  // first server did receive the token, and the second saw no request at all, not even one without
  // the token.
  EXPECT_EQ(result.status, 302);
  EXPECT_EQ(result.body["error"], REDIRECT_REFUSED);
  ASSERT_EQ(server.requests().size(), 1u);
  EXPECT_EQ(server.requests()[0].header("Authorization"), "Bearer tok-secret");
  EXPECT_TRUE(other.requests().empty());
}

TEST_F(ApiClientTest, TokenNeverReachesConsole) {
  store.update([](Json& state) { state["session"]["api_token"] = "tok-console-check"; });
  ::testing::internal::CaptureStdout();
  // The recorder takes the real client's place while the address names a foreign host, and is
  // swapped out again before the request to the fake server.
  std::shared_ptr<HttpClient> real = context.http;
  context.http = std::make_shared<RecordingHttp>();
  world.env->set("MORLO_API_URL", "http://platform.example");
  api.request("GET", "/v1/friends", {.auth = true});
  context.http = real;
  point_at_server();
  // The second request fails on a dropped connection, so the text printed for a failure is
  // captured and searched for the token too.
  server.close_connection();
  api.request("GET", "/v1/friends", {.auth = true});
  std::string output = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(output.find("tok-console-check"), std::string::npos);
  // Without this check the one above would also pass on empty output; the warning proves that
  // something was printed and captured.
  EXPECT_NE(output.find("not sending the API token"), std::string::npos);
}

TEST(ApiClientTokenTest, TokenIsNotSentOverPlainHttpToAnotherHost) {
  TestWorld world;
  Context context = world.context();
  auto http = std::make_shared<RecordingHttp>();
  context.http = http;
  LocalStateStore store(context);
  ApiClient api(context, store);
  store.update([](Json& state) { state["session"]["api_token"] = "tok"; });
  // Three addresses are tried with one stored token. Plain http to a foreign host goes out without
  // it, while https to the same host and plain http to localhost carry it. All three requests are
  // still sent.
  world.env->set("MORLO_API_URL", "http://platform.example");
  api.request("GET", "/v1/library", {.auth = true});
  world.env->set("MORLO_API_URL", "https://platform.example");
  api.request("GET", "/v1/library", {.auth = true});
  world.env->set("MORLO_API_URL", "http://localhost:8080");
  api.request("GET", "/v1/library", {.auth = true});
  ASSERT_EQ(http->sent.size(), 3u);
  EXPECT_EQ(header_of(http->sent[0], "Authorization"), "");
  EXPECT_EQ(header_of(http->sent[1], "Authorization"), "Bearer tok");
  EXPECT_EQ(header_of(http->sent[2], "Authorization"), "Bearer tok");
  EXPECT_EQ(http->sent[1].url, "https://platform.example/v1/library");
  // No time limit was given in the options, so this is the default in seconds.
  EXPECT_EQ(http->sent[1].timeout_seconds, 20);
}

TEST_F(ApiClientTest, AddressWithANulIsRefusedBeforeTheTokenRule) {
  // A JSON text may hold a NUL; libcurl would stop reading the address there.
  const std::string hostile = server.base_url() + "\\u0000.evil.example";
  write_text(world.shell_dir() / "api_config.json", R"({"api_url": ")" + hostile + R"("})");
  store.update([](Json& state) { state["session"]["api_token"] = "tok-secret"; });
  ApiResult result = api.request("GET", "/v1/library", {.auth = true});
  EXPECT_EQ(result.status, 0);
  // The NUL is shown as %00, so the message reveals the whole address, including the part after
  // it.
  EXPECT_EQ(result.body["error"], "refusing the address " + server.base_url() + "%00.evil.example/v1/library");
  // The streamed text is evaluated only when the check fails, so requests()[0] is not touched
  // while the list is empty.
  EXPECT_TRUE(server.requests().empty()) << "sent with \"" << server.requests()[0].header("Authorization") << "\"";
}

// One text with its two expected encodings, as a single path segment and as a query value.
struct EncodeCase {
  const char* text;
  const char* segment;
  const char* query;
};

class PercentEncodeTest : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(PercentEncodeTest, SegmentsAndQueryValues) {
  EXPECT_EQ(encode_path_segment(GetParam().text), GetParam().segment);
  EXPECT_EQ(encode_query_value(GetParam().text), GetParam().query);
}

// The two encodings differ over the slash: "../x" must become "..%2Fx" as a segment, or it would
// add a path level, but stays as it is in a query. A space becomes %20, a plus %2B, and a letter
// outside ASCII one escape for each of its UTF-8 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, PercentEncodeTest,
    ::testing::Values(EncodeCase{"com.local.3d-tavlo", "com.local.3d-tavlo", "com.local.3d-tavlo"},
                      EncodeCase{"a/b", "a%2Fb", "a/b"},
                      EncodeCase{"../x", "..%2Fx", "../x"},
                      EncodeCase{"ann+1@mail.com", "ann%2B1%40mail.com", "ann%2B1%40mail.com"},
                      EncodeCase{"x&y=z #", "x%26y%3Dz%20%23", "x%26y%3Dz%20%23"},
                      EncodeCase{"~_\xc3\xa9", "~_%C3%A9", "~_%C3%A9"}));

TEST(UrlRulesTest, LoopbackAndOrigin) {
  EXPECT_TRUE(is_loopback_url("http://127.0.0.1:5000/v1"));
  EXPECT_TRUE(is_loopback_url("http://localhost/"));
  EXPECT_TRUE(is_loopback_url("http://[::1]:80/"));
  // The host has to be judged whole: this one merely begins like a loopback address. In the next
  // address "localhost" is the user name before the @, and the host is what follows it.
  EXPECT_FALSE(is_loopback_url("http://127.0.0.1.example.com/"));
  EXPECT_FALSE(is_loopback_url("http://localhost@evil.example/"));
  EXPECT_FALSE(is_loopback_url("ftp://127.0.0.1/"));
  EXPECT_TRUE(is_loopback_url("http://127.255.0.10:80/"));
  // Anything but a plain dotted quad is a name to the resolver, which may send it anywhere.
  for (const char* name : {"http://127.0.0./", "http://127.0.0:80/", "http://127.1/", "http://127.0.0.1./",
                           "http://127.0.0.0400/", "http://127.0.0.01/", "http://127..0.1/", "http://127.0.0.1.5/"}) {
    // Among these near misses are numbers with a leading zero, which some resolvers read as octal:
    // 0400 would be 256, too large for one byte.
    EXPECT_FALSE(is_loopback_url(name)) << name;
  }
  // Scheme and host are put in lower case, the port is kept, and path and query are dropped. Text
  // that is not an address has the empty origin.
  EXPECT_EQ(url_origin("HTTPS://Platform.Example:8443/v1/x?y"), "https://platform.example:8443");
  EXPECT_EQ(url_origin("nonsense"), "");
}

// ---- A hostile server -----------------------------------------------------------------------------

struct RedirectCase {
  const char* name;
  const char* method;
  bool with_body;
  // Chooses which of the two servers the redirect points to; the path is /v1/end either way.
  bool same_origin;
  bool followed;
};

class ApiRedirectTest : public ApiClientTest, public ::testing::WithParamInterface<RedirectCase> {};

// A redirect may take a request only to its own origin, and never one that carries a body.
TEST_P(ApiRedirectTest, FollowsOnlyBodilessRequestsWithinTheOrigin) {
  const RedirectCase& c = GetParam();
  FakeServer other;
  for (FakeServer* s : {&server, &other}) {
    for (const char* method : {"GET", "POST"}) {
      // Both servers answer the target for both methods, so a redirect followed by mistake would
      // come back as a clean 200 and be noticed. POST is needed because a 307 keeps the method.
      s->handle(method, "/v1/end", [](const FakeRequest&) { return FakeResponse::json({{"at", "end"}}); });
    }
  }
  point_at_server();
  server.redirect((c.same_origin ? server.base_url() : other.base_url()) + "/v1/end", "/v1/start");
  RequestOptions options;
  if (c.with_body) options.body = Json{{"password", "secret"}};
  const ApiResult result = api.request(c.method, "/v1/start", options);
  if (c.followed) {
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, Json({{"at", "end"}}));
  } else {
    // The unfollowed redirect comes back with its own status. This branch checks that the first
    // server's target was not reached; the check after it covers the other server for followed and
    // refused cases alike.
    EXPECT_EQ(result.status, 307);
    EXPECT_EQ(result.body["error"], REDIRECT_REFUSED);
    EXPECT_TRUE(server.requests_to("/v1/end").empty());
  }
  EXPECT_TRUE(other.requests().empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ApiRedirectTest,
                         ::testing::Values(RedirectCase{"GetWithinOrigin", "GET", false, true, true},
                                           RedirectCase{"GetElsewhere", "GET", false, false, false},
                                           RedirectCase{"BodyWithinOrigin", "POST", true, true, false},
                                           RedirectCase{"BodyElsewhere", "POST", true, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class ApiAnswerSizeTest : public ApiClientTest, public ::testing::WithParamInterface<bool> {};

// 200 MB, with and without a declared length: refused at the bound, never read whole.
TEST_P(ApiAnswerSizeTest, AnswerPastTheBoundIsRefused) {
  point_at_server();
  // Without a declared length the size cannot be known in advance, so the client has to count the
  // bytes as they arrive. The LL keeps the product, 209,715,200, in 64-bit arithmetic.
  server.huge_answer(200LL * 1024 * 1024, "/v1/auth/login", /*chunked=*/GetParam());
  const ApiResult result = api.request("POST", "/v1/auth/login", {.body = Json::object()});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.body["error"], OVERSIZED_ANSWER);
  // Status 0 is shared with connection failures, so the kind is what tells an answer that came but
  // could not be used.
  EXPECT_EQ(failure_kind(result), FailureKind::Unreadable);
  // The limit is loose because a server can hand bytes to the socket before it notices that the
  // client has stopped reading. It is still under a third of the full answer.
  EXPECT_LT(server.hostile_bytes_sent(), 64LL * 1024 * 1024);
}

INSTANTIATE_TEST_SUITE_P(Lengths, ApiAnswerSizeTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Chunked" : "Declared"; });

}  // namespace
}  // namespace morlo::services
