// State the core library keeps for its components, shared between the class and the numbered
// functions but never exported.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"

namespace rklibcore {

// Records (or, with a null object or zero size, forgets) the byte range a component occupies, so
// that any pointer into it can be traced back to the component's FourCC.
void RecordObjectRange(const Class_VCOM* owner, const void* object, VssULong size, VssULong fourCC);
void ForgetObjectRange(const Class_VCOM* owner);

// The interface pointer registered for `component` under `fourCC`, or null.
void* FindInterface(const Class_VCOM* component, VssULong fourCC);
// Drops every interface registered for a component that is going away.
void ForgetInterfacesOf(const Class_VCOM* component);

}  // namespace rklibcore
