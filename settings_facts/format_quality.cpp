#include "settings_facts/format_quality.h"

#include "platform/win_ui.h"

namespace rorovidu {

void FormatQuality(char* text, int quality) {
  // The magnitude in unsigned arithmetic: a quality read from the file may be INT_MIN.
  const unsigned magnitude =
      quality < 0 ? 0u - static_cast<unsigned>(quality) : static_cast<unsigned>(quality);
  wsprintfA(text, "%s%d.%d%d", quality < 0 ? "-" : "", static_cast<int>(magnitude / 100),
            static_cast<int>((magnitude / 10) % 10), static_cast<int>(magnitude % 10));
}

}  // namespace rorovidu
