// shell/services/tests/update_fixture.cpp — zip building and the updater tests' world.
#include "shell/services/tests/update_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <openssl/evp.h>
#include <zip.h>

namespace morlo::services::update_testing {
namespace fs = std::filesystem;

// Builds zip archives with libzip and sets up the folders, clock, server and client that updater
// tests run in. zip_bytes goes through write_zip and file_bytes to get an archive as a string, and
// the variant with a second directory edits that string by byte offset. UpdateWorld joins these
// pieces: its constructor lays out the paths and context, publish serves package bytes with a
// manifest and digest, and write_version puts a version.json in the shell folder.
void write_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  int code = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (z == nullptr) throw std::runtime_error("cannot create zip " + path.string());
  for (const ZipEntry& entry : entries) {
    zip_int64_t index = -1;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(z, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The last argument 0 leaves ownership of the bytes with the entry. libzip reads them only
      // in zip_close, so the entries must stay alive and unchanged until then.
      zip_source_t* source = zip_source_buffer(z, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(z, entry.name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
      // A successful zip_file_add takes over the source, so it is freed here only when the add
      // failed.
      if (index < 0) zip_source_free(source);
      // Programs are stored as they are: compressing megabytes would only slow the tests down.
      if (index >= 0 && entry.content.size() > 64 * 1024) {
        zip_set_file_compression(z, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
      }
    }
    if (index < 0) throw std::runtime_error(std::string("cannot add to zip: ") + zip_strerror(z));
    if (entry.mode != 0) {
      // Unix attributes sit in the upper 16 bits of the external field: mode 0100644 is 0x81A4 and
      // is stored as 0x81A40000.
      zip_file_set_external_attributes(z, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       static_cast<zip_uint32_t>(entry.mode) << 16);
    }
  }
  // The archive is written to disk here, so problems with the data or the target file can first
  // show at this call.
  if (zip_close(z) != 0) throw std::runtime_error(std::string("cannot write zip: ") + zip_strerror(z));
}

std::string file_bytes(const fs::path& path) {
  // Binary mode keeps Windows from translating line ends, which would change archive bytes and
  // digests.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string zip_bytes(const std::vector<ZipEntry>& entries) {
  morlo::testing::TempDir dir;
  write_zip(dir / "package.zip", entries);
  return file_bytes(dir / "package.zip");
}

std::string zip_hiding_nuls_behind_a_fake_end_record(const std::vector<ZipEntry>& entries) {
  std::string bytes = zip_bytes(entries);
  const auto u16 = [&](std::size_t at) {
    // Zip numbers are little-endian. The casts to unsigned char stop bytes from 0x80 up from being
    // sign-extended into the result.
    return static_cast<std::size_t>(static_cast<unsigned char>(bytes[at]) | (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  const auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  const auto put16 = [](std::string& out, std::size_t at, std::size_t value) {
    out[at] = static_cast<char>(value & 0xff);
    out[at + 1] = static_cast<char>((value >> 8) & 0xff);
  };
  const auto mark = [](std::string& out, std::size_t at, std::size_t length, char with) {
    // Replacing characters in place keeps name lengths the same, so the offsets stored in the
    // archive stay valid.
    std::replace(out.begin() + static_cast<std::ptrdiff_t>(at), out.begin() + static_cast<std::ptrdiff_t>(at + length), 'X', with);
  };
  // libzip writes no archive comment, so the end record is the last 22 bytes.
  const std::size_t end = bytes.size() - 22;
  if (u32(end) != 0x06054b50) throw std::runtime_error("no end record where expected");
  const std::size_t directory_at = u32(end + 16);
  const std::size_t directory_size = u32(end + 12);

  // The fake directory and end record: a copy whose names show blanks, starting where the comment
  // does, with no comment of its own.
  std::string fake = bytes.substr(directory_at, directory_size) + bytes.substr(end, 22);
  // A directory entry has 46 fixed bytes followed by name, extra field and comment. With a name of
  // 5 and no others, the next entry starts 51 bytes on.
  for (std::size_t at = 0; at < directory_size; at += 46 + u16(directory_at + at + 28) + u16(directory_at + at + 30) +
                                                       u16(directory_at + at + 32)) {
    const std::size_t real = directory_at + at;
    mark(fake, at + 46, u16(real + 28), ' ');
    mark(bytes, real + 46, u16(real + 28), '\0');
    // Each name is stored twice, so the local header that the directory entry points to must get
    // the same NULs.
    const std::size_t local = u32(real + 42);
    mark(bytes, local + 30, u16(local + 26), '\0');
  }
  // The fake directory begins where the original bytes end, so their size is its offset. The
  // 32-bit field is written as two halves, low half first.
  put16(fake, directory_size + 16, bytes.size() & 0xffff);
  put16(fake, directory_size + 18, bytes.size() >> 16);
  put16(fake, directory_size + 20, 0);
  // Declares everything appended as the real end record's comment. The length field has 16 bits,
  // so the fake part must stay below 65536 bytes.
  put16(bytes, end + 20, fake.size());
  return bytes + fake;
}

std::string sha256_hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char HEX[] = "0123456789abcdef";
  std::string out;
  // Each byte gives two digits, high half first: 0xa7 becomes "a7", and the 32-byte digest becomes
  // 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    out.push_back(HEX[digest[i] >> 4]);
    out.push_back(HEX[digest[i] & 15]);
  }
  return out;
}

UpdateWorld::UpdateWorld(bool installed) {
  Paths paths;
  if (installed) {
    folders_root_ = temp_ / "Morlo";
    paths = Paths{.shell_dir = folders_root_, .user_root = temp_ / "user" / "Morlo", .install_dir = folders_root_, .installed = true};
  } else {
    folders_root_ = temp_ / "shell";
    paths = Paths{.shell_dir = folders_root_, .user_root = temp_ / "user" / "Morlo", .install_dir = {}, .installed = false};
  }
  fs::create_directories(folders_root_);
  context = system_context(paths);
  // The manual clock and the map environment go in before the store and the API client are built
  // from this context.
  context.clock = clock;
  context.env = env;
  store = std::make_unique<LocalStateStore>(context);
  api = std::make_unique<ApiClient>(context, *store);
}

std::shared_ptr<Updater> UpdateWorld::make_updater(UpdaterOptions options) {
  return Updater::create(context, *api, std::move(options));
}

Json UpdateWorld::publish(const std::string& version, const std::string& bytes, std::optional<std::string> sha256) {
  const std::string url = channel.add_package("client-" + version + ".zip", bytes);
  // A digest passed in is published unchecked, so a test can announce one that does not match the
  // package.
  Json manifest = {{"version", version}, {"url", url}, {"sha256", sha256.value_or(sha256_hex(bytes))}};
  channel.set_manifest(manifest);
  return manifest;
}

void UpdateWorld::write_version(const std::string& version) {
  morlo::testing::write_text(folders_root_ / "version.json", Json{{"version", version}}.dump(2));
}

}  // namespace morlo::services::update_testing
