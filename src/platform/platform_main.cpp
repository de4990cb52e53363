// main() for every build but the Windows GUI: the program starts at WinMain,
// with its arguments as Windows would give them.
#include <string>

#include "platform/user/command_line.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  std::string commandLine = platform::windowsCommandLine(argc, argv);
  return WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
}
