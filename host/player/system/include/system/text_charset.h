// Texts between UTF-8, which the program works in, and the host's ANSI code page, which the
// encoder module expects in a track information record. Which set that is comes from the layer
// the module reads its texts through (platform/), so the two never disagree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace player {

// The iconv name of the host's ANSI character set.
std::string AnsiCharset();

// Characters the ANSI set lacks are approximated or become '?'.
std::string Utf8ToAnsi(std::string_view text);
// Bytes that are not valid in the ANSI set become U+FFFD.
std::string AnsiToUtf8(std::string_view text);

// Texts from files whose character set nobody recorded (WAV INFO texts, ID3v1, AIFF's text
// chunks, ID3v2 frames marked Latin-1, which often hold another set): each is kept when it is
// valid UTF-8, otherwise read in the set the user named, else in the ANSI set. A text none of
// them reads whole keeps its bytes as they are, since any guess would change it beyond repair,
// and its field is named among the undecoded ones so that the user can be told.
class EightBitDecoder {
 public:
  // `charset` empty: none named.
  explicit EightBitDecoder(std::string charset) : charset_(std::move(charset)) {}

  std::string Decode(const std::string& fieldName, std::string_view bytes);
  const std::vector<std::string>& undecoded() const { return undecoded_; }

 private:
  std::string charset_;
  std::vector<std::string> undecoded_;
};

// Whether the system converts from the character set of this (iconv) name.
bool IsKnownCharset(const std::string& charset);
// Bytes that are not valid in `charset` become U+FFFD.
std::string CharsetToUtf8(std::string_view text, const std::string& charset);
// Nothing when any byte is not valid in `charset`.
std::optional<std::string> CharsetToUtf8Whole(std::string_view text, const std::string& charset);

bool IsValidUtf8(std::string_view text);
std::string Latin1ToUtf8(std::string_view text);

}  // namespace player
