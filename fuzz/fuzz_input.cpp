/*
 * Lets a fuzz target dump its built-in seeds to disk, and gives each process one scratch folder.
 * WriteSeedsIfAsked ends the process once it meets its flag, so whatever a target does after that
 * call happens only when no seeds were asked for. ScratchFolder makes the folder on its first call
 * and returns the same path from then on.
 */
#include "fuzz_input.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace fuzz {

void WriteSeedsIfAsked(int argc, char** argv, const std::vector<std::vector<std::uint8_t>>& seeds) {
  constexpr std::string_view kFlag = "-write_seeds=";
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument.substr(0, kFlag.size()) != kFlag)
      continue;
    const std::filesystem::path folder{std::string(argument.substr(kFlag.size()))};
    std::filesystem::create_directories(folder);
    for (std::size_t n = 0; n < seeds.size(); ++n) {
      std::ofstream out(folder / ("seed-" + std::to_string(n)), std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(seeds[n].data()),
                static_cast<std::streamsize>(seeds[n].size()));
      if (!out) {
        std::fprintf(stderr, "cannot write the seeds into %s\n", folder.c_str());
        std::exit(1);
      }
    }
    std::exit(0);
  }
}

namespace {

std::string MakeScratchFolder() {
  // Files written with fsync cost milliseconds on a disk and nothing in memory, which decides
  // whether a target runs tens or thousands of inputs a second.
  std::error_code error;
  const std::filesystem::path memory = "/dev/shm";
  const std::filesystem::path base = std::filesystem::is_directory(memory, error)
                                         ? memory
                                         : std::filesystem::temp_directory_path();
  // mkdtemp overwrites the six X's in place, so the string must be writable and holds the real
  // path afterwards.
  std::string pattern = (base / "rorovidu-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

}  // namespace

const std::string& ScratchFolder() {
  static const std::string folder = MakeScratchFolder();
  // Constructed after `folder` and so destroyed before it: the path is still alive when the
  // destructor removes the tree. An abort skips this.
  static const struct Remover {
    ~Remover() {
      std::error_code ignored;
      std::filesystem::remove_all(folder, ignored);
    }
  } remover;
  return folder;
}

}  // namespace fuzz
