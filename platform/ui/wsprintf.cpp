// wsprintfA as Windows has it: no floating point, 'l' and 'h' sizes of the 32-bit Windows
// types, and an output that stops at 1024 bytes with the NUL.
#include <cstdarg>
#include <cstdint>
#include <string>

#include "platform/win_ui.h"

namespace {

// Leaves room for the NUL within the 1024 bytes. wsprintfA is told no buffer size, so this is its
// one bound on what it writes.
constexpr std::size_t kMaxOutput = 1023;

// One conversion as ParseField read it, for Convert and Pad. A precision of -1 means none was
// given, which is not the same as 0: "%.0s" prints nothing, "%s" the whole string.
struct Field {
  bool left = false;
  bool zero = false;
  bool alternate = false;
  int width = 0;
  int precision = -1;
  char size = 0;  // 'h', 'l' or 0
  char type = 0;
};

// Starts just after the '%' and takes flags, width, precision, size and type in that fixed order;
// "-08.3lx" gives left, zero, width 8, precision 3, size 'l' and type 'x'.
const char* ParseField(const char* at, Field& field) {
  for (;; ++at) {
    if (*at == '-') {
      field.left = true;
    } else if (*at == '0') {
      field.zero = true;
    } else if (*at == '#') {
      field.alternate = true;
    } else {
      break;
    }
  }
  while (*at >= '0' && *at <= '9')
    field.width = field.width * 10 + (*at++ - '0');
  if (*at == '.') {
    field.precision = 0;
    for (++at; *at >= '0' && *at <= '9'; ++at)
      field.precision = field.precision * 10 + (*at - '0');
  }
  if (*at == 'h' || *at == 'l')
    field.size = *at++;
  field.type = *at;
  // A format that ends inside a conversion leaves the pointer on the NUL, so the caller's loop
  // stops there.
  return *at != '\0' ? at + 1 : at;
}

// The limit counts characters, a surrogate pair as one, and not the UTF-8 bytes they become; a
// negative limit reads up to the NUL.
std::string Utf16ToUtf8(const WCHAR* text, int limit) {
  std::string out;
  for (int count = 0; *text != 0 && (limit < 0 || count < limit); ++text, ++count) {
    std::uint32_t code = *text;
    // Reading text[1] stays inside the string: *text is not the NUL, so at worst text[1] is.
    if (code >= 0xD800 && code <= 0xDBFF && text[1] >= 0xDC00 && text[1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
      code = 0x10000 + ((code - 0xD800) << 10) + (text[1] - 0xDC00);
      ++text;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      // Half a pair has no UTF-8 form, so the replacement character takes its place.
      code = 0xFFFD;
    }
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

// Digits of the magnitude; the precision is the least number of digits.
std::string Digits(std::uint32_t value, unsigned base, bool upper, int precision) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  // The body runs before the test so that 0 still gives one digit.
  do {
    out.insert(out.begin(), digits[value % base]);
    value /= base;
  } while (value != 0);
  if (precision >= 0 && static_cast<int>(out.size()) < precision) {
    out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
  }
  return out;
}

// The prefix comes separately so that zeros go between it and the digits: "%05d" of -42 gives
// "-0042". A body wider than the field is not cut, and '-' wins over '0'.
std::string Pad(const std::string& prefix, const std::string& body, const Field& field,
                bool zeroAllowed) {
  const std::size_t length = prefix.size() + body.size();
  const std::size_t width = static_cast<std::size_t>(field.width);
  if (length >= width)
    return prefix + body;
  const std::string fill(width - length, ' ');
  if (field.left)
    return prefix + body + fill;
  if (field.zero && zeroAllowed)
    return prefix + std::string(width - length, '0') + body;
  return fill + prefix + body;
}

// The list comes by reference, so each argument taken here is gone for the next conversion.
std::string Convert(const Field& field, va_list& arguments) {
  switch (field.type) {
    case 'd':
    case 'i': {
      std::int32_t value = va_arg(arguments, int);
      if (field.size == 'h')
        value = static_cast<std::int16_t>(value);
      // Negated as unsigned because the magnitude of INT_MIN, 2147483648, does not fit the signed
      // type.
      const std::uint32_t magnitude =
          value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
      return Pad(value < 0 ? "-" : "", Digits(magnitude, 10, false, field.precision), field, true);
    }
    case 'u':
    case 'x':
    case 'X': {
      std::uint32_t value = va_arg(arguments, unsigned int);
      if (field.size == 'h')
        value = static_cast<std::uint16_t>(value);
      const unsigned base = field.type == 'u' ? 10 : 16;
      std::string prefix;
      if (field.alternate && base == 16)
        prefix = field.type == 'x' ? "0x" : "0X";
      return Pad(prefix, Digits(value, base, field.type == 'X', field.precision), field, true);
    }
    case 'c':
      return Pad("", std::string(1, static_cast<char>(va_arg(arguments, int))), field, false);
    case 's':
    case 'S': {
      std::string text;
      if (field.type == 'S' || field.size == 'l') {
        const WCHAR* wide = va_arg(arguments, const WCHAR*);
        text = wide != nullptr ? Utf16ToUtf8(wide, field.precision) : "(null)";
      } else {
        const char* narrow = va_arg(arguments, const char*);
        text = narrow != nullptr ? narrow : "(null)";
        // The precision cuts bytes after the whole string was read, so the argument needs its NUL
        // even when a precision is given.
        if (field.precision >= 0 && text.size() > static_cast<std::size_t>(field.precision)) {
          text.resize(static_cast<std::size_t>(field.precision));
        }
      }
      return Pad("", text, field, false);
    }
    default:
      // Windows copies an unknown type letter as it stands ("%%" gives "%").
      return field.type != '\0' ? std::string(1, field.type) : std::string();
  }
}

}  // namespace

extern "C" int wsprintfA(LPSTR buffer, LPCSTR format, ...) {
  if (buffer == nullptr || format == nullptr)
    return 0;
  std::string out;
  va_list arguments;
  va_start(arguments, format);
  for (const char* at = format; *at != '\0' && out.size() < kMaxOutput;) {
    if (*at != '%') {
      out += *at++;
      continue;
    }
    Field field;
    at = ParseField(at + 1, field);
    out += Convert(field, arguments);
  }
  va_end(arguments);
  // The loop checks the length only between pieces, so the last conversion may have run past the
  // limit.
  if (out.size() > kMaxOutput)
    out.resize(kMaxOutput);
  out.copy(buffer, out.size());
  buffer[out.size()] = '\0';
  return static_cast<int>(out.size());
}
