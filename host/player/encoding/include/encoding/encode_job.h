// One input encoded to one output through an encoder object of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "encoding/job_summary.h"
#include "encoding/plugin_host.h"
#include "encoding/progress_display.h"
#include "inputs/converted_input.h"
#include "inputs/raw_input.h"
#include "tags/comment_fields.h"
#include "vss/vorbis_enc_param.h"

namespace player {

struct EncodeJob {
  std::string input;                        // "-" is standard input
  std::optional<double> testSignalSeconds;  // set: `input` names the generated signal instead
  std::string output;                       // "-" is standard output
  VssULong classFourCC = 0;
  const VorbisEncParam* settings = nullptr;  // the run's record; the job encodes with a copy
  CommentFields given;  // fields from the command line; they replace the input's of their names
  // Added to the input's own; one copy for every job of the run.
  std::shared_ptr<const CommentFields> pictures;
  bool inputTags = true;
  std::string inputCharset;
  Conversion conversion;  // of WAV INFO texts that are not UTF-8; empty: the locale's
  // The command line chose the mode (-q, -b, limits): the settings are used as they are. Without
  // that, an input managed bitrate has no tuning for is encoded in quality mode instead.
  bool modeGiven = false;
  bool quiet = false;            // notes about the input stay unsaid; failures are still reported
  std::optional<RawLayout> raw;  // the input is headerless PCM of this layout
  bool ignoreLength = false;     // a WAV's samples run to the end of the input
  std::optional<std::uint32_t> serial;  // the stream's serial number instead of the encoder's
};

enum class JobState { Encoded, Failed, Cancelled };

struct JobOutcome {
  JobState state;
  std::string message;      // why it failed; for an encoded job, a warning about its input
  JobFigures figures = {};  // of an encoded job
};

// Never throws; a cancelled or failed job leaves no output file behind.
JobOutcome RunEncodeJob(const PluginModule& module, const EncodeJob& job, ProgressBoard& board);

}  // namespace player
