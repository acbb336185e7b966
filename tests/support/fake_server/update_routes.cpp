// tests/support/fake_server/update_routes.cpp — the client update manifest and package downloads.
#include "tests/support/fake_server/update_routes.h"

namespace morlo::testing {

// Serves a client update from memory: one route answers with the manifest, one with package bytes,
// and one redirects to a package. The constructor registers the handlers, and those that read data
// share one mutex-guarded state with the setters, so a change made after setup shows in the next
// request. They hold that state by shared_ptr and keep no pointer to the channel.
FakeUpdateChannel::FakeUpdateChannel(FakeServer& server) : server_(server) {
  std::shared_ptr<State> state = state_;
  server.handle("GET", "/v1/client/update", [state](const FakeRequest&) {
    std::lock_guard lock(state->mutex);
    if (!state->manifest) return FakeResponse::error(404, "no update published");
    return FakeResponse::json(*state->manifest);
  });
  server.handle("GET", "/downloads/([^/]+)", [state](const FakeRequest& request) {
    std::lock_guard lock(state->mutex);
    // The pattern captures a single path segment, so a name containing a slash would not reach
    // this lookup.
    auto found = state->packages.find(request.captures.at(0));
    if (found == state->packages.end()) return FakeResponse::error(404, "no such package");
    return FakeResponse::text(found->second, 200, "application/zip");
  });
  server.handle("GET", "/redirect/([^/]+)", [](const FakeRequest& request) {
    // The package is not looked up here: an unknown name still gets the 302, and the 404 comes
    // from the download route.
    FakeResponse response = FakeResponse::text("moved", 302);
    response.headers["Location"] = "/downloads/" + request.captures.at(0);
    return response;
  });
}

void FakeUpdateChannel::set_manifest(Json manifest) {
  std::lock_guard lock(state_->mutex);
  state_->manifest = std::move(manifest);
}

void FakeUpdateChannel::clear_manifest() {
  std::lock_guard lock(state_->mutex);
  state_->manifest.reset();
}

std::string FakeUpdateChannel::add_package(const std::string& name, std::string bytes) {
  std::lock_guard lock(state_->mutex);
  // Adding a name again replaces its bytes.
  state_->packages[name] = std::move(bytes);
  return server_.base_url() + "/downloads/" + name;
}

std::string FakeUpdateChannel::redirect_url(const std::string& name) const {
  return server_.base_url() + "/redirect/" + name;
}

std::string FakeUpdateChannel::manifest_url() const { return server_.base_url() + "/v1/client/update"; }

}  // namespace morlo::testing
