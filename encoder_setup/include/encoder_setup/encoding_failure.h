// The one exception of the encoding pass: it carries the 32-bit status that ProcessData returns
// and never leaves the pass.
#pragma once

#include <exception>

#include "vss/types.h"

namespace rorovidu {

class EncodingFailure : public std::exception {
 public:
  explicit EncodingFailure(VssULong status) noexcept : status_(status) {}
  VssULong status() const noexcept { return status_; }
  const char* what() const noexcept override { return "encoding pass failed"; }

 private:
  VssULong status_;
};

}  // namespace rorovidu
