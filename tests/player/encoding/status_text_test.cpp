/*
 * Checks the sentence a user reads when an encoding pass fails. Each case pairs a status with the
 * context of the pass, and the whole text is compared. The status picks the kind of message, while
 * the format and settings supply its details and decide which advice follows, if any. A system
 * error number in the context comes before the status, which the last test shows on its own.
 */
#include "status_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "outputs/file_stream.h"
#include "vss/result_codes.h"

namespace {

VSSWaveFormat Format(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate,
                     std::uint16_t bits) {
  // Fields not set below stay zero, so the messages tested here can rest only on these four.
  VSSWaveFormat format{};
  format.formatTag = tag;
  format.channels = channels;
  format.samplesPerSec = rate;
  format.bitsPerSample = bits;
  return format;
}

// A bitrate of -1 stands for quality mode, and quality counts in hundredths, so 40 reads as 0.40.
// A low-pass of -1 is left out of the message. Channel coupling is on by default because the text
// mentions it only when it is missing; a case that passes its own flags drops it unless it names
// it again.
VorbisEncParam Settings(std::int32_t bitrate, std::int32_t quality,
                        std::uint32_t flags = FlagChannelCoupling, std::int32_t lowpass = -1) {
  // The closing 48 and 352 are the bitrate bounds, which show in the text only when the limit flag
  // is set: "within 48-352 kbps".
  return VorbisEncParam{0x57464241, 32, flags, bitrate, quality, lowpass, 48, 352};
}

TEST(StatusText, TurnsEachStatusIntoWordsAboutTheFile) {
  struct Case {
    const char* name;
    VssULong status;
    // Holds the format, settings, output name and system error number, 0 for none. The optional
    // last value says that the user chose the rate by resampling, which takes the --resample
    // advice away.
    player::PassContext context;
    std::string expected;
  };
  // The advice depends on what could help. Quality -20 lies below the scale and brings its range,
  // while -10 is its lowest valid value and brings none. For managed bitrate the quality hint
  // repeats the quality in the settings. A bitrate range follows where the rate has managed
  // tuning, as 48 to 85 kbps for 8000 Hz mono; 96000 Hz has none, so a lower rate is offered
  // instead. INT32_MIN checks that the sign and both decimals survive at the edge of the type.
  const Case cases[] = {
      {"12-bit PCM",
       VSS_ERR_BAD_FORMAT,
       {Format(1, 2, 44100, 12), Settings(-1, 40), "out.ogg", 0},
       "unsupported sample format: 12-bit integer PCM"},
      {"no channels",
       VSS_ERR_BAD_FORMAT,
       {Format(1, 0, 44100, 16), Settings(-1, 40), "out.ogg", 0},
       "unsupported sample format: no channels (16-bit integer PCM)"},
      {"64-bit float",
       VSS_ERR_BAD_FORMAT,
       {Format(3, 2, 44100, 64), Settings(-1, 40), "out.ogg", 0},
       "unsupported sample format: 64-bit float"},
      {"another tag",
       VSS_ERR_BAD_FORMAT,
       {Format(0x11, 2, 44100, 4), Settings(-1, 40), "out.ogg", 0},
       "unsupported sample format: format tag 0x0011 with 4 bits"},
      {"quality below the scale",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 2, 44100, 16), Settings(-1, -20), "out.ogg", 0},
       "the encoder refused these settings: 44100 Hz, 2 channels, quality -0.20; quality mode goes "
       "from -0.10 to 1.00"},
      {"the lowest quality a file can hold",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 2, 44100, 16), Settings(-1, INT32_MIN), "out.ogg", 0},
       "the encoder refused these settings: 44100 Hz, 2 channels, quality -21474836.48; quality "
       "mode goes from -0.10 to 1.00"},
      // Quality mode takes every rate, so a refusal with no known cause gets no guess.
      {"quality mode refused for no known reason",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 2, 192000, 16), Settings(-1, -10), "out.ogg", 0},
       "the encoder refused these settings: 192000 Hz, 2 channels, quality -0.10"},
      {"more channels than a stream holds",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 256, 44100, 16), Settings(128, 40), "out.ogg", 0},
       "the encoder refused these settings: 44100 Hz, 256 channels, 128 kbps; a Vorbis stream "
       "holds "
       "at most 255 channels"},
      {"managed mode at a rate it has no tuning for",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 1, 8000, 16), Settings(352, 40, FlagBitrateLimit | FlagHardLimit, 20000),
        "out.ogg", 0},
       "the encoder refused these settings: 8000 Hz, 1 channel, 352 kbps within 48-352 kbps (hard "
       "limit), low-pass 20000 Hz, no channel coupling; managed bitrate has no tuning for 352 kbps "
       "at 8000 Hz with 1 channel: use quality mode (-q 0.40), or a bitrate from 48 to 85 kbps"},
      {"managed mode at a rate with no managed tuning at all",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 2, 96000, 16), Settings(128, 40), "out.ogg", 0},
       "the encoder refused these settings: 96000 Hz, 2 channels, 128 kbps; managed bitrate has no "
       "tuning for 128 kbps at 96000 Hz with 2 channels: use quality mode (-q 0.40), or --resample "
       "48000"},
      // Resampling to the rate the user chose would undo the choice.
      {"managed mode at a rate the user resampled to",
       VSS_ERR_ENCODER_SETUP,
       {Format(3, 2, 96000, 32), Settings(128, 40), "out.ogg", 0, true},
       "the encoder refused these settings: 96000 Hz, 2 channels, 128 kbps; managed bitrate has no "
       "tuning for 128 kbps at 96000 Hz with 2 channels: use quality mode (-q 0.40)"},
      // At the rates it knows best the bitrate is the cause, and resampling would not help.
      {"managed mode at a bitrate too low for the channels",
       VSS_ERR_ENCODER_SETUP,
       {Format(1, 1, 44100, 16), Settings(48, 40), "out.ogg", 0},
       "the encoder refused these settings: 44100 Hz, 1 channel, 48 kbps; managed bitrate has no "
       "tuning for 48 kbps at 44100 Hz with 1 channel: use quality mode (-q 0.40), or a bitrate "
       "from 64 to 352 kbps"},
      {"the disk filled up",
       player::kStatusStreamFailed,
       {Format(1, 2, 44100, 16), Settings(-1, 40), "out.ogg", ENOSPC},
       "cannot write out.ogg: No space left on device"},
      {"an internal refusal names its number",
       VSS_ERR_BAD_PARAM,
       {Format(1, 2, 44100, 16), Settings(-1, 40), "out.ogg", 0},
       "the encoder refused its source, output, settings or track information (status 0x3005)"},
      {"an unknown status",
       0x1234,
       {Format(1, 2, 44100, 16), Settings(-1, 40), "out.ogg", 0},
       "the encoder failed with status 0x00001234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The system's own words for an error number are part of the expected text, so these
    // comparisons assume English messages.
    EXPECT_EQ(player::DescribeStatus(c.status, c.context), c.expected);
  }
}

// Whatever status the encoder returns, a stream that failed is the reason the file is lost.
TEST(StatusText, AStreamFailureWinsOverTheStatus) {
  // The settings are ones that raise no complaint elsewhere, and the status below would normally
  // give the "refused these settings" text. Only EPIPE, being nonzero, turns the message into one
  // about writing.
  player::PassContext context{Format(1, 2, 44100, 16), Settings(-1, 40), "standard output", EPIPE};
  EXPECT_EQ(player::DescribeStatus(VSS_ERR_ENCODER_SETUP, context),
            "cannot write standard output: Broken pipe");
}

}  // namespace
