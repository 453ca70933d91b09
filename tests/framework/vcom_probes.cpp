#include "framework/vcom_probes.h"

namespace {

class Probe : public Class_VCOM {
 public:
  explicit Probe(long* destroyed) : destroyed_(destroyed) {}
  Probe(const Probe& other) : Class_VCOM(other), destroyed_(other.destroyed_) {}
  Probe& operator=(const Probe& other) = default;
  ~Probe() override {
    if (destroyed_ != nullptr)
      __atomic_add_fetch(destroyed_, 1, __ATOMIC_SEQ_CST);
  }

 private:
  long* destroyed_;
};

// Its destructor is not virtual so that no deleting destructor of its own needs a global
// operator delete, which the freestanding Windows build lacks; the composite goes through
// Class_VCOM's.
class Facade {
 public:
  virtual int Answer() { return 42; }

 protected:
  ~Facade() = default;
};

class Composite : public Facade, public Class_VCOM {
 public:
  explicit Composite(VssULong fourCC) : inner(nullptr) { SetCoreData(this, sizeof(*this), fourCC); }

  unsigned char payload[kSupportCompositePayload] = {};
  Probe inner;
};

// The members a derived class may reach, as pointers to members of Class_VCOM itself: called on
// any component they dispatch as a derived class's own call would.
struct Opener : Class_VCOM {
  using Class_VCOM::AddInterface;
  using Class_VCOM::created;
  using Class_VCOM::DecRef;
  using Class_VCOM::DeleteInterface;
  using Class_VCOM::SetCoreData;
};

}  // namespace

extern "C" {

Class_VCOM* SupportNewProbe(long* destroyed) {
  return new Probe(destroyed);
}

VssULong SupportProbeSize() {
  return sizeof(Probe);
}

Class_VCOM* SupportCopyProbe(Class_VCOM* probe) {
  return new Probe(*static_cast<Probe*>(probe));
}

void SupportAssignProbe(Class_VCOM* target, Class_VCOM* source) {
  *static_cast<Probe*>(target) = *static_cast<Probe*>(source);
}

int SupportNewComposite(VssULong fourCC, SupportComposite* parts) {
  Composite* composite = new Composite(fourCC);
  if (composite == nullptr)
    return 0;
  parts->object = composite;
  parts->size = sizeof(Composite);
  parts->facade = static_cast<Facade*>(composite);
  parts->component = composite;
  parts->payload = composite->payload;
  parts->inner = &composite->inner;
  return 1;
}

VssULong SupportSetCoreData(Class_VCOM* object, void* range, VssULong size, VssULong fourCC) {
  return (object->*&Opener::SetCoreData)(range, size, fourCC);
}

VssLong SupportDecRef(Class_VCOM* object) {
  return (object->*&Opener::DecRef)();
}

VssULong SupportAddInterface(Class_VCOM* object, VssULong value) {
  return (object->*&Opener::AddInterface)(value);
}

VssULong SupportDeleteInterface(Class_VCOM* object) {
  return (object->*&Opener::DeleteInterface)();
}

void SupportMarkCreated(Class_VCOM* object) {
  object->*& Opener::created = 1;
}

}  // extern "C"
