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
  if (dot != std::string::npos && dot > 0)
    name.resize(dot);
  name += "." + extension;
  if (folder)
    return FromFilesystemPath(ToFilesystemPath(*folder) / ToFilesystemPath(name));
  return FromFilesystemPath(path.parent_path() / ToFilesystemPath(name));
}

std::string NormalisedPath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path given = ToFilesystemPath(path);
  auto absolute = std::filesystem::absolute(given, error);
  return CaseFoldedPath(FromFilesystemPath((error ? given : absolute).lexically_normal()));
}

}  // namespace player
