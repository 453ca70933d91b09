// The host audio-framework library's encoder base class.
#pragma once

#include <stdint.h>

#include "vss/host_interfaces.h"
#include "vss/track_info.h"
#include "vss/types.h"
#include "vss/vcom.h"
#include "vss/vorbis_enc_param.h"

#if defined(RKAFLIB_BUILDING)
#define RKAFLIB_API VSS_EXPORT
#else
#define RKAFLIB_API VSS_IMPORT
#endif

class VSS_CLASS_API(RKAFLIB_API) Class_VSSEncoder : public virtual Class_VCOM {
 public:
  Class_VSSEncoder();
  Class_VSSEncoder(const Class_VSSEncoder& other) = default;
  Class_VSSEncoder& operator=(const Class_VSSEncoder& other) = default;
  ~Class_VSSEncoder() override;

  // The one slot of this class's own table: encodes the whole input in one call.
  virtual VssULong ProcessData() = 0;

  // Clears the seven values and the created flag.
  VssULong ResetData() override;
  VssULong QueryInterface(VssULong interfaceId, void** out) override;

 protected:
  VssULong AddInterface(VssULong value) override;
  VssULong DeleteInterface() override;

  // Filled by a derived Create, in the order of the create record's fields.
  uintptr_t hostData;
  VSSAudioSource* source;
  VSSStream* stream;
  VorbisEncParam* param;
  const VSSTrackInfo* trackInfo;
  VSSProgressProc progressProc;
  uintptr_t progressData;
};

#if VSS_MSVC_ABI && defined(_M_IX86)
// Table pointer, virtual-base table pointer, the seven values, the vtordisp Microsoft's compiler
// keeps for a virtual base whose functions the class overrides, then Class_VCOM.
static_assert(sizeof(Class_VSSEncoder) == 68);
#endif
