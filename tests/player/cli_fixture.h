// The rorovidu program run as a user runs it, in a scratch folder of its own with its own settings
// folder, and what the tests need to look at what it wrote.
#pragma once

#include <gtest/gtest.h>
#include <sndfile.h>
#include <stdlib.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "player/child_process.h"
#include "player/wav_bytes.h"
#include "support/pcm_builder.h"

namespace playertest {

namespace fs = std::filesystem;
inline std::string BinDir() {
  const char* dir = std::getenv("ROROVIDU_BIN_DIR");
  return dir != nullptr ? dir : "";
}

inline std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline Bytes ReadBytes(const std::string& path) {
  std::string text = ReadText(path);
  return Bytes(text.begin(), text.end());
}

inline void WriteBytes(const std::string& path, const Bytes& bytes) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

inline bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

struct Decoded {
  bool opened = false;
  int channels = 0;
  long rate = 0;
  long nominalBitrate = 0;
  std::int64_t frames = 0;
  double meanSquare = 0;  // over all channels
  std::vector<std::string> comments;
};

inline Decoded DecodeWithVorbisfile(const std::string& path) {
  Decoded decoded;
  OggVorbis_File file;
  if (ov_fopen(path.c_str(), &file) != 0)
    return decoded;
  decoded.opened = true;
  const vorbis_info* info = ov_info(&file, -1);
  decoded.channels = info->channels;
  decoded.rate = info->rate;
  decoded.nominalBitrate = info->bitrate_nominal;
  const vorbis_comment* comment = ov_comment(&file, -1);
  for (int i = 0; i < comment->comments; ++i)
    decoded.comments.emplace_back(comment->user_comments[i]);
  // Decoding every sample, not trusting the last granule position alone.
  float** pcm = nullptr;
  int section = 0;
  long got;
  double sum = 0;
  while ((got = ov_read_float(&file, &pcm, 4096, &section)) > 0) {
    decoded.frames += got;
    for (int channel = 0; channel < decoded.channels; ++channel) {
      for (long i = 0; i < got; ++i)
        sum += double(pcm[channel][i]) * pcm[channel][i];
    }
  }
  if (decoded.frames > 0)
    decoded.meanSquare = sum / double(decoded.frames * decoded.channels);
  ov_clear(&file);
  return decoded;
}

class PlayerCli : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "player_cli_test.XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    work_ = root_ + "/work";
    config_ = root_ + "/config";
    fs::create_directories(work_);
    fs::create_directories(config_);
    program_ = BinDir() + "/rorovidu";
    ASSERT_TRUE(fs::exists(program_)) << "the program is not built: " << program_;
    ASSERT_TRUE(fs::exists(BinDir() + "/RoRovidu.vss"))
        << "the encoder module is not built beside the program";
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string Path(const std::string& name) const { return work_ + "/" + name; }

  // The program, with the test's own settings folder for the commands that read settings.
  std::vector<std::string> Command(std::vector<std::string> arguments) const {
    std::vector<std::string> command{program_};
    if (!arguments.empty() &&
        (arguments[0] == "encode" || arguments[0] == "settings" || arguments[0] == "info")) {
      command.push_back(arguments[0]);
      command.push_back("--config-dir");
      command.push_back(config_);
      command.insert(command.end(), arguments.begin() + 1, arguments.end());
    } else {
      command.insert(command.end(), arguments.begin(), arguments.end());
    }
    return command;
  }

  Result Run(std::vector<std::string> arguments, Child::Setup setup = {}) {
    Child child(Command(std::move(arguments)), root_ + "/run", setup);
    return child.Wait();
  }

  // Tools such as flac convert the texts they are given from the locale's character set, and the
  // tests give them UTF-8: a run from a bare environment (C locale) would turn them into '#'.
  Result RunTool(std::vector<std::string> command, Child::Setup setup = {}) {
    const bool localeGiven =
        std::any_of(setup.environment.begin(), setup.environment.end(),
                    [](const std::string& entry) { return entry.starts_with("LC_ALL="); });
    if (!localeGiven)
      setup.environment.push_back("LC_ALL=C.UTF-8");
    Child child(command, root_ + "/tool", setup);
    return child.Wait();
  }

  // Both reference decoders read the file to the end without a word of complaint.
  void ExpectCleanDecode(const std::string& path) {
    Result ffmpeg = RunTool({"ffmpeg", "-nostdin", "-v", "error", "-i", path, "-f", "null", "-"});
    EXPECT_EQ(ffmpeg.exitCode, 0) << ffmpeg.err;
    EXPECT_EQ(ffmpeg.err, "") << "ffmpeg complained about " << path;
    Result oggdec = RunTool({"oggdec", "-o", "/dev/null", path});
    EXPECT_EQ(oggdec.exitCode, 0) << oggdec.err;
    std::string lower = oggdec.err;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    EXPECT_FALSE(Contains(lower, "warning") || Contains(lower, "error")) << oggdec.err;
  }

  // Names in the work folder, so a test can tell that nothing was left behind.
  std::vector<std::string> WorkFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(work_))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // Whether `pid` holds a file of the work folder open other than `input`: its output under way,
  // whether that has a hidden name or none at all yet.
  bool WritesIntoWork(pid_t pid, const std::string& input) const {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      const std::string target = fs::read_symlink(entry.path(), error).string();
      if (target.rfind(work_ + "/", 0) == 0 && target != input)
        return true;
    }
    return false;
  }

  // Waits until the program has begun to write its output.
  bool AwaitOutputUnderWay(pid_t pid, const std::string& input) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!WritesIntoWork(pid, input)) {
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }

  std::string MakeSndfile(const std::string& name, int format, int channels, int rate,
                          double seconds) {
    const std::string path = Path(name);
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    EXPECT_NE(file, nullptr) << sf_strerror(nullptr);
    const int frames = static_cast<int>(seconds * rate);
    std::vector<double> tones =
        support::MakeTones(channels, frames, static_cast<std::uint32_t>(rate));
    sf_writef_double(file, tones.data(), frames);
    sf_close(file);
    return path;
  }

  std::string MakeWav(const std::string& name, double seconds = 1.0, int channels = 2) {
    return MakeSndfile(name, SF_FORMAT_WAV | SF_FORMAT_PCM_16, channels, 44100, seconds);
  }

  std::string root_, work_, config_, program_;
};

}  // namespace playertest
