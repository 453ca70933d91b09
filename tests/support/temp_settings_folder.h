// A fresh settings folder for one test, chosen as the host's settings folder while it lives.
// Module tests that read settingsPath call BuildSettingsPath() after making one.
#pragma once

#include <string>

namespace support {

// The separator the host puts between its settings folder and a file name in it.
#if defined(_WIN32)
inline constexpr char kHostPathSeparator = '\\';
#else
inline constexpr char kHostPathSeparator = '/';
#endif

inline std::string InFolder(const std::string& folder, const std::string& name) {
  return folder + kHostPathSeparator + name;
}

class TempSettingsFolder {
 public:
  TempSettingsFolder();
  ~TempSettingsFolder();
  TempSettingsFolder(const TempSettingsFolder&) = delete;
  TempSettingsFolder& operator=(const TempSettingsFolder&) = delete;

  const std::string& path() const { return path_; }
  std::string cfgPath() const { return InFolder(path_, "Encoder.cfg"); }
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
