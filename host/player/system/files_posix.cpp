/*
 * Carries out the calls of system/files.h on POSIX descriptors, with Linux extensions for scratch
 * files and holes. A File looks up once, when made, whether its descriptor is a regular file; that
 * decides whether Read waits with poll and whether Discard and Sync do anything. Failed opens,
 * reads, writes and seeks are thrown as FileError with the errno value, while questions about a
 * path answer nothing or Absent instead. Path conversions hand their text through, as paths have
 * one form here.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "system/files.h"
#include "system/interrupt.h"

namespace player {
namespace {

// The longest a read sleeps before it looks for an interrupt request again.
constexpr int kPipeWaitMilliseconds = 200;

}  // namespace

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU form answers a pointer that may or may not be the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

std::optional<FileIdentity> IdentifyPath(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link and the file it leads to have the same identity.
  if (stat(path.c_str(), &info) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileVersion> VersionOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return std::nullopt;
  // The time is joined into nanoseconds, so writes within one second can be told apart: 2 s and 5
  // ns give 2000000005.
  return FileVersion{
      {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)},
      static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
      static_cast<std::uint64_t>(info.st_size)};
}

std::filesystem::path ToFilesystemPath(const std::string& path) {
  return std::filesystem::path(path);
}

std::string FromFilesystemPath(const std::filesystem::path& path) {
  return path.string();
}

std::string FromHostPath(const std::string& hostPath) {
  return hostPath;
}

std::string CaseFoldedPath(const std::string& path) {
  return path;
}

std::optional<std::string> ToHostFolder(const std::string& folder) {
  return folder;
}

bool IsWritableFile(const std::string& path) {
  struct stat info {};
  // The mask covers the write bits of owner, group and others. access alone would let root pass
  // for a file of mode 0444.
  return stat(path.c_str(), &info) == 0 && (info.st_mode & 0222) != 0 &&
         access(path.c_str(), W_OK) == 0;
}

PathKind KindOfPath(const std::string& path) {
  struct stat info {};
  // Any failure of stat counts as Absent, a folder that may not be searched included.
  if (stat(path.c_str(), &info) != 0)
    return PathKind::Absent;
  if (S_ISREG(info.st_mode))
    return PathKind::Regular;
  return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

File::File(int descriptor, std::string name, bool owned)
    : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {
  struct stat info {};
  // A descriptor that is negative or cannot be queried counts as not regular.
  regular_ = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

// Standard streams are borrowed, not owned, so only a file this object opened is closed.
void File::Close() noexcept {
  if (owned_ && descriptor_ >= 0)
    close(descriptor_);
  // Makes a second Close do nothing, as when the destructor runs after a move.
  descriptor_ = -1;
  owned_ = false;
}

File File::OpenForReading(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    // Kept at once, since building the message may change errno.
    int error = errno;
    throw FileError("cannot open " + path + ": " + ErrorText(error), error);
  }
  File file(descriptor, path, true);
  struct stat info {};
  // open accepts a folder for reading and only read would fail, so it is refused here. The File
  // already owns the descriptor and closes it as the exception leaves.
  if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw FileError("cannot read " + path + ": " + ErrorText(EISDIR), EISDIR);
  }
  return file;
}

File File::OpenExistingForWriting(const std::string& path) {
  // Without O_CREAT and O_TRUNC a missing path is an error and existing content stays. O_NOCTTY
  // keeps a terminal opened here from becoming the controlling one.
  int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    int error = errno;
    throw FileError("cannot open " + path + ": " + ErrorText(error), error);
  }
  return File(descriptor, path, true);
}

File File::Scratch() {
  const char* variable = std::getenv("TMPDIR");
  const std::string folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
  // O_TMPFILE takes the folder, not a file name. Where it fails, a named file is made below and
  // its name removed.
  int descriptor = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0) {
    std::string pattern = folder + "/rorovidu-scratch.XXXXXX";
    // mkostemp writes the chosen name over the X's, so it needs a writable, NUL-terminated copy.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor = mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0) {
      int error = errno;
      throw FileError("cannot create a scratch file in " + folder + ": " + ErrorText(error), error);
    }
    // The data stays reachable through the descriptor, and the system frees it on close, even if
    // the process is killed.
    unlink(name.data());
  }
  return File(descriptor, "a scratch file", true);
}

File File::StandardInput() {
  return File(STDIN_FILENO, "standard input", false);
}
File File::StandardOutput() {
  return File(STDOUT_FILENO, "standard output", false);
}

void File::Fail(const char* what, int error) const {
  throw FileError(std::string("cannot ") + what + " " + name_ + ": " + ErrorText(error), error);
}

// Loops because read may answer less than was asked, as pipes often do. A short count therefore
// means the end of the input or an interrupt request. An error throws, and the count read so far
// is not answered.
std::size_t File::Read(void* buffer, std::size_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    if (!regular_) {
      pollfd wait{descriptor_, POLLIN, 0};
      // poll also wakes when the writer closes its end; read then answers 0 and the loop ends.
      int ready = poll(&wait, 1, kPipeWaitMilliseconds);
      // Looked at even when data is ready, so a steady writer cannot hold off an interrupt.
      if (InterruptRequested())
        break;
      if (ready == 0 || (ready < 0 && errno == EINTR))
        continue;
    }
    ssize_t got = read(descriptor_, bytes + done, length - done);
    if (got < 0) {
      if (errno == EINTR) {
        if (InterruptRequested())
          break;
        continue;
      }
      Fail("read", errno);
    }
    if (got == 0)
      break;
    done += static_cast<std::size_t>(got);
  }
  return done;
}

void File::WriteAll(const void* data, std::size_t length) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  // write may take part of the data; the rest goes in the next round. A signal repeats the call
  // without asking for an interrupt request.
  while (length > 0) {
    ssize_t put = write(descriptor_, bytes, length);
    if (put < 0) {
      if (errno == EINTR)
        continue;
      Fail("write", errno);
    }
    bytes += put;
    length -= static_cast<std::size_t>(put);
  }
}

std::uint64_t File::Seek(std::int64_t offset, SeekOrigin origin) {
  int whence = origin == SeekOrigin::Begin ? SEEK_SET
               : origin == SeekOrigin::End ? SEEK_END
                                           : SEEK_CUR;
  off_t position = lseek(descriptor_, static_cast<off_t>(offset), whence);
  if (position < 0)
    Fail("seek in", errno);
  return static_cast<std::uint64_t>(position);
}

void File::Discard(std::uint64_t offset, std::uint64_t length) {
  if (IsRegular()) {
    // KEEP_SIZE must go with PUNCH_HOLE. The result is not looked at: on failure the range keeps
    // its space and content.
    fallocate(descriptor_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
              static_cast<off_t>(length));
  }
}

void File::Sync() {
  // Pipes and terminals are passed over, since fdatasync fails on them.
  if (IsRegular() && fdatasync(descriptor_) != 0)
    Fail("write", errno);
}

bool File::IsRegular() const {
  return regular_;
}

bool File::CanSeek() const {
  // A move by 0 from the current position changes nothing but fails on a pipe.
  return lseek(descriptor_, 0, SEEK_CUR) >= 0;
}

bool File::IsStream() const {
  struct stat info {};
  return fstat(descriptor_, &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISSOCK(info.st_mode));
}

bool File::IsTerminal() const {
  return isatty(descriptor_) == 1;
}

std::optional<std::uint64_t> File::Size() const {
  struct stat info {};
  if (fstat(descriptor_, &info) != 0 || !S_ISREG(info.st_mode))
    return std::nullopt;
  return static_cast<std::uint64_t>(info.st_size);
}

FileIdentity File::Identity() const {
  struct stat info {};
  // A failed query gives the identity with device and inode 0.
  if (fstat(descriptor_, &info) != 0)
    return {};
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace player
