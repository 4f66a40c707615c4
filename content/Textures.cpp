#include "Content.h"

namespace content {

bool writeTextures(const std::string& root) {
  (void)root;
  return true;
}

}  // namespace content
