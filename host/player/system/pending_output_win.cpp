// The output that appears under its name only once it is whole: Windows has no file without a
// name, so it is written under a hidden one and moved onto the target at the end.
#include <windows.h>

#include <atomic>
#include <string>

#include "files_win.h"
#include "system/files.h"
#include "system/interrupt.h"
#include "utf16_win.h"

namespace player {
namespace {

constexpr int kTemporaryNameTries = 100;

std::string::size_type LastSeparator(const std::string& path) {
  return path.find_last_of("/\\");
}

std::string FolderOf(const std::string& path) {
  auto separator = LastSeparator(path);
  if (separator == std::string::npos)
    return ".";
  return separator == 0 ? path.substr(0, 1) : path.substr(0, separator);
}

std::string NameOf(const std::string& path) {
  auto separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

// Enough to keep the names of outputs written side by side apart; CREATE_NEW settles the rest.
std::string TemporarySuffix() {
  static std::atomic<unsigned> counter{0};
  const unsigned value =
      GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (counter++ * 40503u);
  constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string suffix;
  unsigned rest = value;
  for (int i = 0; i < 6; ++i) {
    suffix.push_back(kLetters[rest % 36]);
    rest /= 36;
  }
  return suffix;
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  // Symbolic links need a privilege on Windows and are rare; one given as output is replaced like
  // a file there.
  return path;
}

PendingOutput::PendingOutput(const std::string& finalPath)
    : PendingOutput(finalPath, Staging::Named) {}

// Windows has no file without a name; the hidden name is the only staging there is.
PendingOutput::PendingOutput(const std::string& finalPath, Staging)
    : targetPath_(finalPath), file_(-1, finalPath, false) {
  const std::string stem = FolderOf(finalPath) + "\\" + NameOf(finalPath) + ".";
  for (int attempt = 0; attempt < kTemporaryNameTries; ++attempt) {
    const std::string candidate = stem + TemporarySuffix() + ".tmp";
    HANDLE handle = CreateFileW(WideFromUtf8(candidate).c_str(), GENERIC_READ | GENERIC_WRITE,
                                FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS)
        continue;
      FailOn("create", finalPath, error);
    }
    temporaryPath_ = candidate;
    file_ = File(DescriptorFor(handle, "create", finalPath), finalPath, true);
    // Delete sharing lets the console handler remove the name of a file still being written.
    temporarySlot_ = RegisterTemporaryFile(temporaryPath_.c_str());
    return;
  }
  FailOn("create", finalPath, ERROR_FILE_EXISTS);
}

PendingOutput::~PendingOutput() {
  if (committed_ || temporaryPath_.empty())
    return;
  ForgetTemporaryFile(temporarySlot_);
  file_ = File(-1, targetPath_, false);
  DeleteFileW(WideFromUtf8(temporaryPath_).c_str());
}

void PendingOutput::Commit() {
  file_.Sync();
  // Closed before the move, so that nothing of the program holds the finished file.
  file_ = File(-1, targetPath_, false);
  // Windows replaces no read-only file, where POSIX systems ask only the folder; the program has
  // decided by now that this one may be replaced (--force).
  const std::wstring target = WideFromUtf8(targetPath_);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  const bool readOnly =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  if (readOnly)
    SetFileAttributesW(target.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
  if (!MoveFileExW(WideFromUtf8(temporaryPath_).c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    const DWORD error = GetLastError();
    if (readOnly)
      SetFileAttributesW(target.c_str(), attributes);
    FailOn("write", targetPath_, error);
  }
  // A file that is replaced keeps its protection, as on the other systems.
  if (readOnly)
    SetFileAttributesW(target.c_str(),
                       GetFileAttributesW(target.c_str()) | FILE_ATTRIBUTE_READONLY);
  ForgetTemporaryFile(temporarySlot_);
  committed_ = true;
}

}  // namespace player
