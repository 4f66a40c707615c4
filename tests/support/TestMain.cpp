// The suite's entry: every test runs in the run-time tree, where the game reads its content, with
// a home, data and configuration folder of its own, so nothing a test runs (the game included) reads or
// writes the real user's files.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/GLContext.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (chdir(VORTRACK_RUNTIME_DIR) != 0) {
    std::perror("chdir " VORTRACK_RUNTIME_DIR);
    return 1;
  }
  std::string home = (std::filesystem::temp_directory_path() / "vortrack-test-home.XXXXXX").string();
  if (mkdtemp(&home[0]) == nullptr) {
    std::perror("mkdtemp");
    return 1;
  }
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);

  const int result = RUN_ALL_TESTS();
  testsupport::releaseGame();
  std::error_code ignored;
  std::filesystem::remove_all(home, ignored);
  return result;
}
