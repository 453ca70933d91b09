/*
 * Finds the module beside the running program and holds it loaded for symbol lookups, turning
 * UTF-8 paths into the UTF-16 the system calls take.
 */
#include <windows.h>

#include <vector>

#include "system/module_loader.h"
#include "utf16_win.h"

namespace player {
namespace {

constexpr const char* kModuleFileName = "RoRovidu.vss";

std::string ProgramFolder() {
  std::vector<wchar_t> path(MAX_PATH);
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0)
      return ".";
    // A path that does not fit is cut and its length reported as the full buffer size, so only a
    // smaller value is whole: 300 characters fill the first 260, then fit in 520.
    if (length < path.size()) {
      std::wstring program(path.data(), length);
      auto separator = program.find_last_of(L"\\/");
      return separator == std::wstring::npos ? "." : Utf8FromWide(program.substr(0, separator));
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::string& path) {
  // The altered search order finds the libraries the module imports in its own folder first,
  // whatever the current folder is.
  handle_ = LoadLibraryExW(WideFromUtf8(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle_ == nullptr) {
    throw ModuleError("cannot load the encoder module " + path + ": " +
                      SystemErrorText(GetLastError()));
  }
}

// Pointers obtained from Symbol must not be used after this.
LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr)
    FreeLibrary(static_cast<HMODULE>(handle_));
}

void* LoadedLibrary::Symbol(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
}

// Existence is not checked here; a missing module surfaces as ModuleError when LoadedLibrary opens
// the path.
std::string DefaultModulePath() {
  return ProgramFolder() + "\\" + kModuleFileName;
}

}  // namespace player
