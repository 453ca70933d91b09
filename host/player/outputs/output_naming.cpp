/*
 * Derives and compares output paths, converting between the program's strings and filesystem paths
 * at each step. Most of the work is on the spelling of paths alone; CreateFolders is what changes
 * the disk.
 */
#include "outputs/output_naming.h"

#include <filesystem>

#include "system/files.h"

namespace player {

std::string OutputPathFor(const std::string& input, const std::string& extension,
                          const std::optional<std::string>& folder) {
  const std::filesystem::path path = ToFilesystemPath(input);
  std::string name = FromFilesystemPath(path.filename());
  // A leading dot starts a hidden name, not an extension.
  auto dot = name.find_last_of('.');
  // "song.tar.gz" loses just ".gz", while ".hidden" keeps its whole name and gains the new
  // extension.
  if (dot != std::string::npos && dot > 0)
    name.resize(dot);
  name += "." + extension;
  std::filesystem::path output =
      (folder ? ToFilesystemPath(*folder) : path.parent_path()) / ToFilesystemPath(name);
  // The join uses the system's separator; on Windows an input named with "/" would otherwise
  // give "music/album\01 song.ogg", so the whole name is spelt the system's way.
  return FromFilesystemPath(output.make_preferred());
}

std::string PathInFolder(const std::string& folder, const std::string& name) {
  // Joining with an absolute name discards the folder, so the name should be relative.
  std::filesystem::path joined = ToFilesystemPath(folder) / ToFilesystemPath(name);
  return FromFilesystemPath(joined.make_preferred());
}

std::string ParentFolder(const std::string& path) {
  return FromFilesystemPath(ToFilesystemPath(path).parent_path());
}

bool NamesFolder(const std::string& path) {
  // Calling back() on an empty string is undefined.
  if (path.empty())
    return false;
  const char last = path.back();
  return last == '/' || last == static_cast<char>(std::filesystem::path::preferred_separator);
}

void CreateFolders(const std::string& folder) {
  std::error_code error;
  std::filesystem::create_directories(ToFilesystemPath(folder), error);
  // An existing folder is no error to create_directories, so the kind of the path decides whether
  // a usable folder is there.
  if (error || KindOfPath(folder) != PathKind::Directory) {
    throw FileError("cannot create the folder " + folder + ": " +
                        (error ? error.message() : std::string("a file has that name")),
                    error.value());
  }
}

std::string NormalisedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path given = ToFilesystemPath(path);
  // If the absolute path cannot be had, the given spelling is normalised instead. Normalising is
  // purely textual: "a/../b.ogg" matches "b.ogg", but symbolic links are not resolved.
  auto absolute = std::filesystem::absolute(given, error);
  return CaseFoldedPath(FromFilesystemPath((error ? given : absolute).lexically_normal()));
}

}  // namespace player
