// Where an output goes: a new file that appears only once complete, or, for "-" and for
// devices and pipes that already exist, that stream itself.
#pragma once

#include <optional>
#include <string>

#include "system/files.h"

namespace player {

class OutputTarget {
 public:
  // "-" is standard output. Throws FileError.
  explicit OutputTarget(const std::string& path);

  File& file() { return pending_ ? pending_->file() : *direct_; }
  // For messages: the path, or "standard output".
  const std::string& name() const { return name_; }
  // False for a stream that cannot go back to its start (a pipe, a terminal).
  bool CanSeek() const { return pending_ || direct_->CanSeek(); }
  bool IsTerminal() const { return direct_ && direct_->IsTerminal(); }
  // True for an output that appears only on Commit, and so can still be changed before it does.
  bool IsNewFile() const { return pending_.has_value(); }
  // Puts a new file in place under its name; streams written in place need nothing.
  void Commit();

 private:
  std::string name_;
  std::optional<PendingOutput> pending_;
  std::optional<File> direct_;
};

}  // namespace player
