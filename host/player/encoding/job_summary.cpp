/*
 * Turns the figures of finished encodes into the lines shown to the user. A job line starts with
 * name, length and size; bitrate and speed follow only when there is a time above zero to divide
 * by.
 */
#include "encoding/job_summary.h"

#include <cstdio>

#include "encoding/progress_display.h"

namespace player {
namespace {

std::string Length(double seconds) {
  char text[32];
  // Short clips need their hundredths; a minute or more reads better as a clock.
  if (seconds < 60) {
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
  }
  return FormatDuration(seconds);
}

// Units are decimal: 999 stays "999 bytes", while 52100 gives "52.1 kB".
std::string Size(std::uint64_t bytes) {
  char text[32];
  if (bytes < 1000) {
    std::snprintf(text, sizeof text, "%llu bytes", static_cast<unsigned long long>(bytes));
  } else if (bytes < 1000 * 1000) {
    std::snprintf(text, sizeof text, "%.1f kB", bytes / 1e3);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", bytes / 1e6);
  }
  return text;
}

}  // namespace

std::string FormatJobSummary(const JobFigures& figures) {
  std::string line =
      figures.output + ": " + Length(figures.audioSeconds) + ", " + Size(figures.outputBytes);
  char text[64];
  // Bytes become bits per second of audio, then thousands: 52100 bytes over 3 s give 52100 * 8 / 3
  // / 1000, shown as "138.9 kbps".
  if (figures.audioSeconds > 0) {
    std::snprintf(text, sizeof text, ", %.1f kbps",
                  static_cast<double>(figures.outputBytes) * 8 / figures.audioSeconds / 1000);
    line += text;
  }
  if (figures.elapsedSeconds > 0) {
    std::snprintf(text, sizeof text, ", %.1fx real time",
                  figures.audioSeconds / figures.elapsedSeconds);
    line += text;
  }
  return line;
}

std::string FormatRunSummary(int encoded, int failed) {
  return std::to_string(encoded) + " encoded, " + std::to_string(failed) + " failed";
}

}  // namespace player
