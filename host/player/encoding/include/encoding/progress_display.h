// The progress line on standard error: one bar for everything being encoded, with the speed as a
// multiple of real time and the time left.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace player {

struct ProgressFigures {
  std::optional<double> fraction;  // 0 to 1; nothing while no length is known
  double audioSeconds = 0;         // encoded so far
  double elapsedSeconds = 0;
  int filesDone = 0;
  int filesTotal = 1;
  std::string label;  // the file, when there is one
};

// "[#####.....]  50%  12.3x  0:04 left  song.wav", cut to `columns`.
std::string FormatProgressLine(const ProgressFigures& figures, int columns);
// "0:07", "1:02:03".
std::string FormatDuration(double seconds);

// Shared by all jobs; every member is safe to call from any thread.
class ProgressBoard {
 public:
  struct Job;

  // Draws nothing unless `enabled`; messages are printed either way.
  ProgressBoard(bool enabled, int filesTotal);
  ~ProgressBoard();

  // `totalBytes` nothing for an input of unknown length; bytesPerSecond is the input's rate.
  Job* StartJob(const std::string& label, std::optional<std::uint64_t> totalBytes,
                double bytesPerSecond);
  void Report(Job* job, std::int64_t bytesDone);
  void FinishJob(Job* job);
  // A line of its own above the progress line.
  void Message(const std::string& line);
  // Takes the progress line away for good.
  void Close();

 private:
  ProgressFigures Figures() const;
  void DrawLocked(bool force);
  void ClearLocked();

  mutable std::mutex mutex_;
  bool enabled_;
  int filesTotal_;
  int filesDone_ = 0;
  double finishedAudioSeconds_ = 0;
  std::vector<std::unique_ptr<Job>> running_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  bool lineShown_ = false;
};

}  // namespace player
