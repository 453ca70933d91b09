// The class table's five callbacks, as the host calls them.
#pragma once

#include <cstdint>

#include "vss/plugin_info.h"

namespace rorovidu {

VssULong CreateInstance(VssULong fourCC, Class_VCOM** out);
VssWindow CreateParamDialog(VssULong fourCC, std::uintptr_t unused, VssWindow parent,
                            VorbisEncParam** slot);
VssULong FreeParam(VorbisEncParam* param);
VssLong LoadParam(VssULong fourCC, VorbisEncParam** out);
VssLong CopyParam(VssULong fourCC, VorbisEncParam** out, const VorbisEncParam* source);

VssULong GetClassTable(VSSClassTable* table);

}  // namespace rorovidu
