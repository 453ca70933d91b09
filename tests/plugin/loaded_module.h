// The built RoRovidu.vss loaded the way a host loads it, for tests that look at the module only
// through its exports.
#pragma once

#if defined(_WIN32)
#include <windows.h>
// After windows.h, which it builds on.
#include <commctrl.h>
#else
#include <dlfcn.h>
#endif

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "vss/plugin_info.h"

namespace support {

inline std::string BinDir() {
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : ".";
}

class LoadedModule {
 public:
#if defined(_WIN32)
  LoadedModule() {
    // As a host does before any dialog: the trackbars' class comes from the common controls.
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    handle_ = LoadLibraryA((BinDir() + "/RoRovidu.vss").c_str());
    if (handle_ == nullptr)
      ADD_FAILURE() << "cannot load the module: error " << GetLastError();
  }
  ~LoadedModule() {
    if (handle_ != nullptr)
      FreeLibrary(handle_);
  }
  void* symbol(const char* name) const {
    return handle_ ? reinterpret_cast<void*>(GetProcAddress(handle_, name)) : nullptr;
  }
#else
  LoadedModule() {
    handle_ = dlopen((BinDir() + "/RoRovidu.vss").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
      ADD_FAILURE() << "cannot load the module: " << dlerror();
  }
  ~LoadedModule() {
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  void* symbol(const char* name) const {
    return handle_ ? dlsym(handle_, name) : nullptr;
  }
#endif
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  VSSGetPluginInfoProc getPluginInfo() const {
    return reinterpret_cast<VSSGetPluginInfoProc>(symbol(kPluginInfoExport));
  }

 private:
#if defined(_WIN32)
  HMODULE handle_ = nullptr;
#else
  void* handle_ = nullptr;
#endif
};

}  // namespace support
