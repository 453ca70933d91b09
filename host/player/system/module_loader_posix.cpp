#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include "system/module_loader.h"

namespace player {
namespace {

constexpr const char* kModuleFileName = "RoRovidu.vss";

std::string ProgramFolder() {
  std::vector<char> path(4096);
  ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0)
    return ".";
  std::string program(path.data(), static_cast<std::size_t>(length));
  auto slash = program.find_last_of('/');
  return slash == std::string::npos ? "." : program.substr(0, slash);
}

}  // namespace

LoadedLibrary::LoadedLibrary(const std::string& path) {
  // A path without a slash would make dlopen search the library path instead of this folder.
  std::string where = path.find('/') == std::string::npos ? "./" + path : path;
  handle_ = dlopen(where.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw ModuleError("cannot load the encoder module: " + std::string(reason ? reason : where));
  }
}

LoadedLibrary::~LoadedLibrary() {
  if (handle_ != nullptr)
    dlclose(handle_);
}

void* LoadedLibrary::Symbol(const char* name) const {
  return dlsym(handle_, name);
}

std::string DefaultModulePath() {
  const std::string folder = ProgramFolder();
  const std::string beside = folder + "/" + kModuleFileName;
#ifdef ROROVIDU_MODULE_FROM_PROGRAM
  // Installed, the module lives in a library folder of its own, found from the program's place so
  // that an installed tree can be moved.
  const std::string installed = folder + "/" ROROVIDU_MODULE_FROM_PROGRAM "/" + kModuleFileName;
  if (access(beside.c_str(), F_OK) != 0 && access(installed.c_str(), F_OK) == 0)
    return installed;
#endif
  return beside;
}

}  // namespace player
