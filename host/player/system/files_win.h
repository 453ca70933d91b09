// What the files of this folder share on Windows: the error a failed call raises, and the CRT
// descriptor a handle is kept as.
#pragma once

#include <windows.h>

#include <string>

namespace player {

[[noreturn]] void FailOn(const std::string& what, const std::string& path, DWORD error);

// A CRT descriptor over a handle, so File keeps one form on every system.
int DescriptorFor(HANDLE handle, const std::string& what, const std::string& path);

}  // namespace player
