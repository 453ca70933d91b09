/*
 * Finds the settings file and says why its settings would go unread. SettingsFileWarning gets the
 * path from SettingsFilePath, passes it to SettingsFileProblem and puts the answer into one
 * warning line. The checks go from the path's kind to its size and then its first bytes, and the
 * first that fails gives the answer. A missing file is no problem, and a FileError from opening or
 * reading becomes an answer too.
 */
#include "settings/settings_file_check.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "settings_facts/settings_file.h"
#include "system/files.h"
#include "vss/core.h"

namespace player {
namespace {

// Text settings hold no NUL; this much of the start tells a binary file.
constexpr std::size_t kTextCheckBytes = 64 * 1024;

// The encoder takes a byte-order mark for part of the first line; where that line opens its
// section, every setting in it goes unread.
bool HidesItsSection(const std::vector<std::uint8_t>& head) {
  constexpr std::uint8_t kMark[] = {0xEF, 0xBB, 0xBF};
  // std::equal reads three bytes whatever the buffer holds, so the size is tested first.
  if (head.size() < sizeof kMark || !std::equal(kMark, kMark + sizeof kMark, head.begin()))
    return false;
  auto at = head.begin() + sizeof kMark;
  while (at != head.end() && (*at == ' ' || *at == '\t'))
    ++at;
  const std::string opening = std::string("[") + rorovidu::kSettingsSection + "]";
  // The file may end before the section name does; this test keeps std::equal inside the buffer.
  return static_cast<std::size_t>(head.end() - at) >= opening.size() &&
         std::equal(opening.begin(), opening.end(), at, [](char a, std::uint8_t b) {
           return std::tolower(static_cast<unsigned char>(a)) == std::tolower(b);
         });
}

// An answer starts with a verb, since SettingsFileWarning puts the path before it.
std::optional<std::string> SettingsFileProblem(const std::string& path) {
  switch (KindOfPath(path)) {
    case PathKind::Absent:
      return std::nullopt;
    case PathKind::Regular:
      break;
    default:
      return "is not a regular file";
  }
  try {
    File file = File::OpenForReading(path);
    const std::uint64_t size = file.Size().value_or(0);
    if (size > rorovidu::kMaxSettingsFileSize)
      return "is too large for a settings file (" + std::to_string(size) + " bytes)";
    std::vector<std::uint8_t> head(kTextCheckBytes);
    // Cut to the bytes really read: the vector starts out as zeros, which the NUL search would
    // otherwise find in a short file.
    head.resize(file.Read(head.data(), head.size()));
    if (std::find(head.begin(), head.end(), 0) != head.end())
      return "is not a text file";
    if (HidesItsSection(head)) {
      return std::string("starts with a UTF-8 byte-order mark, which hides its [") +
             rorovidu::kSettingsSection + "] section from the encoder (save it without the mark)";
    }
  } catch (const FileError& error) {
    return "cannot be read (" + ErrorText(error.error()) + ")";
  }
  return std::nullopt;
}

}  // namespace

std::string SettingsFilePath() {
  char path[1024] = {};
  CoreGetModulePath(path, sizeof path);
  VssULong nameOffset = 0;
  // The first nameOffset characters are kept and the settings file's name takes the place of the
  // rest.
  CoreSplitPath(path, &nameOffset, nullptr);
  return FromHostPath(std::string(path, nameOffset) + rorovidu::kSettingsFileName);
}

std::optional<std::string> SettingsFileWarning() {
  const std::string path = SettingsFilePath();
  std::optional<std::string> problem = SettingsFileProblem(path);
  if (!problem)
    return std::nullopt;
  return "rorovidu: warning: " + path + " " + *problem + "; the default settings are used";
}

}  // namespace player
