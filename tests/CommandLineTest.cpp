// The game binary's command line, run for real: exact messages, exit status 1, never a hang.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/Process.h"

using testsupport::gameBinary;
using testsupport::runProcess;

namespace {

const char* const kFirst = "You failed with the first command line argument, please insert integer!";
const char* const kSecond = "You failed with the second command line argument, please insert integer!";
const char* const kThird = "You failed with the thirf command line argument, please insert boolean!";

struct BadArguments {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

void PrintTo(const BadArguments& c, std::ostream* os) { *os << c.name; }

class CommandLineErrors : public ::testing::TestWithParam<BadArguments> {};

TEST_P(CommandLineErrors, EndWithTheirMessageAndStatusOne) {
  const BadArguments& c = GetParam();
  const auto result = runProcess(gameBinary(), c.args, 20.0);
  ASSERT_FALSE(result.timedOut) << "hung on " << c.name << ":\n" << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  EXPECT_NE(result.output.find(c.message), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("you are executing '" + gameBinary() + "'"), std::string::npos)
      << result.output;
}

INSTANTIATE_TEST_SUITE_P(Table, CommandLineErrors,
                         ::testing::Values(BadArguments{"abcWidth", {"abc", "720", "0"}, kFirst},
                                           BadArguments{"emptyWidth", {"", "720", "0"}, kFirst},
                                           BadArguments{"wordHeight", {"1280", "tall", "0"}, kSecond},
                                           BadArguments{"trueFlag", {"1280", "720", "true"}, kThird},
                                           BadArguments{"twoFlag", {"1280", "720", "2"}, kThird},
                                           BadArguments{"minusFlag", {"1280", "720", "-1"}, kThird},
                                           BadArguments{"zeroWidth", {"0", "720", "0"}, "No window ..."},
                                           BadArguments{
                                               "negativeHeight", {"800px", "-5", "0"}, "No window ..."}),
                         [](const auto& info) { return std::string(info.param.name); });

// A width with a unit is read up to the unit; the window opens and the game keeps running.
TEST(CommandLine, WidthWithUnitOpensTheWindow) {
  const auto result = runProcess(gameBinary(), {"800px", "600", "0"}, 3.0);
  EXPECT_TRUE(result.timedOut) << "ended early with " << result.exitStatus << ":\n" << result.output;
  EXPECT_EQ(result.output.find("You failed"), std::string::npos) << result.output;
}

// Two, or four and more, arguments are ignored without a word about them.
TEST(CommandLine, OtherArgumentCountsAreIgnored) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"abc", "def"}, {"1", "2", "3", "4"}}) {
    const auto result = runProcess(gameBinary(), args, 3.0);
    EXPECT_TRUE(result.timedOut) << args.size() << " arguments: ended with " << result.exitStatus << ":\n"
                                 << result.output;
    EXPECT_EQ(result.output.find("you are executing"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("You failed"), std::string::npos) << result.output;
  }
}

// A single argument: standard output, standard error and the status, from any directory and
// without a window (no X display is given, so opening one would fail with the GLFW message).
struct SingleArgument {
  const char* name;
  const char* argument;
  int status;
  std::string standardOutput;  // expected to contain this; "" expects nothing at all
  std::string standardError;
};

void PrintTo(const SingleArgument& c, std::ostream* os) { *os << c.name; }

class SingleArguments : public ::testing::TestWithParam<SingleArgument> {};

TEST_P(SingleArguments, AnswerWithoutAWindow) {
  const SingleArgument& c = GetParam();
  // One stream at a time: the other goes to /dev/null.
  auto run = [&](const char* silenced) {
    const std::string script = std::string("exec \"$0\" \"$1\" ") + silenced + ">/dev/null";
    return runProcess("/bin/sh", {"-c", script, gameBinary(), c.argument}, 20.0, nullptr, "/", {"DISPLAY="});
  };
  const auto out = run("2"), err = run("1");
  for (const auto* result : {&out, &err}) {
    ASSERT_FALSE(result->timedOut) << result->output;
    EXPECT_EQ(result->exitStatus, c.status) << result->output;
  }
  if (c.standardOutput.empty()) {
    EXPECT_EQ(out.output, "");
  } else {
    EXPECT_NE(out.output.find(c.standardOutput), std::string::npos) << out.output;
  }
  if (c.standardError.empty()) {
    EXPECT_EQ(err.output, "");
  } else {
    EXPECT_NE(err.output.find(c.standardError), std::string::npos) << err.output;
  }
}

const std::string kUsage = "Usage: vortrack [WIDTH HEIGHT FULLSCREEN]";

INSTANTIATE_TEST_SUITE_P(
    Table, SingleArguments,
    ::testing::Values(
        SingleArgument{"help", "--help", 0, kUsage, ""}, SingleArgument{"shortHelp", "-h", 0, kUsage, ""},
        SingleArgument{"version", "--version", 0, std::string("vortrack ") + VORTRACK_VERSION + "\n", ""},
        SingleArgument{"width", "1280", 1, "", "vortrack: unknown argument '1280'\n\n" + kUsage},
        SingleArgument{"unknownOption", "--fullscreen", 1, "", kUsage},
        SingleArgument{"empty", "", 1, "", kUsage}),
    [](const auto& info) { return std::string(info.param.name); });

// Start-up failures say why: GLFW's own reason follows the game's message, and a size no display
// can make is refused with the usage before any window is tried (no raw X error).
struct StartUpFailure {
  const char* name;
  std::vector<std::string> args;
  std::vector<std::string> environment;
  std::vector<std::string> said;  // each on standard output or error, in this order
};

void PrintTo(const StartUpFailure& c, std::ostream* os) { *os << c.name; }

