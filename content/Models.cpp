#include "Content.h"

namespace content {

bool writeModels(const std::string& root, const std::string& fontPath) {
  (void)root;
  (void)fontPath;
  return true;
}

}  // namespace content
