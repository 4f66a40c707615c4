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

#include "app/ControlsFile.h"
#include "app/Settings.h"
#include "support/Printed.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

using testsupport::lineCount;
using testsupport::printedBy;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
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
       "[graphics]\nquality = \"medium\"\nsparkles = 11\n[future]\nthing = \"x\"\n",
       medium,
       0,
       {}},
      {"a quality nobody knows",
       "[graphics]\nquality = \"ultra\"\n",
       Settings(),
       1,
       {"graphics.quality = 'ultra'", "using high"}},
      {"a volume out of range keeps only that one",
       "[sound]\nmusic_volume = 40\neffects_volume = 150\n",
       quiet,
       1,
       {"sound.effects_volume = 150", "using 100"}},
      {"wrong types",
       "[display]\nfullscreen = \"yes\"\nwindow_width = 12.5\n",
       Settings(),
       2,
       {"display.fullscreen = 'yes'", "display.window_width = 12.5"}},
      {"a size no window can have",
       "[display]\nfullscreen_height = -1080\n",
       Settings(),
       1,
       {"display.fullscreen_height = -1080"}},
      {"a window the display cannot make, though each side is accepted",
       "[display]\nwindow_width = 16384\nwindow_height = 16384\n",
       Settings(),
       1,
       {"display.window_width = 16384", "display.window_height", "using 1280 x 720"}},
      {"not TOML at all", "quality = = high\n", Settings(), 1, {"not a settings file"}},
      {"dots in strings and comments are no key",
       "[graphics] # a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s\n"
       "quality = \"medium\"\nnote = \"a.b.c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r.s.t.u\"\n",
       medium,
       0,
       {}},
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

// What a file written by the game says, key for key: a file of an earlier game reads the same.
TEST_F(SettingsTest, TheWrittenFileKeepsItsTablesAndKeys) {
  EXPECT_EQ(formatSettings(Settings()),
            "# Vortrack's settings, written by the game; the settings screen changes them.\n"
            "\n[display]\nfullscreen = true\nfullscreen_width = 1920\nfullscreen_height = 1080\n"
            "window_width = 1280\nwindow_height = 720\nvsync = true\n"
            "\n[graphics]\nquality = \"high\"  # low, medium or high\n"
            "motion_blur = \"quality\"  # quality, off or on\n"
            "\n[sound]\nmusic_volume = 100  # percent\neffects_volume = 100  # percent\n"
            "\n[overlay]\nframe_time = false\nfirst_race_hint = true\n"
            "\n[race]\nauto_rescue = true\n"
            "\n[camera]\nlevel_horizon = false\n" +
                formatControls(Controls()));
}

// A typo in a hand-edited file used to lose every setting at the first change in the game: the
// player's text is now moved aside whole, and a file that cannot be read is never written over.
TEST_F(SettingsTest, AFileTheGameCannotParseOrReadIsNeverOverwrittenWithDefaults) {
  const std::string typo =
      "[display]\nfullscreen = false\nwindow_width = 1024x\n[sound]\nmusic_volume = 20\n";
  writeSettings(typo);
  std::string printed = printedBy([] { startSettings(false, 0, 0, false); });
  EXPECT_NE(printed.find("not a settings file"), std::string::npos) << printed;
  settings.fullscreen = false;  // F11
  printed = printedBy(keepSettings);
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_NE(printed.find("aside to " + file().string() + ".unrecognised"), std::string::npos) << printed;
  EXPECT_EQ(readFile(file().string() + ".unrecognised"), typo);
  EXPECT_FALSE(loadSettings(file().string()).fullscreen);

  // A folder in the file's place cannot be read: it is left as it is, said once for the run.
  fs::remove(file());
  fs::create_directories(file());
  startSettings(false, 0, 0, false);
  printed = printedBy([] {
    settings.quality = RenderQuality::Low;
    keepSettings();
    settings.musicVolume = 10;
    keepSettings();
  });
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_NE(printed.find("left as it is"), std::string::npos) << printed;
  EXPECT_TRUE(fs::is_directory(file()));
  EXPECT_FALSE(settingsSaveProblem().empty());
}

