/*
 * Settles a textual request against what the processor offers, returning any refusal as warning
 * text for the caller to print.
 */
#include "code_choice.h"

#include <cstring>

namespace vorbis_build {

const char* CodeName(Code code) {
  return code == Code::kX86_64_V3 ? "x86-64-v3" : "baseline";
}

CodeChoice ChooseCode(const char* request, bool processorHasV3) {
  const Code best = processorHasV3 ? Code::kX86_64_V3 : Code::kBaseline;
  // An empty value counts as unset, so it brings no warning.
  if (request == nullptr || *request == '\0')
    return {best, {}};
  if (std::strcmp(request, "baseline") == 0)
    return {Code::kBaseline, {}};
  const std::string prefix = std::string(kCodeVariable) + "=" + request;
  if (std::strcmp(request, "x86-64-v3") == 0) {
    if (processorHasV3)
      return {Code::kX86_64_V3, {}};
    // Running it anyway would end in an illegal instruction part-way through an encode.
    return {Code::kBaseline,
            prefix + ": this processor lacks x86-64-v3 instructions; using baseline"};
  }
  // Matching is exact: "Baseline" with a capital lands here and gets the processor's best code.
  return {best, prefix + " is neither baseline nor x86-64-v3; ignored"};
}

}  // namespace vorbis_build
