/*
 * Prefixes a message with the program and file, naming "-" as standard input.
 */
#include "encoding/file_message.h"

namespace player {

std::string FileMessage(const std::string& file, const std::string& message) {
  return "rorovidu: " + (file == "-" ? std::string("standard input") : file) + ": " + message;
}

}  // namespace player
