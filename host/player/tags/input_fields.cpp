#include "tags/input_fields.h"

#include <algorithm>
#include <optional>

#include "file_tags.h"
#include "formats/content_kind.h"
#include "system/text_charset.h"
#include "wrapped_ogg_tags.h"

namespace player {
namespace {

std::optional<CommentFields> FileFields(const std::string& path, const std::string& infoCharset) {
  if (path.empty())
    return std::nullopt;
  // The INFO chunk of this program's RIFF output has only the record's texts; its stream all.
  if (ContentKindOfFile(path) == ContentKind::RiffOggVorbis)
    return ReadWrappedOggFields(path);
  return ReadFileTags(path, infoCharset);
}

}  // namespace

CommentFields InputFields(const std::string& path, const TrackTags& decoded,
                          const std::string& infoCharset) {
  const CommentFields fromDecoder = FieldsOf(decoded);
  CommentFields fields = FileFields(path, infoCharset).value_or(fromDecoder);
  // The tag reader knows no text chunks of AIFF (NAME, AUTH, ANNO), the decoder does; a text it
  // found that the tags lack is kept too.
  for (const CommentField& field : fromDecoder) {
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const CommentField& f) { return SameFieldName(f.name, field.name); }))
      fields.push_back(field);
  }
  // The stamp of the encoding that made an Ogg Vorbis input; the encoder sets its own.
  std::erase_if(fields, [](const CommentField& field) {
    return SameFieldName(field.name, kEncoderStampName);
  });
  return fields;
}

RecordSplit TrackFields(CommentFields input, const CommentFields& given,
                        const CommentFields& pictures) {
  CommentFields fields = MergeGivenFields(input, given);
  fields.insert(fields.end(), pictures.begin(), pictures.end());
  // The record reaches the encoder in the ANSI code page; a text that set cannot hold is added
  // to the comment header as it is instead of arriving with question marks.
  return SplitForRecord(
      fields, [](const std::string& text) { return AnsiToUtf8(Utf8ToAnsi(text)) == text; });
}

}  // namespace player
