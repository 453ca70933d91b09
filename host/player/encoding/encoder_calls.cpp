#include "encoding/encoder_calls.h"

#include "vss/fourcc.h"
#include "vss/result_codes.h"
#include "vss/rorovidu_enc.h"

namespace {

// The encoder behind a component pointer, with one reference the caller gives back; null when
// the object does not answer as one.
Class_RORoviduEnc* TakeEncoder(Class_VCOM* object) {
  void* complete = nullptr;
  if (object->QueryInterface(kFourCC_ABFW, &complete) != VSS_OK || complete == nullptr)
    return nullptr;
  return static_cast<Class_RORoviduEnc*>(complete);
}

}  // namespace

extern "C" {

VssULong PlayerEncoderCreate(Class_VCOM* object, const VSSEncoderCreateInfo* info) {
  return object->Create(info);
}

VssULong PlayerEncoderProcessData(Class_VCOM* object) {
  Class_RORoviduEnc* encoder = TakeEncoder(object);
  if (encoder == nullptr)
    return VSS_ERR_NO_INTERFACE;
  Class_VSSEncoder* base = encoder;
  const VssULong status = base->ProcessData();
  object->Release();
  return status;
}

int PlayerEncoderIsEncoder(Class_VCOM* object) {
  if (TakeEncoder(object) == nullptr)
    return 0;
  object->Release();
  return 1;
}

VssLong PlayerEncoderRelease(Class_VCOM* object) {
  return object->Release();
}

}  // extern "C"
