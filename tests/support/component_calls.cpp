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
