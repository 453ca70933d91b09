// Calls on a component the module made, for test code built by any compiler: the Windows build
// compiles component_calls.cpp in the C++ ABI the classes speak.
#pragma once

#include "vss/host_interfaces.h"
#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
VssULong SupportGetFourCC(Class_VCOM* object);
VssLong SupportGetRefCount(Class_VCOM* object);
VssLong SupportRelease(Class_VCOM* object);

// Every operation of a host component, called through its table by code of the classes' ABI.
VssULong SupportSourceRewind(VSSAudioSource* source);
VssULong SupportSourceGetLength(VSSAudioSource* source, int64_t* bytes);
VssULong SupportSourceGetFormat(VSSAudioSource* source, VSSWaveFormat* format);
VssULong SupportSourceRead(VSSAudioSource* source, void* buffer, VssULong wanted,
                           VssULong* delivered);
VssULong SupportStreamRead(VSSStream* stream, void* buffer, VssULong wanted, VssULong* delivered);
VssULong SupportStreamWrite(VSSStream* stream, const void* data, VssULong length,
                            VssULong* written);
VssULong SupportStreamFlush(VSSStream* stream);
VssULong SupportStreamSeek(VSSStream* stream, VssLong offset, VssULong origin, VssULong reserved);
VssULong SupportStreamGetPosition(VSSStream* stream, VssULong* position, VssULong reserved);
}
