// What the module tells the host about itself. Records that hold pointers use pointer-width
// fields: 32 and 36 bytes on a 32-bit target, larger on 64-bit ones.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "vss/types.h"
#include "vss/vcom.h"
#include "vss/vorbis_enc_param.h"

// Declared ahead because the callback type below names it, while its definition needs callback
// types that come later.
struct VSSClassTable;

using VSSGetClassTableProc = VssULong (*)(VSSClassTable* table);
using VSSGetPluginInfoProc = VssULong (*)(struct VSSPluginInfo* info);

using VSSCreateInstanceProc = VssULong (*)(VssULong fourCC, Class_VCOM** out);
using VSSCreateDialogProc = VssWindow (*)(VssULong fourCC, uintptr_t unused, VssWindow parent,
                                          VorbisEncParam** slot);
using VSSFreeParamProc = VssULong (*)(VorbisEncParam* param);
using VSSLoadParamProc = VssLong (*)(VssULong fourCC, VorbisEncParam** out);
using VSSCopyParamProc = VssLong (*)(VssULong fourCC, VorbisEncParam** out,
                                     const VorbisEncParam* source);

// The first record a host gets; its getClassTable callback leads on to the second, VSSClassTable.
struct VSSPluginInfo {
  // Four bytes wide even on 64-bit targets, where four bytes of padding follow so that description
  // starts at byte 8.
  VssULong version;
  const char* description;
  const char* author;
  const char* homePage;
  const char* shortName;
  // Holds place 5, which keeps getClassTable at place 6: byte 24 with 4-byte pointers, 48 with
  // 8-byte ones.
  uintptr_t reserved1;
  VSSGetClassTableProc getClassTable;
  // Counts towards the record's size: without it a 32-bit target would have 28 bytes, not 32.
  uintptr_t reserved2;
};

// Field order is the binary contract with the host, so a new or moved field shifts the callbacks
// behind it and trips the checks below.
struct VSSClassTable {
  VssULong count;
  const VssULong* fourCCs;
  const char* const* names;
  const char* const* extensions;
  VSSCreateInstanceProc createInstance;
  VSSCreateDialogProc createDialog;
  VSSFreeParamProc freeParam;
  // This callback and copyParam answer a signed status, unlike the other callbacks that return
  // one.
  VSSLoadParamProc loadParam;
  VSSCopyParamProc copyParam;
};

// Field k of both records sits at k pointer widths on either target.
static_assert(offsetof(VSSPluginInfo, description) == 1 * sizeof(void*));
static_assert(offsetof(VSSPluginInfo, shortName) == 4 * sizeof(void*));
static_assert(offsetof(VSSPluginInfo, getClassTable) == 6 * sizeof(void*));
static_assert(sizeof(VSSPluginInfo) == 8 * sizeof(void*));
static_assert(offsetof(VSSClassTable, fourCCs) == 1 * sizeof(void*));
static_assert(offsetof(VSSClassTable, createInstance) == 4 * sizeof(void*));
static_assert(offsetof(VSSClassTable, copyParam) == 8 * sizeof(void*));
// Nine places: 36 bytes with 4-byte pointers, 72 with 8-byte ones.
static_assert(sizeof(VSSClassTable) == 9 * sizeof(void*));
static_assert(sizeof(void*) != 4 || sizeof(VSSPluginInfo) == 32);
static_assert(sizeof(void*) != 4 || sizeof(VSSClassTable) == 36);

// Lookup by name is case-sensitive, so this must match the exported symbol exactly.
inline constexpr char kPluginInfoExport[] = "VSSGetPluginInfo";
