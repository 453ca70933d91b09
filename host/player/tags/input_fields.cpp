#include "tags/input_fields.h"

#include <algorithm>
#include <array>
#include <optional>

#include "file_tags.h"
#include "formats/content_kind.h"
#include "system/text_charset.h"
#include "tags/picture_field.h"
#include "wrapped_ogg_tags.h"

namespace player {
namespace {

// Fields about the input's encoding rather than its music: the encoder's stamp on an input
// this program made (the encoder sets its own), the software that made the input (ENCODER,
// and ENCODING, TagLib's name for ID3's TSSE), its settings, and the length it measured, which
// the new stream states for itself. ENCODED-BY stays: ID3 (TENC) and the taggers that follow it
// use it for the person or group that made the file.
constexpr std::array<const char*, 5> kInputEncodingNames = {
    kEncoderStampName, "ENCODER", "ENCODING", "ENCODER_OPTIONS", "LENGTH"};

bool DescribesInputEncoding(const CommentField& field) {
  return std::any_of(kInputEncodingNames.begin(), kInputEncodingNames.end(),
                     [&](const char* name) { return SameFieldName(field.name, name); });
}

std::optional<CommentFields> FileFields(const std::string& path, EightBitDecoder& decoder) {
  if (path.empty())
    return std::nullopt;
  // The INFO chunk of this program's RIFF output has only the record's texts; its stream all.
  if (ContentKindOfFile(path) == ContentKind::RiffOggVorbis)
    return ReadWrappedOggFields(path);
  return ReadFileTags(path, decoder);
}

}  // namespace

InputTags InputFields(const std::string& path, const TrackTags& decoded,
                      const std::string& charset) {
  EightBitDecoder decoder(charset);
  InputTags tags;
  std::optional<CommentFields> fromFile = FileFields(path, decoder);
  CommentFields& fields = tags.fields;
  if (fromFile)
    fields = std::move(*fromFile);
  // The tag reader knows no text chunks of AIFF (NAME, AUTH, ANNO), the decoder does; a text it
  // found that the tags lack is kept too.
  for (const CommentField& field : FieldsOf(decoded)) {
    if (std::none_of(fields.begin(), fields.end(),
                     [&](const CommentField& f) { return SameFieldName(f.name, field.name); }))
      fields.push_back({field.name, decoder.Decode(field.name, field.value)});
  }
  std::erase_if(fields, DescribesInputEncoding);
  tags.undecoded = decoder.undecoded();
  return tags;
}

TrackFieldPlan TrackFields(CommentFields input, const CommentFields& given,
                           const CommentFields& pictures) {
  // A picture given for a type takes the place of the input's of that type.
  std::erase_if(input, [&](const CommentField& field) {
    if (!SameFieldName(field.name, kPictureFieldName))
      return false;
    const std::optional<std::uint32_t> type = PictureTypeOf(field.value);
    return std::any_of(pictures.begin(), pictures.end(), [&](const CommentField& picture) {
      return PictureTypeOf(picture.value) == type;
    });
  });
  TrackFieldPlan plan;
  plan.fields = MergeGivenFields(std::move(input), given);
  plan.pictures = &pictures;
  // The record reaches the encoder in the ANSI code page; a text that set cannot hold is added
  // to the comment header as it is instead of arriving with question marks.
  plan.record = RecordOf(plan.fields, [](const std::string& text) {
    return IsValidUtf8(text) && AnsiToUtf8(Utf8ToAnsi(text)) == text;
  });
  plan.rewrite = !pictures.empty() || plan.fields != EncoderComments(plan.record);
  return plan;
}

}  // namespace player
