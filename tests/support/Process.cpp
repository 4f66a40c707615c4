/*
 * Starts child processes with fork and exec and collects what becomes of them: runProcess captures
 * a program's output and end, while PrivateDisplay keeps an X server running for as long as the
 * object lives. A test can create the display, pass its env() to runProcess and drive the window
 * from the whileRunning callback through holdKeyUntilEnded. That callback may look whether the
 * child has ended but must not reap it, because runProcess's own waitpid needs the status.
 */
#include "support/Process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "support/GameWindow.h"

namespace testsupport {

namespace {

// Drains what the pipe holds now. It returns at end of file (0) and on an error (-1), which on a
// non-blocking descriptor includes the plain case of nothing to read yet.
void readAvailable(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) return;
    into.append(buffer, static_cast<size_t>(n));
  }
}

}  // namespace

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         double timeoutSeconds, const std::function<void(pid_t)>& whileRunning,
                         const std::string& workingDir, const std::vector<std::string>& environment) {
  ProcessResult result;
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return result;

  const pid_t pid = fork();
  if (pid == 0) {
    const int devNull = open("/dev/null", O_RDONLY);
    dup2(devNull, STDIN_FILENO);
    dup2(pipeFds[1], STDOUT_FILENO);
    dup2(pipeFds[1], STDERR_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    // A failure from here on ends in _exit, which skips the exit handlers and buffered output
    // copied from the parent; the caller sees status 127 both for a bad folder and for a failed
    // execv.
    if (chdir(workingDir.c_str()) != 0) _exit(127);
    for (const std::string& entry : environment) {
      // putenv stores the pointer, not a copy: the entries must outlive this loop, and do until
      // execv.
      if (entry.find('=') == std::string::npos)
        unsetenv(entry.c_str());
      else
        putenv(const_cast<char*>(entry.c_str()));
    }
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  // Without this a silent child would hold the loop below in read, past its deadline.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);

  if (whileRunning) whileRunning(pid);

  // Counted from the callback's return: 2.5 s at a scale of 4 gives 10000 ms.
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(static_cast<long>(timeoutSeconds * kTimeScale * 1000));
  int status = 0;
  for (;;) {
    readAvailable(pipeFds[0], result.output);
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Picks up what the child wrote between the last read and its end.
  readAvailable(pipeFds[0], result.output);
  close(pipeFds[0]);
  // After a timeout the status only tells of our own SIGKILL, so neither field is set.
  if (!result.timedOut && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (!result.timedOut && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

PrivateDisplay::PrivateDisplay() {
  // The server picks a free display number itself (-displayfd) and writes it once it takes
  // connections: two tests starting servers at the same moment can never end up sharing one.
  int numberPipe[2];
  if (pipe(numberPipe) != 0) return;
  const pid_t pid = fork();
  if (pid == 0) {
    close(numberPipe[0]);
    const int devNull = open("/dev/null", O_RDWR);
    dup2(devNull, STDIN_FILENO);
    dup2(devNull, STDOUT_FILENO);
    dup2(devNull, STDERR_FILENO);
    const std::string fd = std::to_string(numberPipe[1]);
    // -noreset: no server reset (and refused connections) whenever the last client leaves.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24", "-nolisten", "tcp",
           "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's copy closed, a server that dies without writing gives end of file, and the
  // wait ends at once.
  close(numberPipe[1]);
  std::string number;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10 * kTimeScale);
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{numberPipe[0], POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    char c = 0;
    // Reading 99 and a line end gives the name ":99".
    if (read(numberPipe[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(numberPipe[0]);
  // pid_ stays -1, so ok() is false and the destructor has nothing to stop.
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  name_ = ":" + number;
}

PrivateDisplay::~PrivateDisplay() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

namespace {

// Whether `pid` has ended, without reaping it (runProcess collects its status).
bool hasEnded(pid_t pid) {
  // waitid also returns 0 when nothing has ended yet; si_pid then stays 0, which tells the cases
  // apart.
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

std::string findGameWindow(const std::string& display, pid_t pid) {
  return GameWindow::ofProcess(display, pid).id();
}

bool holdKeyUntilEnded(const std::string& display, pid_t pid, const std::string& key) {
  const GameWindow game = GameWindow::ofProcess(display, pid);
  if (!game.found()) return false;
  game.press(key);
  for (int i = 0; i < 300 * kTimeScale && !hasEnded(pid); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  game.release(key);
  return true;
}

std::string shellOutput(const std::string& command) {
  std::string output;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  pclose(pipe);
  return output;
}

}  // namespace testsupport
