#include "vss/vss_encoder.h"

Class_VSSEncoder::Class_VSSEncoder()
    : hostData(0),
      source(nullptr),
      stream(nullptr),
      param(nullptr),
      trackInfo(nullptr),
      progressProc(nullptr),
      progressData(0) {}

Class_VSSEncoder::~Class_VSSEncoder() = default;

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
