// designer/player/tests/program_run.h — running a built program from a test and taking its output.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace morlo::player::test {

struct ProgramRun {
  int exit_code = -1;
  std::string output;
};

// Runs a program with arguments (single-quoted: the tests' own paths hold no quotes), output and
// errors together.
inline ProgramRun run(const std::filesystem::path& program, const std::vector<std::string>& args) {
  std::string command = "'" + program.string() + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  command += " 2>&1";
  ProgramRun result;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return result;
  char buffer[512];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.output.append(buffer, n);
  const int status = ::pclose(pipe);
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace morlo::player::test
