/*
 * Builds an encoder that does no encoding and hands it to the tests through functions with C
 * linkage. Both constructors record the object's range and fourCC, and destruction adds one to a
 * counter the creator supplied.
 */
#include "framework/encoder_probe.h"

#include "vss/result_codes.h"
#include "vss/vss_encoder.h"

class EncoderProbe : public virtual Class_VSSEncoder {
 public:
  EncoderProbe(long* destroyed, VssULong fourCC) : destroyed_(destroyed) {
    SetCoreData(this, sizeof(*this), fourCC);
  }
  // A virtual base is initialised by the most derived class, so Class_VCOM is named here. Left
  // out, it would be default-constructed instead of copied.
  EncoderProbe(const EncoderProbe& other)
      : Class_VCOM(other), Class_VSSEncoder(other), destroyed_(other.destroyed_) {
    SetCoreData(this, sizeof(*this), GetFourCC());
  }
  ~EncoderProbe() override {
    if (destroyed_ != nullptr)
      __atomic_add_fetch(destroyed_, 1, __ATOMIC_SEQ_CST);
  }

  VssULong ProcessData() override { return VSS_OK; }

  void Get(SupportEncoderValues* values) const {
    *values = {hostData, source, stream, param, trackInfo, progressProc, progressData};
  }
  void Set(const SupportEncoderValues& values) {
    hostData = values.hostData;
    source = values.source;
    stream = values.stream;
    param = values.param;
    trackInfo = values.trackInfo;
    progressProc = values.progressProc;
    progressData = values.progressData;
  }

 private:
  long* destroyed_;
};

extern "C" {

EncoderProbe* SupportNewEncoderProbe(long* destroyed, VssULong fourCC) {
  return new EncoderProbe(destroyed, fourCC);
}

EncoderProbe* SupportCopyEncoderProbe(EncoderProbe* probe) {
  return new EncoderProbe(*probe);
}

// The conversion finds the virtual base through the object itself, so a non-null probe must still
// be alive.
Class_VCOM* SupportEncoderProbeComponent(EncoderProbe* probe) {
  return probe;
}

void SupportGetEncoderValues(EncoderProbe* probe, SupportEncoderValues* values) {
  probe->Get(values);
}

void SupportSetEncoderValues(EncoderProbe* probe, const SupportEncoderValues* values) {
  probe->Set(*values);
}

}  // extern "C"
