// shell/services/passwords.cpp — Argon2id hashes through libsodium and the legacy digest check.
#include "shell/services/passwords.h"

#include <stdexcept>

#include <sodium.h>

namespace morlo::services {

namespace {

// sodium_init returns 1 when the library is already running, so only a negative result is a
// failure and each function here can call this first.
void ensure_sodium() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
}

}  // namespace

PasswordCost interactive_password_cost() {
  return PasswordCost{.opslimit = crypto_pwhash_OPSLIMIT_INTERACTIVE, .memlimit = crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

PasswordCost minimum_password_cost() {
  return PasswordCost{.opslimit = crypto_pwhash_OPSLIMIT_MIN, .memlimit = crypto_pwhash_MEMLIMIT_MIN};
}

std::string hash_password(std::string_view password, PasswordCost cost) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opslimit, cost.memlimit,
                            crypto_pwhash_ALG_ARGON2ID13) != 0) {
    throw std::runtime_error("password hash could not be made");
  }
  // The text is zero-terminated inside the fixed buffer, so the string ends at the terminator and
  // not at the buffer's full size.
  return std::string(out);
}

// Upper-case hex does not count: such a text is no digest here, and verify_password then refuses
// it for lacking the Argon2 prefix.
bool is_legacy_digest(std::string_view stored) {
  if (stored.size() != 64) return false;
  for (char c : stored) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

std::string legacy_digest(std::string_view password) {
  ensure_sodium();
  unsigned char digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(password.data()), password.size());
  char hex[crypto_hash_sha256_BYTES * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
  return std::string(hex);
}

bool verify_password(std::string_view password, std::string_view stored) {
  ensure_sodium();
  if (is_legacy_digest(stored)) {
    std::string computed = legacy_digest(password);
    // Both sides hold 64 characters: is_legacy_digest has checked the stored one, and 32 digest
    // bytes give 64 hex digits.
    return sodium_memcmp(computed.data(), stored.data(), 64) == 0;
  }
  // An empty stored hash ends here too, so an account without a password hash matches no password.
  if (!stored.starts_with("$argon2")) return false;
  std::string text(stored);  // crypto_pwhash_str_verify wants a terminated string
  return crypto_pwhash_str_verify(text.c_str(), password.data(), password.size()) == 0;
}

}  // namespace morlo::services
