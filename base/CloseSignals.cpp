#include "base/CloseSignals.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

static volatile std::sig_atomic_t receivedSignal = 0;

int closeSignal() { return receivedSignal; }

namespace {

const int kCloseSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Only async-signal-safe calls here: a flag, and for a second signal its default action again.
void onCloseSignal(int signalNumber) {
  if (receivedSignal != 0) {
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
    return;
  }
  receivedSignal = signalNumber;
}

}  // namespace

void installCloseSignalHandlers() {
  receivedSignal = 0;
  // Standard output may be a pipe whose reader has gone (`vortrack | less`, then quit less): a
  // line printed then fails instead of ending the game, in the middle of a save or not.
  signal(SIGPIPE, SIG_IGN);
  struct sigaction action {};
  action.sa_handler = onCloseSignal;
  sigemptyset(&action.sa_mask);
  for (int number : kCloseSignals) sigaddset(&action.sa_mask, number);
  // Interrupted reads and writes resume; the frame loop notices the flag at its next poll.
  action.sa_flags = SA_RESTART;
  for (int number : kCloseSignals) {
    // A signal the starter chose to ignore (nohup ignores SIGHUP) stays ignored.
    struct sigaction current {};
    if (sigaction(number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    sigaction(number, &action, nullptr);
  }
}

void restoreDefaultSignalHandlers() {
  for (int number : kCloseSignals) signal(number, SIG_DFL);
}

void endByCloseSignal() {
  const int number = receivedSignal;
  if (number == 0) return;
  std::cout.flush();
  std::fflush(nullptr);
  restoreDefaultSignalHandlers();
  raise(number);
  // Blocked or ignored by whoever started us: the status a shell would show all the same.
  _exit(128 + number);
}
