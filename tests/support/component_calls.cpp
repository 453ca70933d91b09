#include "support/component_calls.h"

extern "C" {

VssULong SupportGetFourCC(Class_VCOM* object) {
  return object->GetFourCC();
}

VssLong SupportGetRefCount(Class_VCOM* object) {
  return object->GetRefCount();
}

VssLong SupportRelease(Class_VCOM* object) {
  return object->Release();
}

}  // extern "C"
