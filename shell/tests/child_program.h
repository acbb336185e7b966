// Running a program as a child of a test: its environment, its console in a file of the test's, and
// its end.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace morlo::shell::test {

// In a freshly forked child: sets `env`, sends standard output and error to `log` and becomes the
// program (the child ends with 127 where it cannot). Here in full, so that programs built from a
// test helper's source alone (the idle measurement) need no other file.
[[noreturn]] inline void become_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                                        const std::map<std::string, std::string>& env,
                                        const std::filesystem::path& log) {
  for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
  if (FILE* out = std::fopen(log.c_str(), "w")) {
    dup2(fileno(out), 1);
    dup2(fileno(out), 2);
  }
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// Runs the program to its end with the environment changed by `env` and without any display, its
// output in `log`: the exit code, 128 + the signal that ended it, or -1 when it did not end in time
// (it is killed then).
int run_without_display(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::map<std::string, std::string>& env, const std::filesystem::path& log,
                        std::chrono::seconds timeout);

}  // namespace morlo::shell::test
