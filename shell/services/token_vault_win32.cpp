// shell/services/token_vault_win32.cpp — on Windows the API token is protected at rest by the
// system's per-user data protection (DPAPI), so no key file of our own is needed there.
#ifdef _WIN32

#include <windows.h>
#include <dpapi.h>
#include <wincrypt.h>

#include "shell/services/context.h"

#ifdef _MSC_VER
#pragma comment(lib, "crypt32")
#endif

namespace morlo::services {

namespace {

// Turns a secret into prefixed base64 text and back through the Windows data protection calls. The
// prefix marks text this vault wrote, and unprotect refuses anything without it before decoding.
// Failures come back as an empty optional, and the buffers Windows allocates are released here.
constexpr std::string_view PREFIX = "dpapi1:";

std::optional<std::string> to_base64(const BYTE* data, DWORD size) {
  DWORD length = 0;
  const DWORD flags = CRYPT_STRING_BASE64 | CRYPT_STRING_NOCRLF;
  // The first call, with no buffer, only asks for the needed length, which includes the
  // terminating NUL; the second call fills the text.
  if (!CryptBinaryToStringA(data, size, flags, nullptr, &length)) return std::nullopt;
  std::string text(length, '\0');
  if (!CryptBinaryToStringA(data, size, flags, text.data(), &length)) return std::nullopt;
  text.resize(length);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::optional<std::string> from_base64(std::string_view text) {
  DWORD size = 0;
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64, nullptr, &size,
                            nullptr, nullptr)) {
    return std::nullopt;
  }
  std::string bytes(size, '\0');
  if (!CryptStringToBinaryA(text.data(), static_cast<DWORD>(text.size()), CRYPT_STRING_BASE64,
                            reinterpret_cast<BYTE*>(bytes.data()), &size, nullptr, nullptr)) {
    return std::nullopt;
  }
  // The second call reports the bytes really written, so the string is cut to that size.
  bytes.resize(size);
  return bytes;
}

}  // namespace

bool DpapiVault::is_protected(std::string_view stored) const { return stored.starts_with(PREFIX); }

std::optional<std::string> DpapiVault::protect(std::string_view secret) {
  // DATA_BLOB has no const form; the cast is needed although the input is only read.
  DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
  DATA_BLOB out{};
  // With UI forbidden, the call fails instead of showing a prompt.
  if (!CryptProtectData(&in, L"Morlo API token", nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  std::optional<std::string> text = to_base64(out.pbData, out.cbData);
  // Freed before the result is checked, so a failed encoding releases the buffer too.
  LocalFree(out.pbData);
  if (!text) return std::nullopt;
  return std::string(PREFIX) + *text;
}

std::optional<std::string> DpapiVault::unprotect(std::string_view stored) {
  if (!is_protected(stored)) return std::nullopt;
  std::optional<std::string> sealed = from_base64(stored.substr(PREFIX.size()));
  if (!sealed) return std::nullopt;
  DATA_BLOB in{static_cast<DWORD>(sealed->size()), reinterpret_cast<BYTE*>(sealed->data())};
  DATA_BLOB out{};
  if (!CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
    return std::nullopt;
  }
  std::string plain(reinterpret_cast<const char*>(out.pbData), out.cbData);
  // The plain secret is wiped from the system's buffer before that memory is given back.
  SecureZeroMemory(out.pbData, out.cbData);
  LocalFree(out.pbData);
  return plain;
}

}  // namespace morlo::services

#endif  // _WIN32
