#include "base/FatalError.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "base/CloseSignals.h"

void pauseConsole() {
  std::cout.flush();
  // Past this point nothing is left to save: Ctrl-C at the prompt ends the program at once.
  restoreDefaultSignalHandlers();
  // Someone must see the prompt and be able to answer it: with either end redirected (a script,
  // CI, a test runner that captures the output) nobody would, and the process would hang.
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;
  std::cout << "Press Enter to continue . . ." << std::flush;
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

static void (*beforeMessage)() = nullptr;

void setBeforeFatalMessage(void (*callback)()) { beforeMessage = callback; }

void fatalError(const std::string& message) {
  if (beforeMessage != nullptr) beforeMessage();
  std::cout << message << std::endl;
  pauseConsole();
  std::exit(1);
}
