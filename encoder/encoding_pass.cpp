#include "encoder/rorovidu_enc.h"
#include "vss/result_codes.h"

// Encoding is not wired up yet: a created object refuses as a refused encoder set-up would.
VssULong Class_RORoviduEnc::ProcessData() {
  return created == 0 ? VSS_ERR_NOT_CREATED : VSS_ERR_ENCODER_SETUP;
}
