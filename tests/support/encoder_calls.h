// The module's encoder class for test code built by any compiler: the Windows build compiles
// encoder_calls.cpp in the C++ ABI the classes speak, so the encoder suites hold the real class
// to account in either ABI. The calls on its component base are in component_calls.h.
#pragma once

#include <stddef.h>

#include "support/encoder_values.h"
#include "vss/types.h"
#include "vss/vcom.h"

// A complete Class_RORoviduEnc. Opaque on purpose: code of the other ABI would convert a pointer
// to the class into one to its virtual bases by its own compiler's layout, which is wrong there.
struct SupportEncoder;

extern "C" {
// The class's own constructors, on the core heap through its operator new; null when that is
// out of memory. SupportDelete on the component base destroys one.
SupportEncoder* SupportEncoderNew(void);
SupportEncoder* SupportEncoderNewWithMode(VssULong mode);
SupportEncoder* SupportEncoderCopy(const SupportEncoder* other);
void SupportEncoderAssign(SupportEncoder* target, const SupportEncoder* source);

// The complete encoder a component of this program's factories belongs to; null when the
// component is not the base of a complete Class_RORoviduEnc.
SupportEncoder* SupportEncoderOf(Class_VCOM* component);
// The component base a host holds the object by.
Class_VCOM* SupportEncoderComponent(SupportEncoder* encoder);
size_t SupportEncoderSize(void);

// What the encoder adds to its bases, and the protected members, called through the object's
// tables; its public members of Class_VCOM's table are reached through component_calls.h.
VssULong SupportEncoderProcessData(SupportEncoder* encoder);
VssULong SupportEncoderAddInterface(SupportEncoder* encoder, VssULong value);
VssULong SupportEncoderDeleteInterface(SupportEncoder* encoder);
VssULong SupportEncoderMode(const SupportEncoder* encoder);
// The seven values its Create stored.
void SupportEncoderReadValues(const SupportEncoder* encoder, SupportEncoderValues* values);
}
