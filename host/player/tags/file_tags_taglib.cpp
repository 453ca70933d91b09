#include <taglib/aifffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/fileref.h>
#include <taglib/flacfile.h>
#include <taglib/flacpicture.h>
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

#include "file_tags.h"
#include "system/text_charset.h"
#include "tags/picture_field.h"

namespace player {
namespace {

// INFO texts carry no character set, so TagLib is asked for the bytes as they are (read as
// Latin-1, which maps every byte to one character and back); the program decides what they
// mean.
class RawInfoText final : public TagLib::RIFF::Info::StringHandler {
 public:
  TagLib::String parse(const TagLib::ByteVector& data) const override {
    return TagLib::String(data, TagLib::String::Latin1);
  }
  TagLib::ByteVector render(const TagLib::String& text) const override {
    return text.data(TagLib::String::Latin1);
  }
};

void UseRawInfoTexts() {
  static const RawInfoText handler;
  static std::once_flag once;
  std::call_once(once, [] { TagLib::RIFF::Info::Tag::setStringHandler(&handler); });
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

bool HasField(const CommentFields& fields, const std::string& name) {
  return std::any_of(fields.begin(), fields.end(),
                     [&](const CommentField& f) { return SameFieldName(f.name, name); });
}

void AddProperties(const TagLib::PropertyMap& properties, CommentFields& fields) {
  for (const auto& [key, values] : properties) {
    const std::string name = Utf8(key);
    if (!IsFieldName(name))
      continue;
    for (const TagLib::String& value : values)
      fields.push_back({name, Utf8(value)});
  }
}

// A WAV file may hold both an ID3v2 tag and an INFO list; the ID3v2 text of a field wins.
void AddInfoTexts(const TagLib::RIFF::Info::Tag& info, const std::string& charset,
                  CommentFields& fields) {
  const CommentFields fromId3 = fields;
  for (const auto& [id, text] : info.fieldListMap()) {
    const std::string name = InfoFieldName(std::string(id.data(), id.size()));
    std::string raw = text.to8Bit(false);
    raw.erase(std::find(raw.begin(), raw.end(), '\0'), raw.end());
    if (raw.empty() || HasField(fromId3, name))
      continue;
    fields.push_back({name, ForeignTextToUtf8(raw, charset)});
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
    picture.data = BytesOf(data);
    fields.push_back(PictureField(picture));
  }
}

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
  } else if (auto* xiph = dynamic_cast<TagLib::Ogg::XiphComment*>(file->tag())) {
    AddPictures(xiph->pictureList(), fields);
  }
}

}  // namespace

std::optional<CommentFields> ReadFileTags(const std::string& path, const std::string& infoCharset) {
  UseRawInfoTexts();
  TagLib::FileRef ref(path.c_str(), false);
  if (ref.isNull())
    return std::nullopt;
  CommentFields fields;
  AddProperties(ref.file()->properties(), fields);
  if (auto* wav = dynamic_cast<TagLib::RIFF::WAV::File*>(ref.file()); wav && wav->hasInfoTag())
    AddInfoTexts(*wav->InfoTag(), infoCharset, fields);
  AddPicturesOf(ref.file(), fields);
  return fields;
}

}  // namespace player
