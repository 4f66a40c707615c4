// The installed game: the build installed into a scratch prefix and started from an unrelated
// directory, its desktop entry and icons, its software-centre entry and manual page, a data folder
// that lost a file, and the Debian package.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "RenderFixtures.h"
#include "app/DataFolder.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;
using testsupport::runProcess;

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

std::vector<std::string> lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The value of `key` in the [Desktop Entry] group of a desktop file, "" when it has none.
std::string desktopValue(const std::string& path, const std::string& key) {
  for (const std::string& line : lines(path))
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  return "";
}

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The text of every element `tag` in `xml` (no attributes or nesting needed), in order.
std::vector<std::string> elements(const std::string& xml, const std::string& tag) {
  const std::regex element("<" + tag + "(\\s[^>]*)?>([^<]*)</" + tag + ">");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), element); it != std::sregex_iterator(); ++it)
    out.push_back((*it)[2]);
  return out;
}

// The value of `attribute` in the first element `tag` of `xml`, "" when there is none.
std::string attribute(const std::string& xml, const std::string& tag, const std::string& attribute) {
  std::smatch match;
  const std::regex pattern("<" + tag + "\\s[^>]*\\b" + attribute + "=\"([^\"]*)\"");
  return std::regex_search(xml, match, pattern) ? match[1].str() : "";
}

std::set<std::string> splitList(const std::string& list, char separator) {
  std::set<std::string> out;
  std::istringstream in(list);
  for (std::string item; std::getline(in, item, separator);)
    if (!item.empty()) out.insert(item);
  return out;
}

// The build installed with `cmake --install` into a prefix of the test's own.
class Installed : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto result =
        runProcess(VORTRACK_CMAKE, {"--install", VORTRACK_RUNTIME_DIR, "--prefix", prefix()}, 120.0);
    ASSERT_EQ(result.exitStatus, 0) << result.output;
  }
  std::string prefix() const { return scratch.path() + "/prefix"; }
  std::string data() const { return fs::weakly_canonical(prefix() + "/share/vortrack").string(); }
  std::string desktopFile() const { return prefix() + "/share/applications/vortrack.desktop"; }

  TempDir scratch;
};

// The window's picture as 8-bit RGB, scaled down to 192 x 108; empty when it cannot be read.
std::vector<unsigned char> captureWindow(const std::string& display, const std::string& wid) {
  const std::string text =
      testsupport::shellOutput("import -display " + display + " -window " + wid +
                               " -resize '192x108!' -depth 8 -compress none ppm:- 2>/dev/null");
  std::istringstream in(text);
  std::string magic;
  int width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  std::vector<unsigned char> rgb;
  if (magic != "P3" || width != 192 || height != 108 || maximum != 255) return rgb;
  for (int value; rgb.size() < 192u * 108u * 3u && in >> value;)
    rgb.push_back(static_cast<unsigned char>(value));
  if (rgb.size() != 192u * 108u * 3u) rgb.clear();
  return rgb;
}

// The title menu as it looks: a blue sky over much of the picture and the grey title on it.
bool showsTheMenu(const std::vector<unsigned char>& rgb) {
  size_t sky = 0, grey = 0, pixels = rgb.size() / 3;
  for (size_t i = 0; i < pixels; ++i) {
    const int r = rgb[i * 3], g = rgb[i * 3 + 1], b = rgb[i * 3 + 2];
    if (b > r + 25) ++sky;
    if (std::max({r, g, b}) - std::min({r, g, b}) < 12 && r > 50 && r < 120) ++grey;
  }
  return pixels > 0 && sky > pixels / 5 && grey > pixels / 100;
}

// The desktop entry's command, found on a PATH that holds the prefix's bin/, started from an
// empty directory: it draws the menu, and Q ends it with status 0.
TEST_F(Installed, DesktopEntryCommandStartsTheMenuFromAnyDirectory) {
  const std::vector<std::string> command = words(desktopValue(desktopFile(), "Exec"));
  ASSERT_FALSE(command.empty()) << "no Exec in " << desktopFile();
  ASSERT_EQ(command[0].find('/'), std::string::npos) << "the command should be found on the PATH";
  const std::string program = prefix() + "/bin/" + command[0];
  ASSERT_EQ(access(program.c_str(), X_OK), 0) << program;
  const std::vector<std::string> args(command.begin() + 1, command.end());

  TempDir elsewhere;
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  bool menuSeen = false;
  const auto result = runProcess(program, args, 120.0,
                                 [&](pid_t pid) {
                                   const std::string wid = testsupport::findGameWindow(display.name(), pid);
                                   ASSERT_FALSE(wid.empty()) << "the game's window never appeared";
                                   for (int i = 0; i < 60 && !menuSeen; ++i) {
                                     menuSeen = showsTheMenu(captureWindow(display.name(), wid));
                                     if (!menuSeen)
                                       std::this_thread::sleep_for(std::chrono::milliseconds(500));
                                   }
                                   testsupport::holdKeyUntilEnded(display.name(), pid, "q");
                                 },
                                 elsewhere.path(), {display.env()});
  EXPECT_TRUE(menuSeen) << result.output;
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, 0) << result.output;
}

