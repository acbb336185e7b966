// See damaged_project_support.h.
#include "shell/tests/damaged_project_support.h"

#include <gtest/gtest.h>

#include <optional>
#include <system_error>

#include "common/files.h"
#include "common/json.h"

namespace morlo::shell::test {

namespace fs = std::filesystem;

namespace {

// Makes project texts holding lists nested DAMAGE_LEVELS deep by cutting into the text of the
// built client_ui.json, and gives tests a folder to run the program from and the checks for a
// refused start. Places are found by searching for keys as plain text, so the searches depend on
// the exact spacing, such as one space after a colon. A failed search hands npos on, and the
// splice then returns an empty text.
std::string nested_lists() { return std::string(DAMAGE_LEVELS, '[') + std::string(DAMAGE_LEVELS, ']'); }

// The text with [from, to) replaced by the damage; empty when a place was not found.
std::string spliced(const std::string& text, std::size_t from, std::size_t to) {
  if (text.empty() || from == std::string::npos || to == std::string::npos || to < from) return {};
  return text.substr(0, from) + nested_lists() + text.substr(to);
}

// The text with the damage as a new first member of the map opening at `open` (a '{').
std::string with_member(const std::string& text, std::size_t open) {
  if (text.empty() || open == std::string::npos) return {};
  // The comma after the new member needs the map to have a member already; in an empty map it
  // would leave invalid JSON.
  return text.substr(0, open + 1) + "\"notes\": " + nested_lists() + ", " + text.substr(open + 1);
}

std::size_t after(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  // Adding the length to npos would wrap round to a small offset that looks valid: npos + 9 is 8.
  return at == std::string::npos ? at : at + what.size();
}

// The '{' that opens the map holding the first `what`.
std::size_t map_holding(const std::string& text, const std::string& what) {
  const std::size_t at = text.find(what);
  // The nearest '{' to the left is the right one only if no map sits between it and `what`.
  return at == std::string::npos ? at : text.rfind('{', at);
}

}  // namespace

std::string generated_project() {
  const std::optional<std::string> text =
      read_file(fs::path(MORLO_BINARY_DIR) / "shell" / "ui_scenes" / "client_ui.json");
  return text ? *text : std::string();
}

std::vector<DamagedProject> damaged_projects() {
  const std::string text = generated_project();
  // The root's "settings" is its last member, so the model's value ends at the comma before it.
  const std::size_t settings = text.rfind("\"settings\": ");
  const std::size_t model_end = settings == std::string::npos ? settings : text.rfind(',', settings);
  const std::size_t states = after(text, "\"states\": [");
  const std::size_t first_state = states == std::string::npos ? states : text.find('{', states);
  return {{"model", spliced(text, after(text, "\"model\": "), model_end)},
          {"ahead_of_client", with_member(text, first_state)},
          {"inside_client", with_member(text, map_holding(text, "\"name\": \"Client\""))}};
}

DamagedProject damaged_after_client() {
  const std::string text = generated_project();
  const std::string key = "\"settings\": ";
  const std::size_t settings = text.rfind(key);
  const std::size_t from = settings == std::string::npos ? settings : settings + key.size();
  // The cut stops before the root's '}', so that brace still closes the text after the damage.
  const std::size_t to = from == std::string::npos ? from : text.rfind('}');  // the root's end
  return {"after_client", spliced(text, from, to)};
}

ProgramFolder::ProgramFolder(const std::string& project_text) {
  const fs::path built = fs::path(MORLO_BINARY_DIR) / "shell" / "morlo";
  std::error_code ec;
  fs::create_hard_link(built, program(), ec);
  // Hard links cannot cross file systems, so a failed link falls back to a copy, which throws if
  // it fails too.
  if (ec) fs::copy_file(built, program());
  morlo::testing::write_text(project(), project_text);
  fs::create_directories(home());
}

std::map<std::string, std::string> ProgramFolder::env() const {
  return {{"LOCALAPPDATA", home().string()}, {"MORLO_API_URL", "http://127.0.0.1:9"}};
}

void expect_start_refused(int code, const std::string& console, const ProgramFolder& folder,
                          const fs::path& project, const std::string& text) {
  EXPECT_EQ(code, 1) << console;
  EXPECT_NE(console.find("Morlo failed to start: " + json_depth_error()), std::string::npos) << console;
  const std::string log = morlo::testing::read_text(folder.start_log());
  // Searching backwards from position 0 can match only at the start, so this checks the log's
  // first line.
  EXPECT_EQ(log.rfind("Morlo failed to start\n", 0), 0u) << log;
  EXPECT_NE(log.find(json_depth_error()), std::string::npos) << log;
  // Comparing inside EXPECT_TRUE keeps both whole project texts out of the failure message.
  EXPECT_TRUE(morlo::testing::read_text(project) == text) << project << " changed";
}

}  // namespace morlo::shell::test
