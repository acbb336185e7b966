// tests/support/fake_server/update_routes.h — the fake server's client update channel: the update
// manifest at /v1/client/update, package downloads at /downloads/<name>, and a redirect at
// /redirect/<name> that points at the download.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "common/json.h"
#include "tests/support/fake_server/fake_server.h"

namespace morlo::testing {

class FakeUpdateChannel {
 public:
  // Installs the routes on the server; the channel must outlive the server's use of them.
  explicit FakeUpdateChannel(FakeServer& server);

  // The manifest the server answers with; without one it answers 404.
  void set_manifest(Json manifest);
  void clear_manifest();
  // Serves the bytes at /downloads/<name> and returns that address.
  std::string add_package(const std::string& name, std::string bytes);
  // The address of /redirect/<name>, which answers 302 to /downloads/<name>.
  std::string redirect_url(const std::string& name) const;
  std::string manifest_url() const;

 private:
  struct State {
    std::mutex mutex;
    std::optional<Json> manifest;
    std::map<std::string, std::string> packages;
  };
  FakeServer& server_;
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace morlo::testing
