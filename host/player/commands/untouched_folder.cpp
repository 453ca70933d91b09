/*
 * Walks up from the named folder to the first parent that exists, noting each missing level, and
 * on destruction removes those levels in the same order.
 */
#include "untouched_folder.h"

#include <filesystem>

#include "system/files.h"

namespace player {

UntouchedFolder::UntouchedFolder(const std::optional<std::string>& folder) {
  if (!folder || folder->empty())
    return;
  std::error_code error;
  std::filesystem::path path = std::filesystem::absolute(ToFilesystemPath(*folder), error);
  if (error)
    return;
  path = path.lexically_normal();
  if (!path.has_filename())
    path = path.parent_path();  // "new/" names "new"
  // If only "/a" exists, "/a/new/sub" notes "/a/new/sub" and then "/a/new".
  while (!path.empty() && path != path.root_path() &&
         KindOfPath(FromFilesystemPath(path)) == PathKind::Absent) {
    missing_.push_back(FromFilesystemPath(path));
    path = path.parent_path();
  }
}

UntouchedFolder::~UntouchedFolder() {
  // Stops at the first folder that stays, since its parents are then not empty either.
  for (const std::string& folder : missing_) {
    std::error_code error;
    // remove() takes only an empty folder, so whatever was written there stays.
    if (!std::filesystem::remove(ToFilesystemPath(folder), error))
      return;
  }
}

}  // namespace player
