/*
 * Loads the encoder module and wraps what it hands out in owning objects. The PluginModule
 * constructor fetches the information record, then the class table, and checks both before use;
 * the later calls go straight through the table's function pointers. ParamRecord and EncoderObject
 * give their resource back on destruction, and nothing in them keeps library_ alive, so they
 * should be gone before the PluginModule is. Refusals by the module surface as ModuleError.
 */
#include "encoding/plugin_host.h"

#include <cstdio>

#include "framework/host_control.h"
#include "system/files.h"
#include "vss/result_codes.h"

namespace player {
namespace {

// More classes than this means the table is not what it claims to be.
constexpr VssULong kMostClasses = 64;

std::string Hex(VssULong value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(value));
  return text;
}

// Building a std::string from a null pointer is undefined, and a class may come without a name or
// extension.
std::string TextOrEmpty(const char* text) {
  return text != nullptr ? text : "";
}

}  // namespace

std::string FourCCText(VssULong fourCC) {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    // The lowest byte is the first letter: 0x57464241 reads as "ABFW". One unprintable byte turns
    // the whole value into hex.
    char c = static_cast<char>((fourCC >> (8 * i)) & 0xFF);
    if (c < 0x20 || c > 0x7E)
      return Hex(fourCC);
    text.push_back(c);
  }
  return text;
}

ParamRecord::ParamRecord(ParamRecord&& other) noexcept
    : record_(other.record_), freeParam_(other.freeParam_) {
  // An emptied source keeps its destructor from freeing the same record twice.
  other.record_ = nullptr;
}

ParamRecord& ParamRecord::operator=(ParamRecord&& other) noexcept {
  // Without this check, self-assignment would free the record and leave the object empty.
  if (this != &other) {
    if (record_ != nullptr)
      freeParam_(record_);
    record_ = other.record_;
    freeParam_ = other.freeParam_;
    other.record_ = nullptr;
  }
  return *this;
}

ParamRecord::~ParamRecord() {
  if (record_ != nullptr)
    freeParam_(record_);
}

EncoderObject::EncoderObject(EncoderObject&& other) noexcept : object_(other.object_) {
  other.object_ = nullptr;
}

EncoderObject::~EncoderObject() {
  if (object_ != nullptr)
    PlayerEncoderRelease(object_);
}

PluginModule::PluginModule(const std::string& path,
                           const std::optional<std::string>& settingsFolder) {
  std::optional<std::string> hostFolder;
  if (settingsFolder) {
    hostFolder = ToHostFolder(*settingsFolder);
    if (!hostFolder) {
      throw ModuleError("the settings folder " + *settingsFolder +
                        " has a name the encoder module cannot use: the system's code page "
                        "lacks some of its characters");
    }
  }
  CoreSetSettingsFolder(hostFolder ? hostFolder->c_str() : nullptr);
  library_ = std::make_unique<LoadedLibrary>(path);
  auto getInfo = reinterpret_cast<VSSGetPluginInfoProc>(library_->Symbol(kPluginInfoExport));
  if (getInfo == nullptr)
    throw ModuleError(path + " is no encoder module: it has no " + kPluginInfoExport);
  if (VssULong status = getInfo(&info_); status != VSS_OK) {
    throw ModuleError("the encoder module gave no information (status " + Hex(status) + ")");
  }
  if (info_.getClassTable == nullptr)
    throw ModuleError("the encoder module has no class table");
  if (VssULong status = info_.getClassTable(&table_); status != VSS_OK) {
    throw ModuleError("the encoder module gave no class table (status " + Hex(status) + ")");
  }
  // Checked once here, so the other methods call through these pointers without testing them. The
  // count is bounded before the loop below reads the arrays by it.
  if (table_.count == 0 || table_.count > kMostClasses || table_.fourCCs == nullptr ||
      table_.names == nullptr || table_.extensions == nullptr || table_.createInstance == nullptr ||
      table_.freeParam == nullptr || table_.loadParam == nullptr || table_.copyParam == nullptr) {
    throw ModuleError("the encoder module's class table is incomplete");
  }
  for (VssULong i = 0; i < table_.count; ++i) {
    classes_.push_back(
        {table_.fourCCs[i], TextOrEmpty(table_.names[i]), TextOrEmpty(table_.extensions[i])});
  }
}

const EncoderClass& PluginModule::FindClass(VssULong fourCC) const {
  // The first match wins if a code appears twice. The reference points into classes_, so it lives
  // only as long as this module object.
  for (const EncoderClass& entry : classes_) {
    if (entry.fourCC == fourCC)
      return entry;
  }
  throw ModuleError("the encoder module has no class " + FourCCText(fourCC));
}

ParamRecord PluginModule::LoadParam(VssULong fourCC) const {
  VorbisEncParam* record = nullptr;
  // A zero status with no record also counts as a refusal, so a ParamRecord from here holds a
  // record until it is moved from.
  if (table_.loadParam(fourCC, &record) != 0 || record == nullptr) {
    throw ModuleError("the encoder module could not load its settings");
  }
  return ParamRecord(record, table_.freeParam);
}

ParamRecord PluginModule::CopyParam(VssULong fourCC, const VorbisEncParam& source) const {
  VorbisEncParam* record = nullptr;
  if (table_.copyParam(fourCC, &record, &source) != 0 || record == nullptr) {
    throw ModuleError("the encoder module could not copy its settings");
  }
  return ParamRecord(record, table_.freeParam);
}

EncoderObject PluginModule::CreateEncoder(VssULong fourCC) const {
  Class_VCOM* object = nullptr;
  VssULong status = table_.createInstance(fourCC, &object);
  if (status != VSS_OK || object == nullptr) {
    throw ModuleError("the encoder module could not make an encoder of class " +
                      FourCCText(fourCC) + " (status " + Hex(status) + ")");
  }
  if (PlayerEncoderIsEncoder(object) == 0) {
    // No EncoderObject owns the object yet, so throwing without this release would leak its
    // reference.
    PlayerEncoderRelease(object);
    throw ModuleError("the encoder module's class " + FourCCText(fourCC) + " is no encoder");
  }
  return EncoderObject(object);
}

}  // namespace player
