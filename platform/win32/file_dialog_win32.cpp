// platform/win32/file_dialog_win32.cpp — the open-file dialog on Windows: the common dialog,
// owned by the window in front so that it stays above it.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
#include <commdlg.h>

#include <string>

#include "platform/file_dialog.h"

namespace morlo::platform::detail {

// Shows the common open-file dialog modally and turns its answer into a chosen path, a
// cancellation or a failure with its code. The dialog structure holds only pointers, so the
// filter, title and path buffers must live until the call returns.
std::wstring to_wide(const std::string& text);
std::string from_wide(const std::wstring& text);

OpenFileResult show_system_open_dialog(const OpenFileDialog& dialog) {
  // "Name\0*.a;*.b\0Name\0*.*\0\0", as the dialog reads its filter list.
  std::wstring filters;
  for (const FileTypeFilter& filter : dialog.filters) {
    std::string patterns;
    // Patterns "*.a" and "*.b" become "*.a;*.b", with no leading separator.
    for (const std::string& pattern : filter.patterns) patterns += (patterns.empty() ? "" : ";") + pattern;
    filters += to_wide(filter.name);
    filters.push_back(L'\0');
    filters += to_wide(patterns);
    filters.push_back(L'\0');
  }
  // The second null in a row ends the list; without it the dialog would read past the last pair.
  filters.push_back(L'\0');
  std::wstring title = to_wide(dialog.title);
  // Receives the path; starting with a null means no file name is preselected.
  std::wstring file(32768, L'\0');

  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = GetForegroundWindow();
  ofn.lpstrFilter = dialog.filters.empty() ? nullptr : filters.c_str();
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = title.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY | OFN_EXPLORER;

  OpenFileResult result;
  if (GetOpenFileNameW(&ofn)) {
    // Cuts the buffer at the terminator, since the path would otherwise carry thousands of
    // trailing nulls.
    file.resize(wcslen(file.c_str()));
    result.outcome = DialogOutcome::Chosen;
    result.path = std::filesystem::path(file);
    return result;
  }
  DWORD code = CommDlgExtendedError();
  // The dialog returns false for both cancelling and failing; only a nonzero code marks a failure.
  if (code == 0) {
    result.outcome = DialogOutcome::Cancelled;
  } else {
    result.outcome = DialogOutcome::Failed;
    result.error = "open-file dialog failed with code " + std::to_string(code);
  }
  return result;
}

}  // namespace morlo::platform::detail
