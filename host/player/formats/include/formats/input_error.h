// An input that cannot be read as audio; the message says why, in words for the user.
#pragma once

#include <stdexcept>

namespace player {

class InputError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace player
