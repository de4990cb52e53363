// WinMain gets its arguments as one line, as Windows gives them: main()
// quotes each so that the program splits them back exactly.
#pragma once

#include <string>

namespace platform {

// argv[first..argc) quoted as Windows' own programs quote them.
std::string windowsCommandLine(int argc, char** argv, int first = 1);

}  // namespace platform
