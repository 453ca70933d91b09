// The host components handed to an encoder. The module calls only the operations at the table
// positions noted; the others belong to the host and keep their places so the slots line up.
#pragma once

#include <stdint.h>

#include "vss/types.h"
#include "vss/wave_format.h"

// FourCC "VAFC".
class VSSAudioSource {
 public:
  // 0: back to the first frame.
  virtual VssULong Rewind() = 0;
  // 1: total PCM bytes, or -1 when unknown (a pipe).
  virtual VssULong GetLength(int64_t* bytes) = 0;
  // 2: 0 on success; any other value is a status the pass returns unchanged.
  virtual VssULong GetFormat(VSSWaveFormat* format) = 0;
  // 3: copies up to `wanted` bytes of interleaved PCM; 0 delivered marks the end.
  virtual VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) = 0;

 protected:
  ~VSSAudioSource() = default;
};

// FourCC "VSTM".
class VSSStream {
 public:
  // 0
  virtual VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) = 0;
  // 1: appends at the current position; 0 on success.
  virtual VssULong Write(const void* data, VssULong length, VssULong* written) = 0;
  // 2
  virtual VssULong Flush() = 0;
  // 3: origin 0 = start, 1 = current, 2 = end.
  virtual VssULong Seek(VssLong offset, VssULong origin, VssULong reserved) = 0;
  // 4: the caller zeroes *position first.
  virtual VssULong GetPosition(VssULong* position, VssULong reserved) = 0;

 protected:
  ~VSSStream() = default;
};

inline constexpr VssULong kSeekBegin = 0;
inline constexpr VssULong kSeekCurrent = 1;
inline constexpr VssULong kSeekEnd = 2;

// progressData comes back as stored; bytesDone counts input bytes consumed. Nonzero stops the pass.
using VSSProgressProc = VssULong (*)(uintptr_t progressData, int64_t bytesDone);
