#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
#include <taglib/id3v1tag.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/oggflacfile.h>
#include <taglib/opusfile.h>
#include <taglib/tpropertymap.h>
#include <taglib/vorbisfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <algorithm>
#include <mutex>
#include <optional>

#include "file_tags.h"
#include "native_comments.h"
#include "system/text_charset.h"
#include "tags/picture_field.h"

namespace player {
namespace {

// Texts stored in 8 bits without a character set (INFO, ID3v1, ID3v2 frames marked Latin-1)
// come from TagLib as Latin-1, which is seldom what they hold. Each byte above ASCII is handed
// over as a private-use character instead, so the program sees which texts these are and decides
// what their bytes mean.
constexpr wchar_t kByteMark = 0xF700;

TagLib::String MarkBytes(const TagLib::ByteVector& data) {
  std::wstring text;
  for (char c : data) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0)
      break;
    text.push_back(byte < 0x80 ? static_cast<wchar_t>(byte) : kByteMark + byte);
  }
  return TagLib::String(text);
}

TagLib::ByteVector UnmarkBytes(const TagLib::String& text) {
  TagLib::ByteVector bytes;
  for (wchar_t c : text)
    bytes.append(
        static_cast<char>(c >= kByteMark + 0x80 && c <= kByteMark + 0xFF ? c - kByteMark : c));
  return bytes;
}

class MarkedInfoText final : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return MarkBytes(data); }
  TagLib::ByteVector render(const TagLib::String& text) const override { return UnmarkBytes(text); }
};

class MarkedId3v1Text final : public TagLib::ID3v1::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return MarkBytes(data).stripWhiteSpace();
  }
  TagLib::ByteVector render(const TagLib::String& text) const override { return UnmarkBytes(text); }
};

class MarkedId3v2Text final : public TagLib::ID3v2::Latin1StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override { return MarkBytes(data); }
};

void UseMarkedTexts() {
  static const MarkedInfoText info;
  static const MarkedId3v1Text id3v1;
  static const MarkedId3v2Text id3v2;
  static std::once_flag once;
  std::call_once(once, [] {
    TagLib::RIFF::Info::Tag::setStringHandler(&info);
    TagLib::ID3v1::Tag::setStringHandler(&id3v1);
    TagLib::ID3v2::Tag::setLatin1StringHandler(&id3v2);
  });
}

bool HasMarkedBytes(const TagLib::String& text) {
  return std::any_of(text.begin(), text.end(),
                     [](wchar_t c) { return c >= kByteMark + 0x80 && c <= kByteMark + 0xFF; });
}

constexpr struct {
  const char* id;
  const char* name;
} kInfoNames[] = {
    {"INAM", "TITLE"},       {"IART", "ARTIST"},      {"IPRD", "ALBUM"},   {"ICRD", "DATE"},
    {"IPRT", "TRACKNUMBER"}, {"ITRK", "TRACKNUMBER"}, {"IGNR", "GENRE"},   {"ICMT", "COMMENT"},
    {"ICOP", "COPYRIGHT"},   {"IENG", "ENGINEER"},    {"ISFT", "ENCODER"}, {"ICMS", "COMMISSIONED"},
    {"ISBJ", "SUBJECT"},     {"IKEY", "KEYWORDS"},    {"ISRC", "SOURCE"},  {"ILNG", "LANGUAGE"},
    {"IMUS", "COMPOSER"},    {"ILYC", "LYRICIST"},    {"IWRI", "WRITER"},  {"ITCH", "TECHNICIAN"},
};

std::string InfoFieldName(const std::string& id) {
  for (const auto& entry : kInfoNames) {
    if (id == entry.id)
      return entry.name;
  }
  return id;
}

std::string Utf8(const TagLib::String& text) {
  return text.to8Bit(true);
}

// Tags of other kinds than Vorbis comments have no spelling of their own for the record's texts;
// those take the encoder's.
std::string FieldNameOf(const std::string& name) {
  const std::optional<TagField> field = RecordFieldNamed(name);
  return field ? RecordFieldName(*field) : name;
}

std::string Text(const std::string& name, const TagLib::String& text, EightBitDecoder& decoder) {
  if (!HasMarkedBytes(text))
    return Utf8(text);
  const TagLib::ByteVector bytes = UnmarkBytes(text);
  return decoder.Decode(name, std::string_view(bytes.data(), bytes.size()));
}

bool HasField(const CommentFields& fields, const std::string& name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const CommentField& f) { return SameFieldName(f.name, name); });
}

void AddProperties(const TagLib::PropertyMap& properties, EightBitDecoder& decoder,
                   CommentFields& fields) {
  for (const auto& [key, values] : properties) {
    const std::string name = FieldNameOf(Utf8(key));
    if (!IsFieldName(name))
      continue;
    for (const TagLib::String& value : values)
      fields.push_back({name, Text(name, value, decoder)});
  }
}

// The tags of the file in its kind's own way: a WAV file's ID3v2 tag alone (its INFO texts
// follow, read apart), every other kind's tags as TagLib joins them.
TagLib::PropertyMap PropertiesOf(TagLib::File* file) {
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file))
    return wav->hasID3v2Tag() ? wav->ID3v2Tag()->properties() : TagLib::PropertyMap();
  return file->properties();
}

