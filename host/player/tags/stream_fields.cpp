#include "tags/stream_fields.h"

#include <cstdint>
#include <filesystem>
#include <vector>

#include "tags/comment_header_rewrite.h"

namespace player {
namespace {

std::vector<std::uint8_t> ReadBack(File& file) {
  std::vector<std::uint8_t> bytes(file.Size().value_or(0));
  file.Seek(0, SeekOrigin::Begin);
  if (file.Read(bytes.data(), bytes.size()) != bytes.size())
    throw FileError("cannot read back " + file.name(), 0);
  return bytes;
}

}  // namespace

void WriteWithAddedFields(File& encoded, File& output, const CommentFields& fields, bool riff) {
  const std::vector<std::uint8_t> bytes = ReadBack(encoded);
  const std::vector<std::uint8_t> rewritten =
      riff ? AddRiffStreamComments(bytes, fields) : AddStreamComments(bytes, fields);
  if (&encoded == &output)
    output.Seek(0, SeekOrigin::Begin);
  output.WriteAll(rewritten.data(), rewritten.size());
}

std::string AddedFieldsScratchPath() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  // Paths travel in UTF-8 through the program, on every system.
  const std::u8string path =
      ((error ? std::filesystem::path(".") : folder) / "rorovidu-output.ogg").u8string();
  return std::string(path.begin(), path.end());
}

}  // namespace player
