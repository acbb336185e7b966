// tests/fuzz/fuzz_support.cpp — see fuzz_support.h.
#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "common/files.h"

namespace fs = std::filesystem;

namespace morlo::fuzz {

// Stops the run with a message when a property fails, cuts one input into parts, and gives an
// input its own folder to write to and look through. One scratch root, made on first use, lies
// behind fresh_dir, which first clears what its earlier calls left there, so a path it returned
// before goes stale. The two search functions take a folder and end their walk quietly on an error
// instead of failing the run.
void fail(std::string_view property, std::string_view detail) {
  std::fprintf(stderr, "[fuzz] property failed: %.*s", static_cast<int>(property.size()), property.data());
  if (!detail.empty()) std::fprintf(stderr, " (%.*s)", static_cast<int>(detail.size()), detail.data());
  std::fprintf(stderr, "\n");
  std::fflush(stderr);
  __builtin_trap();
}

std::vector<std::string_view> split_parts(std::string_view input, std::size_t count) {
  std::vector<std::string_view> parts;
  // Stops one short of count, so the last part takes the rest uncut: with count 3, "a", "b", "c",
  // "d" joined by separators give "a", "b" and "c", separator, "d".
  while (parts.size() + 1 < count) {
    const std::size_t cut = input.find('\x1e');
    if (cut == std::string_view::npos) break;
    parts.push_back(input.substr(0, cut));
    input.remove_prefix(cut + 1);
  }
  parts.push_back(input);
  // Pads missing parts with empty views, so callers may index up to count - 1 without a check.
  parts.resize(count);
  return parts;
}

namespace {

struct Scratch {
  fs::path root;
  unsigned long long next = 0;
  Scratch() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = (fs::path(tmp && *tmp ? tmp : "/tmp") / "morlo-fuzz-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern must be writable and holds the real
    // folder name afterwards.
    if (!mkdtemp(pattern.data())) fail("a scratch folder can be made", pattern);
    root = pattern;
  }
  ~Scratch() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Scratch& scratch() {
  // Removed by the destructor at a normal exit; the trap in fail skips it, so a failing input's
  // files stay on disk.
  static Scratch s;
  return s;
}

}  // namespace

fs::path fresh_dir() {
  Scratch& s = scratch();
  std::error_code ec;
  // One input at a time: the previous input's folder goes, so the scratch folder stays small.
  for (const auto& entry : fs::directory_iterator(s.root, ec)) fs::remove_all(entry.path(), ec);
  // The number keeps rising, so a folder whose removal failed is not reused.
  fs::path dir = s.root / std::to_string(s.next++);
  fs::create_directories(dir);
  return dir;
}

void write_file(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) fail("a scratch file can be written", path.string());
}

std::vector<std::string> listing(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::none, ec);
       it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path relative = it->path().lexically_relative(folder);
    std::string line = relative.string();
    // Links are tested first because is_directory follows them and would list a link to a folder
    // as a folder.
    if (it->is_symlink(ec)) {
      line += " -> link";
    } else if (it->is_directory(ec)) {
      line += "/";
    }
    out.push_back(line);
  }
  std::sort(out.begin(), out.end());
  return out;
}

bool some_file_holds(const fs::path& folder, std::string_view bytes) {
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
       it.increment(ec)) {
    if (ec) break;
    if (!it->is_regular_file(ec) || it->file_size(ec) != bytes.size()) continue;
    if (const auto held = morlo::read_file(it->path()); held && *held == bytes) return true;
  }
  return false;
}

std::string preview(std::string_view bytes, std::size_t max) {
  std::string out;
  for (unsigned char c : bytes.substr(0, max)) {
    // The backslash is escaped too (as \x5c), so a literal "\x0a" in the input differs from a
    // newline byte.
    if (c >= 0x20 && c < 0x7f && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  if (bytes.size() > max) out += "...";
  return out;
}

}  // namespace morlo::fuzz
