// The Windows calls on window texts, and GetDlgItemInt's reading of a number.
#include <cctype>
#include <cstdint>
#include <string>

#include "window_model.h"

using namespace vssuser;

namespace {

// Asks for the length first, then gives WM_GETTEXT a buffer one byte longer for the terminator. A
// three-byte text gets a four-byte string, and the final resize to the bytes copied drops the NUL
// again.
std::string TextOf(HWND handle) {
  const auto length = static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const auto copied = static_cast<int>(
      SendMessageA(handle, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data())));
  text.resize(static_cast<std::size_t>(copied));
  return text;
}

}  // namespace

extern "C" {

BOOL SetWindowTextA(HWND handle, LPCSTR text) {
  if (!IsWindow(handle))
    return FALSE;
  return SendMessageA(handle, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

int GetWindowTextA(HWND handle, LPSTR buffer, int size) {
  // Emptied before the handle is checked, so a caller that ignores the result still finds a
  // terminated string when the window is gone.
  if (buffer != nullptr && size > 0)
    buffer[0] = '\0';
  if (!IsWindow(handle))
    return 0;
  return static_cast<int>(SendMessageA(handle, WM_GETTEXT, static_cast<WPARAM>(size),
                                       reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND handle) {
  return static_cast<int>(SendMessageA(handle, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  return SetWindowTextA(GetDlgItem(dialog, id), text);
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size) {
  return static_cast<UINT>(GetWindowTextA(GetDlgItem(dialog, id), buffer, size));
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Cleared up front so that each early return below reports failure; a control holding "0" also
  // returns 0, and only this flag tells the two apart.
  if (translated != nullptr)
    *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr)
    return 0;
  const std::string text = TextOf(control);
  std::size_t at = 0;
  while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
    ++at;
  bool negative = false;
  // Without isSigned a sign is not consumed, so "-5" has no digits at the start and fails.
  if (isSigned && at < text.size() && (text[at] == '-' || text[at] == '+')) {
    negative = text[at] == '-';
    ++at;
  }
  const std::size_t digitsBegin = at;
  std::int64_t magnitude = 0;
  // This is 8589934592, above UINT32_MAX. Once the magnitude reaches it, further digits are
  // skipped but no longer added, so a very long number cannot overflow 64 bits and still fails the
  // range check.
  constexpr std::int64_t kBeyondAnyResult = std::int64_t{1} << 33;
  while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
    if (magnitude < kBeyondAnyResult)
      magnitude = magnitude * 10 + (text[at] - '0');
    ++at;
  }
  // Digits are required, but what follows them is ignored: "12 ms" gives 12.
  if (at == digitsBegin)
    return 0;
  const std::int64_t value = negative ? -magnitude : magnitude;
  const bool fits = isSigned ? value >= INT32_MIN && value <= INT32_MAX : value <= UINT32_MAX;
  if (!fits)
    return 0;
  if (translated != nullptr)
    *translated = TRUE;
  // A negative result travels in the unsigned return type: -1 comes back as 0xFFFFFFFF, and the
  // caller casts it to int.
  return static_cast<UINT>(value);
}

}  // extern "C"
