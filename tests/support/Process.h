#pragma once
// Runs the game binary (or any program) as a child process in the run-time tree, with standard
// input closed, and captures its output and exit status.
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Programs of the sanitizer build run several times slower than those of a normal build; the
// build passes the factor (1 in a normal build) and every deadline below is stretched by it.
constexpr int kTimeScale = VORTRACK_TEST_TIME_SCALE;

struct ProcessResult {
  bool timedOut = false;  // the child was still running at the deadline and was killed
  int exitStatus = -1;    // exit status when the child exited by itself, else -1
  int signal = 0;         // the signal that ended the child, 0 when it exited (or timed out)
  std::string output;     // standard output and standard error, interleaved
};

// Starts `program` with `args` (argv[1..]) in `workingDir` and waits at most `timeoutSeconds`.
// `whileRunning`, when given, is called once with the child's pid right after the start and may
// interact with it (send keys); the deadline still applies afterwards. `environment` holds
// "NAME=value" entries to set and bare "NAME" entries to remove from the child's environment.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         double timeoutSeconds, const std::function<void(pid_t)>& whileRunning = nullptr,
                         const std::string& workingDir = VORTRACK_RUNTIME_DIR,
                         const std::vector<std::string>& environment = {});

// The game binary of this build.
inline std::string gameBinary() { return VORTRACK_BINARY; }

// An X server of the test's own (Xvfb, 1920 x 1080), so a test that drives a game window with
// keys never disturbs, or is disturbed by, another test running at the same time.
class PrivateDisplay {
 public:
  PrivateDisplay();
  ~PrivateDisplay();
  PrivateDisplay(const PrivateDisplay&) = delete;
  PrivateDisplay& operator=(const PrivateDisplay&) = delete;
  bool ok() const { return pid_ > 0 && !name_.empty(); }
  const std::string& name() const { return name_; }  // ":N"
  std::string env() const { return "DISPLAY=" + name_; }

 private:
  pid_t pid_ = -1;
  std::string name_;
};

// Runs a shell command and returns its standard output (for xdotool and the like).
std::string shellOutput(const std::string& command);

// The id of the game's window "Vortrack" that process `pid` opened on `display`, waiting up to
// 20 s for it to appear; "" when it never did.
std::string findGameWindow(const std::string& display, pid_t pid);

// Holds `key` (an xdotool key name) on the game's window until process `pid` has ended, at most
// 30 s: a start-up slower than usual must still find the key down when it first polls. False when
// the window never appeared.
bool holdKeyUntilEnded(const std::string& display, pid_t pid, const std::string& key);

}  // namespace testsupport
