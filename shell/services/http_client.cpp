// shell/services/http_client.cpp — HTTP and HTTPS through libcurl: an overall deadline for an answer
// held in memory and a stall limit for a streamed one, a bound on what is held in memory, redirects
// limited to http and https, status line and headers collected, and cancellation at close.
#include "shell/services/http_client.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <mutex>
#include <thread>

#include <curl/curl.h>

#include "shell/services/context.h"

namespace morlo::services {

namespace {

// Transfers are numbered as they start; cancelling ends every one numbered up to the count then,
// and, while the client closes, every later one that is not the closing thread's.
std::atomic<std::uint64_t> transfers_started{0};
std::atomic<std::uint64_t> transfers_cancelled_through{0};
std::atomic<bool> closing{false};
std::mutex closing_mutex;
std::thread::id closing_thread;

bool refused_while_closing() {
  if (!closing.load()) return false;
  std::lock_guard lock(closing_mutex);
  return closing.load() && std::this_thread::get_id() != closing_thread;
}

struct Transfer {
  const HttpRequest* request = nullptr;
  HttpResponse* response = nullptr;
  std::uint64_t number = 0;
  bool stopped_by_sink = false;
  bool too_large = false;
  bool cancelled = false;
  bool head = false;
};

// Whether the body of the response now arriving goes to the request's sink rather than memory.
bool streamed(const Transfer& transfer) {
  const long code = transfer.response->status;
  return transfer.request->on_body_chunk && code >= 200 && code < 300;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string_view chunk(data, bytes);
  // Only a final answer's body goes to the sink; an error page stays in `body` for the caller.
  if (streamed(*transfer)) {
    if (!transfer->request->on_body_chunk(chunk)) {
      transfer->stopped_by_sink = true;
      return 0;
    }
    return bytes;
  }
  if (transfer->response->body.size() + bytes > static_cast<size_t>(MAX_ANSWER_BYTES)) {
    transfer->too_large = true;
    return 0;
  }
  transfer->response->body.append(chunk);
  return bytes;
}

std::string trim_ascii(std::string_view text) {
  size_t start = 0;
  size_t end = text.size();
  while (start < end && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
  while (end > start && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return std::string(text.substr(start, end - start));
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  size_t bytes = size * count;
  std::string_view line(data, bytes);
  HttpResponse& response = *transfer->response;
  if (line.starts_with("HTTP/")) {
    // A new response begins (after a redirect or a 100 Continue): forget the previous one's.
    response.headers.clear();
    response.body.clear();
    size_t first = line.find(' ');
    if (first != std::string_view::npos) {
      std::string_view rest = line.substr(first + 1);
      size_t second = rest.find(' ');
      std::string code(rest.substr(0, second));
      response.status = std::atoi(code.c_str());
      response.reason = second == std::string_view::npos ? "" : trim_ascii(rest.substr(second + 1));
    }
    return bytes;
  }
  size_t colon = line.find(':');
  if (colon != std::string_view::npos) {
    std::string name(line.substr(0, colon));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    response.headers[name] = trim_ascii(line.substr(colon + 1));
    // A declared size past the bound is refused before any of the body arrives (a HEAD answer
    // declares the size of a body it does not send).
    if (name == "content-length" && !streamed(*transfer) && !transfer->head) {
      const std::string& declared = response.headers[name];
      const bool digits = !declared.empty() && std::all_of(declared.begin(), declared.end(), [](unsigned char c) {
        return std::isdigit(c) != 0;
      });
      if (digits && (declared.size() > 18 || std::stoll(declared) > MAX_ANSWER_BYTES)) {
        transfer->too_large = true;
        return 0;
      }
    }
  }
  return bytes;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* transfer = static_cast<Transfer*>(user);
  if (transfer->number <= transfers_cancelled_through.load()) {
    transfer->cancelled = true;
    return 1;
  }
  return 0;
}

}  // namespace

bool is_clean_url(std::string_view url) {
  return std::none_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7f;
  });
}

std::string shown_url(std::string_view url) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : url) {
    if (c <= 0x20 || c == 0x7f) {
      out.push_back('%');
      out.push_back(digits[c >> 4]);
      out.push_back(digits[c & 15]);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  return out;
}

CurlHttpClient::CurlHttpClient() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

HttpResponse CurlHttpClient::send(const HttpRequest& request) {
  HttpResponse response;
  if (!is_clean_url(request.url)) {
    response.error = "refusing the address " + shown_url(request.url);
    return response;
  }
  if (refused_while_closing()) {
    response.error = std::string(TRANSFER_CANCELLED);
    return response;
  }
  CURL* curl = curl_easy_init();
  if (!curl) {
    response.error = "could not start an HTTP transfer";
    return response;
  }
  Transfer transfer{.request = &request, .response = &response, .number = ++transfers_started};

  std::string method = request.method;
  std::transform(method.begin(), method.end(), method.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  transfer.head = method == "HEAD";

  curl_slist* headers = nullptr;
  for (const auto& [name, value] : request.headers) {
    headers = curl_slist_append(headers, (name + ": " + value).c_str());
  }
  // curl would otherwise add "Expect: 100-continue" to larger bodies and wait for it.
  headers = curl_slist_append(headers, "Expect:");

  char error_text[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, request.follow_redirects ? 1L : 0L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
  // Loopback is never sent through a proxy (the fake server in tests, a local server in use).
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");

  curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);

  // An answer held in memory has the time-out as its whole deadline, so a server that drips its
  // answer cannot hold the caller. A streamed download may take longer than that, but only while it
  // keeps moving: too few bytes over a time-out's span end it.
  double timeout = request.timeout_seconds > 0 ? request.timeout_seconds : 20;
  const long timeout_ms = static_cast<long>(std::ceil(timeout * 1000));
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeout_ms);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(std::ceil(timeout))));
  if (request.on_body_chunk) {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, STREAM_MIN_BYTES_PER_SECOND);
  } else {
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeout_ms);
  }

  // curl reads the body during the transfer, so it must outlive the branch below.
  const std::string body = request.body ? *request.body : std::string();
  if (method == "GET" && !request.body) {
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
  } else if (method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else {
    if (method == "POST") {
      curl_easy_setopt(curl, CURLOPT_POST, 1L);
    } else {
      curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
  }

  CURLcode code = curl_easy_perform(curl);
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (code == CURLE_OK) {
    response.transport_ok = true;
    response.status = static_cast<int>(status);
    if (response.reason.empty()) response.reason = standard_reason(response.status);
  } else {
    response.transport_ok = false;
    response.error = transfer.cancelled        ? std::string(TRANSFER_CANCELLED)
                     : transfer.too_large      ? std::string(ANSWER_TOO_LARGE)
                     : transfer.stopped_by_sink ? std::string("transfer stopped")
                     : error_text[0]           ? std::string(error_text)
                                               : std::string(curl_easy_strerror(code));
  }
  curl_slist_free_all(headers);
  curl_easy_cleanup(curl);
  return response;
}

void cancel_background_transfers() {
  {
    std::lock_guard lock(closing_mutex);
    closing_thread = std::this_thread::get_id();
    closing = true;
  }
  std::uint64_t started = transfers_started.load();
  std::uint64_t through = transfers_cancelled_through.load();
  while (through < started && !transfers_cancelled_through.compare_exchange_weak(through, started)) {
  }
}

void resume_background_transfers() {
  std::lock_guard lock(closing_mutex);
  closing = false;
}

std::string standard_reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 402: return "Payment Required";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 413: return "Payload Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Unknown";
  }
}

}  // namespace morlo::services
