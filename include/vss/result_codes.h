// Host result codes: unsigned 32-bit statuses returned across the boundary.
#pragma once

#include "vss/types.h"

inline constexpr VssULong VSS_OK = 0;
inline constexpr VssULong VSS_ERR_NO_SUCH_CLASS = 0x3001;
// Framework-only: QueryInterface for an interface the object does not offer.
inline constexpr VssULong VSS_ERR_NO_INTERFACE = 0x3002;
inline constexpr VssULong VSS_ERR_BAD_TAG = 0x3003;
inline constexpr VssULong VSS_ERR_BAD_SIZE = 0x3004;
inline constexpr VssULong VSS_ERR_BAD_PARAM = 0x3005;
inline constexpr VssULong VSS_ERR_NOT_CREATED = 0x3006;
inline constexpr VssULong VSS_ERR_BAD_FORMAT = 0x9101;
inline constexpr VssULong VSS_ERR_ENCODER_SETUP = 0xFFFFFFFF;

// The -1 that factories and settings callbacks answer on failure.
inline constexpr VssULong VSS_FAIL = 0xFFFFFFFF;
