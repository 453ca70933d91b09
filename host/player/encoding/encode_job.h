// One input encoded to one output through an encoder object of its own.
#pragma once

#include <optional>
#include <string>

#include "encoding/plugin_host.h"
#include "encoding/progress_display.h"
#include "tags/track_tags.h"
#include "vss/vorbis_enc_param.h"

namespace player {

struct EncodeJob {
  std::string input;                        // "-" is standard input
  std::optional<double> testSignalSeconds;  // set: `input` names the generated signal instead
  std::string output;                       // "-" is standard output
  VssULong classFourCC = 0;
  const VorbisEncParam* settings = nullptr;  // the run's record; the job encodes with a copy
  TagOverrides overrides;
  bool inputTags = true;
};

enum class JobState { Encoded, Failed, Cancelled };

struct JobOutcome {
  JobState state;
  std::string message;  // why it failed
};

// Never throws; a cancelled or failed job leaves no output file behind.
JobOutcome RunEncodeJob(const PluginModule& module, const EncodeJob& job, ProgressBoard& board);

}  // namespace player
