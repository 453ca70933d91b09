#include "support/temp_settings_folder.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "host_control.h"

namespace support {

TempSettingsFolder::TempSettingsFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rorovidu-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
  CoreSetSettingsFolder(path_.c_str());
}

TempSettingsFolder::~TempSettingsFolder() {
  CoreSetSettingsFolder(nullptr);
  std::error_code ignored;
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

void TempSettingsFolder::writeCfg(const std::string& bytes) const {
  WriteFileBytes(cfgPath(), bytes);
}

std::string TempSettingsFolder::readCfg() const {
  return ReadFileBytes(cfgPath());
}

bool TempSettingsFolder::cfgExists() const {
  return std::filesystem::exists(cfgPath());
}

std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace support
