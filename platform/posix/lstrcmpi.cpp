#include "platform/win_profile.h"

#if !defined(_WIN32)

namespace {

int FoldAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
}

}  // namespace

// The system orders by its locale's word sort; folding ASCII and comparing bytes agrees with it
// on equality, which is all the module asks.
int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (a == nullptr || b == nullptr) {
    if (a == b)
      return 0;
    return a == nullptr ? -1 : 1;
  }
  const auto* x = reinterpret_cast<const unsigned char*>(a);
  const auto* y = reinterpret_cast<const unsigned char*>(b);
  for (;; ++x, ++y) {
    const int difference = FoldAscii(*x) - FoldAscii(*y);
    if (difference != 0)
      return difference < 0 ? -1 : 1;
    if (*x == '\0')
      return 0;
  }
}

#endif
