// The trackbar class ("msctls_trackbar32").
#include <algorithm>
#include <utility>

#include "trackbar_behaviour.h"
#include "window_model.h"
#include "window_observer.h"

namespace vssuser {
namespace {

// Stores the clamped position and tells the view, but only on a real change. The parent hears
// nothing from here; ScrollTrackbar does that for user input, so TBM_SETPOS from a program stays
// silent.
void MoveTo(Window& trackbar, LPARAM position) {
  const TrackbarState& state = trackbar.trackbar;
  // std::clamp needs its lower bound not above its upper one. The max keeps that true for a
  // reversed range: with minimum 10 and maximum 5 the position becomes 10.
  const int clamped = static_cast<int>(
      std::clamp<LPARAM>(position, state.minimum, std::max(state.minimum, state.maximum)));
  if (clamped == state.position)
    return;
  trackbar.trackbar.position = clamped;
  NotifyChanged(trackbar);
}

// The result may lie outside the range, since MoveTo clamps it: from 95 with a page of 20,
// TB_PAGEDOWN gives 115, which ends as 100.
int Target(const TrackbarState& state, WORD code, int position) {
  switch (code) {
    case TB_LINEUP:
      return state.position - state.lineSize;
    case TB_LINEDOWN:
      return state.position + state.lineSize;
    case TB_PAGEUP:
      return state.position - state.pageSize;
    case TB_PAGEDOWN:
      return state.position + state.pageSize;
    case TB_TOP:
      return state.minimum;
    case TB_BOTTOM:
      return state.maximum;
    case TB_THUMBTRACK:
    case TB_THUMBPOSITION:
      return position;
    default:
      return state.position;
  }
}

}  // namespace

// Moves first, then compares the positions before and after, so the decision to notify rests on
// the clamped position and not on the requested one.
void ScrollTrackbar(Window& trackbar, WORD code, int position) {
  const int before = trackbar.trackbar.position;
  if (code != TB_ENDTRACK)
    MoveTo(trackbar, Target(trackbar.trackbar, code, position));
  const int after = trackbar.trackbar.position;
  if (code != TB_THUMBPOSITION && code != TB_ENDTRACK && after == before)
    return;
  const bool thumb = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  const UINT message = (trackbar.style & TBS_VERT) != 0 ? WM_VSCROLL : WM_HSCROLL;
  // The high word carries the position only for the two thumb codes; for the others it is 0 and
  // the parent has to ask with TBM_GETPOS. The send comes last because the parent's handler may
  // destroy the trackbar.
  SendMessageA(trackbar.parent, message, MAKEWPARAM(code, thumb ? after : 0),
               reinterpret_cast<LPARAM>(trackbar.handle));
}

LRESULT TrackbarProc(Window& trackbar, UINT message, WPARAM wParam, LPARAM lParam) {
  TrackbarState& state = trackbar.trackbar;
  switch (message) {
    case TBM_GETPOS:
      return state.position;
    case TBM_GETRANGEMIN:
      return state.minimum;
    case TBM_GETRANGEMAX:
      return state.maximum;
    case TBM_SETPOS:
      MoveTo(trackbar, lParam);
      return 0;
    case TBM_SETRANGE:
      // The words are read as signed so that a range can start below zero: 0xFFF6 becomes -10.
      state.minimum = static_cast<short>(LOWORD(lParam));
      state.maximum = static_cast<short>(HIWORD(lParam));
      state.position =
          std::clamp(state.position, state.minimum, std::max(state.minimum, state.maximum));
      // Sent even if the position stayed put, because the range itself is new.
      NotifyChanged(trackbar);
      return 0;
    case TBM_SETTICFREQ:
      state.ticFrequency = static_cast<int>(wParam);
      NotifyChanged(trackbar);
      return 0;
    case TBM_SETPAGESIZE:
      // The setter answers the previous size, as TBM_SETLINESIZE does below for the line.
      return std::exchange(state.pageSize, static_cast<int>(lParam));
    case TBM_GETPAGESIZE:
      return state.pageSize;
    case TBM_SETLINESIZE:
      return std::exchange(state.lineSize, static_cast<int>(lParam));
    case TBM_GETLINESIZE:
      return state.lineSize;
    default:
      return DefaultWindowProc(trackbar, message, wParam, lParam);
  }
}

}  // namespace vssuser
