/*
 * Splits the start command line the way Windows does. It opens a single argument that is not an
 * option through File, Open, and shows the usage text in any other case.
 */
#include "app/start_file.h"

#include "app/open_command.h"

const char* const kStartUsageMessage =
    "Tarnwick opens the one DEM file it is started with, and takes no options:\n"
    "      tarnwick FILE.dem\n"
    "It starts without a file now: choose one with File, Open.";

std::vector<std::string> splitCommandLine(const char* commandLine) {
  std::vector<std::string> arguments;
  // A null command line is treated as empty and gives no arguments.
  const char* p = commandLine ? commandLine : "";
  for (;;) {
    while (*p == ' ' || *p == '\t') ++p;
    if (*p == '\0') return arguments;
    std::string argument;
    bool quoted = false;
    while (*p != '\0' && (quoted || (*p != ' ' && *p != '\t'))) {
      if (*p == '\\') {
        std::size_t backslashes = 0;
        while (*p == '\\') ++backslashes, ++p;
        // 2n backslashes before a quote are n and the quote groups; 2n+1 are
        // n and a quote character. Elsewhere a backslash is itself (paths).
        bool beforeQuote = *p == '"';
        // For example, two backslashes before a quote give one backslash, and the quote then
        // toggles grouping; three give one backslash and a literal quote. In C:\dir\x each
        // backslash is kept as it is.
        argument.append(beforeQuote ? backslashes / 2 : backslashes, '\\');
        if (beforeQuote && backslashes % 2 == 1) argument += *p++;
      } else if (*p == '"') {
        if (quoted && p[1] == '"') {  // "" inside quotes: one quote character
          argument += '"';
          p += 2;
        } else {
          quoted = !quoted;
          ++p;
        }
      } else {
        argument += *p++;
      }
    }
    // A pair of quotes with nothing between them still pushes an empty argument.
    arguments.push_back(argument);
  }
}

void openStartFile(HWND window, const char* commandLine) {
  std::vector<std::string> arguments = splitCommandLine(commandLine);
  if (arguments.empty()) return;
  // rfind('-', 0) != 0 means the argument does not start with '-'. An empty argument passes this
  // test, and openCommand then reports that file as not found.
  if (arguments.size() == 1 && arguments[0].rfind('-', 0) != 0) {
    openCommand(window, arguments[0].c_str());
    return;
  }
  MessageBoxA(window, kStartUsageMessage, "Error", MB_OK | MB_ICONEXCLAMATION);
}
