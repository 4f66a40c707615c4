// The settings kept across runs: what the file may hold and what becomes of a bad one, the
// atomic write, and a display from the command line that holds for one run only.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/Settings.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string printedBy(const std::function<void()>& action) {
  testing::internal::CaptureStdout();
  action();
  return testing::internal::GetCapturedStdout();
}

int lineCount(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

// Each test gets an empty configuration folder of its own.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch_ = std::make_unique<testsupport::ScratchFolder>("XDG_CONFIG_HOME");
    root_ = scratch_->path();
    settings = Settings();
  }
  void TearDown() override {
    scratch_.reset();
    settings = Settings();
  }
  fs::path file() const { return root_ / "vortrack" / "settings.toml"; }
  void writeSettings(const std::string& text) {
    fs::create_directories(file().parent_path());
    std::ofstream(file(), std::ios::binary) << text;
  }

  std::unique_ptr<testsupport::ScratchFolder> scratch_;
  fs::path root_;
};

TEST_F(SettingsTest, TheFileLivesUnderAnAbsoluteConfigHomeOrInHomeDotConfig) {
  EXPECT_EQ(settingsFile(), (root_ / "vortrack/settings.toml").string());
  const std::string home = getenv("HOME");
  for (const char* ignored : {"", "relative/config"}) {
    setenv("XDG_CONFIG_HOME", ignored, 1);
    EXPECT_EQ(settingsFile(), home + "/.config/vortrack/settings.toml") << "XDG_CONFIG_HOME=" << ignored;
  }
}

TEST_F(SettingsTest, FilesReadAsTheirContentsSay) {
  Settings lowWindow;
  lowWindow.fullscreen = false;
  lowWindow.windowedWidth = 1024;
  lowWindow.windowedHeight = 600;
  lowWindow.quality = RenderQuality::Low;
  lowWindow.musicVolume = 0;
  lowWindow.effectsVolume = 35;
  lowWindow.vsync = false;
  lowWindow.frameTimeShown = true;
  Settings medium;
  medium.quality = RenderQuality::Medium;
  Settings quiet;
  quiet.musicVolume = 40;

  const struct {
    const char* name;
    std::string text;
    Settings expected;
    int lines;                       // printed, each naming the file
    std::vector<std::string> words;  // what they must say
  } cases[] = {
      {"everything set", formatSettings(lowWindow), lowWindow, 0, {}},
      {"empty file", "", Settings(), 0, {}},
      {"unknown keys and tables ignored",
       "[graphics]\nquality = \"medium\"\nsparkles = 11\n[future]\nthing = \"x\"\n", medium, 0, {}},
      {"a quality nobody knows", "[graphics]\nquality = \"ultra\"\n", Settings(), 1,
       {"graphics.quality = 'ultra'", "using high"}},
      {"a volume out of range keeps only that one", "[sound]\nmusic_volume = 40\neffects_volume = 150\n", quiet,
       1, {"sound.effects_volume = 150", "using 100"}},
      {"wrong types", "[display]\nfullscreen = \"yes\"\nwindow_width = 12.5\n", Settings(), 2,
       {"display.fullscreen = 'yes'", "display.window_width = 12.5"}},
      {"a size no window can have", "[display]\nfullscreen_height = -1080\n", Settings(), 1,
       {"display.fullscreen_height = -1080"}},
      {"not TOML at all", "quality = = high\n", Settings(), 1, {"not a settings file"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(c.text);
    Settings read;
    const std::string printed = printedBy([&] { read = loadSettings(file().string()); });
    EXPECT_TRUE(read == c.expected);
    EXPECT_EQ(lineCount(printed), c.lines) << printed;
    if (c.lines > 0) {
      EXPECT_NE(printed.find(file().string()), std::string::npos) << printed;
    }
    for (const std::string& word : c.words) EXPECT_NE(printed.find(word), std::string::npos) << printed;
  }
}

TEST_F(SettingsTest, MissingOrUnreadableFilesGiveTheDefaultsAndTheGameGoesOn) {
  Settings read;
  EXPECT_EQ(printedBy([&] { read = loadSettings(file().string()); }), "");
  EXPECT_TRUE(read == Settings());

  fs::create_directories(file());  // a folder where the file should be
  const std::string printed = printedBy([&] { read = loadSettings(file().string()); });
  EXPECT_TRUE(read == Settings());
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_NE(printed.find("cannot be read"), std::string::npos) << printed;
}

TEST_F(SettingsTest, SavingReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  writeSettings("[sound]\nmusic_volume = 10\n# a comment of the player's\n");
  Settings values;
  values.quality = RenderQuality::Medium;
  values.effectsVolume = 55;
  ASSERT_TRUE(saveSettings(values));
  EXPECT_EQ(readFile(file()), formatSettings(values));
  EXPECT_TRUE(loadSettings(file().string()) == values);
  int entries = 0;
  for (const auto& entry : fs::directory_iterator(file().parent_path())) {
    ++entries;
    EXPECT_EQ(entry.path().filename(), "settings.toml");
  }
  EXPECT_EQ(entries, 1);

  // A folder that cannot be made: one line, false, and nothing else changes.
  const fs::path blocked = root_ / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  bool saved = true;
  const std::string printed = printedBy([&] { saved = saveSettings(values); });
  EXPECT_FALSE(saved);
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_EQ(readFile(blocked), "a file, not a folder");
}

TEST_F(SettingsTest, CommandLineDisplayHoldsForTheRunWithoutRewritingTheFile) {
  Settings stored;
  stored.quality = RenderQuality::Low;
  writeSettings(formatSettings(stored));
  const std::string before = readFile(file());

  startSettings(true, 800, 600, false);
  EXPECT_FALSE(settings.fullscreen);
  EXPECT_EQ(settings.width(), 800);
  EXPECT_EQ(settings.height(), 600);
  EXPECT_EQ(settings.quality, RenderQuality::Low) << "the rest still comes from the file";
  keepSettings();
  EXPECT_EQ(readFile(file()), before);

  // Another setting changed in the game is kept; the display stays the file's.
  settings.musicVolume = 30;
  keepSettings();
  Settings expected = stored;
  expected.musicVolume = 30;
  EXPECT_TRUE(loadSettings(file().string()) == expected);

  // Once the player picks a display in the game, the file follows it.
  displayChosenByPlayer();
  keepSettings();
  EXPECT_EQ(loadSettings(file().string()).width(), 800);
  EXPECT_FALSE(loadSettings(file().string()).fullscreen);
}

TEST_F(SettingsTest, AMissingFileIsNotWrittenUntilSomethingChanges) {
  startSettings(false, 0, 0, false);
  EXPECT_TRUE(settings == Settings());
  keepSettings();
  EXPECT_FALSE(fs::exists(file()));
  settings.frameTimeShown = true;
  keepSettings();
  EXPECT_TRUE(loadSettings(file().string()).frameTimeShown);
}

}  // namespace