class StartUpFailures : public ::testing::TestWithParam<StartUpFailure> {};

TEST_P(StartUpFailures, SayWhyWithStatusOne) {
  const StartUpFailure& c = GetParam();
  const auto result = runProcess(gameBinary(), c.args, 20.0, nullptr, VORTRACK_RUNTIME_DIR, c.environment);
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 1) << result.output;
  size_t from = 0;
  for (const std::string& text : c.said) {
    const size_t at = result.output.find(text, from);
    EXPECT_NE(at, std::string::npos) << "'" << text << "' missing or out of order in:\n" << result.output;
    if (at != std::string::npos) from = at + text.size();
  }
  EXPECT_EQ(result.output.find("X Error"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartUpFailures,
    ::testing::Values(
        StartUpFailure{"noDisplay",
                       {"640", "480", "0"},
                       {"DISPLAY", "WAYLAND_DISPLAY"},
                       {"ERROR: Could not init GLFW!\nGLFW error 65544: X11: The DISPLAY environment "
                        "variable is missing"}},
        StartUpFailure{"hugeWindow",
                       {"100000", "100000", "0"},
                       {},
                       {"vortrack: a window of 100000 x 100000 is larger than the display can make", kUsage}},
        StartUpFailure{"hugeFullscreen",
                       {"100000", "100000", "1"},
                       {},
                       {"vortrack: a window of 100000 x 100000 is larger than the display can make", kUsage}},
        StartUpFailure{"tooWide", {"40000", "480", "0"}, {}, {"a window of 40000 x 480 is larger", kUsage}},
        StartUpFailure{
            "tooManyPixels", {"16384", "16384", "0"}, {}, {"a window of 16384 x 16384 is larger", kUsage}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Started from an unrelated directory: the game finds its data beside its executable.
TEST(Window, QEndsTheGameWithStatusZero) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const auto result = runProcess(gameBinary(), {"640", "480", "0"}, 40.0,
                                 [&](pid_t pid) {
                                   EXPECT_TRUE(testsupport::holdKeyUntilEnded(display.name(), pid, "q"))
                                       << "the game's window never appeared";
                                 },
                                 "/", {display.env()});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

// A run of the game with a pseudo-terminal as standard input, and standard output (with standard
// error) on that terminal too or on a pipe.
struct TerminalRun {
  bool timedOut = false;
  int exitStatus = -1;
  std::string output;
  bool waitedAtPrompt = false;  // still running half a second after it showed its prompt
};

// Answers the prompt "Press Enter" with Enter once the game has waited at it for half a second.
TerminalRun runOnTerminal(const std::vector<std::string>& args, bool outputOnTerminal,
                          double timeoutSeconds) {
  TerminalRun run;
  const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
  int pipeFds[2];
  if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0 || pipe(pipeFds) != 0) {
    ADD_FAILURE() << "no pseudo-terminal";
    return run;
  }
  const std::string terminalName = ptsname(terminal);
  const std::string program = gameBinary();
  const pid_t pid = fork();
  if (pid == 0) {
    setsid();
    const int input = open(terminalName.c_str(), O_RDWR);
    const int output = outputOnTerminal ? input : pipeFds[1];
    dup2(input, STDIN_FILENO);
    dup2(output, STDOUT_FILENO);
    dup2(output, STDERR_FILENO);
    if (chdir(VORTRACK_RUNTIME_DIR) != 0) _exit(127);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  for (int fd : {terminal, pipeFds[0]}) fcntl(fd, F_SETFL, O_NONBLOCK);
  auto readAll = [&] {
    char buffer[4096];
    for (int fd : {terminal, pipeFds[0]})
      for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<size_t>(n));
  };

  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(static_cast<long>(timeoutSeconds * 1000));
  Clock::time_point promptSeen{};
  int status = 0;
  for (;;) {
    readAll();
    if (waitpid(pid, &status, WNOHANG) == pid) break;
    if (Clock::now() > deadline) {
      run.timedOut = true;
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    if (!run.waitedAtPrompt && run.output.find("Press Enter") != std::string::npos) {
      if (promptSeen == Clock::time_point{}) {
        promptSeen = Clock::now();
      } else if (Clock::now() - promptSeen > std::chrono::milliseconds(500)) {
        run.waitedAtPrompt = true;
        EXPECT_EQ(write(terminal, "\n", 1), 1);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  readAll();
  close(terminal);
  close(pipeFds[0]);
  if (!run.timedOut && WIFEXITED(status)) run.exitStatus = WEXITSTATUS(status);
  return run;
}

// The fatal pause waits for Enter where someone sees the prompt and can answer it, and never
// where the output is captured (a test runner hands its terminal to the tests as their input).
TEST(FatalPause, WaitsForEnterOnlyWhenInputAndOutputAreATerminal) {
  const TerminalRun interactive = runOnTerminal({"abc", "720", "0"}, true, 20.0);
  ASSERT_FALSE(interactive.timedOut) << interactive.output;
  EXPECT_TRUE(interactive.waitedAtPrompt) << interactive.output;
  EXPECT_EQ(interactive.exitStatus, 1) << interactive.output;
  EXPECT_NE(interactive.output.find(kFirst), std::string::npos) << interactive.output;

  const TerminalRun captured = runOnTerminal({"abc", "720", "0"}, false, 10.0);
  ASSERT_FALSE(captured.timedOut) << "waited for a key with its output captured:\n" << captured.output;
  EXPECT_EQ(captured.exitStatus, 1) << captured.output;
  EXPECT_EQ(captured.output.find("Press Enter"), std::string::npos) << captured.output;
  EXPECT_NE(captured.output.find(kFirst), std::string::npos) << captured.output;
}

}  // namespace
