// The screenshot's file: written whole or not at all. A full disk used to leave a truncated or
// an empty PNG that the game reported as saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "render/Screenshot.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;

// Noise, so the PNG stays far larger than the limits below.
std::vector<unsigned char> noise(int width, int height) {
  std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
  std::mt19937 random(7);
  for (unsigned char& p : pixels) p = static_cast<unsigned char>(random());
  return pixels;
}

TEST(Screenshot, AFullDiskLeavesNoBrokenScreenshot) {
  TempDir folder;
  const std::vector<unsigned char> pixels = noise(64, 48);
  // A file size limit stands in for the full disk: writes past it fail as they do on one.
  for (const rlim_t room : {rlim_t{0}, rlim_t{300}, rlim_t{4096}}) {
    SCOPED_TRACE(room);
    const std::string path = folder.file("shot-" + std::to_string(room) + ".png");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{room, room};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(10);
      _exit(writeRgbPng(path, 64, 48, pixels.data(), true) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a broken picture counted as saved";
    EXPECT_FALSE(fs::exists(path)) << "a broken picture was left behind";
  }

  const std::string path = folder.file("whole.png");
  ASSERT_TRUE(writeRgbPng(path, 64, 48, pixels.data(), true));
  EXPECT_EQ(testsupport::shellOutput("identify -format '%wx%h' " + path), "64x48");
  const auto size = fs::file_size(path);
  EXPECT_FALSE(writeRgbPng(path, 8, 8, pixels.data(), false)) << "an existing file is not the new picture's";
  EXPECT_EQ(fs::file_size(path), size);
}

}  // namespace
