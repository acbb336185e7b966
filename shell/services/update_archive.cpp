// shell/services/update_archive.cpp — SHA-256 of the package (OpenSSL EVP) and zip listing and
// unpacking (libzip) with every member checked before anything is written.
#include "shell/services/update_archive.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>

#include <openssl/evp.h>
#include <zip.h>

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t PIECE = 1 << 20;

struct ZipCloser {
  void operator()(zip_t* z) const { zip_discard(z); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

ZipHandle open_zip(const fs::path& archive) {
  int code = 0;
  zip_t* z = zip_open(path_text(archive).c_str(), ZIP_RDONLY, &code);
  if (z == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    throw UpdateError("update package is not a readable zip archive: " + text);
  }
  return ZipHandle(z);
}

std::string slashes(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  return name;
}

std::uint32_t le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const unsigned char* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint64_t le64(const unsigned char* p) { return le32(p) | (static_cast<std::uint64_t>(le32(p + 4)) << 32); }

// What libzip read of one entry: its name (a NUL inside shows as a blank) and checksum.
struct ReadEntry {
  std::string name = {};
  std::uint32_t crc = 0;
};

// Reads the central directory at `offset` while it agrees with what libzip read, one entry of
// `budget` each; true when it is that directory, with `nul` marking the stored names that hold a NUL.
bool stored_directory_matches(std::ifstream& in, std::uint64_t size, std::uint64_t offset,
                              const std::vector<ReadEntry>& read, std::uint64_t& budget, std::vector<bool>& nul) {
  constexpr std::uint64_t HEADER = 46;
  if (offset > size || read.size() > (size - offset) / HEADER) return false;
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  nul.assign(read.size(), false);
  std::string name;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (budget == 0) return false;
    --budget;
    unsigned char head[HEADER];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || le32(head) != 0x02014b50 || le32(head + 16) != read[i].crc) return false;
    name.resize(le16(head + 28));
    in.read(name.data(), static_cast<std::streamsize>(name.size()));
    if (!in) return false;
    nul[i] = name.find('\0') != std::string::npos;
    std::replace(name.begin(), name.end(), '\0', ' ');
    if (name != read[i].name) return false;
    in.seekg(static_cast<std::streamoff>(le16(head + 30)) + le16(head + 32), std::ios::cur);
  }
  return true;
}

// Which stored names hold a NUL. libzip shows such a NUL as a blank and gives no way to see the
// stored bytes, so the directory is read again here; and since an archive comment can hold end
// records of its own, every directory an end record in the tail points at is tried, and each that
// agrees with libzip's entries (names with NULs read as blanks, checksums) counts. Absent when none
// agrees, or when the candidates would take more reading than a few whole directories (a comment
// packed with end records), so that the names cannot be checked.
std::optional<std::vector<bool>> stored_nuls(const fs::path& archive, const std::vector<ReadEntry>& read) {
  std::uint64_t budget = 16 * (static_cast<std::uint64_t>(read.size()) + 1);
  std::ifstream in(archive, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  // The largest comment, the end record and the zip64 locator before it: libzip looks as far back.
  const std::uint64_t tail_len = std::min<std::uint64_t>(size, 65535 + 22 + 20);
  std::string tail(tail_len, '\0');
  in.seekg(static_cast<std::streamoff>(size - tail_len));
  in.read(tail.data(), static_cast<std::streamsize>(tail_len));
  if (!in) return std::nullopt;
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());

  std::vector<std::uint64_t> offsets;
  auto consider = [&](std::uint64_t offset, std::uint64_t count) {
    if (count == read.size() && std::find(offsets.begin(), offsets.end(), offset) == offsets.end()) {
      offsets.push_back(offset);
    }
  };
  for (std::size_t at = 0; at + 22 <= tail_len; ++at) {
    if (le32(t + at) != 0x06054b50) continue;
    consider(le32(t + at + 16), le16(t + at + 10));
    if (at >= 20 && le32(t + at - 20) == 0x07064b50) {
      unsigned char record[56];
      in.clear();
      in.seekg(static_cast<std::streamoff>(le64(t + at - 20 + 8)));
      in.read(reinterpret_cast<char*>(record), sizeof record);
      if (in && le32(record) == 0x06064b50) consider(le64(record + 48), le64(record + 32));
    }
  }

  std::optional<std::vector<bool>> found;
  std::vector<bool> nul;
  for (std::uint64_t offset : offsets) {
    if (!stored_directory_matches(in, size, offset, read, budget, nul)) {
      if (budget == 0) return std::nullopt;
      continue;
    }
    if (!found) found.emplace(read.size(), false);
    for (std::size_t i = 0; i < nul.size(); ++i) (*found)[i] = (*found)[i] || nul[i];
  }
  return found;
}

