/*
 * Gives a test its own folder under the system's temporary directory and hands its path to the
 * host, then resets the host and deletes the folder on destruction. The cfg methods work on one
 * file in that folder through the two free functions, which open in binary mode so that line
 * endings pass unchanged.
 */
#include "support/temp_settings_folder.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "framework/host_control.h"

namespace support {

// A folder that did not exist before, made in one step so that two tests never share one.
TempSettingsFolder::TempSettingsFolder() {
  std::mt19937_64 random(static_cast<std::uint64_t>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ std::random_device{}()));
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100 && path_.empty(); ++attempt) {
    const std::filesystem::path candidate = base / ("rorovidu-test-" + std::to_string(random()));
    std::error_code error;
    // An existing name makes this return false without an error, so another test's folder is never
    // adopted; the loop then draws a new name.
    if (std::filesystem::create_directory(candidate, error))
      path_ = candidate.string();
  }
  // A constructor that throws gets no destructor call, so this must come before the host is given
  // the path.
  if (path_.empty())
    throw std::runtime_error("cannot make a temporary settings folder");
  CoreSetSettingsFolder(path_.c_str());
}

TempSettingsFolder::~TempSettingsFolder() {
  CoreSetSettingsFolder(nullptr);
  std::error_code ignored;
  // Without its owner's rights the folder could not be emptied. The error codes keep both calls
  // from throwing filesystem errors out of a destructor.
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
