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

// The stored lengths of the central directory's names. libzip hands names out as C strings, which
// would hide a NUL inside a stored name; absent when the directory cannot be read this simply.
std::optional<std::vector<bool>> names_with_nul(const fs::path& archive) {
  std::ifstream in(archive, std::ios::binary);
  if (!in) return std::nullopt;
  in.seekg(0, std::ios::end);
  const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
  const std::uint64_t tail_len = std::min<std::uint64_t>(size, 65557);
  std::string tail(tail_len, '\0');
  in.seekg(static_cast<std::streamoff>(size - tail_len));
  in.read(tail.data(), static_cast<std::streamsize>(tail_len));
  if (!in) return std::nullopt;
  const auto* t = reinterpret_cast<const unsigned char*>(tail.data());
  std::optional<std::size_t> eocd;
  for (std::size_t i = tail_len >= 22 ? tail_len - 22 + 1 : 0; i-- > 0;) {
    if (le32(t + i) == 0x06054b50) {
      eocd = i;
      break;
    }
  }
  if (!eocd) return std::nullopt;
  std::uint64_t count = le16(t + *eocd + 10);
  std::uint64_t offset = le32(t + *eocd + 16);
  if ((count == 0xFFFF || offset == 0xFFFFFFFF) && *eocd >= 20 && le32(t + *eocd - 20) == 0x07064b50) {
    const std::uint64_t z64 = le64(t + *eocd - 20 + 8);
    unsigned char rec[56];
    in.seekg(static_cast<std::streamoff>(z64));
    in.read(reinterpret_cast<char*>(rec), sizeof rec);
    if (!in || le32(rec) != 0x06064b50) return std::nullopt;
    count = le64(rec + 32);
    offset = le64(rec + 48);
  }
  if (count > 10'000'000) return std::nullopt;
  std::vector<bool> out;
  in.seekg(static_cast<std::streamoff>(offset));
  for (std::uint64_t i = 0; i < count; ++i) {
    unsigned char head[46];
    in.read(reinterpret_cast<char*>(head), sizeof head);
    if (!in || le32(head) != 0x02014b50) return std::nullopt;
    const std::size_t name_len = le16(head + 28);
    const std::size_t rest = static_cast<std::size_t>(le16(head + 30)) + le16(head + 32);
    std::string name(name_len, '\0');
    in.read(name.data(), static_cast<std::streamsize>(name_len));
    if (!in) return std::nullopt;
    out.push_back(name.find('\0') != std::string::npos);
    in.seekg(static_cast<std::streamoff>(rest), std::ios::cur);
  }
  return out;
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
  const std::optional<std::vector<bool>> nul = names_with_nul(archive);
  std::vector<ZipMember> members;
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(z.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
    if (raw == nullptr) throw UpdateError("update package is not a readable zip archive");
    ZipMember member;
    member.name = slashes(raw);
    if (nul && static_cast<std::size_t>(i) < nul->size() && (*nul)[static_cast<std::size_t>(i)]) {
      member.stored_nul = true;
    }
    member.is_dir = !member.name.empty() && member.name.back() == '/';
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(z.get(), static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) == 0 &&
        opsys == ZIP_OPSYS_UNIX) {
      const unsigned mode = attributes >> 16;
      if (mode != 0) member.unix_mode = mode;
    }
    members.push_back(std::move(member));
  }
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
