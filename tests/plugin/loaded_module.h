// The built RoRovidu.vss loaded the way a host loads it, for tests that look at the module only
// through its exports.
#pragma once

#include <dlfcn.h>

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
  LoadedModule() {
    handle_ = dlopen((BinDir() + "/RoRovidu.vss").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
      ADD_FAILURE() << "cannot load the module: " << dlerror();
  }
  ~LoadedModule() {
    if (handle_ != nullptr)
      dlclose(handle_);
  }
  LoadedModule(const LoadedModule&) = delete;
  LoadedModule& operator=(const LoadedModule&) = delete;

  void* symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }
  VSSGetPluginInfoProc getPluginInfo() const {
    return reinterpret_cast<VSSGetPluginInfoProc>(symbol(kPluginInfoExport));
  }

 private:
  void* handle_ = nullptr;
};

}  // namespace support
