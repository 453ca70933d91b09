/*
 * Presents a PcmInput to the encoder as a source answering status codes. Exceptions from the
 * input's Read and Rewind are caught here and their message kept in `failure_`, for the host to
 * report after the encoder has stopped.
 */
#include "inputs/audio_source.h"

#include <exception>

#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace player {

HostAudioSource::HostAudioSource(PcmInput& input) : input_(input) {}

VssULong HostAudioSource::Rewind() {
  try {
    if (!input_.Rewind())
      return VSS_FAIL;
    delivered_ = 0;
    return VSS_OK;
  } catch (const std::exception& error) {
    // Nothing clears `failure_` again, not even a later successful Rewind: from here on Read
    // delivers 0 bytes and VSS_FAIL.
    failure_ = error.what();
    return VSS_FAIL;
  }
}

VssULong HostAudioSource::GetLength(std::int64_t* bytes) {
  if (bytes == nullptr)
    return VSS_ERR_BAD_PARAM;
  // An unknown length is reported as -1, still with VSS_OK.
  auto total = input_.totalBytes();
  *bytes = total ? static_cast<std::int64_t>(*total) : -1;
  return VSS_OK;
}

VssULong HostAudioSource::GetFormat(VSSWaveFormat* format) {
  if (format == nullptr)
    return VSS_ERR_BAD_PARAM;
  *format = input_.format();
  return VSS_OK;
}

VssULong HostAudioSource::Read(void* buffer, VssULong wanted, VssULong* delivered) {
  VssULong count = 0;
  if (!failed() && buffer != nullptr) {
    try {
      count = static_cast<VssULong>(input_.Read(buffer, wanted));
    } catch (const std::exception& error) {
      failure_ = error.what();
    }
  }
  // After an exception `count` is still 0, so nothing from the failed read is counted.
  delivered_ += count;
  if (delivered != nullptr)
    *delivered = count;
  return failed() ? VSS_FAIL : VSS_OK;
}

}  // namespace player
