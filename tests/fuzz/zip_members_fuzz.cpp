// tests/fuzz/zip_members_fuzz.cpp — an update or game package as it arrives: any bytes opened as a zip
// archive, its member names checked, then unpacked into an update folder and installed as a game.
// Unpacking writes nothing outside its folder and makes no link; a member name holding a NUL in the
// directory libzip reads is refused, whatever an archive comment pretends.
#include <zip.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "shell/services/api_client.h"
#include "shell/services/local_state.h"
#include "shell/services/packages.h"
#include "shell/services/update_archive.h"
#include "tests/fuzz/document_checks.h"
#include "tests/fuzz/service_world.h"

using namespace morlo;
using namespace morlo::services;
namespace fs = std::filesystem;

namespace {

constexpr const char* GAME_ID = "com.local.3d-tavlo";

std::uint32_t le16(const unsigned char* p) { return p[0] | (p[1] << 8); }
std::uint32_t le32(const unsigned char* p) { return le16(p) | (static_cast<std::uint32_t>(le16(p + 2)) << 16); }

struct Entry {
  std::string name;
  std::uint32_t crc = 0, comp_size = 0, size = 0;
};

// The central directory an end record at `eocd` points at, read plainly; empty when it does not
// read (zip64 archives are left out: their directory is told apart another way).
std::optional<std::vector<Entry>> directory_at(std::string_view bytes, std::size_t eocd) {
  const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
  if (eocd + 22 > bytes.size()) return std::nullopt;
  const std::size_t count = le16(b + eocd + 10);
  std::size_t at = le32(b + eocd + 16);
  std::vector<Entry> out;
  for (std::size_t i = 0; i < count; ++i) {
    if (at + 46 > bytes.size() || le32(b + at) != 0x02014b50) return std::nullopt;
    const std::size_t name_len = le16(b + at + 28), extra = le16(b + at + 30), comment = le16(b + at + 32);
    if (at + 46 + name_len > bytes.size()) return std::nullopt;
    out.push_back({std::string(bytes.substr(at + 46, name_len)), le32(b + at + 16), le32(b + at + 20), le32(b + at + 24)});
    at += 46 + name_len + extra + comment;
  }
  return out;
}

// True when the directory libzip itself reads (told apart from decoys by every entry's checksum
// and sizes) stores a member name with a NUL in it.
bool libzip_directory_holds_nul(const fs::path& archive, std::string_view bytes) {
  int error = 0;
  zip_t* z = zip_open(archive.c_str(), ZIP_RDONLY, &error);
  if (!z) return false;
  std::vector<Entry> seen;
  const zip_int64_t count = zip_get_num_entries(z, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(z, static_cast<zip_uint64_t>(i), ZIP_FL_UNCHANGED, &st) != 0) continue;
    seen.push_back({"", st.crc, static_cast<std::uint32_t>(st.comp_size), static_cast<std::uint32_t>(st.size)});
  }
  zip_close(z);
  for (std::size_t at = bytes.size() >= 22 ? bytes.size() - 22 + 1 : 0; at-- > 0;) {
    if (le32(reinterpret_cast<const unsigned char*>(bytes.data()) + at) != 0x06054b50) continue;
    const auto entries = directory_at(bytes, at);
    if (!entries || entries->size() != seen.size()) continue;
    bool same = true;
    for (std::size_t i = 0; i < seen.size() && same; ++i) {
      same = (*entries)[i].crc == seen[i].crc && (*entries)[i].comp_size == seen[i].comp_size &&
             (*entries)[i].size == seen[i].size;
    }
    if (!same) continue;
    for (const Entry& entry : *entries) {
      if (entry.name.find('\0') != std::string::npos) return true;
    }
  }
  return false;
}

// Everything that appeared under the world's root must lie under `allowed`, and nothing may be a link.
void require_contained(const std::vector<std::string>& before, const std::vector<std::string>& after,
                       std::string_view allowed, std::string_view what) {
  for (const std::string& entry : after) {
    fuzz::require(entry.find(" -> link") == std::string::npos, "unpacking makes no link", entry);
    if (std::binary_search(before.begin(), before.end(), entry)) continue;
    fuzz::require(entry.starts_with(allowed), what, entry);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::World world;
  LocalStateStore store(world.context);
  store.set_profile("");
  ApiClient api(world.context, store);
  const fs::path archive = world.root / "package.zip";
  fuzz::write_file(archive, bytes);

  std::vector<ZipMember> members;
  try {
    members = list_zip(archive);
  } catch (const UpdateError&) {
    return 0;
  }
  bool names_ok = true;
  try {
    check_member_names(members);
  } catch (const UpdateError&) {
    names_ok = false;
  }
  for (const ZipMember& member : members) {
    if (member.stored_nul) fuzz::require(!unsafe_member_reason(member).empty(), "a member name with a NUL is unsafe");
    if (!unsafe_member_reason(member).empty()) fuzz::require(!names_ok, "an unsafe member fails the name check");
  }
  if (libzip_directory_holds_nul(archive, bytes)) {
    fuzz::require(!names_ok, "a member name with a NUL in the directory libzip reads is refused");
  }

  // An update unpacked into its staging folder, a few levels down so that a member climbing out
  // of it lands where the listing sees it.
  const fs::path staging = world.root / "up" / "up" / "staging";
  const std::vector<std::string> before = fuzz::listing(world.root);
  bool unpacked = true;
  try {
    extract_zip(archive, staging);
  } catch (const UpdateError&) {
    unpacked = false;
  }
  const std::vector<std::string> after = fuzz::listing(world.root);
  for (const std::string& entry : after) {
    if (entry == "up/" || entry == "up/up/") continue;  // the staging folder's own parents
    fuzz::require(entry.find(" -> link") == std::string::npos, "unpacking makes no link", entry);
    if (std::binary_search(before.begin(), before.end(), entry)) continue;
    fuzz::require(entry.starts_with("up/up/staging"), "unpacking an update writes nothing outside its folder", entry);
  }
  if (!names_ok) {
    fuzz::require(!unpacked && fuzz::listing(staging).empty(), "an archive with an unsafe name unpacks nothing");
  }

  // A game installed from the same archive.
  Packages packages(world.context, api);
  fuzz::require(is_known_product(GAME_ID), "the fuzz game id is in the catalog");
  const std::vector<std::string> before_install = fuzz::listing(world.root);
  OpResult installed;
  try {
    installed = packages.install_from_zip(GAME_ID, archive, sha256_file(archive));
  } catch (const std::exception& e) {
    fuzz::fail("installing a package answers rather than throws", e.what());
  }
  const std::string games = fs::path("user/Morlo/Games").string();
  require_contained(before_install, fuzz::listing(world.root), games, "installing a game writes nothing outside its folder");
  if (!names_ok) fuzz::require(!installed.ok, "a package with an unsafe name is not installed");
  return 0;
}
