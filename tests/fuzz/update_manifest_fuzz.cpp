// tests/fuzz/update_manifest_fuzz.cpp — the updater's check against a hostile update server and
// damaged settings files: whatever the channel file, the manifest body and a redirect say, every
// address the updater hands the HTTP client is https or this machine as libcurl will read it, the
// check never throws, and version texts compare as an order.
// Input: update_channel.json, the server's manifest body, a redirect target for the first request
// and version.json, separated by 0x1e.
#include <cstddef>
#include <cstdint>

#include "common/json.h"
#include "shell/services/api_client.h"
#include "shell/services/local_state.h"
#include "shell/services/update_archive.h"
#include "shell/services/update_channel.h"
#include "shell/services/update_check.h"
#include "tests/fuzz/document_checks.h"
#include "tests/fuzz/service_world.h"

using namespace morlo;
using namespace morlo::services;

namespace {

int sign(int v) { return (v > 0) - (v < 0); }

void check_versions(std::string_view a, std::string_view b, std::string_view c) {
  fuzz::require(compare_versions(a, a) == 0, "a version equals itself");
  fuzz::require(sign(compare_versions(a, b)) == -sign(compare_versions(b, a)), "version order is antisymmetric");
  if (compare_versions(a, b) <= 0 && compare_versions(b, c) <= 0) {
    fuzz::require(compare_versions(a, c) <= 0, "version order is transitive");
  }
  fuzz::require(is_newer_version(a, b) == (compare_versions(a, b) > 0), "newer means greater");
  for (const std::string& piece : version_key(a)) {
    for (char ch : piece) fuzz::require(ch >= '0' && ch <= '9', "a version key piece holds digits only");
    fuzz::require(piece.empty() || piece[0] != '0' || piece.size() == 1, "a version key piece drops leading zeros");
  }
  if (is_plain_version(a)) {
    fuzz::require(a != "." && a != ".." && a.find_first_of("/\\:") == std::string_view::npos &&
                      a.find('\0') == std::string_view::npos,
                  "a plain version names one folder");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto parts = fuzz::split_parts(fuzz::as_text(data, size), 4);
  const std::string_view channel = parts[0], body = parts[1], redirect = parts[2], version = parts[3];
  fuzz::World world;
  if (!channel.empty()) fuzz::write_file(world.shell_dir() / "update_channel.json", channel);
  if (!version.empty()) fuzz::write_file(world.shell_dir() / "version.json", version);
  world.http->answer = [&](const HttpRequest&, int call) {
    if (call == 0 && !redirect.empty()) {
      return HttpResponse{.transport_ok = true, .status = 302, .reason = "Found",
                          .headers = {{"location", std::string(redirect)}}};
    }
    return HttpResponse{.transport_ok = true, .status = 200, .reason = "OK", .body = std::string(body)};
  };

  LocalStateStore store(world.context);
  store.set_profile("");
  ApiClient api(world.context, store);
  UpdaterOptions options;
  options.default_manifest_url = "https://updates.invalid/v1/client/update";
  auto updater = Updater::create(world.context, api, options);
  try {
    const bool available = updater->check_for_updates(true);
    const Json info = updater->remote_info();
    if (available) {
      fuzz::require(info.is_object(), "an available update has its manifest");
    }
    // The package address the apply would download.
    if (info.is_object() && info.contains("url") && info["url"].is_string()) {
      HttpRequest request;
      request.url = info["url"].get<std::string>();
      try {
        (void)fetch_update_address(*world.http, request);
      } catch (const UpdateError&) {
      }
    }
    check_versions(updater->current_version(), info.is_object() && info.contains("version") && info["version"].is_string()
                                                    ? info["version"].get<std::string>()
                                                    : std::string("1.0.0"),
                   version);
  } catch (const std::exception& e) {
    fuzz::fail("an update check never throws", e.what());
  }
  check_versions(channel, body, version);
  return 0;
}
