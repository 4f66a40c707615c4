#pragma once
// A scratch folder for one test: a new empty folder under the system's temporary folder, removed
// with everything in it (unreadable or read-only parts too) when the object goes. It can stand for
// an environment variable the game reads (XDG_DATA_HOME, XDG_CONFIG_HOME, HOME): the variable
// then names the folder, or a place inside it, for the folder's life, and has its old value (or
// none) back afterwards.
#include <string>
#include <vector>

namespace testsupport {

class ScratchFolder {
 public:
  // Just the folder.
  ScratchFolder();
  // The folder, with `variable` naming it (or `inside`, a path relative to it) meanwhile.
  explicit ScratchFolder(const char* variable, const std::string& inside = "");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // One more variable naming the folder or a place inside it, for the folder's life.
  void standFor(const char* variable, const std::string& inside = "");

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }
  // Writes `text` to `name` inside the folder and returns its path.
  std::string write(const std::string& name, const std::string& text) const;

 private:
  struct Saved {
    std::string variable;
    bool wasSet;
    std::string value;
  };

  std::string path_;
  std::vector<Saved> saved_;
};

}  // namespace testsupport
