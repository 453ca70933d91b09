// The one thing about the ANSI code page the core library must know itself: which bytes open a
// two-byte character, so that a byte walk over a path never takes the second byte of one for a
// separator.
#pragma once

namespace rorovidu::host {

bool IsAnsiLeadByte(unsigned char byte);

}  // namespace rorovidu::host
