// The suite's entry: every test runs in the run-time tree, where the game reads its content.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (chdir(VORTRACK_RUNTIME_DIR) != 0) {
    std::perror("chdir " VORTRACK_RUNTIME_DIR);
    return 1;
  }
  return RUN_ALL_TESTS();
}
