/*
 * Checks the settings dialog's template as plain data, without opening a window. One test converts
 * the caption, the font name and the item texts to CP932; the other looks at the ids and the
 * rectangles of the controls.
 */
#include "dialog/settings_dialog_template.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <strings.h>

#include <set>
#include <string>

namespace {

using rorovidu::IDC_STATIC;
using rorovidu::SettingsDialogTemplate;

// The Windows resource script holds the texts in the Japanese ANSI code page.
bool ConvertsToCp932(const char* text) {
  iconv_t converter = iconv_open("CP932", "UTF-8");
  if (converter == reinterpret_cast<iconv_t>(-1))
    return false;
  std::string input = text;
  // A text whose converted form needs more than 512 bytes counts as a failure too, since iconv
  // reports a full output buffer as an error.
  char output[512];
  char* in = input.data();
  char* out = output;
  std::size_t inLeft = input.size(), outLeft = sizeof output;
  const bool converted =
      iconv(converter, &in, &inLeft, &out, &outLeft) != static_cast<std::size_t>(-1);
  iconv_close(converter);
  return converted && inLeft == 0;
}

TEST(SettingsDialogTemplate, EveryTextHasACp932Form) {
  EXPECT_TRUE(ConvertsToCp932(SettingsDialogTemplate.caption));
  EXPECT_TRUE(ConvertsToCp932(SettingsDialogTemplate.fontFace));
  for (const DialogItemTemplate& item : SettingsDialogTemplate.items) {
    if (item.text != nullptr) {
      EXPECT_TRUE(ConvertsToCp932(item.text)) << item.text;
    }
  }
}

TEST(SettingsDialogTemplate, ControlsHaveDistinctIdsAndLieInsideTheDialog) {
  std::set<int> ids;
  for (const DialogItemTemplate& item : SettingsDialogTemplate.items) {
    // Labels may share IDC_STATIC because nothing looks them up; any other id has to be unique, or
    // GetDlgItem would find only the first control that has it.
    if (item.id != IDC_STATIC) {
      EXPECT_TRUE(ids.insert(item.id).second) << "id " << item.id;
    }
    // A combo box's height is that of its dropped list, which may reach beyond the dialog.
    const bool comboBox = strcasecmp(item.windowClass, "COMBOBOX") == 0;
    EXPECT_GE(item.x, 0);
    EXPECT_GE(item.y, 0);
    EXPECT_LE(item.x + item.cx, SettingsDialogTemplate.cx) << "id " << item.id;
    if (!comboBox) {
      EXPECT_LE(item.y + item.cy, SettingsDialogTemplate.cy) << "id " << item.id;
    }
  }
}

}  // namespace