TEST_F(Installed, DesktopEntryValidatesAndItsIconIsInstalledInBothSizes) {
  const auto validate = runProcess("/usr/bin/desktop-file-validate", {desktopFile()}, 20.0);
  EXPECT_EQ(validate.exitStatus, 0) << validate.output;
  EXPECT_EQ(validate.output, "");

  const std::string icon = desktopValue(desktopFile(), "Icon");
  ASSERT_FALSE(icon.empty());
  for (const char* size : {"256x256", "48x48"}) {
    const std::string path = prefix() + "/share/icons/hicolor/" + size + "/apps/" + icon + ".png";
    ASSERT_TRUE(fs::exists(path)) << path;
    const std::string shape = testsupport::shellOutput("identify -format '%wx%h %[channels]' '" + path + "'");
    EXPECT_EQ(shape, std::string(size) + " srgba") << path;
  }
}

// The entry a software centre shows: valid for Debian's AppStream tools without the network, for
// the installed desktop entry's command and categories, at the version of this build, with a
// screenshot that is a picture of this repository of the size it claims.
TEST_F(Installed, SoftwareCentreEntryValidatesAndAgreesWithTheDesktopEntryAndTheBuild) {
  std::vector<fs::path> entries;
  for (const auto& entry : fs::directory_iterator(prefix() + "/share/metainfo"))
    entries.push_back(entry.path());
  ASSERT_EQ(entries.size(), 1u);
  const std::string path = entries[0].string();
  const std::string name = entries[0].filename().string();
  const std::string suffix = ".metainfo.xml";
  ASSERT_GT(name.size(), suffix.size());
  ASSERT_EQ(name.substr(name.size() - suffix.size()), suffix) << name;

  const auto validate =
      runProcess("/usr/bin/appstreamcli", {"validate", "--no-net", "--pedantic", path}, 60.0);
  EXPECT_EQ(validate.exitStatus, 0) << validate.output;
  EXPECT_FALSE(contains(validate.output, "W: ")) << validate.output;

  const std::string xml = readFile(path);
  EXPECT_EQ(elements(xml, "id"), std::vector<std::string>{name.substr(0, name.size() - suffix.size())});
  EXPECT_EQ(elements(xml, "project_license"), std::vector<std::string>{"MIT"});
  EXPECT_EQ(attribute(xml, "release", "version"), VORTRACK_VERSION);

  const std::vector<std::string> launchable = elements(xml, "launchable");
  ASSERT_EQ(launchable.size(), 1u);
  EXPECT_EQ(prefix() + "/share/applications/" + launchable[0], desktopFile());
  const std::vector<std::string> categories = elements(xml, "category");
  EXPECT_EQ(std::set<std::string>(categories.begin(), categories.end()),
            splitList(desktopValue(desktopFile(), "Categories"), ';'));

  const std::vector<std::string> images = elements(xml, "image");
  ASSERT_EQ(images.size(), 1u);
  const size_t docs = images[0].rfind("/docs/");
  ASSERT_NE(docs, std::string::npos) << images[0];
  const std::string picture = std::string(VORTRACK_SOURCE_DIR) + images[0].substr(docs);
  ASSERT_TRUE(fs::exists(picture)) << picture;
  EXPECT_EQ(testsupport::shellOutput("identify -format '%m %wx%h' '" + picture + "'"),
            "PNG " + attribute(xml, "image", "width") + "x" + attribute(xml, "image", "height"));
}

// `man -l` shows the installed page without a warning from the formatter, with the command line
// the game takes, its exit statuses and the best score's file, at the version of this build.
TEST_F(Installed, ManualPageRendersWithoutWarnings) {
  const std::string page = prefix() + "/share/man/man6/vortrack.6.gz";
  ASSERT_TRUE(fs::exists(page)) << page;
  const std::string man = "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + page + "'";
  EXPECT_EQ(testsupport::shellOutput(man + " 2>&1 >/dev/null"), "");
  const std::string text = testsupport::shellOutput(man + " 2>/dev/null");
  for (const char* part : {"VORTRACK(6)", "vortrack [width height fullscreen]", "vortrack --help",
                           "vortrack --version", "EXIT STATUS", "vortrack/best-score"})
    EXPECT_TRUE(contains(text, part)) << part << " missing from\n" << text;
  EXPECT_TRUE(contains(text, std::string("Vortrack ") + VORTRACK_VERSION)) << text;
}

