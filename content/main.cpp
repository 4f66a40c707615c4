// vortrack_content ROOT FONT: writes the game's models, textures and sounds below ROOT.
#include <cstdio>

#include "Content.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ROOT FONT\n", argc > 0 ? argv[0] : "vortrack_content");
    return 2;
  }
  const std::string root = argv[1];
  bool ok = content::writeModels(root, argv[2]);
  ok = content::writeTextures(root) && ok;
  ok = content::writeMusic(root) && ok;
  return ok ? 0 : 1;
}
