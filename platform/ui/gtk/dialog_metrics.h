// Dialog units to pixels through the dialog font, as Windows converts a template's coordinates.
#pragma once

#include <gtk/gtk.h>

#include <string>

#include "platform/dialog_template.h"

namespace vssuser {

struct DialogMetrics {
  std::string fontFamily;  // the template's face, or the stand-in used for it
  int pointSize = 9;
  int baseX = 6;   // average character width in pixels
  int baseY = 12;  // character height in pixels
  // Both units grown by growth / kGrowthScale, for texts the font sets wider than the template
  // was laid out for.
  static constexpr int kGrowthScale = 64;
  int growth = kGrowthScale;

  int ToPixelsX(int units) const;
  int ToPixelsY(int units) const;
};

// The template's font when the system has it; otherwise a face that holds the Japanese texts.
DialogMetrics MeasureDialogFont(const DialogTemplate& dialogTemplate, PangoContext* context);

}  // namespace vssuser
