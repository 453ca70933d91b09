/*
 * Keeps one progress line on standard error for the jobs that run at the same time. Job methods
 * change the shared counters under mutex_ and then call DrawLocked, which gathers the state
 * through Figures and renders it with FormatProgressLine. The methods ending in Locked, and
 * Figures, take no lock themselves and rely on the caller holding mutex_. A Job pointer from
 * StartJob stays usable until FinishJob destroys the job.
 */
#include "encoding/progress_display.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "system/terminal.h"

namespace player {
namespace {

constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
constexpr int kBarWidth = 24;

}  // namespace

struct ProgressBoard::Job {
  std::string label;
  // Empty means unknown and hides the overall fraction; zero is a known length that adds nothing
  // until the job finishes.
  std::optional<std::uint64_t> totalBytes;
  double bytesPerSecond;
  std::int64_t bytesDone = 0;
};

std::string FormatDuration(double seconds) {
  long total = std::lround(std::max(0.0, seconds));
  char text[32];
  if (total >= 3600) {
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
  } else {
    std::snprintf(text, sizeof text, "%ld:%02ld", total / 60, total % 60);
  }
  return text;
}

std::string FormatProgressLine(const ProgressFigures& figures, int columns) {
  std::string line;
  char text[64];
  if (figures.fraction) {
    // A value outside 0 to 1 would give one of the two strings a negative length. Half fills 0.5 *
    // 24 = 12 cells.
    const double fraction = std::clamp(*figures.fraction, 0.0, 1.0);
    const int filled = static_cast<int>(fraction * kBarWidth);
    line = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
    std::snprintf(text, sizeof text, " %3d%%", static_cast<int>(fraction * 100));
    line += text;
  } else {
    line = FormatDuration(figures.audioSeconds) + " encoded";
  }
  if (figures.elapsedSeconds > 0 && figures.audioSeconds > 0) {
    std::snprintf(text, sizeof text, "  %.1fx", figures.audioSeconds / figures.elapsedSeconds);
    line += text;
    if (figures.fraction && *figures.fraction > 0) {
      // Assumes the rest goes at the average pace so far: 10 s spent at a quarter done leave 10 *
      // 0.75 / 0.25 = 30 s.
      const double left = figures.elapsedSeconds * (1 - *figures.fraction) / *figures.fraction;
      line += "  " + FormatDuration(left) + " left";
    }
  }
  if (figures.filesTotal > 1) {
    std::snprintf(text, sizeof text, "  %d/%d files", figures.filesDone, figures.filesTotal);
    line += text;
  } else if (!figures.label.empty()) {
    line += "  " + figures.label;
  }
  // The last column stays free, so the cursor never wraps onto the next line.
  if (columns > 1)
    line = FitToColumns(line, columns - 1);
  return line;
}

// lastDraw_ starts one interval in the past so that the first draw is not held back.
ProgressBoard::ProgressBoard(bool enabled, int filesTotal)
    : enabled_(enabled),
      filesTotal_(filesTotal),
      start_(std::chrono::steady_clock::now()),
      lastDraw_(start_ - kRedrawInterval) {}

ProgressBoard::~ProgressBoard() {
  Close();
}

ProgressBoard::Job* ProgressBoard::StartJob(const std::string& label,
                                            std::optional<std::uint64_t> totalBytes,
                                            double bytesPerSecond) {
  std::lock_guard guard(mutex_);
  running_.push_back(std::make_unique<Job>(Job{label, totalBytes, bytesPerSecond}));
  Job* job = running_.back().get();
  DrawLocked(false);
  return job;
}

void ProgressBoard::Report(Job* job, std::int64_t bytesDone) {
  std::lock_guard guard(mutex_);
  job->bytesDone = bytesDone;
  DrawLocked(false);
}

void ProgressBoard::FinishJob(Job* job) {
  std::lock_guard guard(mutex_);
  auto found = std::find_if(running_.begin(), running_.end(),
                            [&](const std::unique_ptr<Job>& j) { return j.get() == job; });
  if (found == running_.end())
    return;
  if (job->bytesPerSecond > 0) {
    // A known length counts in full whatever was last reported; otherwise the last report stands
    // in. 1764000 bytes at 176400 per second add 10 s.
    const double bytes = job->totalBytes ? static_cast<double>(*job->totalBytes) : job->bytesDone;
    finishedAudioSeconds_ += bytes / job->bytesPerSecond;
  }
  ++filesDone_;
  running_.erase(found);
  DrawLocked(true);
}

void ProgressBoard::Message(const std::string& line) {
  std::lock_guard guard(mutex_);
  // The progress line must go first or the message would be written onto it; the forced redraw
  // brings it back without waiting for the interval.
  ClearLocked();
  WriteStandardError(line + "\n");
  DrawLocked(true);
}

void ProgressBoard::Close() {
  std::lock_guard guard(mutex_);
  ClearLocked();
  enabled_ = false;
}

ProgressFigures ProgressBoard::Figures() const {
  ProgressFigures figures;
  figures.filesDone = filesDone_;
  figures.filesTotal = filesTotal_;
  figures.elapsedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  figures.audioSeconds = finishedAudioSeconds_;
  // Each file weighs the same in the fraction: the lengths of those not yet opened are unknown.
  double fileParts = filesDone_;
  bool lengthKnown = true;
  for (const auto& job : running_) {
    if (job->bytesPerSecond > 0)
      figures.audioSeconds += job->bytesDone / job->bytesPerSecond;
    if (job->totalBytes && *job->totalBytes > 0) {
      // Capped so that an input longer than announced cannot take another file's share.
      fileParts += std::min(1.0, static_cast<double>(job->bytesDone) / *job->totalBytes);
    } else if (!job->totalBytes) {
      lengthKnown = false;
    }
  }
  // With four files, one done and one halfway, this is 1.5 / 4 = 0.375. A single running input of
  // unknown length leaves it empty.
  if (lengthKnown && filesTotal_ > 0)
    figures.fraction = fileParts / filesTotal_;
  if (filesTotal_ == 1 && running_.size() == 1)
    figures.label = running_.front()->label;
  return figures;
}

void ProgressBoard::DrawLocked(bool force) {
  if (!enabled_)
    return;
  auto now = std::chrono::steady_clock::now();
  if (!force && now - lastDraw_ < kRedrawInterval)
    return;
  lastDraw_ = now;
  if (running_.empty()) {
    ClearLocked();
    return;
  }
  // Carriage return and erase-to-end-of-line let a shorter line replace a longer one without
  // leftovers.
  WriteStandardError("\r\033[K" + FormatProgressLine(Figures(), StandardErrorColumns()));
  lineShown_ = true;
}

void ProgressBoard::ClearLocked() {
  if (!lineShown_)
    return;
  WriteStandardError("\r\033[K");
  lineShown_ = false;
}

}  // namespace player
