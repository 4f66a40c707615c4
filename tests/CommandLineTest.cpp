// The game binary's command line, run for real: exact messages, exit status 1, never a hang.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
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

INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineErrors,
    ::testing::Values(BadArguments{"abcWidth", {"abc", "720", "0"}, kFirst},
                      BadArguments{"emptyWidth", {"", "720", "0"}, kFirst},
                      BadArguments{"wordHeight", {"1280", "tall", "0"}, kSecond},
                      BadArguments{"trueFlag", {"1280", "720", "true"}, kThird},
                      BadArguments{"twoFlag", {"1280", "720", "2"}, kThird},
                      BadArguments{"minusFlag", {"1280", "720", "-1"}, kThird},
                      BadArguments{"zeroWidth", {"0", "720", "0"}, "No window ..."},
                      BadArguments{"negativeHeight", {"800px", "-5", "0"}, "No window ..."}),
    [](const auto& info) { return std::string(info.param.name); });

// A width with a unit is read up to the unit; the window opens and the game keeps running.
TEST(CommandLine, WidthWithUnitOpensTheWindow) {
  const auto result = runProcess(gameBinary(), {"800px", "600", "0"}, 3.0);
  EXPECT_TRUE(result.timedOut) << "ended early with " << result.exitStatus << ":\n" << result.output;
  EXPECT_EQ(result.output.find("You failed"), std::string::npos) << result.output;
}

// Any argument count other than three is ignored without a word about the arguments.
TEST(CommandLine, OtherArgumentCountsAreIgnored) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"abc"}, {"abc", "def"}, {"1", "2", "3", "4"}}) {
    const auto result = runProcess(gameBinary(), args, 3.0);
    EXPECT_TRUE(result.timedOut) << args.size() << " arguments: ended with " << result.exitStatus
                                 << ":\n" << result.output;
    EXPECT_EQ(result.output.find("you are executing"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("You failed"), std::string::npos) << result.output;
  }
}

}  // namespace

namespace {

// Holds Q on the game's window (found by its pid) on `display`.
void pressQuitOn(const std::string& display, pid_t pid) {
  const std::string find = "DISPLAY=" + display + " timeout 20 xdotool search --all --sync --pid " + std::to_string(pid) +
                           " --name '^Vortrack$' 2>/dev/null | head -n 1";
  const std::string id = testsupport::shellOutput(find);
  ASSERT_FALSE(id.empty()) << "the game's window never appeared";
  const std::string wid = id.substr(0, id.find('\n'));
  const std::string xdotool = "DISPLAY=" + display + " xdotool ";
  testsupport::shellOutput(xdotool + "keydown --window " + wid + " q; sleep 1; " + xdotool +
                           "keyup --window " + wid + " q 2>/dev/null");
}

TEST(Window, QEndsTheGameWithStatusZero) {
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  const auto result = runProcess(
      gameBinary(), {"640", "480", "0"}, 40.0,
      [&](pid_t pid) { pressQuitOn(display.name(), pid); }, VORTRACK_RUNTIME_DIR, {display.env()});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

}  // namespace
