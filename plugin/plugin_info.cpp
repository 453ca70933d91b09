/*
 * Gives the host the module's version, its texts and the function that fills the class table; a
 * null record is refused with VSS_ERR_BAD_PARAM before anything is written.
 */
#include "vss/plugin_info.h"
#include "class_table.h"
#include "plugin_texts.h"
#include "vss/result_codes.h"

extern "C" VSS_EXPORT VssULong VSSGetPluginInfo(VSSPluginInfo* info) {
  if (info == nullptr)
    return VSS_ERR_BAD_PARAM;
  info->version = rorovidu::kPluginVersion;
  info->description = rorovidu::kPluginDescription;
  info->author = rorovidu::kPluginAuthor;
  info->homePage = rorovidu::kPluginHomePage;
  info->shortName = rorovidu::kPluginShortName;
  info->reserved1 = 0;
  info->getClassTable = rorovidu::GetClassTable;
  info->reserved2 = 0;
  return VSS_OK;
}
