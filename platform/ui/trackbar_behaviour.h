// What the user-action code asks of trackbars beyond their messages.
#pragma once

#include "window_model.h"

namespace vssuser {

// One scroll code as the keys, the channel and the thumb produce it. A step that cannot move the
// thumb (already at that end) and a drag that does not move it notify nobody; TB_THUMBPOSITION
// and TB_ENDTRACK always notify.
void ScrollTrackbar(Window& trackbar, WORD code, int position);

}  // namespace vssuser
