// Calls on a component the module made, for test code built by any compiler: the Windows build
// compiles component_calls.cpp in the C++ ABI the classes speak.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
VssULong SupportGetFourCC(Class_VCOM* object);
VssLong SupportGetRefCount(Class_VCOM* object);
VssLong SupportRelease(Class_VCOM* object);
}
