// What the program says about each file it encoded, and about the whole run, once done.
#pragma once

#include <cstdint>
#include <string>

namespace player {

struct JobFigures {
  std::string output;  // the name the user gave, or "standard output"
  double audioSeconds = 0;
  std::uint64_t outputBytes = 0;
  double elapsedSeconds = 0;
};

// "song.ogg: 3.00 s, 52.1 kB, 138.9 kbps, 41.2x real time".
std::string FormatJobSummary(const JobFigures& figures);
// "3 encoded, 1 failed".
std::string FormatRunSummary(int encoded, int failed);

}  // namespace player
