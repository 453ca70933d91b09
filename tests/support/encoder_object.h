// An encoder object a test owns, with the class's own members under their own names. It reaches
// the object only through encoder_calls.h and component_calls.h, so the same test code runs
// against the class in whichever C++ ABI it speaks.
#pragma once

#include <new>

#include "support/component_calls.h"
#include "support/encoder_calls.h"

namespace support {

class EncoderObject {
 public:
  EncoderObject() : encoder_(Made(SupportEncoderNew())) {}
  explicit EncoderObject(VssULong mode) : encoder_(Made(SupportEncoderNewWithMode(mode))) {}
  EncoderObject(const EncoderObject& other) : encoder_(Made(SupportEncoderCopy(other.encoder_))) {}
  EncoderObject& operator=(const EncoderObject& other) {
    SupportEncoderAssign(encoder_, other.encoder_);
    return *this;
  }
  // As leaving a local's scope does: the destructor runs whatever the reference count.
  ~EncoderObject() {
    if (encoder_ != nullptr)
      SupportDelete(component());
  }

  VssULong Create(const void* info) { return SupportCreate(component(), info); }
  VssULong ProcessData() { return SupportEncoderProcessData(encoder_); }
  VssULong ResetData() { return SupportResetData(component()); }
  VssULong QueryInterface(VssULong interfaceId, void** out) {
    return SupportQueryInterface(component(), interfaceId, out);
  }
  VssULong AddInterface(VssULong value) { return SupportEncoderAddInterface(encoder_, value); }
  VssULong DeleteInterface() { return SupportEncoderDeleteInterface(encoder_); }
  VssLong AddRef() { return SupportAddRef(component()); }
  // The last reference frees the object, which then is no longer this one's to delete.
  VssLong Release() {
    const VssLong remaining = SupportRelease(component());
    if (remaining == 0)
      encoder_ = nullptr;
    return remaining;
  }
  VssLong GetRefCount() const { return SupportGetRefCount(component()); }
  VssULong GetFourCC() const { return SupportGetFourCC(component()); }
  int IsCreated() const { return SupportIsCreated(component()); }

  VssULong mode() const { return SupportEncoderMode(encoder_); }
  SupportEncoderValues values() const {
    SupportEncoderValues values;
    SupportEncoderReadValues(encoder_, &values);
    return values;
  }
  // The component base, as a host holds the object.
  Class_VCOM* component() const { return SupportEncoderComponent(encoder_); }
  // The complete object's first byte.
  const void* complete() const { return encoder_; }

 private:
  static SupportEncoder* Made(SupportEncoder* encoder) {
    if (encoder == nullptr)
      throw std::bad_alloc();
    return encoder;
  }

  SupportEncoder* encoder_;
};

}  // namespace support
