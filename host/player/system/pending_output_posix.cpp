// The output that appears under its name only once it is whole: an unnamed file linked in at the
// end where the system has them, else a hidden name renamed onto the target.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "system/files.h"
#include "system/interrupt.h"

namespace player {
namespace {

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

std::string DescriptorPath(int descriptor) {
  return "/proc/self/fd/" + std::to_string(descriptor);
}

// The passing name of a replacement: ".NAME.PID-N.new", so that a later run can tell whether the
// program that made it is still alive.
std::string ReplacementName(const std::string& target, int attempt) {
  return FolderOf(target) + "/." + NameOf(target) + "." + std::to_string(getpid()) + "-" +
         std::to_string(attempt) + ".new";
}

// Passing names left by a program killed while it replaced `target`.
void RemoveStrayReplacements(const std::string& target) {
  const std::string prefix = "." + NameOf(target) + ".";
  DIR* folder = opendir(FolderOf(target).c_str());
  if (folder == nullptr)
    return;
  while (const dirent* entry = readdir(folder)) {
    std::string name = entry->d_name;
    if (name.size() <= prefix.size() + 4 || name.rfind(prefix, 0) != 0 ||
        name.substr(name.size() - 4) != ".new")
      continue;
    std::string middle = name.substr(prefix.size(), name.size() - prefix.size() - 4);
    auto dash = middle.find('-');
    if (dash == std::string::npos || dash == 0 ||
        middle.find_first_not_of("0123456789-") != std::string::npos)
      continue;
    const long pid = std::strtol(middle.substr(0, dash).c_str(), nullptr, 10);
    if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
      unlinkat(dirfd(folder), entry->d_name, 0);
  }
  closedir(folder);
}

}  // namespace

std::string FollowLinks(const std::string& path) {
  std::string current = path;
  // The system's own limit on links in a row; past it, a loop.
  for (int hops = 0; hops < 40; ++hops) {
    struct stat info {};
    if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
      return current;
    std::vector<char> target(PATH_MAX + 1);
    ssize_t length = readlink(current.c_str(), target.data(), target.size() - 1);
    if (length < 0)
      return current;
    std::string next(target.data(), static_cast<std::size_t>(length));
    current = next.front() == '/' ? next : FolderOf(current) + "/" + next;
  }
  throw FileError("cannot create " + path + ": " + ErrorText(ELOOP), ELOOP);
}

PendingOutput::PendingOutput(const std::string& finalPath)
    : PendingOutput(finalPath, Staging::Unnamed) {}

PendingOutput::PendingOutput(const std::string& finalPath, Staging staging)
    : targetPath_(FollowLinks(finalPath)), file_(-1, finalPath, false) {
  if (staging == Staging::Unnamed)
    CreateUnnamed();
  if (file_.descriptor_ < 0)
    CreateNamed();
}

void PendingOutput::CreateUnnamed() {
  int descriptor =
      open(FolderOf(targetPath_).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
  if (descriptor < 0)
    return;
  // The file gets its name through /proc; without it there is no way to name it later.
  if (access(DescriptorPath(descriptor).c_str(), F_OK) != 0) {
    close(descriptor);
    return;
  }
  file_ = File(descriptor, file_.name_, true);
  RemoveStrayReplacements(targetPath_);
}

void PendingOutput::CreateNamed() {
  std::string pattern = FolderOf(targetPath_) + "/." + NameOf(targetPath_) + ".XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  int descriptor = mkostemp(name.data(), O_CLOEXEC);
  if (descriptor < 0) {
    int error = errno;
    throw FileError("cannot create " + file_.name_ + ": " + ErrorText(error), error);
  }
  temporaryPath_ = name.data();
  temporarySlot_ = RegisterTemporaryFile(temporaryPath_.c_str());
  file_ = File(descriptor, file_.name_, true);
}

PendingOutput::~PendingOutput() {
  if (!committed_ && !temporaryPath_.empty())
    unlink(temporaryPath_.c_str());
  ForgetTemporaryFile(temporarySlot_);
}

// linkat gives an unnamed file a name but never replaces one. Replacing therefore links it under
// a passing name first and renames that onto the target: the passing name, registered for the
// signal handler, can outlive the program only when it is killed outright between the two steps,
// and the next output of that name removes it.
void PendingOutput::LinkInPlace() {
  const std::string source = DescriptorPath(file_.descriptor_);
  if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, targetPath_.c_str(), AT_SYMLINK_FOLLOW) == 0)
    return;
  if (errno != EEXIST)
    file_.Fail("write", errno);
  for (int attempt = 0;; ++attempt) {
    temporaryPath_ = ReplacementName(targetPath_, attempt);
    temporarySlot_ = RegisterTemporaryFile(temporaryPath_.c_str());
    if (linkat(AT_FDCWD, source.c_str(), AT_FDCWD, temporaryPath_.c_str(), AT_SYMLINK_FOLLOW) == 0)
      break;
    int error = errno;
    ForgetTemporaryFile(temporarySlot_);
    temporaryPath_.clear();
    if (error != EEXIST || attempt == 100)
      file_.Fail("write", error);
  }
  if (rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0)
    file_.Fail("write", errno);
  temporaryPath_.clear();
  ForgetTemporaryFile(temporarySlot_);
  temporarySlot_ = -1;
}

void PendingOutput::Commit() {
  file_.Sync();
  // A file that is replaced keeps its mode; a new one gets what the umask allows.
  struct stat existing {};
  mode_t mode =
      stat(targetPath_.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0666 & ~ProcessUmask();
  if (fchmod(file_.descriptor_, mode) != 0)
    file_.Fail("write", errno);
  if (temporaryPath_.empty()) {
    LinkInPlace();
  } else if (rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
    file_.Fail("write", errno);
  }
  committed_ = true;
}

}  // namespace player