// The save used to replace a link to the player's file (kept with their dotfiles) by a plain
// file; the link's file is written, and a link to nothing is left alone.
TEST_F(SettingsTest, ASymlinkedFileIsWrittenThroughToItsTarget) {
  const fs::path dotfiles = root_ / "dotfiles";
  fs::create_directories(dotfiles);
  fs::create_directories(file().parent_path());
  std::ofstream(dotfiles / "vortrack.toml") << "[sound]\nmusic_volume = 10\n";
  fs::create_symlink(dotfiles / "vortrack.toml", file());
  startSettings(false, 0, 0, false);
  EXPECT_EQ(settings.musicVolume, 10);
  settings.musicVolume = 70;
  keepSettings();
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_EQ(loadSettings((dotfiles / "vortrack.toml").string()).musicVolume, 70);

  fs::remove(dotfiles / "vortrack.toml");
  settings.musicVolume = 30;
  const std::string printed = printedBy(keepSettings);
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_TRUE(fs::is_symlink(file()));
  EXPECT_FALSE(fs::exists(dotfiles / "vortrack.toml"));
}

// A dotted key or a table header of tens of thousands of parts overflowed the TOML reader's
// stack (a crash at start from an 80 KB file), and a file of any size was read whole.
TEST_F(SettingsTest, AKeyOfThousandsOfPartsOrAHugeFileIsRejectedWithOneLine) {
  std::string parts;
  for (int i = 0; i < 30000; ++i) parts += "a.";
  parts += "a";
  std::string huge = "[sound]\nmusic_volume = 10\n";
  huge += std::string(kLargestSettingsFile, '#');
  const struct {
    const char* name;
    std::string text;
    const char* words;
  } cases[] = {
      {"dotted key", parts + " = 1\n", "a key of more than"},
      {"table header", "# \"a comment\n[sound] # 'another\n[" + parts + "]\n", "parts at line 3"},
      {"quoted parts", "\"a\".\"b\".c.d.e.f.g.h.i.j.k.l.m.n.o.p.q.r = 1\n", "a key of more than"},
      {"inline table", "x = {" + parts + " = 1}\n", "a key of more than"},
      {"larger than a settings file can be", huge, "larger than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeSettings(c.text);
    Settings read;
    const std::string printed = printedBy([&] { read = loadSettings(file().string()); });
    EXPECT_TRUE(read == Settings());
    EXPECT_EQ(lineCount(printed), 1) << printed;
    EXPECT_NE(printed.find(c.words), std::string::npos) << printed;
    EXPECT_NE(printed.find(file().string()), std::string::npos) << printed;
  }
}

// A folder that cannot be written used to print the same failure at every later save (leaving
// the settings screen, a race's start, the end of the run) and never said it on screen.
TEST_F(SettingsTest, AFailedSaveIsPrintedOnceAndKeptForTheScreen) {
  startSettings(false, 0, 0, false);
  const fs::path blocked = root_ / "blocked";
  std::ofstream(blocked) << "a file, not a folder";
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  settings.quality = RenderQuality::Medium;
  const std::string printed = printedBy([] {
    for (int save = 0; save < 3; ++save) keepSettings();
  });
  EXPECT_EQ(lineCount(printed), 1) << printed;
  EXPECT_EQ(settingsSaveProblem() + "\n", printed);

  // Once the folder can be written, the next change is saved and the problem is gone.
  setenv("XDG_CONFIG_HOME", root_.c_str(), 1);
  settings.quality = RenderQuality::Low;
  EXPECT_EQ(printedBy(keepSettings), "");
  EXPECT_TRUE(settingsSaveProblem().empty());
  EXPECT_EQ(loadSettings(file().string()).quality, RenderQuality::Low);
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
