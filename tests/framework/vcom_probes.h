// The tests' own components. They are made in vcom_probes.cpp, which the Windows build compiles in
// the C++ ABI the classes speak, so test code built by either compiler derives from Class_VCOM
// through them and checks the library's real class.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
// A component that adds one to *destroyed (unless null) when it is destroyed; the add is atomic,
// as the last release may come from any thread. Made by the class's operator new: null when the
// core heap refuses.
Class_VCOM* SupportNewProbe(long* destroyed);
VssULong SupportProbeSize();
// A probe copied from one SupportNewProbe made; both count into the same place.
Class_VCOM* SupportCopyProbe(Class_VCOM* probe);
void SupportAssignProbe(Class_VCOM* target, Class_VCOM* source);

// A component behind another base with a table of its own, so that the complete object and its
// Class_VCOM part start at different addresses. Its constructor records the whole object.
struct SupportComposite {
  void* object;
  VssULong size;
  void* facade;  // the first base
  Class_VCOM* component;
  unsigned char* payload;  // kSupportCompositePayload bytes inside the object
  Class_VCOM* inner;       // a probe held as a member, with no identity of its own
};
enum { kSupportCompositePayload = 64 };
// Zero when the core heap refused.
int SupportNewComposite(VssULong fourCC, SupportComposite* parts);

// The protected members of Class_VCOM, on any component.
VssULong SupportSetCoreData(Class_VCOM* object, void* range, VssULong size, VssULong fourCC);
VssLong SupportDecRef(Class_VCOM* object);
VssULong SupportAddInterface(Class_VCOM* object, VssULong value);
VssULong SupportDeleteInterface(Class_VCOM* object);
// What a derived Create does once it accepted its record.
void SupportMarkCreated(Class_VCOM* object);
}
