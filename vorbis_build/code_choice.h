// The choice between the libvorbis code built for every x86-64 processor and the code built for
// x86-64-v3 (AVX2, FMA, BMI2), made once per process.
#pragma once

#include <string>

namespace vorbis_build {

enum class Code { kBaseline, kX86_64_V3 };

// The environment variable that overrides the automatic choice: "baseline" gives the output
// every processor gives; "x86-64-v3" is taken only where the processor has those instructions.
inline constexpr const char* kCodeVariable = "ROROVIDU_VORBIS_CPU";

struct CodeChoice {
  Code code;
  std::string warning;  // empty, or why the request in the environment was not followed
};

// `request` is the variable's value or null; `processorHasV3` what the processor offers.
CodeChoice ChooseCode(const char* request, bool processorHasV3);

const char* CodeName(Code code);

}  // namespace vorbis_build
