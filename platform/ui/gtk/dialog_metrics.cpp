/*
 * Turns a dialog template's font into the scale that converts dialog units to pixels.
 * MeasureDialogFont picks an installed family, measures it with Pango and fills a DialogMetrics,
 * whose ToPixelsX and ToPixelsY then scale by the base sizes and `growth`. A measurement that
 * yields nothing leaves the initial base size in place.
 */
#include "gtk/dialog_metrics.h"

#include <strings.h>

#include <cstdint>

namespace vssuser {
namespace {

// Stand-ins in order of preference when the template's face is missing (fonts-noto-cjk provides
// the first).
constexpr const char* kFallbackFamilies[] = {"Noto Sans CJK JP", "IPAPGothic", "Sans"};

bool HasFamily(PangoContext* context, const char* name) {
  PangoFontFamily** families = nullptr;
  int count = 0;
  pango_context_list_families(context, &families, &count);
  bool found = false;
  for (int i = 0; i < count && !found; ++i) {
    found = strcasecmp(pango_font_family_get_name(families[i]), name) == 0;
  }
  // Only the array belongs to the caller; the families in it belong to Pango and must not be
  // released.
  g_free(families);
  return found;
}

std::string ChooseFamily(const DialogTemplate& dialogTemplate, PangoContext* context) {
  if (dialogTemplate.fontFace != nullptr && HasFamily(context, dialogTemplate.fontFace)) {
    return dialogTemplate.fontFace;
  }
  for (const char* family : kFallbackFamilies) {
    if (HasFamily(context, family))
      return family;
  }
  return "Sans";
}

// Rounds to nearest with halves away from zero, for a positive denominator: 5 * 3 / 8 gives 2 and
// -5 * 3 / 8 gives -2. The 64-bit product cannot overflow.
int MulDiv(int number, int numerator, int denominator) {
  const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
  const std::int64_t half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : (product - half) / denominator);
}

}  // namespace

// A horizontal unit is a quarter of baseX and a vertical one an eighth of baseY; `growth` counts
// in parts of kGrowthScale.
int DialogMetrics::ToPixelsX(int units) const {
  return MulDiv(units, baseX * growth, 4 * kGrowthScale);
}
int DialogMetrics::ToPixelsY(int units) const {
  return MulDiv(units, baseY * growth, 8 * kGrowthScale);
}

DialogMetrics MeasureDialogFont(const DialogTemplate& dialogTemplate, PangoContext* context) {
  DialogMetrics metrics;
  metrics.fontFamily = ChooseFamily(dialogTemplate, context);
  if (dialogTemplate.pointSize > 0)
    metrics.pointSize = dialogTemplate.pointSize;

  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, metrics.fontFamily.c_str());
  pango_font_description_set_size(font, metrics.pointSize * PANGO_SCALE);

  // Windows' measure: the width of the 52 Latin letters over 26, halved and rounded, and the
  // font's full height.
  PangoLayout* layout = pango_layout_new(context);
  pango_layout_set_font_description(layout, font);
  pango_layout_set_text(layout, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", -1);
  int width = 0;
  pango_layout_get_pixel_size(layout, &width, nullptr);
  g_object_unref(layout);

  PangoFontMetrics* fontMetrics =
      pango_context_get_metrics(context, font, pango_language_from_string("ja"));
  const int height =
      pango_font_metrics_get_ascent(fontMetrics) + pango_font_metrics_get_descent(fontMetrics);
  pango_font_metrics_unref(fontMetrics);
  pango_font_description_free(font);

  // A width of 364 gives 14 for a letter pair's average, then (14 + 1) / 2 = 7.
  if (width > 0)
    metrics.baseX = (width / 26 + 1) / 2;
  // The height is in Pango units, 1024 to a pixel, and is rounded up: 16000 becomes 16.
  if (height > 0)
    metrics.baseY = PANGO_PIXELS_CEIL(height);
  return metrics;
}

}  // namespace vssuser
