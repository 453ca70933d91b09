// Files as the host program uses them: inputs that may be pipes, outputs that appear under their
// final name only once complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace player {

// A failed file operation; error() is the system's error number.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& message, int error) : std::runtime_error(message), error_(error) {}
  int error() const { return error_; }

 private:
  int error_;
};

// The system's text for an error number.
std::string ErrorText(int error);

struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file at `path`, or nothing when there is none.
std::optional<FileIdentity> IdentifyPath(const std::string& path);

// What tells one state of a file from the next: another file under the name, a later write, a
// new size.
struct FileVersion {
  FileIdentity identity;
  std::int64_t modified = 0;  // in the system's own units
  std::uint64_t size = 0;
  bool operator==(const FileVersion&) const = default;
};
std::optional<FileVersion> VersionOfPath(const std::string& path);

// Paths in the program are text in the form the file calls here take. The standard library's
// paths, and the paths the host core library hands the module, have forms of their own on some
// systems (UTF-16, and the ANSI code page, on Windows).
std::filesystem::path ToFilesystemPath(const std::string& path);
std::string FromFilesystemPath(const std::filesystem::path& path);
std::string FromHostPath(const std::string& hostPath);
// A path in the form in which two spellings of one file compare equal as far as case goes: as it
// is where names are case-sensitive, folded to upper case on Windows, whose names ignore case.
std::string CaseFoldedPath(const std::string& path);
// A folder in the host core library's form; nothing when that form cannot spell it. Where the
// code page lacks a character of the name, the folder is made if missing, for its short name.
std::optional<std::string> ToHostFolder(const std::string& folder);

// Whether the file at `path` may be written by its permissions. A file that grants no one write
// permission counts as read-only even for an account that could override that.
bool IsWritableFile(const std::string& path);

enum class SeekOrigin { Begin, Current, End };

enum class PathKind { Absent, Regular, Directory, Other };
// What `path` names now; Other covers devices, pipes and sockets.
PathKind KindOfPath(const std::string& path);

class File {
 public:
  // Throws FileError naming the path.
  static File OpenForReading(const std::string& path);
  // An existing file written in place from its start: devices and pipes, never regular files.
  static File OpenExistingForWriting(const std::string& path);
  static File StandardInput();
  // A file without a name in the temporary folder, for data that only this process reads back;
  // it goes when closed. Throws FileError.
  static File Scratch();
  static File StandardOutput();

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Fills the buffer unless the input ends first; answers the bytes read. Waits on a pipe in
  // short slices, so an interrupt request ends the wait (the read then answers what it has).
  std::size_t Read(void* buffer, std::size_t length);
  void WriteAll(const void* data, std::size_t length);
  // Answers the new position.
  std::uint64_t Seek(std::int64_t offset, SeekOrigin origin);
  // Discards `length` bytes ahead, by seeking where the file allows it; answers the bytes
  // actually passed over (fewer only at the end of the input).
  std::uint64_t Skip(std::uint64_t length);
  // Gives the disk space of a range of a regular file back where the system can; the range then
  // reads as zeros. Nothing happens where it cannot.
  void Discard(std::uint64_t offset, std::uint64_t length);
  // Pushes written data to the device, so a rename that follows never exposes an empty file.
  void Sync();

  bool IsRegular() const;
  // A pipe or a socket: bytes that arrive in order until the writer closes its end.
  bool IsStream() const;
  bool IsTerminal() const;
  bool CanSeek() const;
  // The size of a regular file; nothing for pipes and devices.
  std::optional<std::uint64_t> Size() const;
  FileIdentity Identity() const;
  // The path for messages ("standard input" for the standard streams).
  const std::string& name() const { return name_; }

 private:
  friend class PendingOutput;
  File(int descriptor, std::string name, bool owned);
  [[noreturn]] void Fail(const char* what, int error) const;
  // The one part of giving the file up that differs between systems.
  void Close() noexcept;

  int descriptor_ = -1;
  std::string name_;
  bool owned_ = false;
  bool regular_ = false;
};

// How a pending output is kept until Commit.
enum class Staging {
  // A file without a name (O_TMPFILE), which no way of ending the program can leave behind;
  // a named one where the file system offers none.
  Unnamed,
  Named,  // a hidden name in the same folder
};

// A new output file, written in the folder of its final path and put onto that path by Commit.
// Until then an older file of the final name stays as it was; an output that is never committed
// is removed. A final path that is a symbolic link stays one: the file it leads to is replaced.
class PendingOutput {
 public:
  explicit PendingOutput(const std::string& finalPath);
  PendingOutput(const std::string& finalPath, Staging staging);
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput();

  File& file() { return file_; }
  // Empty while the output has no name.
  const std::string& temporaryPath() const { return temporaryPath_; }
  // The file the output will become, symbolic links followed.
  const std::string& targetPath() const { return targetPath_; }
  void Commit();

 private:
  void CreateUnnamed();
  void CreateNamed();
  void LinkInPlace();

  std::string targetPath_;
  std::string temporaryPath_;
  int temporarySlot_ = -1;
  File file_;
  bool committed_ = false;
};

// Where a path leads once every symbolic link on its last component is followed; the path itself
// when it is no link. The result need not exist (a link may lead to a file not yet made).
std::string FollowLinks(const std::string& path);

}  // namespace player
