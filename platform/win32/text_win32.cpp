// platform/win32/text_win32.cpp — UTF-8 and UTF-16 conversion for the wide-character Win32 calls,
// and the text of a Win32 error code.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string>

namespace morlo::platform::detail {

// Converts between UTF-8 and UTF-16 and words system error codes. Each conversion calls the system
// twice, first to measure and then to fill a string of exactly that size. Empty input returns
// early because the system calls treat a length of 0 as an error.
std::wstring to_wide(const std::string& text) {
  if (text.empty()) return {};
  int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
  return out;
}

std::string from_wide(const std::wstring& text) {
  if (text.empty()) return {};
  // The explicit length means no terminator is counted and embedded nulls are converted too.
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size, nullptr, nullptr);
  return out;
}

std::string error_text(unsigned long code) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer, hence the pointer's address and the LocalFree below. Inserts
  // are ignored because no arguments are supplied for them.
  DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring text = length > 0 && buffer != nullptr ? std::wstring(buffer, length) : std::wstring();
  if (buffer != nullptr) LocalFree(buffer);
  // System messages usually end in a full stop and line break, which would spoil a longer message
  // built around the text.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' || text.back() == L'.')) {
    text.pop_back();
  }
  if (text.empty()) return "error " + std::to_string(code);
  return from_wide(text);
}

}  // namespace morlo::platform::detail
