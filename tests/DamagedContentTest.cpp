// The real game on a copy of its data folder with one file damaged: each damage is named in one
// line of output, and ends the game (status 1) only where the game cannot do without the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "app/DataFolder.h"
#include "support/GameWindow.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;
using testsupport::runProcess;

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The game binary beside a data folder of links to the build's files; `damage` then replaces one
// of them with a file of its own.
class DataCopy {
 public:
  DataCopy() {
    const fs::path from(VORTRACK_RUNTIME_DIR);
    for (const DataFile& file : readDataManifest(from.string())) {
      fs::create_directories((root() / file.path).parent_path());
      fs::create_symlink(from / file.path, root() / file.path);
    }
    fs::copy_file(from / dataManifestName, root() / dataManifestName);
    // A link to the binary would find the build's data; a copy finds this one.
    fs::copy_file(testsupport::gameBinary(), binary());
    fs::permissions(binary(), fs::perms::owner_all);
  }
  fs::path root() const { return dir_.path(); }
  std::string binary() const { return (root() / "vortrack").string(); }

  // Puts `contents` in place of the file at `path`. With `listed`, the list takes the new size
  // too, as a player's deliberate swap of a file would leave it.
  void replace(const std::string& path, const std::string& contents, bool listed) {
    fs::remove(root() / path);
    std::ofstream(root() / path, std::ios::binary) << contents;
    if (!listed) return;
    std::string list;
    for (const DataFile& file : readDataManifest(root().string()))
      list += file.path + "\t" + std::to_string(file.path == path ? contents.size() : file.size) + "\n";
    std::ofstream(root() / dataManifestName, std::ios::trunc) << list;
  }
  std::string original(const std::string& path) const {
    return readFile(fs::path(VORTRACK_RUNTIME_DIR) / path);
  }

 private:
  TempDir dir_;
};

// A 32768 x 16 image: decodes fine, but is wider than any texture the driver takes.
std::string wideImage(const TempDir& scratch) {
  const int width = 32768, height = 16;
  const std::string path = scratch.file("wide.png");
  EXPECT_TRUE(renderfixtures::writePng(path, width, height,
                                       std::vector<renderfixtures::Rgb>(width * height, {90, 90, 90})));
  return readFile(path);
}

// The model with its last 200 faces cut off, at a line end: it still parses.
std::string cutShort(const std::string& obj) {
  size_t end = obj.size() - 1;
  for (int line = 0; line < 200; ++line) end = obj.rfind('\n', end - 1);
  return obj.substr(0, end + 1);
}

struct Damage {
  const char* label;
  const char* file;
  std::function<std::string(const DataCopy&, const TempDir&)> contents;
  bool listed;      // the list carries the new size (only the loader can tell)
  const char* key;  // what the game needs to meet the file: "q" quits from the title, "space"
                    // starts a race; null when start-up itself ends on it
  int status;
  const char* says;  // part of the line that names the file
};

void PrintTo(const Damage& d, std::ostream* out) { *out << d.label; }

class DamagedContent : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedContent, IsNamedInOneLine) {
  const Damage& d = GetParam();
  testsupport::PrivateDisplay display;
  ASSERT_TRUE(display.ok());
  DataCopy copy;
  TempDir scratch;
  copy.replace(d.file, d.contents(copy, scratch), d.listed);

  const auto result = runProcess(
      copy.binary(), {"640", "480", "0"}, 180.0,
      [&](pid_t pid) {
        if (d.key == nullptr) return;
        // The title sets itself up over its first frames, the sound
        // among them: Q comes once its picture stands still, so the
        // game has met every file it reads at start.
        if (std::string(d.key) == "q") {
          const auto title = testsupport::GameWindow::ofProcess(display.name(), pid);
          EXPECT_TRUE(title.found() && title.waitUntilStill(30.0)) << "the title never stood still";
        }
        EXPECT_TRUE(testsupport::holdKeyUntilEnded(display.name(), pid, d.key));
      },
      copy.root().string(), {display.env(), "SDL_AUDIODRIVER=dummy"});
  ASSERT_FALSE(result.timedOut) << result.output;
  EXPECT_EQ(result.exitStatus, d.status) << result.output;

  std::vector<std::string> naming;
  std::istringstream lines(result.output);
  for (std::string line; std::getline(lines, line);)
    if (line.find(d.file) != std::string::npos) naming.push_back(line);
  ASSERT_EQ(naming.size(), 1u) << result.output;
  EXPECT_NE(naming[0].find(d.says), std::string::npos) << naming[0];
  EXPECT_EQ(result.output.find("GL Error!"), std::string::npos) << result.output;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DamagedContent,
    ::testing::Values(
        // The title reads the font as it builds itself, right after its first frame.
        Damage{"FontFreeTypeCannotRead", "Font/arial.ttf",
               [](const DataCopy&, const TempDir&) { return std::string(4096, '\x7f'); }, true, nullptr, 1,
               "Could not load font"},
        Damage{"TextureWiderThanTheDriverTakes", "Textures/Menue/Welcome.jpg",
               [](const DataCopy&, const TempDir& scratch) { return wideImage(scratch); }, true, "q", 0,
               "32768 x 16"},
        Damage{"ModelCutShort", "Geometry/ship4.obj",
               [](const DataCopy& copy, const TempDir&) {
                 return cutShort(copy.original("Geometry/ship4.obj"));
               },
               false, "q", 0, "cut short"},
        Damage{"Mp3ThatDoesNotDecode", "Music/vellum.mp3",
               [](const DataCopy& copy, const TempDir&) {
                 return std::string(copy.original("Music/vellum.mp3").size(), '\x55');
               },
               true, "q", 0, "Cannot play"},
        Damage{"ShaderThatDoesNotCompile", "Shader/worldBackgroundShader.frag",
               [](const DataCopy&, const TempDir&) {
                 return std::string(
                     "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0) }\n");
               },
               true, nullptr, 1, "Could not compile"}),
    [](const auto& info) { return std::string(info.param.label); });

}  // namespace
