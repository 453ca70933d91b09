// The encoder component the module exports, one class for both output kinds. A host names it to
// reach the encoder base of the complete object that QueryInterface("ABFW") hands out.
#pragma once

#include "vss/types.h"
#include "vss/vcom.h"
#include "vss/vss_encoder.h"

#if defined(ROROVIDU_MODULE_BUILDING)
#define ROROVIDU_ENC_API VSS_EXPORT
#else
#define ROROVIDU_ENC_API VSS_IMPORT
#endif
// In the MSVC ABI build the factories leave through the module's .def file: an export marking
// on a C function compiled in the MSVC mode comes out under a doubly decorated name in a MinGW
// link.
#if defined(ROROVIDU_WINDOWS_ABI_MSVC)
#define ROROVIDU_FACTORY_API
#else
#define ROROVIDU_FACTORY_API ROROVIDU_ENC_API
#endif

// The bit of `mode` that is looked at: set, the Ogg stream goes inside a RIFF WAVE file. Outside
// the class, so that it is no export of the module.
inline constexpr VssULong kRoroviduModeRiff = 2;

class VSS_CLASS_API(ROROVIDU_ENC_API) Class_RORoviduEnc : public virtual Class_VSSEncoder {
 public:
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

#if VSS_MSVC_ABI && defined(_M_IX86)
// Virtual-base table pointer and mode, then the two virtual bases, each behind its vtordisp:
// Class_VCOM first, as the most derived class's table lists them.
static_assert(sizeof(Class_RORoviduEnc) == 80);
#endif

extern "C" {
// Plain Ogg Vorbis encoder (mode 0).
ROROVIDU_FACTORY_API VssULong CreateInstance_RORoviduEnc(Class_VCOM** out);
// RIFF-wrapped Ogg Vorbis encoder (mode 2).
ROROVIDU_FACTORY_API VssULong CreateInstance_RKRIFFVorbisEnc(Class_VCOM** out);
}
