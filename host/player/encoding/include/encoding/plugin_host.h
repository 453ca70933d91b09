// The encoder module as the host sees it: its information record, its class table, and the
// settings records and encoder objects it hands out.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "encoding/encoder_calls.h"
#include "system/module_loader.h"
#include "vss/create_info.h"
#include "vss/plugin_info.h"
#include "vss/vcom.h"
#include "vss/vorbis_enc_param.h"

namespace player {

struct EncoderClass {
  VssULong fourCC = 0;
  std::string name;
  std::string extension;  // without the dot
};

// "ABFW"; a value that is not four printable letters is shown in hex.
std::string FourCCText(VssULong fourCC);

// A settings record from the module, given back to it when done with.
class ParamRecord {
 public:
  ParamRecord(VorbisEncParam* record, VSSFreeParamProc freeParam)
      : record_(record), freeParam_(freeParam) {}
  ParamRecord(ParamRecord&& other) noexcept;
  ParamRecord& operator=(ParamRecord&& other) noexcept;
  ParamRecord(const ParamRecord&) = delete;
  ParamRecord& operator=(const ParamRecord&) = delete;
  ~ParamRecord();

  VorbisEncParam* get() const { return record_; }
  VorbisEncParam* operator->() const { return record_; }

 private:
  VorbisEncParam* record_;
  VSSFreeParamProc freeParam_;
};

// An encoder object, released through its reference count.
class EncoderObject {
 public:
  explicit EncoderObject(Class_VCOM* object) : object_(object) {}
  EncoderObject(EncoderObject&& other) noexcept;
  EncoderObject(const EncoderObject&) = delete;
  EncoderObject& operator=(const EncoderObject&) = delete;
  EncoderObject& operator=(EncoderObject&&) = delete;
  ~EncoderObject();

  VssULong Create(const VSSEncoderCreateInfo& info) { return PlayerEncoderCreate(object_, &info); }
  VssULong ProcessData() { return PlayerEncoderProcessData(object_); }

 private:
  Class_VCOM* object_;
};

class PluginModule {
 public:
  // The settings folder is chosen before the module is loaded: the module fixes the path of its
  // settings file when it is first entered. Throws ModuleError.
  PluginModule(const std::string& path, const std::optional<std::string>& settingsFolder);
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  const VSSPluginInfo& info() const { return info_; }
  const VSSClassTable& table() const { return table_; }
  const std::vector<EncoderClass>& classes() const { return classes_; }
  // Throws ModuleError when the module has no such class.
  const EncoderClass& FindClass(VssULong fourCC) const;

  // Throw ModuleError when the module refuses.
  ParamRecord LoadParam(VssULong fourCC) const;
  ParamRecord CopyParam(VssULong fourCC, const VorbisEncParam& source) const;
  EncoderObject CreateEncoder(VssULong fourCC) const;

 private:
  std::unique_ptr<LoadedLibrary> library_;
  VSSPluginInfo info_{};
  VSSClassTable table_{};
  std::vector<EncoderClass> classes_;
};

}  // namespace player
