// Host-side controls of the core library: what the host program and the tests may ask of it
// beyond the numbered functions. Module code never includes this file.
#pragma once

#include <vector>

#include "vss/types.h"
#include "vss/vcom.h"

extern "C" {
// Chooses the host's settings folder; null goes back to the default ($ROROVIDU_CONFIG_DIR, else
// $XDG_CONFIG_HOME/rorovidu, else ~/.config/rorovidu). CoreGetModulePath creates it when missing.
// The folder is a host text: bytes in the ANSI code page, as every path a module is given (on
// Windows the system's, CP_ACP, the bytes the A functions take; elsewhere the file name's own
// bytes, read in the character set of framework/ansi_charset.h where a path is walked).
RKLIBCORE_API void CoreSetSettingsFolder(const char* folder);
// Makes the core heap (CoreAlloc and Class_VCOM::operator new) answer null once `successes`
// more allocations have succeeded; -1 turns the fault off again.
RKLIBCORE_API void CoreFailAllocationsAfter(int successes);
// Blocks from CoreAlloc not yet given back with CoreFree.
RKLIBCORE_API long CoreLiveAllocations();
// Makes CoreGetObjectFourCC answer `fourCC` for every address in [object, object + size), as
// Class_VCOM::SetCoreData does for a component; CoreForgetComponent ends that. A host component
// built by a compiler of another C++ ABI than the library's classes identifies itself this way.
RKLIBCORE_API void CoreRecordComponent(const void* object, VssULong size, VssULong fourCC);
RKLIBCORE_API void CoreForgetComponent(const void* object);
}

// A host component's identity for as long as the component lives: a member of it.
class CoreComponentIdentity {
 public:
  CoreComponentIdentity(const void* object, VssULong size, VssULong fourCC) : object_(object) {
    CoreRecordComponent(object, size, fourCC);
  }
  ~CoreComponentIdentity() { CoreForgetComponent(object_); }
  CoreComponentIdentity(const CoreComponentIdentity&) = delete;
  CoreComponentIdentity& operator=(const CoreComponentIdentity&) = delete;

 private:
  const void* object_;
};

struct CoreInterfaceRecord {
  void* interfacePointer;
  Class_VCOM* component;
  VssULong fourCC;
  VssULong value;
};

RKLIBCORE_API std::vector<CoreInterfaceRecord> CoreListInterfaces();
RKLIBCORE_API std::vector<VssWindow> CoreListDialogs();
// Windows that went through CorePrepareDialog, in call order.
RKLIBCORE_API std::vector<VssWindow> CoreListPreparedDialogs();
