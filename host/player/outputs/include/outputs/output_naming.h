// Where the output of an input goes when the command line does not name it.
#pragma once

#include <optional>
#include <string>

namespace player {

// The input's name with its extension replaced by `extension` (no dot), beside the input or in
// `folder` when one is given.
std::string OutputPathFor(const std::string& input, const std::string& extension,
                          const std::optional<std::string>& folder = std::nullopt);

// `name` inside `folder`, spelt the system's way.
std::string PathInFolder(const std::string& folder, const std::string& name);
// The folder part of a path; empty for a bare name.
std::string ParentFolder(const std::string& path);

// Whether the path ends in a separator, which makes it name a folder whether or not one exists.
bool NamesFolder(const std::string& path);

// Makes the folder and any missing parents. Throws FileError naming the first that cannot be made.
void CreateFolders(const std::string& folder);

// One spelling per file for comparing outputs: absolute, with "." and ".." resolved, and in one
// case where the system ignores case in names.
std::string NormalisedPath(const std::string& path);

}  // namespace player
