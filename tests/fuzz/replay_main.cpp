// tests/fuzz/replay_main.cpp — runs a fuzz target's entry point once on each file it is given (or on
// each file below a folder it is given, in name order), so the inputs that once broke a target are
// replayed as an ordinary test in every build, with or without libFuzzer. A missing folder holds no
// inputs. A violated property or a crash ends the run with the file's name printed just before.
//
// An input that makes a reader ask for unbounded memory must fail here, not exhaust the machine the
// tests run on: memory is capped, so such a request fails at once (a std::bad_alloc the target
// reports, or the address sanitizer's own report).
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define MORLO_REPLAY_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORLO_REPLAY_UNDER_ASAN 1
#endif
#endif

#ifdef MORLO_REPLAY_UNDER_ASAN
// The sanitizer reserves far more address space than any limit would allow; cap single requests.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024"; }
#endif

int main(int argc, char** argv) {
#ifndef MORLO_REPLAY_UNDER_ASAN
  const rlim_t cap = rlim_t{3} << 30;
  const rlimit limit{cap, cap};
  setrlimit(RLIMIT_AS, &limit);
#endif
  if (LLVMFuzzerInitialize) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const fs::path arg = argv[i];
    std::error_code ec;
    if (fs::is_directory(arg, ec)) {
      std::vector<fs::path> found;
      for (const auto& entry : fs::recursive_directory_iterator(arg, ec)) {
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') found.push_back(entry.path());
      }
      std::sort(found.begin(), found.end());
      inputs.insert(inputs.end(), found.begin(), found.end());
    } else if (fs::exists(arg, ec)) {
      inputs.push_back(arg);
    }
  }
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "[replay] cannot read %s\n", input.c_str());
      return 1;
    }
    std::fprintf(stderr, "[replay] %s\n", input.c_str());
    std::fflush(stderr);
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
  }
  std::printf("[replay] %zu inputs, no property failed\n", inputs.size());
  return 0;
}