bool inside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c) {
    if (r->empty() && std::next(r) == root.end()) break;  // a trailing separator
    if (c == candidate.end() || *r != *c) return false;
  }
  return true;
}

}  // namespace

std::string sha256_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw UpdateError("cannot read " + path_text(path));
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1) throw UpdateError("SHA-256 is not available");
  std::string piece(PIECE, '\0');
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    const std::streamsize got = in.gcount();
    if (got > 0 && EVP_DigestUpdate(ctx.get(), piece.data(), static_cast<std::size_t>(got)) != 1) {
      throw UpdateError("SHA-256 failed");
    }
  }
  if (in.bad()) throw UpdateError("cannot read " + path_text(path));
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) throw UpdateError("SHA-256 failed");
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 15]);
  }
  return out;
}

std::vector<ZipMember> list_zip(const fs::path& archive) {
  ZipHandle z = open_zip(archive);
  const zip_int64_t count = zip_get_num_entries(z.get(), 0);
  std::vector<ZipMember> members;
  std::vector<ReadEntry> read;
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* raw = zip_get_name(z.get(), index, ZIP_FL_ENC_RAW);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (raw == nullptr || zip_stat_index(z.get(), index, ZIP_FL_ENC_RAW, &stat) != 0 || (stat.valid & ZIP_STAT_CRC) == 0) {
      throw UpdateError("update package is not a readable zip archive");
    }
    read.push_back({.name = raw, .crc = stat.crc});
    ZipMember member;
    member.name = slashes(raw);
    member.is_dir = !member.name.empty() && member.name.back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z.get(), index, 0, &opsys, &attributes) == 0 && opsys == ZIP_OPSYS_UNIX) {
      const unsigned mode = attributes >> 16;
      if (mode != 0) member.unix_mode = mode;
    }
    members.push_back(std::move(member));
  }
  const std::optional<std::vector<bool>> nul = stored_nuls(archive, read);
  if (!nul) throw UpdateError("update package is not a readable zip archive: its member names cannot be checked");
  for (std::size_t i = 0; i < members.size(); ++i) members[i].stored_nul = (*nul)[i];
  return members;
}

std::string unsafe_member_reason(const ZipMember& member) {
  const std::string& name = member.name;
  if (member.stored_nul || name.find('\0') != std::string::npos) return "NUL in name";
  if (name.empty()) return "empty name";
  if (name.front() == '/') return "absolute path";
  if (name.rfind("..", 0) == 0) return "parent folder";
  if (name.size() >= 2 && name[1] == ':' &&
      ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'))) {
    return "drive-qualified path";
  }
  std::size_t pos = 0;
  while (pos <= name.size()) {
    std::size_t end = name.find('/', pos);
    if (end == std::string::npos) end = name.size();
    if (name.compare(pos, end - pos, "..") == 0) return "parent folder";
    pos = end + 1;
  }
  if (member.unix_mode) {
    const unsigned type = *member.unix_mode & 0170000u;
    if (type == 0120000u) return "symbolic link";
    if (type != 0 && type != 0100000u && type != 0040000u) return "special file";
  }
  return "";
}

