// rorovidu.exe as a Windows user runs it: under Wine, in a scratch folder of its own reached
// through Wine's Z: drive, with file names given in the Windows form. The test itself runs on
// Linux, so the outputs are read by Linux's own decoders.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "player/child_process.h"
#include "player/wav_bytes.h"

namespace exetest {

namespace fs = std::filesystem;
using playertest::Bytes;
using playertest::Child;
using playertest::Result;

// Set by the build for every test of this folder; a missing one fails the test that needs it.
inline std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

inline Bytes ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A Linux path as a Windows program under Wine names it: Wine's Z: drive is the root folder.
inline std::string WindowsPath(const std::string& path) {
  std::string windows = "Z:" + path;
  std::replace(windows.begin(), windows.end(), '/', '\\');
  return windows;
}

// The sample formats a WAVE file carries and the encoder takes.
enum class Samples { U8, S16, S24, S32, F32 };

inline int BytesPerSample(Samples samples) {
  switch (samples) {
    case Samples::U8:
      return 1;
    case Samples::S16:
      return 2;
    case Samples::S24:
      return 3;
    default:
      return 4;
  }
}

// A mix of tones, a different one in every channel, at about half of full scale; its length is no
// multiple of the encoder's 1024-frame reads.
inline double ToneSample(int channel, std::int64_t frame, std::uint32_t rate) {
  const double t = static_cast<double>(frame) / rate;
  const double base = 220.0 * (channel + 1);
  return 0.3 * std::sin(2 * M_PI * base * t) + 0.2 * std::sin(2 * M_PI * (base * 2.7 + 35) * t);
}

inline void PutSample(Bytes& out, Samples samples, double value) {
  switch (samples) {
    case Samples::U8:
      out.push_back(static_cast<std::uint8_t>(std::lround(value * 127) + 128));
      return;
    case Samples::S16:
      playertest::Put16(out, static_cast<std::uint16_t>(std::lround(value * 32767)));
      return;
    case Samples::S24: {
      const auto word = static_cast<std::uint32_t>(std::lround(value * 8388607));
      for (int i = 0; i < 3; ++i)
        out.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
      return;
    }
    case Samples::S32:
      playertest::Put32(out, static_cast<std::uint32_t>(std::llround(value * 2147483647.0)));
      return;
    case Samples::F32: {
      const float real = static_cast<float>(value);
      std::uint32_t word = 0;
      std::memcpy(&word, &real, sizeof word);
      playertest::Put32(out, word);
      return;
    }
  }
}

// Mono and stereo in the plain format chunk; more channels in the extensible one with the
// speaker mask of their usual layout (5.1: FL FR FC LFE BL BR).
inline Bytes ToneWav(Samples samples, int channels, std::int64_t frames,
                     std::uint32_t rate = 44100) {
  const std::uint16_t tag = samples == Samples::F32 ? 3 : 1;
  const auto bits = static_cast<std::uint16_t>(8 * BytesPerSample(samples));
  Bytes format = playertest::FormatBody(channels > 2 ? 0xFFFE : tag,
                                        static_cast<std::uint16_t>(channels), rate, bits);
  if (channels > 2) {
    playertest::Put16(format, 22);
    playertest::Put16(format, bits);
    playertest::Put32(format, (1u << channels) - 1);
    playertest::Put16(format, tag);
    const std::uint8_t tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                   0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    format.insert(format.end(), tail, tail + 14);
  }
  Bytes pcm;
  pcm.reserve(static_cast<std::size_t>(frames * channels * BytesPerSample(samples)));
  for (std::int64_t frame = 0; frame < frames; ++frame) {
    for (int channel = 0; channel < channels; ++channel)
      PutSample(pcm, samples, ToneSample(channel, frame, rate));
  }
  return playertest::WavBuilder().chunk("fmt ", format).chunk("data", pcm).build();
}

// The data chunk of a RIFF WAVE file; empty when there is none.
inline Bytes DataChunk(const Bytes& file) {
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const std::uint32_t size = file[at + 4] | file[at + 5] << 8 | file[at + 6] << 16 |
                               static_cast<std::uint32_t>(file[at + 7]) << 24;
    const std::size_t body = at + 8;
    if (std::string(file.begin() + at, file.begin() + at + 4) == "data") {
      const std::size_t end = std::min(file.size(), body + size);
      return Bytes(file.begin() + body, file.begin() + end);
    }
    at = body + size + (size & 1);
  }
  return {};
}

