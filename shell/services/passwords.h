// shell/services/passwords.h — stored password hashes: Argon2id (libsodium's crypto_pwhash_str,
// salt and parameters inside the text), and the unsalted SHA-256 digests of earlier files, which
// still verify so that their accounts can sign in (and be upgraded at that sign-in).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morlo::services {

struct PasswordCost {
  unsigned long long opslimit = 0;
  std::size_t memlimit = 0;
};

// libsodium's interactive limits: what the client uses.
PasswordCost interactive_password_cost();
// The smallest limits Argon2id allows; for tests, which hash many passwords.
PasswordCost minimum_password_cost();

// A fresh Argon2id hash text; throws std::runtime_error when the hash cannot be made.
std::string hash_password(std::string_view password, PasswordCost cost = interactive_password_cost());
// True when the password matches an Argon2id text or a legacy digest (compared in constant time).
bool verify_password(std::string_view password, std::string_view stored);
// 64 lower-case hex digits: the unsalted SHA-256 form of earlier files.
bool is_legacy_digest(std::string_view stored);
// The unsalted SHA-256 hex digest of the password's UTF-8 bytes (to build legacy fixtures).
std::string legacy_digest(std::string_view password);

}  // namespace morlo::services