void check_member_names(const std::vector<ZipMember>& members) {
  for (const ZipMember& member : members) {
    if (!unsafe_member_reason(member).empty()) {
      std::string shown = member.name;
      std::replace(shown.begin(), shown.end(), '\0', ' ');
      throw UpdateError("refusing unsafe zip path: " + shown);
    }
  }
}

bool holds_executable(const std::vector<ZipMember>& members, std::string_view executable) {
  std::string wanted(executable);
  std::transform(wanted.begin(), wanted.end(), wanted.begin(), [](unsigned char c) { return std::tolower(c); });
  return std::any_of(members.begin(), members.end(), [&](const ZipMember& m) {
    std::string name = m.name;
    if (!name.empty() && name.back() == '/') name.pop_back();
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
    return name.size() >= wanted.size() && name.compare(name.size() - wanted.size(), wanted.size(), wanted) == 0;
  });
}

void extract_zip(const fs::path& archive, const fs::path& target) {
  const std::vector<ZipMember> members = list_zip(archive);
  check_member_names(members);

  std::error_code ec;
  fs::create_directories(target, ec);
  if (ec) throw UpdateError("cannot create " + path_text(target) + ": " + ec.message());
  const fs::path root = fs::weakly_canonical(target);

  // Every destination is resolved and checked before the first byte is written.
  std::vector<fs::path> destinations;
  for (const ZipMember& member : members) {
    const fs::path joined = fs::weakly_canonical(root / utf8_path(member.name));
    if (!inside(root, joined) || joined == root) {
      if (joined == root && member.is_dir) {
        destinations.push_back(joined);
        continue;
      }
      throw UpdateError("refusing unsafe zip path: " + member.name);
    }
    destinations.push_back(joined);
  }

  ZipHandle z = open_zip(archive);
  std::string piece(PIECE, '\0');
  for (std::size_t i = 0; i < members.size(); ++i) {
    const ZipMember& member = members[i];
    const fs::path& dest = destinations[i];
    if (member.is_dir) {
      fs::create_directories(dest, ec);
      if (ec) throw UpdateError("cannot create " + path_text(dest) + ": " + ec.message());
      continue;
    }
    fs::create_directories(dest.parent_path(), ec);
    if (ec) throw UpdateError("cannot create " + path_text(dest.parent_path()) + ": " + ec.message());
    // Re-resolved now that its folders exist, so a link created by an earlier member (there are
    // none, members are never links) or already on disk cannot redirect the write.
    if (!inside(root, fs::weakly_canonical(dest))) throw UpdateError("refusing unsafe zip path: " + member.name);
    if (fs::is_symlink(fs::symlink_status(dest, ec))) fs::remove(dest, ec);
    zip_file_t* file = zip_fopen_index(z.get(), i, 0);
    if (file == nullptr) throw UpdateError("cannot read " + member.name + " from the update package: " + zip_strerror(z.get()));
    std::ofstream out(dest, std::ios::binary | std::ios::trunc);
    if (!out) {
      zip_fclose(file);
      throw UpdateError("cannot write " + path_text(dest));
    }
    zip_int64_t got = 0;
    while ((got = zip_fread(file, piece.data(), piece.size())) > 0) out.write(piece.data(), got);
    const bool read_failed = got < 0;
    std::string read_error = read_failed ? zip_file_strerror(file) : "";
    zip_fclose(file);
    out.close();
    if (read_failed) throw UpdateError("cannot read " + member.name + " from the update package: " + read_error);
    if (!out) throw UpdateError("cannot write " + path_text(dest));
#ifndef _WIN32
    if (member.unix_mode && (*member.unix_mode & 0777u) != 0) {
      fs::permissions(dest, static_cast<fs::perms>(*member.unix_mode & 0755u), fs::perm_options::replace, ec);
    }
#endif
  }
}

}  // namespace morlo::services
