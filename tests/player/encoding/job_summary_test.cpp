/*
 * Pins the exact wording of the summary for one encoded file and of the counts for a whole run,
 * with the bitrate and speed worked out from length, bytes and encoding time.
 */
#include "encoding/job_summary.h"

#include <gtest/gtest.h>

namespace {

TEST(JobSummary, SaysLengthSizeBitrateAndSpeed) {
  struct Case {
    player::JobFigures figures;
    const char* line;
  };
  // For song.ogg, 52100 * 8 / 3 / 1000 gives 138.9 kbps and 3 / 0.0728 gives 41.2x. The clock form
  // starts at an unrounded 60 s, so 59.996 still prints as seconds.
  const Case cases[] = {
      {{"song.ogg", 3, 52100, 0.0728}, "song.ogg: 3.00 s, 52.1 kB, 138.9 kbps, 41.2x real time"},
      {{"long.ogg", 3725, 61000000, 100},
       "long.ogg: 1:02:05, 61.0 MB, 131.0 kbps, 37.2x real time"},
      {{"a.ogg", 59.996, 999, 2}, "a.ogg: 60.00 s, 999 bytes, 0.1 kbps, 30.0x real time"},
      {{"minute.ogg", 60, 1000, 2}, "minute.ogg: 1:00, 1.0 kB, 0.1 kbps, 30.0x real time"},
      // An empty input has no bitrate, and a pass too quick to time no speed.
      {{"standard output", 0, 4200, 0}, "standard output: 0.00 s, 4.2 kB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(player::FormatJobSummary(c.figures), c.line);
  }
  EXPECT_EQ(player::FormatRunSummary(3, 1), "3 encoded, 1 failed");
  EXPECT_EQ(player::FormatRunSummary(0, 0), "0 encoded, 0 failed");
}

}  // namespace
