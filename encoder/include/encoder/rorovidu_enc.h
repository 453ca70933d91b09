// The encoder component the host creates, one class for both output kinds.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"
#include "vss/vss_encoder.h"

class VSS_EXPORT Class_RORoviduEnc : public virtual Class_VSSEncoder {
 public:
  // Only the bit of value 2 is looked at: set, the Ogg stream goes inside a RIFF WAVE file.
  static constexpr VssULong kModeRiff = 2;

  Class_RORoviduEnc();
  explicit Class_RORoviduEnc(VssULong mode);
  Class_RORoviduEnc(const Class_RORoviduEnc& other);
  Class_RORoviduEnc& operator=(const Class_RORoviduEnc& other);
  ~Class_RORoviduEnc() override;

  VssULong Create(const void* info) override;
  VssULong ResetData() override;
  VssULong QueryInterface(VssULong interfaceId, void** out) override;

 protected:
  VssULong AddInterface(VssULong value) override;
  VssULong DeleteInterface() override;

 public:
  VssULong ProcessData() override;

  VssULong mode;
};

extern "C" {
// Plain Ogg Vorbis encoder (mode 0).
VSS_EXPORT VssULong CreateInstance_RORoviduEnc(Class_VCOM** out);
// RIFF-wrapped Ogg Vorbis encoder (mode 2).
VSS_EXPORT VssULong CreateInstance_RKRIFFVorbisEnc(Class_VCOM** out);
}
