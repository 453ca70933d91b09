/*
 * Plans and runs the encoding of all inputs named on the command line. PlanJobs settles on one
 * thread where each output goes and which inputs are refused. Worker threads then draw job numbers
 * from a shared atomic counter, and each writes its result to that job's own slot in `outcomes`. A
 * refused input fails in its slot while the others go on. Once the workers are joined, the slots
 * give the summary and the exit status. The jobs point at the settings record and the workers at
 * other locals of RunEncodeCommand, so these must outlive every worker.
 */
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "commands/command_line.h"
#include "commands/commands.h"
#include "encoding/encode_job.h"
#include "encoding/job_summary.h"
#include "encoding/plugin_host.h"
#include "encoding/progress_display.h"
#include "inputs/test_signal_input.h"
#include "outputs/name_format.h"
#include "outputs/output_naming.h"
#include "outputs/replacement_check.h"
#include "settings/settings_file_check.h"
#include "settings/usage_error.h"
#include "system/files.h"
#include "system/interrupt.h"
#include "system/module_loader.h"
#include "system/terminal.h"
#include "tags/picture_field.h"
#include "vss/fourcc.h"

namespace player {
namespace {

// A refused job stays in the plan, so it is reported and counted like one that failed while
// encoding.
struct PlannedJob {
  EncodeJob job;
  std::string refusal;  // why the job cannot run at all, empty when it can
};

// Standard input can be a redirected file, so its identity comes from the open handle; it has no
// path to look up.
std::optional<FileIdentity> InputIdentity(const std::string& input) {
  if (input == "-")
    return File::StandardInput().Identity();
  return IdentifyPath(input);
}

// Why the job may not write its output, before anything is encoded; empty when it may.
std::string OutputRefusal(const EncodeJob& job, bool force) {
  if (job.output == "-")
    return {};
  // The generated signal has no file that an output could overwrite.
  if (!job.testSignalSeconds) {
    auto inputIdentity = InputIdentity(job.input);
    auto outputIdentity = IdentifyPath(job.output);
    // Identities are compared instead of names, so two spellings of one file are caught. Where
    // either is missing there is nothing to compare, and only the replacement check below decides.
    if (inputIdentity && outputIdentity && *inputIdentity == *outputIdentity)
      return "the output " + job.output + " is the input itself; name another with -o";
  }
  return ReplacementRefusal(job.output, force).value_or("");
}

std::vector<PlannedJob> PlanJobs(const EncodeOptions& options, const EncoderClass& encoderClass,
                                 const VorbisEncParam& settings,
                                 const std::shared_ptr<const CommentFields>& pictures) {
  // Set when outputs are to be placed in a folder. When -o is given and this stays empty, -o is
  // the name of the one output.
  std::optional<std::string> folder;
  if (options.output && NamesFolder(*options.output)) {
    // A trailing separator names a folder, made with its parents as oggenc makes them.
    CreateFolders(*options.output);
    folder = options.output;
  } else if (options.output && *options.output != "-" &&
             KindOfPath(*options.output) == PathKind::Directory) {
    folder = options.output;
  } else if (options.output && options.InputCount() > 1) {
    // The test signal counts as an input, so a signal plus one file is already too many for a
    // single output name.
    throw UsageError(
        "-o FILE takes one input; for several, name a folder (ending in / makes it if missing)");
  }
  std::vector<std::pair<std::string, std::optional<double>>> inputs;
  if (options.testSignalSeconds)
    inputs.emplace_back(kTestSignalName, options.testSignalSeconds);
  for (const std::string& input : options.inputs)
    inputs.emplace_back(input, std::nullopt);

  // Its size doubles as the number of the job being planned: with a serial of 7 the jobs get 7, 8
  // and 9. A refused job uses up its number too.
  std::vector<PlannedJob> plan;
  // Which input claimed each output, keyed by normalised path so that two spellings of one path
  // collide.
  std::map<std::string, std::string> outputOwners;
  for (const auto& [input, testSignalSeconds] : inputs) {
    PlannedJob planned;
    planned.job.input = input;
    planned.job.testSignalSeconds = testSignalSeconds;
    planned.job.classFourCC = encoderClass.fourCC;
    planned.job.settings = &settings;
    planned.job.given = options.tags;
    planned.job.pictures = pictures;
    planned.job.inputTags = options.inputTags;
    planned.job.inputCharset = options.inputCharset.value_or("");
    planned.job.conversion = {options.resample, options.downmix};
    planned.job.modeGiven = options.settings.ModeGiven();
    planned.job.quiet = options.quiet;
    // The raw layout describes the bytes of real inputs; the generated signal has none.
    planned.job.raw = testSignalSeconds ? std::nullopt : options.raw;
    planned.job.ignoreLength = options.ignoreLength;
    // oggenc counts the serial number up from one stream to the next.
    if (options.serial)
      planned.job.serial = *options.serial + static_cast<std::uint32_t>(plan.size());
    // A plain -o name wins over a -n pattern, and the pattern over a name derived from the input.
    if (options.output && !folder) {
      planned.job.output = *options.output;
    } else if (options.nameFormat) {
      // Nothing here depends on the input, so with two inputs both get the same name and the
      // second is refused below as a duplicate.
      const std::string name = FormatName(*options.nameFormat, options.nameTexts,
                                          options.nameRemove, options.nameReplace);
      planned.job.output = folder ? PathInFolder(*folder, name) : name;
    } else if (input == "-" && folder) {
      planned.refusal = "standard input has no name to name the output after; give -o FILE";
    } else {
      planned.job.output = OutputPathFor(input, encoderClass.extension, folder);
    }
    if (planned.refusal.empty() && planned.job.output != "-") {
      // emplace leaves an existing entry alone, so the first input keeps the path and is the one
      // named in the refusal. It keeps it even if it is itself refused further down.
      auto [owner, fresh] = outputOwners.emplace(NormalisedPath(planned.job.output), input);
      if (!fresh)
        planned.refusal =
            "its output " + planned.job.output + " is already that of " + owner->second;
    }
    // Runs after the duplicate check, so a job refused there makes no folders.
    if (planned.refusal.empty() && options.nameFormat && !(options.output && !folder)) {
      // oggenc makes the folders a pattern names (-n "%a/%l/%n %t.ogg").
      const std::string parent = ParentFolder(planned.job.output);
      if (!parent.empty())
        CreateFolders(parent);
    }
    if (planned.refusal.empty())
      planned.refusal = OutputRefusal(planned.job, options.force);
    plan.push_back(std::move(planned));
  }
  return plan;
}

unsigned WorkerCount(unsigned asked, std::size_t jobs) {
  // hardware_concurrency() may answer 0 when the number is unknown, hence the minimum of 1. On 8
  // processors with nothing asked, 3 jobs get 3 workers.
  unsigned count = asked != 0 ? asked : std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::min<std::size_t>(count, jobs));
}

}  // namespace

