/*
 * Forwards each plain C function to one member of a component, an audio source or a stream, so the
 * call through the object's table is compiled here and the caller needs only C linkage. Arguments
 * and results pass through unchanged, and no object pointer is tested before its member is called.
 */
#include "support/component_calls.h"

extern "C" {

VssULong SupportCreate(Class_VCOM* object, const void* info) {
  return object->Create(info);
}

VssULong SupportResetData(Class_VCOM* object) {
  return object->ResetData();
}

VssULong SupportQueryInterface(Class_VCOM* object, VssULong interfaceId, void** out) {
  return object->QueryInterface(interfaceId, out);
}

VssLong SupportAddRef(Class_VCOM* object) {
  return object->AddRef();
}

// Once this has returned 0 the pointer must not be used again, not even for SupportDelete;
// EncoderObject drops its handle on that value.
VssLong SupportRelease(Class_VCOM* object) {
  return object->Release();
}

VssLong SupportGetRefCount(Class_VCOM* object) {
  return object->GetRefCount();
}

VssULong SupportGetFourCC(Class_VCOM* object) {
  return object->GetFourCC();
}

int SupportIsCreated(Class_VCOM* object) {
  return object->IsCreated();
}

// Bypasses Release, so pointers kept by other holders dangle afterwards.
void SupportDelete(Class_VCOM* object) {
  delete object;
}

void SupportWhileLocked(Class_VCOM* object, SupportLockedWork work, void* context) {
  // The guard lives until the function ends, so the lock is given up only after work has returned.
  Class_VCOMLock hold(*object);
  work(context);
}

VssULong SupportTryLock(Class_VCOM* object) {
  return Class_VCOMLock::TryLock(*object);
}

VssULong SupportSourceRewind(VSSAudioSource* source) {
  return source->Rewind();
}

VssULong SupportSourceGetLength(VSSAudioSource* source, int64_t* bytes) {
  return source->GetLength(bytes);
}

VssULong SupportSourceGetFormat(VSSAudioSource* source, VSSWaveFormat* format) {
  return source->GetFormat(format);
}

VssULong SupportSourceRead(VSSAudioSource* source, void* buffer, VssULong wanted,
                           VssULong* delivered) {
  return source->Read(buffer, wanted, delivered);
}

VssULong SupportStreamRead(VSSStream* stream, void* buffer, VssULong wanted, VssULong* delivered) {
  return stream->Read(buffer, wanted, delivered);
}

VssULong SupportStreamWrite(VSSStream* stream, const void* data, VssULong length,
                            VssULong* written) {
  return stream->Write(data, length, written);
}

VssULong SupportStreamFlush(VSSStream* stream) {
  return stream->Flush();
}

VssULong SupportStreamSeek(VSSStream* stream, VssLong offset, VssULong origin, VssULong reserved) {
  return stream->Seek(offset, origin, reserved);
}

VssULong SupportStreamGetPosition(VSSStream* stream, VssULong* position, VssULong reserved) {
  return stream->GetPosition(position, reserved);
}

}  // extern "C"
