/*
 * Makes a uniquely named folder and points environment variables at it, undoing both in the
 * destructor. standFor stacks up each variable's earlier value, and the destructor unwinds that
 * stack before it deletes the folder.
 */
#include "support/ScratchFolder.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace testsupport {

ScratchFolder::ScratchFolder() {
  std::string pattern = (fs::temp_directory_path() / "vortrack-scratch.XXXXXX").string();
  // mkdtemp replaces the X's in place; on failure path_ is empty and the destructor deletes
  // nothing.
  path_ = mkdtemp(&pattern[0]) != nullptr ? pattern : "";
}

ScratchFolder::ScratchFolder(const char* variable, const std::string& inside) : ScratchFolder() {
  standFor(variable, inside);
}

ScratchFolder::~ScratchFolder() {
  // Newest first, so a variable set twice ends with the value it had before the first call.
  for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
    if (saved->wasSet)
      setenv(saved->variable.c_str(), saved->value.c_str(), 1);
    else
      unsetenv(saved->variable.c_str());
  }
  if (path_.empty()) return;
  // A test may have taken the owner's rights away somewhere inside; give them back first.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it =
           fs::recursive_directory_iterator(path_, fs::directory_options::skip_permission_denied, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (ignored) break;
    // Rights are added before the iterator steps into the folder. Links are left out, since
    // permissions would follow them to their target.
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

void ScratchFolder::standFor(const char* variable, const std::string& inside) {
  const char* old = getenv(variable);
  saved_.push_back({variable, old != nullptr, old != nullptr ? old : ""});
  setenv(variable, (inside.empty() ? path_ : file(inside)).c_str(), 1);
}

std::string ScratchFolder::write(const std::string& name, const std::string& text) const {
  std::ofstream(file(name)) << text;
  return file(name);
}

}  // namespace testsupport
