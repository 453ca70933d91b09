// A library of the system that the program opens only when an input first needs it, and keeps
// open: its calls are looked up by name, so that the program starts without it.
#pragma once

#include <dlfcn.h>

#include <string>

#include "formats/input_error.h"

namespace player {

class SystemLibrary {
 public:
  // `purpose` opens every message: "cannot <purpose>: ...". Throws InputError.
  SystemLibrary(const char* name, const char* purpose) : name_(name), purpose_(purpose) {
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
      throw InputError("cannot " + purpose_ + ": " + dlerror());
  }

  template <typename Call>
  void Find(const char* symbol, Call& call) const {
    call = reinterpret_cast<Call>(dlsym(handle_, symbol));
    if (call == nullptr)
      throw InputError("cannot " + purpose_ + ": " + name_ + " lacks " + symbol);
  }

 private:
  void* handle_;
  std::string name_;
  std::string purpose_;
};

}  // namespace player
