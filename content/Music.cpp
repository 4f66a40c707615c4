#include "Content.h"

namespace content {

bool writeMusic(const std::string& root) {
  (void)root;
  return true;
}

}  // namespace content
