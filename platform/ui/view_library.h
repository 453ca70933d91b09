// The calls the GTK view library offers the model library. The view is a library of its own, opened
// only when a host asks for real windows, so that encoding never maps GTK.
#pragma once

#include "platform/win_ui.h"

namespace vssuser {

// Each answers as the platform extra of the same purpose does (InitUserInterface,
// RunMessageLoopUntilDestroyed, GetWindowWidget).
using StartViewCall = BOOL (*)();
using RunViewUntilDestroyedCall = BOOL (*)(HWND window);
using WidgetOfViewCall = void* (*)(HWND window);

inline constexpr const char* kStartViewName = "VssUserStartView";
inline constexpr const char* kRunViewUntilDestroyedName = "VssUserRunViewUntilDestroyed";
inline constexpr const char* kWidgetOfViewName = "VssUserWidgetOfView";

}  // namespace vssuser
