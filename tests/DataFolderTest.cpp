// Finding and checking the game's data folder, on scratch folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "RenderFixtures.h"
#include "app/DataFolder.h"

namespace {

namespace fs = std::filesystem;
using renderfixtures::TempDir;

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

TEST(DataFolder, BesideTheExecutableWhenItHoldsTheListElseTheInstalledLocation) {
  TempDir scratch;
  const fs::path build = fs::path(scratch.path()) / "build", bin = fs::path(scratch.path()) / "prefix/bin";
  fs::create_directories(bin);
  touch(build / dataManifestName);
  EXPECT_EQ(locateDataFolder(build.string()), build.string());
  EXPECT_EQ(locateDataFolder(bin.string()), (fs::path(scratch.path()) / "prefix/share/vortrack").string());
}

TEST(DataFolder, NamesTheFirstMissingFileOrTheList) {
  TempDir scratch;
  const fs::path root(scratch.path());
  EXPECT_EQ(firstMissingDataFile(root.string()), dataManifestName) << "no list";
  EXPECT_FALSE(checkDataFolder(root.string()).listEmpty);
  scratch.write(dataManifestName, "\n  \n");
  EXPECT_EQ(firstMissingDataFile(root.string()), dataManifestName) << "a list of nothing";
  EXPECT_TRUE(checkDataFolder(root.string()).listEmpty);

  scratch.write(dataManifestName, "Shader/a.vert\nGeometry/Street/b.obj\r\n\nMusic/c.mp3\n");
  touch(root / "Shader/a.vert");
  touch(root / "Music/c.mp3");
  EXPECT_EQ(firstMissingDataFile(root.string()), "Geometry/Street/b.obj");
  fs::create_directories(root / "Geometry/Street/b.obj");
  EXPECT_EQ(firstMissingDataFile(root.string()), "Geometry/Street/b.obj") << "a folder is not the file";
  fs::remove(root / "Geometry/Street/b.obj");
  touch(root / "Geometry/Street/b.obj");
  EXPECT_EQ(firstMissingDataFile(root.string()), "");
}

// Each file is one byte: a size in the list that differs names the file, and the folder still
// counts as complete; a line without a size is checked for presence only.
TEST(DataFolder, NamesTheFilesWhoseSizeDiffersFromTheList) {
  TempDir scratch;
  const fs::path root(scratch.path());
  for (const char* file : {"Shader/a.vert", "Geometry/ship.obj", "Music/c.mp3"}) touch(root / file);
  scratch.write(dataManifestName, "Shader/a.vert\t1\nGeometry/ship.obj\t2048\nMusic/c.mp3\n");
  const DataFolderCheck check = checkDataFolder(root.string());
  EXPECT_EQ(check.missing, "");
  EXPECT_EQ(check.wrongSize, std::vector<std::string>{"Geometry/ship.obj"});
  const std::vector<DataFile> listed = readDataManifest(root.string());
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[1].path, "Geometry/ship.obj");
  EXPECT_EQ(listed[1].size, 2048);
  EXPECT_EQ(listed[2].size, -1);
}

// Lines the fuzzing found: one of only a size named the folder itself, which the check took for a
// file that is there, and one with blanks before its size named a file that is not.
TEST(DataFolder, ALineWithoutAPathOrWithBlanksBeforeItsSize) {
  TempDir scratch;
  const fs::path root(scratch.path());
  touch(root / "Shader/a.vert");
  scratch.write(dataManifestName, "\t12\n \t5\nShader/a.vert \t1\nMusic/missing.mp3\n");
  const std::vector<DataFile> listed = readDataManifest(root.string());
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].path, "Shader/a.vert");
  EXPECT_EQ(listed[0].size, 1);
  EXPECT_EQ(firstMissingDataFile(root.string()), "Music/missing.mp3");
}

// Run in the run-time tree, which holds the list the build wrote.
TEST(DataFolder, ListsTheFilesUnderOneFolderInTheListsOrder) {
  const std::vector<std::string> images = listedDataFiles("Textures/");
  ASSERT_FALSE(images.empty());
  EXPECT_NE(std::find(images.begin(), images.end(), "Textures/Menue/Welcome.jpg"), images.end());
  for (const std::string& file : images) EXPECT_EQ(file.rfind("Textures/", 0), 0u) << file;
  EXPECT_TRUE(listedDataFiles("Nothing/").empty());
}

}  // namespace
