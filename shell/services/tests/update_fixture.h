// shell/services/tests/update_fixture.h — what the updater tests share: zip archives built with
// libzip, and a small world of folders, a fake platform server with its update channel, a manual
// clock and an API client pointed at the server.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/json.h"
#include "shell/services/api_client.h"
#include "shell/services/context.h"
#include "shell/services/local_state.h"
#include "shell/services/update_check.h"
#include "tests/support/fake_server/fake_server.h"
#include "tests/support/fake_server/update_routes.h"
#include "tests/support/temp_dir.h"

namespace morlo::services::update_testing {

struct ZipEntry {
  std::string name = {};
  std::string content = {};
  unsigned mode = 0100644;  // Unix type and permission bits; 0 leaves the attributes out
};

// Writes a zip archive; a name ending in "/" is a folder.
void write_zip(const std::filesystem::path& path, const std::vector<ZipEntry>& entries);
std::string zip_bytes(const std::vector<ZipEntry>& entries);

// The archive with every "X" of the member names stored as a NUL, and an archive comment that
// holds a second central directory and end record in which the same names show a blank instead:
// a reader that takes the last end record in the file sees no NUL, libzip reads the real
// directory. The names' "X"s must not occur elsewhere in the archive.
std::string zip_hiding_nuls_behind_a_fake_end_record(const std::vector<ZipEntry>& entries);

std::string sha256_hex(const std::string& bytes);
std::string file_bytes(const std::filesystem::path& path);

class UpdateWorld {
 public:
  // Installed: the installation is <temp>/Morlo and per-user files go under <temp>/user/Morlo;
  // otherwise a source run with its shell folder at <temp>/shell.
  explicit UpdateWorld(bool installed);

  const std::filesystem::path& root() const { return temp_.path(); }
  std::filesystem::path install_root() const { return folders_root_; }
  std::filesystem::path user_root() const { return context.paths.user_root; }

  std::shared_ptr<Updater> make_updater(UpdaterOptions options = {});
  // Serves the package and publishes a manifest for it (the package's own digest unless given).
  Json publish(const std::string& version, const std::string& bytes, std::optional<std::string> sha256 = std::nullopt);
  void write_version(const std::string& version);

  morlo::testing::FakeServer server;
  morlo::testing::FakeUpdateChannel channel{server};
  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<MapEnvironment> env = std::make_shared<MapEnvironment>();
  Context context;
  std::unique_ptr<LocalStateStore> store;
  std::unique_ptr<ApiClient> api;

 private:
  morlo::testing::TempDir temp_;
  std::filesystem::path folders_root_;
};

}  // namespace morlo::services::update_testing
