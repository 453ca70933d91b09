/*
 * Carries out the calls of system/files.h on Windows. A File keeps a CRT descriptor, but reading,
 * writing and seeking go to the Win32 handle beneath it, which HandleOf looks up. Paths are UTF-8
 * in the program and become UTF-16 where a system call takes them; the host library's form is the
 * ANSI code page. Openers get a handle and give it to DescriptorFor, after which closing the
 * descriptor closes both. Failures leave through FailOn as FileError with the Windows error code,
 * while questions about a path answer nothing or Absent.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shlobj.h>

#include <atomic>
#include <vector>

#include "files_win.h"
#include "system/files.h"
#include "system/interrupt.h"
#include "utf16_win.h"

namespace player {
namespace {

// How long a read waits on an empty pipe before it looks for an interrupt request again.
constexpr DWORD kPipePollMilliseconds = 20;

// The handle still belongs to the descriptor, so callers must not close it. A negative descriptor
// is caught first, because the CRT treats it as an invalid parameter.
HANDLE HandleOf(int descriptor) {
  return descriptor < 0 ? INVALID_HANDLE_VALUE
                        : reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
}

// Windows answers a directory opened for reading with "access denied", which sends the user
// looking in the wrong place.
constexpr DWORD kIsFolderError = ERROR_DIRECTORY;

// Opens for asking what the path is, without reading or writing it; folders included.
HANDLE OpenForQuery(const std::string& path) {
  // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Full sharing lets other
  // programs go on using the file while it is queried.
  return CreateFileW(WideFromUtf8(path).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Takes an invalid handle too, so a QueryHandle can be passed on without checking whether its open
// succeeded.
std::optional<BY_HANDLE_FILE_INFORMATION> InformationOf(HANDLE handle) {
  BY_HANDLE_FILE_INFORMATION information{};
  if (handle == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(handle, &information))
    return std::nullopt;
  return information;
}

// The volume's serial number stands as the device and the file index as the inode.
FileIdentity IdentityFrom(const BY_HANDLE_FILE_INFORMATION& information) {
  return FileIdentity{
      information.dwVolumeSerialNumber,
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
}

std::uint64_t Join(DWORD high, DWORD low) {
  // Widened before the shift, as a 32-bit value cannot be shifted by 32. High 1 and low 2 give
  // 0x100000002.
  return (static_cast<std::uint64_t>(high) << 32) | low;
}

// Keeps a query handle open for one scope. Copying is ruled out because two copies would close the
// same handle; get() answers INVALID_HANDLE_VALUE when the open failed.
class QueryHandle {
 public:
  explicit QueryHandle(const std::string& path) : handle_(OpenForQuery(path)) {}
  ~QueryHandle() {
    if (handle_ != INVALID_HANDLE_VALUE)
      CloseHandle(handle_);
  }
  QueryHandle(const QueryHandle&) = delete;
  QueryHandle& operator=(const QueryHandle&) = delete;
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The text in the ANSI code page, when it has every character of it.
std::optional<std::string> AnsiSpelling(const std::wstring& wide) {
  // WideCharToMultiByte fails on a length of 0, which would look like text that cannot be spelled.
  if (wide.empty())
    return std::string();
  const int size = static_cast<int>(wide.size());
  // With UTF-8 as the code page, the call below refuses the pointer to lossy, and no check for
  // missing characters is needed.
  if (GetACP() == CP_UTF8)
    return Utf8FromWide(wide);
  BOOL lossy = FALSE;
  // The first call measures and sets lossy if a character had to be replaced. WC_NO_BEST_FIT_CHARS
  // keeps Windows from quietly choosing a similar letter, which would name another file.
  const int length = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, nullptr,
                                         0, nullptr, &lossy);
  if (length == 0 || lossy)
    return std::nullopt;
  std::string ansi(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), size, ansi.data(), length, nullptr,
                      nullptr);
  return ansi;
}

}  // namespace

// The code comes in as an argument, so a caller's GetLastError() is read before the message is put
// together.
[[noreturn]] void FailOn(const std::string& what, const std::string& path, DWORD error) {
  throw FileError("cannot " + what + " " + path + ": " + ErrorText(static_cast<int>(error)),
                  static_cast<int>(error));
}

// Takes over the handle in either case: on success it is closed with the descriptor, on failure it
// is closed here. Callers must not close it themselves. _O_BINARY keeps the CRT from translating
// line ends.
int DescriptorFor(HANDLE handle, const std::string& what, const std::string& path) {
  int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(handle);
    FailOn(what, path, ERROR_TOO_MANY_OPEN_FILES);
  }
  return descriptor;
}

std::string ErrorText(int error) {
  return SystemErrorText(static_cast<unsigned long>(error));
}

std::optional<FileIdentity> IdentifyPath(const std::string& path) {
  QueryHandle handle(path);
  auto information = InformationOf(handle.get());
  if (!information)
    return std::nullopt;
  return IdentityFrom(*information);
}

std::optional<FileVersion> VersionOfPath(const std::string& path) {
  QueryHandle handle(path);
  auto information = InformationOf(handle.get());
  if (!information)
    return std::nullopt;
  // The write time stays in Windows units of 100 ns, so it is fit for comparing with another
  // version from this system, not with a POSIX time.
  return FileVersion{IdentityFrom(*information),
                     static_cast<std::int64_t>(Join(information->ftLastWriteTime.dwHighDateTime,
                                                    information->ftLastWriteTime.dwLowDateTime)),
                     Join(information->nFileSizeHigh, information->nFileSizeLow)};
}

std::filesystem::path ToFilesystemPath(const std::string& path) {
  return std::filesystem::path(WideFromUtf8(path));
}

std::string FromFilesystemPath(const std::filesystem::path& path) {
  return Utf8FromWide(path.wstring());
}

std::string FromHostPath(const std::string& hostPath) {
  // MultiByteToWideChar fails on a length of 0, so an empty path is answered here.
  if (hostPath.empty())
    return {};
  const int size = static_cast<int>(hostPath.size());
  // Called once to measure and once to fill. The length is given, so no terminator is counted.
  const int length = MultiByteToWideChar(CP_ACP, 0, hostPath.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, hostPath.data(), size, wide.data(), length);
  return Utf8FromWide(wide);
}

std::string CaseFoldedPath(const std::string& path) {
  std::wstring wide = WideFromUtf8(path);
  // Works in place and keeps the length: "Readme.txt" and "README.TXT" both become "README.TXT".
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Utf8FromWide(wide);
}

// Tries the folder's own spelling first and its short name second. Only the second way needs the
// folder to exist and may create it.
std::optional<std::string> ToHostFolder(const std::string& folder) {
  const std::wstring wide = WideFromUtf8(folder);
  if (auto ansi = AnsiSpelling(wide))
    return ansi;
  // Short names are made of the characters every code page has.
  std::vector<wchar_t> full(32768);
  // SHCreateDirectoryExW wants a full path, so a relative folder is completed first.
  if (GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr) == 0)
    return std::nullopt;
  // GetShortPathNameW needs an existing path. The result is not looked at, since an existing
  // folder is reported as an error too; if the folder is really missing, the next call fails.
  SHCreateDirectoryExW(nullptr, full.data(), nullptr);
  std::vector<wchar_t> shortName(32768);
  const DWORD length =
      GetShortPathNameW(full.data(), shortName.data(), static_cast<DWORD>(shortName.size()));
  // A length of at least the buffer's size is the size needed, not the length of a name.
  if (length == 0 || length >= shortName.size())
    return std::nullopt;
  // A volume without short names gives the long name back, so the spelling is checked again and
  // may still be nothing.
  return AnsiSpelling(std::wstring(shortName.data(), length));
}

bool IsWritableFile(const std::string& path) {
  // Goes by the read-only attribute alone; the account's access rights show when the file is
  // opened.
  const DWORD attributes = GetFileAttributesW(WideFromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) == 0;
}

PathKind KindOfPath(const std::string& path) {
  QueryHandle handle(path);
  // Any failure to open counts as Absent, not just a missing file.
  if (handle.get() == INVALID_HANDLE_VALUE)
    return PathKind::Absent;
  // Folders are of the disk type as well, so the attribute below tells them from files.
  if (GetFileType(handle.get()) != FILE_TYPE_DISK)
    return PathKind::Other;
  auto information = InformationOf(handle.get());
  if (information && (information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return PathKind::Directory;
  return PathKind::Regular;
}

File::File(int descriptor, std::string name, bool owned)
    : descriptor_(descriptor), name_(std::move(name)), owned_(owned) {
  HANDLE handle = HandleOf(descriptor);
  if (handle != INVALID_HANDLE_VALUE && GetFileType(handle) == FILE_TYPE_DISK) {
    auto information = InformationOf(handle);
    // A disk handle whose information cannot be had counts as regular.
    regular_ = !information || !(information->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
  }
}

// Standard streams are borrowed, not owned, so only a file this object opened is closed.
void File::Close() noexcept {
  // _close also closes the handle beneath, so there is no CloseHandle.
  if (owned_ && descriptor_ >= 0)
    _close(descriptor_);
  descriptor_ = -1;
  owned_ = false;
}

File File::OpenForReading(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, the folder bit too, so it is ruled out first. A
  // missing file then goes on to CreateFileW, which gives the error to report.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
    FailOn("read", path, kIsFolderError);
  // FILE_SHARE_DELETE lets other programs rename or delete the file while it is being read.
  HANDLE handle = CreateFileW(wide.c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    FailOn("open", path, GetLastError());
  return File(DescriptorFor(handle, "open", path), path, true);
}

File File::OpenExistingForWriting(const std::string& path) {
  // OPEN_EXISTING neither makes a missing file nor cuts an existing one.
  HANDLE handle =
      CreateFileW(WideFromUtf8(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE)
    FailOn("open", path, GetLastError());
  return File(DescriptorFor(handle, "open", path), path, true);
}

// The name is made exclusively: GetTempFileName's own file, opened again by name, would leave a
// moment in which another program could put something else there, and would outlive a run
// killed in between.
File File::Scratch() {
  std::vector<wchar_t> folder(MAX_PATH + 1);
  std::vector<wchar_t> name(MAX_PATH + 1);
  if (GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0)
    FailOn("create", "a scratch file", GetLastError());
  static std::atomic<unsigned> counter{0};
  // Mixes process, time and a count of calls so that runs start at different names; two that still
  // meet are parted by CREATE_NEW below.
  const unsigned start = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (counter++ << 20);
  // GetTempFileName forms names from 16 bits and makes no file when it is given them.
  for (unsigned attempt = 0; attempt < 0xFFFF; ++attempt) {
    // Stays within 1 to 65535, as 0 would make GetTempFileNameW pick a name and create the file. A
    // start of 65534 gives 65535, and the next attempt gives 1.
    const unsigned unique = (start + attempt) % 0xFFFF + 1;
    if (GetTempFileNameW(folder.data(), L"rro", unique, name.data()) == 0)
      FailOn("create", "a scratch file", GetLastError());
    // No sharing keeps others from opening the file, and FILE_FLAG_DELETE_ON_CLOSE removes it with
    // its last handle, even when the process is killed.
    HANDLE handle = CreateFileW(name.data(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle != INVALID_HANDLE_VALUE)
      return File(DescriptorFor(handle, "create", "a scratch file"), "a scratch file", true);
    const DWORD error = GetLastError();
    // A taken name leads to the next attempt; any other error would come back for each name, so it
    // ends the search.
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS)
      FailOn("create", "a scratch file", error);
  }
  FailOn("create", "a scratch file", ERROR_FILE_EXISTS);
}

File File::StandardInput() {
  return File(0, "standard input", false);
}
File File::StandardOutput() {
  return File(1, "standard output", false);
}

void File::Fail(const char* what, int error) const {
  FailOn(what, name_, static_cast<DWORD>(error));
}

// The handle's type decides how to wait: pipes are peeked at, character devices waited on in
// slices, and disk files read directly. The loop goes on until the buffer is full, the input ends
// or an interrupt is requested.
std::size_t File::Read(void* buffer, std::size_t length) {
  HANDLE handle = HandleOf(descriptor_);
  const DWORD type = GetFileType(handle);
  auto* bytes = static_cast<unsigned char*>(buffer);
  std::size_t done = 0;
  while (done < length) {
    // ReadFile counts in 32 bits, so one call asks for at most 1 GiB and the loop fetches the
    // rest.
    DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(length - done, 1u << 30));
    if (type == FILE_TYPE_PIPE) {
      // A blocking read on a pipe would not see Ctrl-C; wait for data in short slices instead.
      DWORD available = 0;
      if (PeekNamedPipe(handle, nullptr, 0, nullptr, &available, nullptr)) {
        if (available == 0) {
          // An interrupt is looked for when the pipe is empty; data already there is read first.
          if (InterruptRequested())
            break;
          Sleep(kPipePollMilliseconds);
          continue;
        }
        // Asking for no more than is there keeps ReadFile from blocking.
        wanted = std::min(wanted, available);
      } else if (const DWORD error = GetLastError();
                 error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF) {
        // The writer has closed its end, which is the end of the input and not an error.
        break;
      }
      // A pipe that cannot be looked into (Wine's view of a POSIX pipe) is read as data comes.
    } else if (type == FILE_TYPE_CHAR) {
      // A wait that fails goes on to ReadFile, which reports any error itself.
      const DWORD waited = WaitForSingleObject(handle, kPipePollMilliseconds);
      if (InterruptRequested())
        break;
      if (waited == WAIT_TIMEOUT)
        continue;
    }
    DWORD got = 0;
    if (!ReadFile(handle, bytes + done, wanted, &got, nullptr)) {
      const DWORD error = GetLastError();
      // The writer may also close between the peek and the read.
      if (error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF)
        break;
      Fail("read", static_cast<int>(error));
    }
    // Success without bytes is how ReadFile reports the end of a file.
    if (got == 0)
      break;
    done += got;
  }
  return done;
}

void File::WriteAll(const void* data, std::size_t length) {
  HANDLE handle = HandleOf(descriptor_);
  const auto* bytes = static_cast<const unsigned char*>(data);
  while (length > 0) {
    DWORD put = 0;
    // One call takes at most 1 GiB, so 3 GiB go out in three or more pieces.
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(length, 1u << 30));
    if (!WriteFile(handle, bytes, piece, &put, nullptr))
      Fail("write", static_cast<int>(GetLastError()));
    // Without this, a call that succeeds but takes nothing would repeat forever.
    if (put == 0)
      Fail("write", ERROR_WRITE_FAULT);
    bytes += put;
    length -= put;
  }
}

std::uint64_t File::Seek(std::int64_t offset, SeekOrigin origin) {
  HANDLE handle = HandleOf(descriptor_);
  // Windows moves the pointer of a pipe without complaint and without effect.
  if (GetFileType(handle) != FILE_TYPE_DISK)
    Fail("seek in", ERROR_SEEK_ON_DEVICE);
  const DWORD method = origin == SeekOrigin::Begin ? FILE_BEGIN
                       : origin == SeekOrigin::End ? FILE_END
                                                   : FILE_CURRENT;
  LARGE_INTEGER distance{};
  distance.QuadPart = offset;
  LARGE_INTEGER position{};
  if (!SetFilePointerEx(handle, distance, &position, method))
    Fail("seek in", static_cast<int>(GetLastError()));
  return static_cast<std::uint64_t>(position.QuadPart);
}

void File::Discard(std::uint64_t, std::uint64_t) {
  // A hole needs a sparse file, which a scratch file is not; its space goes when it is closed.
}

void File::Sync() {
  // Pipes are passed over, since flushing one waits until its reader has taken everything.
  if (IsRegular() && !FlushFileBuffers(HandleOf(descriptor_)))
    Fail("write", static_cast<int>(GetLastError()));
}

bool File::IsRegular() const {
  return regular_;
}

bool File::CanSeek() const {
  return GetFileType(HandleOf(descriptor_)) == FILE_TYPE_DISK;
}

bool File::IsStream() const {
  // Windows gives sockets this type as well.
  return GetFileType(HandleOf(descriptor_)) == FILE_TYPE_PIPE;
}

bool File::IsTerminal() const {
  HANDLE handle = HandleOf(descriptor_);
  DWORD mode = 0;
  // NUL is a character device too, but GetConsoleMode succeeds only for a console.
  return GetFileType(handle) == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode);
}

std::optional<std::uint64_t> File::Size() const {
  LARGE_INTEGER size{};
  if (!regular_ || !GetFileSizeEx(HandleOf(descriptor_), &size))
    return std::nullopt;
  return static_cast<std::uint64_t>(size.QuadPart);
}

FileIdentity File::Identity() const {
  auto information = InformationOf(HandleOf(descriptor_));
  // A failed query gives the identity with device and inode 0.
  return information ? IdentityFrom(*information) : FileIdentity{};
}

}  // namespace player
