// Calls on a component, for test code built by any compiler: the Windows build compiles
// component_calls.cpp in the C++ ABI the classes speak, so test code of the other ABI reaches a
// component only through these.
#pragma once

#include "vss/host_interfaces.h"
#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
// The public members of Class_VCOM, through the component's table.
VssULong SupportCreate(Class_VCOM* object, const void* info);
VssULong SupportResetData(Class_VCOM* object);
VssULong SupportQueryInterface(Class_VCOM* object, VssULong interfaceId, void** out);
VssLong SupportAddRef(Class_VCOM* object);
VssLong SupportRelease(Class_VCOM* object);
VssLong SupportGetRefCount(Class_VCOM* object);
VssULong SupportGetFourCC(Class_VCOM* object);
int SupportIsCreated(Class_VCOM* object);
// Runs the destructor whatever the reference count, as leaving the scope of a local would.
void SupportDelete(Class_VCOM* object);

// Runs work(context) while a Class_VCOMLock holds the component's lock for this thread. Work must
// not throw: the frame between may be of a compiler whose unwinding the thrower does not know.
typedef void (*SupportLockedWork)(void* context);
void SupportWhileLocked(Class_VCOM* object, SupportLockedWork work, void* context);
VssULong SupportTryLock(Class_VCOM* object);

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
