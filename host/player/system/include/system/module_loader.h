// Loading the encoder module: a shared library found beside the program.
#pragma once

#include <stdexcept>
#include <string>

namespace player {

class ModuleError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class LoadedLibrary {
 public:
  // Throws ModuleError with the system's reason.
  explicit LoadedLibrary(const std::string& path);
  LoadedLibrary(const LoadedLibrary&) = delete;
  LoadedLibrary& operator=(const LoadedLibrary&) = delete;
  ~LoadedLibrary();

  // Null when the library does not export `name`.
  void* Symbol(const char* name) const;

 private:
  void* handle_ = nullptr;
};

// The module file beside the running program.
std::string DefaultModulePath();

}  // namespace player
