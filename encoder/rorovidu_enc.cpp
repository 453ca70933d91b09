#include "encoder/rorovidu_enc.h"

#include "pass_entry.h"
#include "vss/core.h"
#include "vss/create_info.h"
#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace {

bool IsCreateTag(VssULong tag) {
  return tag == kFourCC_VSSE || tag == kFourCC_ABFW || tag == kFourCC_AOBF;
}

bool IsUsableParam(const VorbisEncParam* param) {
  return param == nullptr ||
         (param->FourCC == kFourCC_ABFW && param->Size == sizeof(VorbisEncParam));
}

bool IsUsableTrackInfo(const VSSTrackInfo* info) {
  return info == nullptr || (info->FourCC == kFourCC_VAFC && info->Size >= kTrackInfoMinSize);
}

VssULong MakeEncoder(VssULong mode, Class_VCOM** out) {
  if (out == nullptr)
    return VSS_FAIL;
  // The class's operator new answers null instead of throwing, and then nothing is constructed.
  auto* encoder = new Class_RORoviduEnc(mode);
  if (encoder == nullptr) {
    *out = nullptr;
    return VSS_FAIL;
  }
  *out = static_cast<Class_VCOM*>(encoder);
  return VSS_OK;
}

}  // namespace

Class_RORoviduEnc::Class_RORoviduEnc() : Class_RORoviduEnc(0) {}

Class_RORoviduEnc::Class_RORoviduEnc(VssULong classMode) : mode(classMode) {
#if VSS_MSVC_ABI && defined(_M_IX86)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winvalid-offsetof"
  // The class has no table of its own: its virtual-base table pointer comes first.
  static_assert(offsetof(Class_RORoviduEnc, mode) == 4);
#pragma clang diagnostic pop
#endif
  SetCoreData(this, sizeof(Class_RORoviduEnc), kFourCC_ABFW);
}

// The virtual base belongs to the most derived class, so it is copied here explicitly; the copy
// then records its own address range, not the source's.
Class_RORoviduEnc::Class_RORoviduEnc(const Class_RORoviduEnc& other)
    : Class_VCOM(other), Class_VSSEncoder(other), mode(other.mode) {
  SetCoreData(this, sizeof(Class_RORoviduEnc), kFourCC_ABFW);
}

// Whether the encoder base's own assignment reaches the shared base is up to that library; the
// component base's assignment may safely run twice, so it is called here regardless.
Class_RORoviduEnc& Class_RORoviduEnc::operator=(const Class_RORoviduEnc& other) {
  Class_VCOM::operator=(other);
  Class_VSSEncoder::operator=(other);
  mode = other.mode;
  return *this;
}

Class_RORoviduEnc::~Class_RORoviduEnc() {
  Class_VSSEncoder::ResetData();
}

VssULong Class_RORoviduEnc::Create(const void* info) {
  if (info == nullptr)
    return VSS_ERR_BAD_PARAM;
  const auto& record = *static_cast<const VSSEncoderCreateInfo*>(info);
  if (!IsCreateTag(record.tag))
    return VSS_ERR_BAD_TAG;
  if (record.size != sizeof(VSSEncoderCreateInfo))
    return VSS_ERR_BAD_SIZE;
  if (CoreGetObjectFourCC(record.source) != kFourCC_VAFC ||
      CoreGetObjectFourCC(record.stream) != kFourCC_VSTM || !IsUsableParam(record.param) ||
      !IsUsableTrackInfo(record.trackInfo))
    return VSS_ERR_BAD_PARAM;

  hostData = record.hostData;
  source = record.source;
  stream = record.stream;
  param = record.param;
  trackInfo = record.trackInfo;
  progressProc = record.progressProc;
  progressData = record.progressData;
  created = 1;
  return VSS_OK;
}

VssULong Class_RORoviduEnc::ResetData() {
  return Class_VSSEncoder::ResetData();
}

VssULong Class_RORoviduEnc::QueryInterface(VssULong interfaceId, void** out) {
  if (interfaceId != kFourCC_ABFW)
    return Class_VSSEncoder::QueryInterface(interfaceId, out);
  // A reference handed to nobody could never be released.
  if (out == nullptr)
    return VSS_ERR_BAD_PARAM;
  *out = static_cast<void*>(static_cast<Class_RORoviduEnc*>(this));
  AddRef();
  return VSS_OK;
}

VssULong Class_RORoviduEnc::AddInterface(VssULong value) {
  CoreRegisterInterface(this, static_cast<Class_VCOM*>(this), kFourCC_ABFW, value);
  return Class_VSSEncoder::AddInterface(0);
}

VssULong Class_RORoviduEnc::DeleteInterface() {
  CoreUnregisterInterfaces(this);
  return Class_VSSEncoder::DeleteInterface();
}

VssULong Class_RORoviduEnc::ProcessData() {
  if (created == 0)
    return VSS_ERR_NOT_CREATED;
  const RoroviduPassRequest request{source,       stream,       param, trackInfo,
                                    progressProc, progressData, mode};
  return RoroviduRunEncodingPass(&request);
}

extern "C" VssULong CreateInstance_RORoviduEnc(Class_VCOM** out) {
  return MakeEncoder(0, out);
}

extern "C" VssULong CreateInstance_RKRIFFVorbisEnc(Class_VCOM** out) {
  return MakeEncoder(kRoroviduModeRiff, out);
}
