// Prints the texts of a top-level window's child controls, one a line: how the
// Windows end-to-end run reads a message box from the screen, as a user
// reads it, without trusting the program's own account of it.
//   window_text.exe "TITLE"
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK printText(HWND child, LPARAM) {
  char text[1024] = {};
  GetWindowTextA(child, text, sizeof text);
  if (text[0]) std::printf("%s\n", text);
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: window_text TITLE\n");
    return 2;
  }
  HWND window = FindWindowA(nullptr, argv[1]);
  if (!window) {
    std::fprintf(stderr, "window_text: no window \"%s\"\n", argv[1]);
    return 1;
  }
  EnumChildWindows(window, printText, 0);
  return 0;
}
