#pragma once
// What the game prints while a test runs a step of it.
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace testsupport {

// Everything `action` wrote to standard output.
inline std::string printedBy(const std::function<void()>& action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

// The number of lines in `text` (its line ends).
inline int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace testsupport