// Checked before any window opens: no display is given, so a window would fail differently.
TEST_F(Installed, IncompleteDataFolderIsNamedWithStatusOne) {
  TempDir elsewhere;
  const std::string program = prefix() + "/bin/vortrack";
  const struct {
    const char* removed;  // below the data folder, "" for the whole folder
    const char* missing;
  } cases[] = {{"Geometry/ship4.obj", "Geometry/ship4.obj"}, {"", "manifest.txt"}};
  const std::string folder = data();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.missing);
    fs::remove_all(fs::path(folder) / c.removed);
    const auto result = runProcess(program, {}, 20.0, nullptr, elsewhere.path(), {"DISPLAY="});
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitStatus, 1) << result.output;
    EXPECT_TRUE(
        contains(result.output, "Cannot find the game data in " + folder + ": " + c.missing + " is missing."))
        << result.output;
    EXPECT_FALSE(contains(result.output, "GLFW")) << result.output;
  }
}

// `cpack -G DEB`: the package declares the libraries the game links, as the package tools name
// them, holds the game, every listed data file, the desktop entry, the icons, the software-centre
// entry, the manual page, the copyright and the changelog, and lintian finds no error in it. Unpacked
// anywhere, its game finds its complete data and goes on to open a window (which fails here, as
// no display is given).
TEST(DebianPackage, DeclaresTheLinkedLibrariesAndHoldsTheWholeGame) {
  TempDir out;
  const auto packed = runProcess(VORTRACK_CPACK, {"-G", "DEB", "-B", out.path()}, 280.0);
  ASSERT_EQ(packed.exitStatus, 0) << packed.output;
  std::string deb;
  for (const auto& entry : fs::directory_iterator(out.path()))
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  ASSERT_FALSE(deb.empty()) << packed.output;
  EXPECT_EQ(fs::path(deb).filename().string().rfind(std::string("vortrack_") + VORTRACK_VERSION + "_", 0), 0u)
      << deb;

  const std::string fields =
      testsupport::shellOutput("dpkg-deb -f '" + deb + "' Package Version Depends Section");
  EXPECT_TRUE(contains(fields, "Package: vortrack\n")) << fields;
  EXPECT_TRUE(contains(fields, std::string("Version: ") + VORTRACK_VERSION + "\n")) << fields;
  for (const char* library :
       {"libglfw3", "libglew", "libassimp", "libbullet", "libsdl2-mixer", "libgl1", "libstdc++6"})
    EXPECT_TRUE(contains(fields, library)) << library << " missing from\n" << fields;

  const std::string contents = testsupport::shellOutput("dpkg-deb -c '" + deb + "'");
  std::vector<std::string> expected = {"./usr/games/vortrack",
                                       "./usr/share/applications/vortrack.desktop",
                                       "./usr/share/icons/hicolor/256x256/apps/vortrack.png",
                                       "./usr/share/icons/hicolor/48x48/apps/vortrack.png",
                                       "./usr/share/vortrack/manifest.txt",
                                       "./usr/share/man/man6/vortrack.6.gz",
                                       "./usr/share/doc/vortrack/copyright",
                                       "./usr/share/doc/vortrack/changelog.gz"};
  const std::vector<DataFile> listed = readDataManifest(VORTRACK_RUNTIME_DIR);
  ASSERT_FALSE(listed.empty());
  for (const DataFile& file : listed) expected.push_back("./usr/share/vortrack/" + file.path);
  for (const std::string& path : expected) EXPECT_TRUE(contains(contents, " " + path + "\n")) << path;
  EXPECT_TRUE(std::regex_search(contents, std::regex(" \\./usr/share/metainfo/[^/ ]+\\.metainfo\\.xml\n")))
      << contents;
  EXPECT_FALSE(contains(contents, " ./usr/bin/")) << "a game's program belongs in /usr/games";

  // Debian's package checker finds no error (its warnings and notes are allowed).
  const auto lintian = runProcess("/usr/bin/lintian", {deb}, 240.0);
  EXPECT_FALSE(lintian.timedOut) << lintian.output;
  EXPECT_FALSE(std::regex_search(lintian.output, std::regex("(^|\n)E: "))) << lintian.output;

  const std::string unpacked = out.path() + "/root";
  ASSERT_EQ(testsupport::shellOutput("dpkg-deb -x '" + deb + "' '" + unpacked + "' && echo ok"), "ok\n");
  const auto run = runProcess(unpacked + "/usr/games/vortrack", {}, 20.0, nullptr, out.path(), {"DISPLAY="});
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_TRUE(contains(run.output, "ERROR: Could not init GLFW!")) << run.output;
}

}  // namespace
