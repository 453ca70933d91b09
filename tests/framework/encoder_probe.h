// An encoder of the tests' own, shaped like a module's: a virtual Class_VSSEncoder base and its
// identity recorded by every constructor. It is made in encoder_probe.cpp, which the Windows build
// compiles in the C++ ABI the classes speak, so test code of either compiler checks the library's
// real class through it.
#pragma once

#include "support/encoder_values.h"
#include "vss/types.h"
#include "vss/vcom.h"

// Opaque to the tests: a pointer to one is the complete object's address.
class EncoderProbe;

extern "C" {
// Adds one to *destroyed (unless null) when destroyed; records [object, object + size) under
// fourCC. Null when the core heap refuses.
EncoderProbe* SupportNewEncoderProbe(long* destroyed, VssULong fourCC);
EncoderProbe* SupportCopyEncoderProbe(EncoderProbe* probe);
// Its Class_VCOM part: behind a virtual base, so at an address of its own.
Class_VCOM* SupportEncoderProbeComponent(EncoderProbe* probe);
void SupportGetEncoderValues(EncoderProbe* probe, SupportEncoderValues* values);
void SupportSetEncoderValues(EncoderProbe* probe, const SupportEncoderValues* values);
}
