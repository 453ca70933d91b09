/*
 * Gathers small writes in a buffer and hands them to the file in order, turning FileError
 * exceptions into status codes. Reading and seeking empty the buffer first, so that the file
 * stands at bufferStart_ when they act on it. The first failure stays in error_ and blocks later
 * reads, writes and seeks. Destruction writes nothing, so the owner must call Finish to get the
 * last bytes out and learn whether they arrived.
 */
#include "outputs/file_stream.h"

#include <cerrno>
#include <cstring>

#include "vss/fourcc.h"
#include "vss/result_codes.h"

namespace player {

FileStream::FileStream(File& file, std::size_t bufferSize) : file_(file), buffer_(bufferSize) {
  if (file_.IsRegular())
    bufferStart_ = file_.Seek(0, SeekOrigin::Current);
}

void FileStream::Remember(const FileError& failure) {
  // EIO stands in for a missing code because an error_ of 0 means that nothing has failed.
  if (error_ == 0)
    error_ = failure.error() != 0 ? failure.error() : EIO;
}

bool FileStream::WriteOut() {
  if (error_ != 0)
    return false;
  try {
    file_.WriteAll(buffer_.data(), used_);
  } catch (const FileError& failure) {
    Remember(failure);
    return false;
  }
  // With bufferStart_ at 100 and 50 bytes used, the next buffer starts at 150. The extent is a
  // maximum because a seek back may rewrite earlier bytes.
  bufferStart_ += used_;
  used_ = 0;
  extent_ = std::max(extent_, bufferStart_);
  return true;
}

VssULong FileStream::Read(void* buffer, VssULong wanted, VssULong* delivered) {
  if (delivered != nullptr)
    *delivered = 0;
  if (buffer == nullptr || !WriteOut())
    return kStatusStreamFailed;
  try {
    // A short read still answers VSS_OK; the caller learns of it through delivered.
    std::size_t got = file_.Read(buffer, wanted);
    bufferStart_ += got;
    if (delivered != nullptr)
      *delivered = static_cast<VssULong>(got);
    return VSS_OK;
  } catch (const FileError& failure) {
    Remember(failure);
    return kStatusStreamFailed;
  }
}

VssULong FileStream::Write(const void* data, VssULong length, VssULong* written) {
  if (written != nullptr)
    *written = 0;
  if (error_ != 0 || (data == nullptr && length > 0))
    return kStatusStreamFailed;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  // With 65000 of 65536 bytes used, 1000 more force a write-out and then start the emptied buffer.
  // An exact fit stays buffered.
  if (used_ + length > buffer_.size()) {
    if (!WriteOut())
      return kStatusStreamFailed;
    // Large writes go straight through rather than in buffer-sized pieces.
    if (length >= buffer_.size()) {
      try {
        file_.WriteAll(bytes, length);
      } catch (const FileError& failure) {
        Remember(failure);
        return kStatusStreamFailed;
      }
      bufferStart_ += length;
      extent_ = std::max(extent_, bufferStart_);
      if (written != nullptr)
        *written = length;
      return VSS_OK;
    }
  }
  std::memcpy(buffer_.data() + used_, bytes, length);
  used_ += length;
  if (written != nullptr)
    *written = length;
  return VSS_OK;
}

VssULong FileStream::Flush() {
  return WriteOut() ? VSS_OK : kStatusStreamFailed;
}

VssULong FileStream::Seek(VssLong offset, VssULong origin, VssULong /*reserved*/) {
  if (origin > kSeekEnd)
    return VSS_ERR_BAD_PARAM;
  // Buffered bytes belong at the old position, and an offset from the current one must count them.
  if (!WriteOut())
    return kStatusStreamFailed;
  const SeekOrigin from = origin == kSeekBegin ? SeekOrigin::Begin
                          : origin == kSeekEnd ? SeekOrigin::End
                                               : SeekOrigin::Current;
  // A pipe cannot seek; that alone spoils nothing already written, so it is not remembered.
  if (!file_.CanSeek())
    return VSS_FAIL;
  try {
    bufferStart_ = file_.Seek(offset, from);
  } catch (const FileError& failure) {
    Remember(failure);
    return kStatusStreamFailed;
  }
  return VSS_OK;
}

VssULong FileStream::GetPosition(VssULong* position, VssULong /*reserved*/) {
  if (position == nullptr)
    return VSS_ERR_BAD_PARAM;
  *position = static_cast<VssULong>(bufferStart_ + used_);
  return VSS_OK;
}

bool FileStream::Finish() {
  return WriteOut();
}

}  // namespace player
