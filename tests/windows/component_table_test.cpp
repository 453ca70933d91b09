// The host components' tables are the same in both C++ ABIs: single inheritance, no virtual
// destructor, thiscall on i686. Components compiled here (mingw g++) are called through their
// tables by tests/support/component_calls.cpp, which the MSVC-ABI build compiles in Microsoft's
// ABI; each operation must arrive at its own function with its own arguments. The other way round
// (components compiled in the MSVC mode, called by the encoding pass) is the MSVC-mode host's.
#include <gtest/gtest.h>

#include <string>

#include "support/component_calls.h"

namespace {

// Answers with a code of its own for each slot and notes how it was called.
class RecordingSource final : public VSSAudioSource {
 public:
  VssULong Rewind() override { return Note("Rewind", 0x10); }
  VssULong GetLength(int64_t* bytes) override {
    *bytes = 0x123456789ALL;
    return Note("GetLength", 0x11);
  }
  VssULong GetFormat(VSSWaveFormat* format) override {
    format->channels = 6;
    return Note("GetFormat", 0x12);
  }
  VssULong Read(void* buffer, VssULong wanted, VssULong* delivered) override {
    static_cast<unsigned char*>(buffer)[0] = 0xA5;
    *delivered = wanted - 1;
    return Note("Read " + std::to_string(wanted), 0x13);
  }
  std::string calls;

 private:
  VssULong Note(const std::string& call, VssULong code) {
    calls += call + ";";
    return code;
  }
};

class RecordingStream final : public VSSStream {
 public:
  VssULong Read(void*, VssULong wanted, VssULong* delivered) override {
    *delivered = 0;
    return Note("Read " + std::to_string(wanted), 0x20);
  }
  VssULong Write(const void* data, VssULong length, VssULong* written) override {
    *written = length;
    return Note("Write " + std::string(static_cast<const char*>(data), length), 0x21);
  }
  VssULong Flush() override { return Note("Flush", 0x22); }
  VssULong Seek(VssLong offset, VssULong origin, VssULong reserved) override {
    return Note("Seek " + std::to_string(offset) + " " + std::to_string(origin) + " " +
                    std::to_string(reserved),
                0x23);
  }
  VssULong GetPosition(VssULong* position, VssULong reserved) override {
    *position = 4321;
    return Note("GetPosition " + std::to_string(reserved), 0x24);
  }
  std::string calls;

 private:
  VssULong Note(const std::string& call, VssULong code) {
    calls += call + ";";
    return code;
  }
};

TEST(ComponentTables, EverySourceSlotReachesItsOwnFunction) {
  RecordingSource source;
  int64_t bytes = 0;
  VSSWaveFormat format{};
  unsigned char buffer[8] = {};
  VssULong delivered = 0;
  EXPECT_EQ(SupportSourceRewind(&source), 0x10u);
  EXPECT_EQ(SupportSourceGetLength(&source, &bytes), 0x11u);
  EXPECT_EQ(bytes, 0x123456789ALL) << "the 64-bit count arrives whole";
  EXPECT_EQ(SupportSourceGetFormat(&source, &format), 0x12u);
  EXPECT_EQ(format.channels, 6);
  EXPECT_EQ(SupportSourceRead(&source, buffer, 8, &delivered), 0x13u);
  EXPECT_EQ(delivered, 7u);
  EXPECT_EQ(buffer[0], 0xA5);
  EXPECT_EQ(source.calls, "Rewind;GetLength;GetFormat;Read 8;");
}

TEST(ComponentTables, EveryStreamSlotReachesItsOwnFunction) {
  RecordingStream stream;
  char buffer[4];
  VssULong count = 0;
  VssULong position = 0;
  EXPECT_EQ(SupportStreamRead(&stream, buffer, 4, &count), 0x20u);
  EXPECT_EQ(SupportStreamWrite(&stream, "OggS", 4, &count), 0x21u);
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(SupportStreamFlush(&stream), 0x22u);
  EXPECT_EQ(SupportStreamSeek(&stream, -7, kSeekEnd, 9), 0x23u);
  EXPECT_EQ(SupportStreamGetPosition(&stream, &position, 3), 0x24u);
  EXPECT_EQ(position, 4321u);
  EXPECT_EQ(stream.calls, "Read 4;Write OggS;Flush;Seek -7 2 9;GetPosition 3;");
}

}  // namespace