// A WAV file may hold both an ID3v2 tag and an INFO list; the ID3v2 text of a field wins.
void AddInfoTexts(const TagLib::RIFF::Info::Tag& info, EightBitDecoder& decoder,
                  CommentFields& fields) {
  const CommentFields fromId3 = fields;
  for (const auto& [id, text] : info.fieldListMap()) {
    const std::string name = FieldNameOf(InfoFieldName(std::string(id.data(), id.size())));
    if (text.isEmpty() || HasField(fromId3, name))
      continue;
    fields.push_back({name, Text(name, text, decoder)});
  }
}

std::span<const std::uint8_t> BytesOf(const TagLib::ByteVector& bytes) {
  return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

void AddPictures(const TagLib::List<TagLib::FLAC::Picture*>& pictures, CommentFields& fields) {
  for (const TagLib::FLAC::Picture* block : pictures) {
    const TagLib::ByteVector data = block->data();
    Picture picture;
    picture.type = static_cast<std::uint32_t>(block->type());
    picture.mimeType = Utf8(block->mimeType());
    picture.description = Utf8(block->description());
    picture.width = static_cast<std::uint32_t>(block->width());
    picture.height = static_cast<std::uint32_t>(block->height());
    picture.colorDepth = static_cast<std::uint32_t>(block->colorDepth());
    picture.colors = static_cast<std::uint32_t>(block->numColors());
    picture.data = BytesOf(data);
    fields.push_back(PictureField(picture));
  }
}

// ID3v2 gives no size; the image's own header does.
void AddPictures(const TagLib::ID3v2::Tag* tag, CommentFields& fields) {
  if (tag == nullptr)
    return;
  for (const TagLib::ID3v2::Frame* frame : tag->frameList("APIC")) {
    const auto* apic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
    if (apic == nullptr)
      continue;
    const TagLib::ByteVector data = apic->picture();
    Picture picture;
    picture.type = static_cast<std::uint32_t>(apic->type());
    picture.mimeType = Utf8(apic->mimeType());
    picture.description = Utf8(apic->description());
    picture.data = BytesOf(data);
    Picture described;
    if (DescribeImage(picture.data, described)) {
      picture.width = described.width;
      picture.height = described.height;
      picture.colorDepth = described.colorDepth;
      picture.colors = described.colors;
      if (picture.mimeType.empty() || picture.mimeType == "image/jpg")
        picture.mimeType = described.mimeType;
    }
    fields.push_back(PictureField(picture));
  }
}

void AddPicturesOf(TagLib::File* file, CommentFields& fields) {
  if (auto* flac = dynamic_cast<TagLib::FLAC::File*>(file)) {
    AddPictures(flac->pictureList(), fields);
  } else if (auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file)) {
    AddPictures(mp3->hasID3v2Tag() ? mp3->ID3v2Tag() : nullptr, fields);
  } else if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(file)) {
    AddPictures(wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr, fields);
  } else if (auto* aiff = dynamic_cast<TagLib::RIFF::AIFF::File*>(file)) {
    AddPictures(aiff->hasID3v2Tag() ? aiff->tag() : nullptr, fields);
  }
}

// TagLib reads the comment of an ID3v1.0 tag (one with no track number) as Latin-1 itself,
// past the text handler; its bytes are taken back here when the MP3 has no other tag.
void TakeId3v1CommentBytes(TagLib::File* file, EightBitDecoder& decoder, CommentFields& fields) {
  auto* mp3 = dynamic_cast<TagLib::MPEG::File*>(file);
  if (mp3 == nullptr || mp3->hasID3v2Tag() || mp3->hasAPETag() || !mp3->hasID3v1Tag())
    return;
  const TagLib::String comment = mp3->ID3v1Tag()->comment();
  if (HasMarkedBytes(comment))
    return;
  const std::string bytes = comment.to8Bit(false);
  for (CommentField& field : fields) {
    if (SameFieldName(field.name, RecordFieldName(TagField::Comment)))
      field.value = decoder.Decode(field.name, bytes);
  }
}

}  // namespace

std::optional<CommentFields> ReadFileTags(const std::string& path, EightBitDecoder& decoder) {
  // Vorbis comments (of FLAC and Ogg Vorbis) are read as stored, pictures with them. TagLib is
  // not asked at all: it would give them sorted and hold each text again in wide characters.
  if (std::optional<CommentFields> native = ReadNativeComments(path))
    return native;
  UseMarkedTexts();
  TagLib::FileRef ref(path.c_str(), false);
  if (ref.isNull())
    return std::nullopt;
  CommentFields fields;
  AddProperties(PropertiesOf(ref.file()), decoder, fields);
  TakeId3v1CommentBytes(ref.file(), decoder, fields);
  if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(ref.file()->tag()))
    AddPictures(xiph->pictureList(), fields);
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag())
    AddInfoTexts(*wav->InfoTag(), decoder, fields);
  AddPicturesOf(ref.file(), fields);
  return fields;
}

}  // namespace player