class WindowsProgram : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "windows_exe_test.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    work_ = root_ + "/work";
    config_ = root_ + "/config";
    fs::create_directories(work_);
    fs::create_directories(config_);
    program_ = Setting("ROROVIDU_WINDOWS_BIN_DIR") + "/rorovidu.exe";
    ASSERT_TRUE(fs::exists(program_)) << "rorovidu.exe is not built: " << program_;
    ASSERT_TRUE(fs::exists(Setting("ROROVIDU_WINE_RUN"))) << "no Wine runner";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& name) const { return work_ + "/" + name; }

  // A Windows program under Wine, started in the work folder so that bare names are its files.
  // `environment` ("NAME=value") reaches the Windows program, as Wine passes on what it is given.
  std::vector<std::string> UnderWine(const std::string& program, std::vector<std::string> arguments,
                                     const std::vector<std::string>& environment = {}) const {
    std::vector<std::string> command{"env", "-C", work_};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(),
                   {Setting("ROROVIDU_WINE_RUN"), Setting("ROROVIDU_WINE_PREFIX"), program});
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
  }

  // The program, with the test's own settings folder for the commands that read settings.
  std::vector<std::string> Command(std::vector<std::string> arguments,
                                   const std::vector<std::string>& environment = {}) const {
    if (!arguments.empty() &&
        (arguments[0] == "encode" || arguments[0] == "settings" || arguments[0] == "info")) {
      arguments.insert(arguments.begin() + 1, {"--config-dir", WindowsPath(config_)});
    }
    return UnderWine(program_, std::move(arguments), environment);
  }

  Result Run(std::vector<std::string> arguments, const std::vector<std::string>& environment = {}) {
    Child child(Command(std::move(arguments), environment), root_ + "/run", {});
    return child.Wait();
  }

  Result RunTool(const std::vector<std::string>& command) {
    Child child(command, root_ + "/tool", {});
    return child.Wait();
  }

  // Frames of 16-bit PCM that ffmpeg and oggdec each decode from an Ogg Vorbis file, with what
  // they said when they failed.
  struct LinuxDecodes {
    std::int64_t ffmpegFrames = -1;
    std::int64_t oggdecFrames = -1;
    std::string complaints;
  };
  LinuxDecodes DecodeOnLinux(const std::string& path, int channels) {
    LinuxDecodes decodes;
    const std::int64_t frameBytes = 2 * channels;
    const std::string raw = root_ + "/decoded.raw";
    Result ffmpeg = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-y", "-i", path, "-f", "s16le",
                             "-c:a", "pcm_s16le", raw});
    if (ffmpeg.exitCode == 0 && ffmpeg.err.empty())
      decodes.ffmpegFrames = static_cast<std::int64_t>(fs::file_size(raw)) / frameBytes;
    Result oggdec = RunTool({"oggdec", "--quiet", "-R", "-o", raw, path});
    if (oggdec.exitCode == 0 && oggdec.err.empty())
      decodes.oggdecFrames = static_cast<std::int64_t>(fs::file_size(raw)) / frameBytes;
    decodes.complaints = ffmpeg.err + oggdec.err;
    fs::remove(raw);
    return decodes;
  }

  // Names in the work folder, so a test can tell that nothing was left behind.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string root_, work_, config_, program_;
};

}  // namespace exetest
