// common/files.cpp — atomic document writes and the move-aside of files that fail to parse.
#include "common/files.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace morlo {
namespace fs = std::filesystem;

namespace {

std::string unique_suffix() {
  static std::atomic<unsigned> counter{0};
  static const unsigned long long seed = [] {
    std::random_device rd;
    return (static_cast<unsigned long long>(rd()) << 32) ^ rd();
  }();
  std::ostringstream out;
  out << std::hex << seed << '-' << counter.fetch_add(1) << '-'
      << std::chrono::steady_clock::now().time_since_epoch().count();
  return out.str();
}

void flush_to_disk(const fs::path& path) {
#ifndef _WIN32
  int fd = ::open(path.c_str(), O_RDONLY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
#else
  (void)path;
#endif
}

}  // namespace

std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(buffer).str();
}

void write_file_atomic(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  fs::path folder = path.parent_path();
  if (!folder.empty()) fs::create_directories(folder, ec);
  fs::path temp = path;
  temp += ".tmp-" + unique_suffix();
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temp.string());
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      fs::remove(temp, ec);
      throw std::runtime_error("cannot write " + temp.string());
    }
  }
  flush_to_disk(temp);
  fs::rename(temp, path, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(temp, ignored);
    throw std::runtime_error("cannot replace " + path.string() + ": " + ec.message());
  }
}

void write_json_atomic(const fs::path& path, const Json& value, int indent) {
  std::string text = dump_json(value, indent);
  if (indent >= 0) text += '\n';
  write_file_atomic(path, text);
}

JsonFileRead read_json_file(const fs::path& path) {
  JsonFileRead out;
  std::error_code ec;
  if (!fs::exists(path, ec)) return out;
  out.exists = true;
  auto bytes = read_file(path);
  if (!bytes) {
    out.error = "cannot read " + path.string();
    return out;
  }
  auto parsed = parse_json(*bytes);
  out.ok = parsed.ok;
  out.value = std::move(parsed.value);
  out.error = std::move(parsed.error);
  return out;
}

std::tm local_time(std::time_t when) {
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &when);
#else
  localtime_r(&when, &local);
#endif
  return local;
}

std::optional<fs::path> move_aside(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::nullopt;
  const std::tm local = local_time(std::time(nullptr));
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
  fs::path target = path;
  target += std::string(".corrupt-") + stamp;
  for (int n = 2; fs::exists(target, ec); ++n) {
    target = path;
    target += std::string(".corrupt-") + stamp + "-" + std::to_string(n);
  }
  fs::rename(path, target, ec);
  if (ec) return std::nullopt;
  return target;
}

}  // namespace morlo
