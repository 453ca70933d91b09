/* What stands in for GetTickCount64 on a Windows without it, for its test. */
#pragma once

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Milliseconds of the performance counter, at GetTickCount64's pace though from another start. */
ULONGLONG WINAPI RoroviduTickCountFromCounter(void);

#ifdef __cplusplus
}
#endif
