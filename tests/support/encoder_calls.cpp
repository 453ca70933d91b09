#include "support/encoder_calls.h"

#include "vss/rorovidu_enc.h"

namespace {

Class_RORoviduEnc* EncoderIn(SupportEncoder* encoder) {
  return reinterpret_cast<Class_RORoviduEnc*>(encoder);
}

const Class_RORoviduEnc* EncoderIn(const SupportEncoder* encoder) {
  return reinterpret_cast<const Class_RORoviduEnc*>(encoder);
}

SupportEncoder* Handle(Class_RORoviduEnc* encoder) {
  return reinterpret_cast<SupportEncoder*>(encoder);
}

const void* TableOf(const Class_VCOM* component) {
  return *reinterpret_cast<const void* const*>(component);
}

// The protected members as a derived class may name them: a pointer to member formed through
// this class applies to any Class_RORoviduEnc, the factories' objects among them.
class Opened : public Class_RORoviduEnc {
 public:
  static VssULong AddInterfaceOf(Class_RORoviduEnc& encoder, VssULong value) {
    return (encoder.*&Opened::AddInterface)(value);
  }
  static VssULong DeleteInterfaceOf(Class_RORoviduEnc& encoder) {
    return (encoder.*&Opened::DeleteInterface)();
  }
  static SupportEncoderValues ValuesOf(const Class_RORoviduEnc& encoder) {
    return {encoder.*&Opened::hostData,    encoder.*&Opened::source,
            encoder.*&Opened::stream,      encoder.*&Opened::param,
            encoder.*&Opened::trackInfo,   encoder.*&Opened::progressProc,
            encoder.*&Opened::progressData};
  }
};

}  // namespace

extern "C" {

SupportEncoder* SupportEncoderNew(void) {
  return Handle(new Class_RORoviduEnc());
}

SupportEncoder* SupportEncoderNewWithMode(VssULong mode) {
  return Handle(new Class_RORoviduEnc(mode));
}

SupportEncoder* SupportEncoderCopy(const SupportEncoder* other) {
  return Handle(new Class_RORoviduEnc(*EncoderIn(other)));
}

void SupportEncoderAssign(SupportEncoder* target, const SupportEncoder* source) {
  *EncoderIn(target) = *EncoderIn(source);
}

// Every complete encoder holds its component base at the same distance from its first byte and
// with the same table, so one made here shows both: no run-time type information is needed, which
// the MSVC-mode build has none of. A derived class's object, or one the loaded module made (its
// table is the module's copy), is not taken for one.
SupportEncoder* SupportEncoderOf(Class_VCOM* component) {
  if (component == nullptr)
    return nullptr;
  Class_RORoviduEnc probe;
  const Class_VCOM* probeBase = &probe;
  if (TableOf(component) != TableOf(probeBase))
    return nullptr;
  const ptrdiff_t offset =
      reinterpret_cast<const char*>(probeBase) - reinterpret_cast<const char*>(&probe);
  return reinterpret_cast<SupportEncoder*>(reinterpret_cast<char*>(component) - offset);
}

Class_VCOM* SupportEncoderComponent(SupportEncoder* encoder) {
  return EncoderIn(encoder);
}

size_t SupportEncoderSize(void) {
  return sizeof(Class_RORoviduEnc);
}

VssULong SupportEncoderProcessData(SupportEncoder* encoder) {
  return EncoderIn(encoder)->ProcessData();
}

VssULong SupportEncoderAddInterface(SupportEncoder* encoder, VssULong value) {
  return Opened::AddInterfaceOf(*EncoderIn(encoder), value);
}

VssULong SupportEncoderDeleteInterface(SupportEncoder* encoder) {
  return Opened::DeleteInterfaceOf(*EncoderIn(encoder));
}

VssULong SupportEncoderMode(const SupportEncoder* encoder) {
  return EncoderIn(encoder)->mode;
}

void SupportEncoderReadValues(const SupportEncoder* encoder, SupportEncoderValues* values) {
  *values = Opened::ValuesOf(*EncoderIn(encoder));
}

}  // extern "C"
