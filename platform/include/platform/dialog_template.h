// A dialog template as data: what an extended dialog resource holds, in a form that constant
// tables can spell out. The Windows build writes its resource script from such a table; elsewhere
// the user-interface library builds the dialog from the table itself.
//
// Texts are UTF-8, as the resource's UTF-16 texts are Unicode: the conversion to the ANSI code
// page happens where the texts meet an ANSI call, not here.
#pragma once

#include <cstdint>
#include <span>

struct DialogItemTemplate {
  std::uint32_t style;
  std::uint32_t exStyle;
  std::int16_t x, y, cx, cy;  // dialog units
  std::int32_t id;
  const char* windowClass;  // "BUTTON", "STATIC", "COMBOBOX", "msctls_trackbar32"
  const char* text;         // null for none
};

struct DialogTemplate {
  std::uint32_t style;
  std::uint32_t exStyle;
  std::int16_t x, y, cx, cy;  // dialog units
  std::uint16_t language;     // Windows language id (0x0411 Japanese)
  const char* caption;
  const char* fontFace;
  std::uint16_t pointSize;
  std::uint16_t weight;
  std::uint8_t italic;
  std::uint8_t charset;
  std::span<const DialogItemTemplate> items;  // template order, which is also the tab order
};
