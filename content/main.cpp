// vortrack_content ROOT FONT: writes the game's models, textures and sounds below ROOT, the list
// of them to ROOT/content.list (one path a line, relative to ROOT), and the desktop icons below
// ROOT/icons.
#include <cstdio>
#include <fstream>

#include "Content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT FONT\n", argc > 0 ? argv[0] : "vortrack_content");
    return 2;
  }
  const std::string root = argv[1];
  content::FileList gameFiles, iconFiles;
  bool ok = content::writeModels(root, argv[2], gameFiles);
  ok = content::writeTextures(root, gameFiles) && ok;
  ok = content::writeMusic(root, gameFiles) && ok;
  ok = content::writeIcons(root, iconFiles) && ok;

  const std::string listPath = root + "/content.list";
  std::ofstream list(listPath);
  for (const std::string& path : gameFiles) list << path << '\n';
  list.close();
  if (!list) {
    std::printf("content: cannot write %s\n", listPath.c_str());
    ok = false;
  }
  return ok ? 0 : 1;
}
