/*
 * Creates and shows the main window, opens any file named on the command line, and then dispatches
 * messages until WM_QUIT, returning that message's code.
 */
#include "app/main_window.h"
#include "app/start_file.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int showCommand) {
  HWND window = createMainWindow(instance);
  if (!window) return 0;
  ShowWindow(window, showCommand);
  UpdateWindow(window);
  openStartFile(window, commandLine);
  MSG message{};
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return static_cast<int>(message.wParam);
}
