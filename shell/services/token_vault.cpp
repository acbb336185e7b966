// shell/services/token_vault.cpp — keeps the API token unreadable at rest: libsodium secretbox
// under a random key in a per-user file that only the user may read.
#include <cerrno>
#include <fstream>
#include <system_error>

#include <sodium.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/files.h"
#include "shell/services/context.h"

namespace morlo::services {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view PREFIX = "sbox1:";

#ifndef _WIN32
// Writes the fresh key to a private temporary file and links it into place, so a second window
// creating the key at the same moment either wins or reads the winner's complete key.
bool publish_key(const fs::path& key_file, const std::string& key, RandomSource& random) {
  create_private_folder(key_file.parent_path());
  fs::path temp = key_file;
  temp += ".new-" + random.hex(8);
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  bool written = ::write(fd, key.data(), key.size()) == static_cast<ssize_t>(key.size());
  written = written && ::fsync(fd) == 0;
  ::close(fd);
  bool linked = written && ::link(temp.c_str(), key_file.c_str()) == 0;
  ::unlink(temp.c_str());
  return linked;
}
#endif

}  // namespace

KeyFileVault::KeyFileVault(fs::path key_file, std::shared_ptr<RandomSource> random)
    : key_file_(std::move(key_file)), random_(std::move(random)) {
  // Safe to call more than once; it only fails where the system offers no random source at all.
  [[maybe_unused]] int started = sodium_init();
}

bool KeyFileVault::is_protected(std::string_view stored) const { return stored.starts_with(PREFIX); }

std::optional<std::string> KeyFileVault::key(bool create) {
  std::lock_guard guard(mutex_);
  if (key_) return key_;
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (auto bytes = morlo::read_file(key_file_); bytes && bytes->size() == crypto_secretbox_KEYBYTES) {
#ifndef _WIN32
      // A key left readable by others is no protection; take the rights back.
      struct stat info {};
      if (::stat(key_file_.c_str(), &info) == 0 && (info.st_mode & 077) != 0) {
        ::chmod(key_file_.c_str(), 0600);
      }
#endif
      key_ = *bytes;
      return key_;
    }
    if (!create) return std::nullopt;
    std::string fresh(crypto_secretbox_KEYBYTES, '\0');
    random_->fill(fresh.data(), fresh.size());
#ifndef _WIN32
    if (publish_key(key_file_, fresh, *random_)) {
      key_ = fresh;
      return key_;
    }
    // Somebody else created it meanwhile (or it is damaged): read again once.
#else
    return std::nullopt;
#endif
  }
  return std::nullopt;
}

std::optional<std::string> KeyFileVault::protect(std::string_view secret) {
  auto secret_key = key(true);
  if (!secret_key) return std::nullopt;
  std::string sealed(crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES + secret.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  random_->fill(out, crypto_secretbox_NONCEBYTES);
  crypto_secretbox_easy(out + crypto_secretbox_NONCEBYTES,
                        reinterpret_cast<const unsigned char*>(secret.data()), secret.size(), out,
                        reinterpret_cast<const unsigned char*>(secret_key->data()));
  std::string text(sodium_base64_ENCODED_LEN(sealed.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
  sodium_bin2base64(text.data(), text.size(), out, sealed.size(), sodium_base64_VARIANT_ORIGINAL);
  text.resize(text.find('\0'));
  return std::string(PREFIX) + text;
}

std::optional<std::string> KeyFileVault::unprotect(std::string_view stored) {
  if (!is_protected(stored)) return std::nullopt;
  auto secret_key = key(false);
  if (!secret_key) return std::nullopt;
  std::string_view text = stored.substr(PREFIX.size());
  std::string sealed(text.size(), '\0');
  size_t length = 0;
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(sealed.data()), sealed.size(), text.data(),
                        text.size(), nullptr, &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  if (length < crypto_secretbox_NONCEBYTES + crypto_secretbox_MACBYTES) return std::nullopt;
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  std::string plain(length - crypto_secretbox_NONCEBYTES - crypto_secretbox_MACBYTES, '\0');
  if (crypto_secretbox_open_easy(reinterpret_cast<unsigned char*>(plain.data()),
                                 in + crypto_secretbox_NONCEBYTES, length - crypto_secretbox_NONCEBYTES,
                                 in, reinterpret_cast<const unsigned char*>(secret_key->data())) != 0) {
    return std::nullopt;
  }
  return plain;
}

}  // namespace morlo::services
