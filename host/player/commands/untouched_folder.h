// For the commands that only read the settings: loading the module makes its settings folder,
// and a folder named for one look must not stay behind.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace player {

class UntouchedFolder {
 public:
  // Notes which of `folder` and its parents do not exist yet.
  explicit UntouchedFolder(const std::optional<std::string>& folder);
  // Removes those that were made meanwhile and are still empty, deepest first.
  ~UntouchedFolder();
  UntouchedFolder(const UntouchedFolder&) = delete;
  UntouchedFolder& operator=(const UntouchedFolder&) = delete;

 private:
  std::vector<std::string> missing_;  // deepest first
};

}  // namespace player
