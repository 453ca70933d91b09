/*
 * Windows answers for the system's ANSI code page through CP_ACP.
 */
#include <windows.h>

#include "ansi_code_page.h"

namespace rorovidu::host {

bool IsAnsiLeadByte(unsigned char byte) {
  return IsDBCSLeadByteEx(CP_ACP, byte) != FALSE;
}

}  // namespace rorovidu::host
