#include "outputs/output_target.h"

namespace player {

OutputTarget::OutputTarget(const std::string& path)
    : name_(path == "-" ? "standard output" : path) {
  if (path == "-") {
    direct_.emplace(File::StandardOutput());
  } else if (KindOfPath(path) == PathKind::Other) {
    // Replacing a device or a pipe by a regular file is never what was asked for.
    direct_.emplace(File::OpenExistingForWriting(path));
  } else {
    pending_.emplace(path);
  }
}

void OutputTarget::Commit() {
  if (pending_)
    pending_->Commit();
}

}  // namespace player
