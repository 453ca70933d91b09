/*
 * Holds what an encoder works with between its creation and its run: a derived class fills these
 * fields, its processing reads them, and ResetData empties them again. The interface methods pass
 * straight on to Class_VCOM.
 */
#include "vss/vss_encoder.h"

Class_VSSEncoder::Class_VSSEncoder()
    : hostData(0),
      source(nullptr),
      stream(nullptr),
      param(nullptr),
      trackInfo(nullptr),
      progressProc(nullptr),
      progressData(0) {
#if VSS_MSVC_ABI && defined(_M_IX86)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
  // After the table pointer and the virtual-base table pointer.
  static_assert(offsetof(Class_VSSEncoder, hostData) == 8);
  // Seven four-byte fields start at 8, so the last lies at 8 + 6 * 4 = 32.
  static_assert(offsetof(Class_VSSEncoder, progressData) == 32);
#pragma clang diagnostic pop
#endif
}

Class_VSSEncoder::~Class_VSSEncoder() = default;

// Only forgets the pointers; nothing they point to is released here.
VssULong Class_VSSEncoder::ResetData() {
  hostData = 0;
  source = nullptr;
  stream = nullptr;
  param = nullptr;
  trackInfo = nullptr;
  progressProc = nullptr;
  progressData = 0;
  return Class_VCOM::ResetData();
}

VssULong Class_VSSEncoder::QueryInterface(VssULong interfaceId, void** out) {
  return Class_VCOM::QueryInterface(interfaceId, out);
}

VssULong Class_VSSEncoder::AddInterface(VssULong value) {
  return Class_VCOM::AddInterface(value);
}

VssULong Class_VSSEncoder::DeleteInterface() {
  return Class_VCOM::DeleteInterface();
}
