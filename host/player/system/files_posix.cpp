#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <vector>

#include "system/files.h"
#include "system/interrupt.h"

namespace player {
namespace {

constexpr int kPipeWaitMilliseconds = 200;

// mkstemp makes its file private; a finished output should get the mode any new file gets. The
// mask is read from /proc, because asking umask() means changing it for a moment under the feet
// of other threads.
mode_t ProcessUmask() {
  static const mode_t mask = [] {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
      if (line.rfind("Umask:", 0) == 0)
        return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
    }
    mode_t old = umask(022);
    umask(old);
    return old;
  }();
  return mask;
}

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::string ErrorText(int error) {
  char buffer[256];
  // The GNU form answers a pointer that may or may not be the buffer.
  return strerror_r(error, buffer, sizeof buffer);
}

std::optional<FileIdentity> IdentifyPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return std::nullopt;
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

std::optional<FileVersion> VersionOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return std::nullopt;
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

PathKind KindOfPath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0)
    return PathKind::Absent;
  if (S_ISREG(info.st_mode))
    return PathKind::Regular;
  return S_ISDIR(info.st_mode) ? PathKind::Directory : PathKind::Other;
}

File::File(int descriptor, std::string name, bool owned)
    : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {
  struct stat info {};
  regular_ = descriptor >= 0 && fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

File::File(File&& other) noexcept
    : descriptor_(other.descriptor_),
      name_(std::move(other.name_)),
      owned_(other.owned_),
      regular_(other.regular_) {
  other.descriptor_ = -1;
  other.owned_ = false;
}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (owned_ && descriptor_ >= 0)
      close(descriptor_);
    descriptor_ = other.descriptor_;
    name_ = std::move(other.name_);
    owned_ = other.owned_;
    regular_ = other.regular_;
    other.descriptor_ = -1;
    other.owned_ = false;
  }
  return *this;
}

File::~File() {
  if (owned_ && descriptor_ >= 0)
    close(descriptor_);
}

File File::OpenForReading(const std::string& path) {
  int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    int error = errno;
    throw FileError("cannot open " + path + ": " + ErrorText(error), error);
  }
  File file(descriptor, path, true);
  struct stat info {};
  if (fstat(descriptor, &info) == 0 && S_ISDIR(info.st_mode)) {
    throw FileError("cannot read " + path + ": " + ErrorText(EISDIR), EISDIR);
  }
  return file;
}

File File::OpenExistingForWriting(const std::string& path) {
  int descriptor = open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
  if (descriptor < 0) {
    int error = errno;
    throw FileError("cannot open " + path + ": " + ErrorText(error), error);
  }
  return File(descriptor, path, true);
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

std::size_t File::Read(void* buffer, std::size_t length) {
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    if (!regular_) {
      pollfd wait{descriptor_, POLLIN, 0};
      int ready = poll(&wait, 1, kPipeWaitMilliseconds);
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

void File::Sync() {
  if (IsRegular() && fdatasync(descriptor_) != 0)
    Fail("write", errno);
}

bool File::IsRegular() const {
  return regular_;
}

bool File::CanSeek() const {
  return lseek(descriptor_, 0, SEEK_CUR) >= 0;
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
  if (fstat(descriptor_, &info) != 0)
    return {};
  return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                      static_cast<std::uint64_t>(info.st_ino)};
}

PendingOutput::PendingOutput(const std::string& finalPath)
    : finalPath_(finalPath), file_(-1, finalPath, false) {
  std::string pattern = FolderOf(finalPath) + "/." + NameOf(finalPath) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) {
    int error = errno;
    throw FileError("cannot create " + finalPath + ": " + ErrorText(error), error);
  }
  temporaryPath_ = name.data();
  file_ = File(descriptor, finalPath, true);
}

PendingOutput::~PendingOutput() {
  if (!committed_ && !temporaryPath_.empty())
    unlink(temporaryPath_.c_str());
}

void PendingOutput::Commit() {
  file_.Sync();
  // A file that is replaced keeps its mode; a new one gets what the umask allows.
  struct stat existing {};
  mode_t mode =
      stat(finalPath_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~ProcessUmask();
  if (fchmod(file_.descriptor_, mode) != 0)
    file_.Fail("write", errno);
  if (rename(temporaryPath_.c_str(), finalPath_.c_str()) != 0)
    file_.Fail("write", errno);
  committed_ = true;
}

}  // namespace player
