/*
 * Ends the process with a message and exit status 1, waiting for Enter first when standard input
 * is a terminal.
 */
#include "app/FatalError.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

void pauseConsole() {
  std::cout.flush();
  if (!isatty(STDIN_FILENO)) return;
  std::cout << "Press Enter to continue . . ." << std::flush;
  // An int, so that EOF stays distinct from every character.
  int c;
  do {
    c = std::getchar();
  } while (c != '\n' && c != EOF);
}

void fatalError(const std::string& message) {
  std::cout << message << std::endl;
  pauseConsole();
  std::exit(1);
}
