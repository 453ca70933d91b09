// A build with one libvorbis for every processor: its description is known when it is compiled.
#include "vorbis_build/vorbis_build.h"

namespace vorbis_build {

const char* Description() {
  return ROROVIDU_VORBIS_BUILD_TEXT;
}

const char* HelpText() {
  return "";
}

}  // namespace vorbis_build
