// The profile file on disk: read whole in one go, replaced whole in one rename.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Larger files are not settings files; refusing them keeps a reader's memory bounded.
inline constexpr std::size_t kMaxProfileFileSize = std::size_t{64} << 20;

enum class ProfileFileState { Read, Missing, Unreadable };

struct ProfileFile {
  ProfileFileState state = ProfileFileState::Missing;
  std::string text;
};

// Anything but a regular file (a folder, a pipe, a device) is Unreadable, so a reader never
// blocks or runs on without end.
ProfileFile ReadProfileFile(const char* path);

// Writes a temporary file beside `path`, flushes it to disk and renames it over `path`: the old
// file stays whole until the new one is complete. No temporary file outlives a failure.
bool ReplaceProfileFile(const char* path, std::string_view bytes);

}  // namespace platform
