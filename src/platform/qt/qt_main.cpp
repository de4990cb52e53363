// main() of the Linux program: Qt's application object, the Qt backend, and
// the program from WinMain on. Qt takes its own options (-platform,
// -display) out of argv; what is left goes to the program.
#include <QApplication>
#include <string>

#include "platform/qt/qt_backend.h"
#include "platform/user/command_line.h"
#include "platform/win32.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  qtbackend::QtBackend backend;
  platform::setBackend(&backend);
  std::string commandLine = platform::windowsCommandLine(argc, argv);
  int status = WinMain(GetModuleHandleA(nullptr), nullptr, commandLine.data(), SW_SHOWDEFAULT);
  platform::setBackend(nullptr);
  return status;
}
