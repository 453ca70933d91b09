// A fresh settings folder for one test, chosen as the host's settings folder while it lives.
// Module tests that read settingsPath call BuildSettingsPath() after making one.
#pragma once

#include <string>

namespace support {

class TempSettingsFolder {
 public:
  TempSettingsFolder();
  ~TempSettingsFolder();
  TempSettingsFolder(const TempSettingsFolder&) = delete;
  TempSettingsFolder& operator=(const TempSettingsFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string cfgPath() const { return path_ + "/Encoder.cfg"; }
  void writeCfg(const std::string& bytes) const;
  std::string readCfg() const;  // empty when absent
  bool cfgExists() const;

 private:
  std::string path_;
};

// Reads a whole file as bytes; empty when it cannot be opened.
std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);

}  // namespace support
