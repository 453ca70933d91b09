// A component held as a local variable would be: destroyed when its owner goes out of scope,
// whatever references it still counts.
#pragma once

#include <memory>

#include "support/component_calls.h"

namespace support {

struct ComponentDeleter {
  void operator()(Class_VCOM* object) const { SupportDelete(object); }
};

using OwnedComponent = std::unique_ptr<Class_VCOM, ComponentDeleter>;

}  // namespace support
