// A command line the program cannot act on; the message says what to change.
#pragma once

#include <stdexcept>

namespace player {

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace player
