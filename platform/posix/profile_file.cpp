/*
 * Reads a whole profile file into memory under a size cap, and replaces one without ever writing
 * into it. A replacement goes to a temporary file in the same folder, is synced and closed, and is
 * then renamed over the target, so a reader opening the path finds either the old content or the
 * new. The order of those steps matters, and a failure up to the rename removes the temporary and
 * leaves the target as it was.
 */
#include "profile_file.h"

#if !defined(_WIN32)

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace platform {
namespace {

// Owns one descriptor; a negative number means none.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Reports the result of closing, which the destructor drops. The member is cleared first so that
  // the destructor cannot close the same number again after it has been reused.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

bool ReadAll(int fd, std::string& text) {
  char chunk[65536];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0)
      return false;
    if (got == 0)
      return true;
    // Checked on every chunk because the file may have grown since its size was taken.
    if (text.size() + static_cast<std::size_t>(got) > kMaxProfileFileSize)
      return false;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// A write may take fewer bytes than asked, so the loop continues with the rest.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(fd, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR)
      continue;
    if (put <= 0)
      return false;
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
  return true;
}

// Keeps the trailing slash, so "a/b.ini" gives "a/" and a bare name gives an empty string.
std::string FolderOf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

// Beside the file, hidden, named after it; the name part is capped so the temporary name fits
// wherever the file's own name does.
std::string TemporaryName(std::string_view path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const std::string folder = FolderOf(path);
  const std::string_view name = path.substr(folder.size()).substr(0, 200);
  const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".%lx%x%x", static_cast<unsigned long>(ticks),
                static_cast<unsigned>(::getpid()), counter.fetch_add(1) + attempt);
  return folder + "." + std::string(name) + suffix;
}

int CreateTemporary(std::string_view path, std::string& tempPath) {
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    tempPath = TemporaryName(path, attempt);
    // Mode 0666 lets the umask decide for a new file, as for any file the user creates.
    const int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // O_EXCL makes a name already in use fail with EEXIST; only that is worth another name.
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  return -1;
}

void SyncFolder(const std::string& folder) {
  FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY));
  if (fd.valid())
    ::fsync(fd.get());
}

}  // namespace

ProfileFile ReadProfileFile(const char* path) {
  ProfileFile file;
  // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; the regular-file test below
  // then rejects it.
  FileDescriptor fd(::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!fd.valid()) {
    file.state = (errno == ENOENT || errno == ENOTDIR) ? ProfileFileState::Missing
                                                       : ProfileFileState::Unreadable;
    return file;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode) ||
      static_cast<std::size_t>(info.st_size) > kMaxProfileFileSize) {
    file.state = ProfileFileState::Unreadable;
    return file;
  }
  file.text.reserve(static_cast<std::size_t>(info.st_size));
  if (!ReadAll(fd.get(), file.text)) {
    // Drops the part already read, so an unreadable file never shows partial text.
    file.text.clear();
    file.state = ProfileFileState::Unreadable;
    return file;
  }
  file.state = ProfileFileState::Read;
  return file;
}

bool ReplaceProfileFile(const char* path, std::string_view bytes) {
  std::string tempPath;
  FileDescriptor fd(CreateTemporary(path, tempPath));
  if (!fd.valid())
    return false;
  struct stat old {};
  // An existing file passes its permission bits to the replacement; when stat fails, the umask's
  // choice stands.
  bool done = ::stat(path, &old) != 0 || ::fchmod(fd.get(), old.st_mode & 07777) == 0;
  // The data is synced before the rename, so a crash should not leave the name on unwritten
  // content.
  done = done && WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0;
  // Close stands first so that it runs even after an earlier failure.
  done = fd.Close() && done;
  done = done && ::rename(tempPath.c_str(), path) == 0;
  if (!done) {
    ::unlink(tempPath.c_str());
    return false;
  }
  // Makes the rename itself durable; its outcome does not change the answer, as the new file is
  // already in place.
  SyncFolder(FolderOf(path));
  return true;
}

}  // namespace platform

#endif
