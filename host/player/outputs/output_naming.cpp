#include "outputs/output_naming.h"

#include <filesystem>

namespace player {

std::string OutputPathFor(const std::string& input, const std::string& extension,
                          const std::optional<std::string>& folder) {
  std::filesystem::path path(input);
  std::string name = path.filename().string();
  // A leading dot starts a hidden name, not an extension.
  auto dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0)
    name.resize(dot);
  name += "." + extension;
  if (folder)
    return (std::filesystem::path(*folder) / name).string();
  return (path.parent_path() / name).string();
}

std::string NormalisedPath(const std::string& path) {
  std::error_code error;
  auto absolute = std::filesystem::absolute(path, error);
  return (error ? std::filesystem::path(path) : absolute).lexically_normal().string();
}

}  // namespace player
