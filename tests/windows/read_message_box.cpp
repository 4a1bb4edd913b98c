// The Windows tests' reader of a message box (cross-built by scripts/test-windows): waits for a
// dialog titled KORVANEL, prints its text in UTF-8 and presses its button, so that a test sees
// what a player without a console is shown.
//   read_message_box SECONDS    exit 0 once one was read, 1 if none came in time
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cwchar>

namespace {

HWND found = nullptr;

BOOL CALLBACK TakeDialog(HWND window, LPARAM) {
  wchar_t class_name[64];
  wchar_t title[64];
  if (GetClassNameW(window, class_name, 64) && wcscmp(class_name, L"#32770") == 0 &&
      GetWindowTextW(window, title, 64) && wcscmp(title, L"KORVANEL") == 0) {
    found = window;
    return FALSE;
  }
  return TRUE;
}

// The text is the dialog's static control that holds words: Windows numbers it 0xFFFF, Wine
// otherwise; the icon's static has none.
BOOL CALLBACK PrintText(HWND child, LPARAM) {
  wchar_t class_name[64];
  static wchar_t text[65536];
  static char utf8[4 * 65536];
  int length;
  if (!GetClassNameW(child, class_name, 64) || _wcsicmp(class_name, L"Static") != 0) return TRUE;
  if (SendMessageW(child, WM_GETTEXT, 65536, reinterpret_cast<LPARAM>(text)) <= 0) return TRUE;
  length = WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  if (length > 1) std::fwrite(utf8, 1, static_cast<std::size_t>(length) - 1, stdout);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  const DWORD limit = static_cast<DWORD>(argc > 1 ? std::atoi(argv[1]) : 30) * 1000;
  const DWORD start = GetTickCount();
  while (!found) {
    EnumWindows(TakeDialog, 0);
    if (found) break;
    if (GetTickCount() - start > limit) return 1;
    Sleep(100);
  }
  EnumChildWindows(found, PrintText, 0);
  std::fflush(stdout);
  PostMessageW(found, WM_COMMAND, IDOK, 0);
  return 0;
}
