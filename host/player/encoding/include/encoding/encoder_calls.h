// The host program's calls into the module's encoder objects. Only this piece names the module's
// classes; the Windows build compiles it in the C++ ABI the classes speak, so the rest of the
// program (built with whatever compiler and C++ library) reaches them through C functions.
#pragma once

#include "vss/create_info.h"
#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
// Create through the object's component table.
VssULong PlayerEncoderCreate(Class_VCOM* object, const VSSEncoderCreateInfo* info);
// ProcessData through the encoder table. The encoder base lies at an offset only the object's
// type knows: QueryInterface for "ABFW" hands out the complete object, whose class the module
// exports. VSS_ERR_NO_INTERFACE when the object is no encoder of that kind.
VssULong PlayerEncoderProcessData(Class_VCOM* object);
// Whether the object answers as an encoder ("ABFW"); it keeps its reference count.
int PlayerEncoderIsEncoder(Class_VCOM* object);
VssLong PlayerEncoderRelease(Class_VCOM* object);
}
