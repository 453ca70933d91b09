// The host core library's numbered functions that a module calls (the numbers are the ordinals
// the host exports them under on Windows).
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"

// Inside the Windows library its .def file exports these by number only; a name export beside it
// would undo that in an lld link.
#if defined(RKLIBCORE_BUILDING) && defined(_WIN32)
#define RKLIBCORE_NUMBERED
#else
#define RKLIBCORE_NUMBERED RKLIBCORE_API
#endif

extern "C" {
// 1: NUL-terminated full path of a file in the host's settings folder.
// 0 on success; nonzero with an empty buffer when the path does not fit, nonzero with the path
// written when the folder could not be created.
RKLIBCORE_NUMBERED VssULong CoreGetModulePath(char* buffer, VssULong capacity);
// 3: *offset receives where the file-name part begins (after the last separator).
RKLIBCORE_NUMBERED VssULong CoreSplitPath(const char* path, VssULong* offset, void* reserved);
// 18, 19: the host core heap.
RKLIBCORE_NUMBERED void* CoreAlloc(VssULong flags, VssULong size);
RKLIBCORE_NUMBERED void CoreFree(void* block);
// 33, 34: the interface registry.
RKLIBCORE_NUMBERED VssULong CoreRegisterInterface(void* interfacePointer, Class_VCOM* component,
                                                  VssULong interfaceFourCC, VssULong value);
RKLIBCORE_NUMBERED VssULong CoreUnregisterInterfaces(void* interfacePointer);
// 36: the FourCC that the component containing `object` recorded; 0 when unknown.
RKLIBCORE_NUMBERED VssULong CoreGetObjectFourCC(const void* object);
// 39, 40, 65: the dialog registry.
RKLIBCORE_NUMBERED VssULong CoreRegisterDialog(VssWindow dialog);
RKLIBCORE_NUMBERED VssULong CoreUnregisterDialog(VssWindow dialog);
RKLIBCORE_NUMBERED VssULong CorePrepareDialog(VssWindow dialog);
// 64: UTF-16 to UTF-8. With a null dest and size 0 answers the bytes needed (the NUL included
// when length is -1); otherwise writes at most destSize bytes and answers the count written,
// or 0 when the text does not fit.
RKLIBCORE_NUMBERED int CoreWideToUtf8(char* dest, int destSize, const VssWChar* text, int length);
}