int RunEncodeCommand(std::span<const std::string> arguments) {
  EncodeOptions options = ParseEncodeOptions(arguments);
  if (options.help) {
    std::fputs(CommandUsage("encode").c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::fputs(VersionText().c_str(), stdout);
    return 0;
  }
  const VssULong fourCC = options.riff ? kFourCC_AOBF : kFourCC_ABFW;
  PluginModule module(DefaultModulePath(), options.configDir);
  const EncoderClass& encoderClass = module.FindClass(fourCC);
  if (std::optional<std::string> warning = SettingsFileWarning())
    WriteStandardError(*warning + "\n");
  ParamRecord settings = module.LoadParam(fourCC);
  // All jobs read this one record through a pointer, so the edits must be complete before any
  // worker starts.
  ApplySettingsEdits(options.settings, *settings.get());
  // Read once, and before anything is encoded, so a missing picture stops the run at its start.
  auto pictures = std::make_shared<CommentFields>();
  for (const std::string& picture : options.pictures)
    pictures->push_back(PictureFieldOf(picture));
  // A UsageError from planning leaves here while no thread is running and nothing has been
  // encoded.
  std::vector<PlannedJob> plan = PlanJobs(options, encoderClass, *settings.get(), pictures);

  InstallInterruptHandlers();
  const bool onTerminal = StandardErrorIsTerminal();
  // Verbose wins when quiet is given as well.
  const bool summary = options.verbose || (onTerminal && !options.quiet);
  ProgressBoard board(!options.quiet && onTerminal, static_cast<int>(plan.size()));
  // Full size from the start, so workers write to separate elements and nothing is moved under
  // them. A job that no worker gets to keeps the Cancelled state.
  std::vector<JobOutcome> outcomes(plan.size(), JobOutcome{JobState::Cancelled, {}});
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // The atomic increment gives each index to one worker only. After an interrupt a worker starts
    // no further job, and an index it has already drawn stays Cancelled.
    for (std::size_t i = next++; i < plan.size() && !InterruptRequested(); i = next++) {
      outcomes[i] = plan[i].refusal.empty() ? RunEncodeJob(module, plan[i].job, board)
                                            : JobOutcome{JobState::Failed, plan[i].refusal};
      if (outcomes[i].state == JobState::Failed)
        board.Message(FileMessage(plan[i].job.input, outcomes[i].message));
      if (outcomes[i].state == JobState::Encoded && !outcomes[i].message.empty())
        board.Message(FileMessage(plan[i].job.input, "warning: " + outcomes[i].message));
      if (outcomes[i].state == JobState::Encoded && summary)
        board.Message(FormatJobSummary(outcomes[i].figures));
    }
  };
  std::vector<std::thread> workers;
  // Counts from 1 because the calling thread works too: a count of 4 starts 3 threads.
  for (unsigned i = 1; i < WorkerCount(options.jobs, plan.size()); ++i)
    workers.emplace_back(work);
  work();
  // The outcomes may be read only after this, since nothing but the join orders the workers'
  // writes before the count.
  for (std::thread& worker : workers)
    worker.join();
  const auto encoded = std::count_if(outcomes.begin(), outcomes.end(), [](const JobOutcome& o) {
    return o.state == JobState::Encoded;
  });
  // A request that came once every output was in place cancelled nothing.
  if (InterruptRequested() && static_cast<std::size_t>(encoded) != outcomes.size()) {
    // Said even with -Q: the user should know which outputs exist and which never will.
    board.Message(std::string(InterruptedByClosedPipe() ? "output pipe closed" : "cancelled") +
                  ": " + std::to_string(encoded) + " of " + std::to_string(outcomes.size()) +
                  (outcomes.size() == 1 ? " file" : " files") + " encoded");
    board.Close();
    return InterruptExitStatus();
  }
  if (summary) {
    board.Message(FormatRunSummary(static_cast<int>(encoded),
                                   static_cast<int>(outcomes.size()) - static_cast<int>(encoded)));
  }
  board.Close();
  // One input that was not encoded is enough for the failure status.
  return static_cast<std::size_t>(encoded) == outcomes.size() ? 0 : kExitFailure;
}

}  // namespace player
