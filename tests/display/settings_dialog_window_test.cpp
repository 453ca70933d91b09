// The settings dialog as a real window: the user's input goes through GTK, not the model.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "dialog/settings_dialog.h"
#include "dialog/settings_dialog_template.h"
#include "encoder_setup/encoder_config.h"
#include "framework/host_control.h"
#include "platform/win_ui.h"
#include "settings/settings_path.h"
#include "settings_facts/format_quality.h"
#include "support/cfg_text.h"
#include "support/temp_settings_folder.h"
#include "vss/core.h"

// Xlib's macros (True, None, Status...) stay out of everything included before.
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using support::CfgKeys;

using namespace rorovidu;

// Lets GTK and the X server work through what the synthesized input set off.
void Pump(int milliseconds = 150) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  gdk_display_sync(gdk_display_get_default());
  while (std::chrono::steady_clock::now() < until) {
    while (gtk_events_pending())
      gtk_main_iteration_do(FALSE);
    DispatchPostedMessages();
    g_usleep(5000);
  }
}

GtkWidget* WidgetOf(HWND dialog, int id) {
  return static_cast<GtkWidget*>(GetWindowWidget(GetDlgItem(dialog, id)));
}

Display* XServer() {
  return gdk_x11_display_get_xdisplay(gdk_display_get_default());
}

// Real pointer and key events through the X server's test extension, so GTK sees them as it
// sees a user's: motion, crossing, press and release.
void MovePointer(GtkWidget* widget, double fractionX, double fractionY) {
  GtkAllocation allocation;
  gtk_widget_get_allocation(widget, &allocation);
  int originX = 0, originY = 0;
  gdk_window_get_origin(gtk_widget_get_window(widget), &originX, &originY);
  XTestFakeMotionEvent(XServer(), -1, originX + allocation.x + int(allocation.width * fractionX),
                       originY + allocation.y + int(allocation.height * fractionY), CurrentTime);
  XFlush(XServer());
  Pump(60);
}

void ClickAt(GtkWidget* widget, double fractionX, double fractionY) {
  MovePointer(widget, fractionX, fractionY);
  XTestFakeButtonEvent(XServer(), 1, True, CurrentTime);
  XFlush(XServer());
  Pump(60);
  XTestFakeButtonEvent(XServer(), 1, False, CurrentTime);
  XFlush(XServer());
  Pump();
}

void PressKey(KeySym key) {
  const KeyCode code = XKeysymToKeycode(XServer(), key);
  XTestFakeKeyEvent(XServer(), code, True, CurrentTime);
  XFlush(XServer());
  Pump(60);
  XTestFakeKeyEvent(XServer(), code, False, CurrentTime);
  XFlush(XServer());
  Pump();
}

std::string LabelText(HWND dialog, int id) {
  return gtk_label_get_text(GTK_LABEL(WidgetOf(dialog, id)));
}

void SaveScreenshot(GtkWidget* toplevel) {
  GdkWindow* window = gtk_widget_get_window(toplevel);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 0, 0, gdk_window_get_width(window),
                                               gdk_window_get_height(window));
  ASSERT_NE(shot, nullptr);
  GError* error = nullptr;
  EXPECT_TRUE(gdk_pixbuf_save(shot, ROROVIDU_SCREENSHOT_PATH, "png", &error, nullptr))
      << (error != nullptr ? error->message : "");
  if (error != nullptr)
    g_error_free(error);
  g_object_unref(shot);
}

// Every text-showing widget inside `widget`, the widgets' own inner parts included.
void CollectTextWidgets(GtkWidget* widget, std::vector<GtkWidget*>& found) {
  if (GTK_IS_LABEL(widget) || GTK_IS_CELL_VIEW(widget))
    found.push_back(widget);
  if (GTK_IS_CONTAINER(widget)) {
    gtk_container_forall(
        GTK_CONTAINER(widget),
        [](GtkWidget* child, gpointer list) {
          CollectTextWidgets(child, *static_cast<std::vector<GtkWidget*>*>(list));
        },
        &found);
  }
}

std::string TextOf(GtkWidget* widget) {
  std::vector<GtkWidget*> parts;
  CollectTextWidgets(widget, parts);
  for (GtkWidget* part : parts) {
    if (GTK_IS_LABEL(part))
      return gtk_label_get_text(GTK_LABEL(part));
  }
  return "(a list)";
}

// The controls whose text does not fit the room the template gives them. GTK never cuts a text
// short itself: it widens the widget past that room instead, where the next control or the
// dialog's edge covers it.
std::vector<std::string> ClippedTexts(GtkWidget* toplevel) {
  std::vector<std::string> clipped;
  GtkWidget* layout = gtk_bin_get_child(GTK_BIN(toplevel));
  GList* controls = gtk_container_get_children(GTK_CONTAINER(layout));
  for (GList* item = controls; item != nullptr; item = item->next) {
    auto* control = static_cast<GtkWidget*>(item->data);
    if (!gtk_widget_get_mapped(control))
      continue;
    int room = 0;
    gtk_widget_get_size_request(control, &room, nullptr);
    int needed = 0;
    gtk_widget_get_preferred_width(control, &needed, nullptr);
    const int shown = gtk_widget_get_allocated_width(control);
    // Inside the control, each text gets the room the control leaves it.
    std::vector<GtkWidget*> parts;
    CollectTextWidgets(control, parts);
    bool cut = needed > room || shown > room;
    for (GtkWidget* part : parts) {
      int textWidth = 0;
      if (GTK_IS_LABEL(part))
        pango_layout_get_pixel_size(gtk_label_get_layout(GTK_LABEL(part)), &textWidth, nullptr);
      else
        gtk_widget_get_preferred_width(part, nullptr, &textWidth);
      cut =
          cut || (gtk_widget_get_mapped(part) && textWidth > gtk_widget_get_allocated_width(part));
    }
    if (cut) {
      clipped.push_back(TextOf(control) + ": needs " + std::to_string(needed) + " px, has " +
                        std::to_string(room));
    }
  }
  g_list_free(controls);
  return clipped;
}

TEST(SettingsDialogWindow, EveryControlShowsItsWholeText) {
  ASSERT_TRUE(InitUserInterface()) << "no display; this test runs under xvfb-run";
  support::TempSettingsFolder folder;
  BuildSettingsPath();
  // Managed bitrate with its limits on shows every control enabled with its longest texts.
  folder.writeCfg(
      "[aotuvEncoder]\r\nBitrate=352\r\nMinBitrate=320\r\nMaxBitrate=352\r\n"
      "UseBitrateLimit=TRUE\r\nUseHardLimit=TRUE\r\n");
  VorbisEncParam* slot = nullptr;
  const HWND dialog = CreateDialogParamA(platform::ModuleHandleOf(&SettingsDialogTemplate),
                                         MAKEINTRESOURCEA(kSettingsDialogResource), nullptr,
                                         SettingsDialogProc, reinterpret_cast<LPARAM>(&slot));
  ASSERT_NE(dialog, nullptr);
  auto* toplevel = static_cast<GtkWidget*>(GetWindowWidget(dialog));
  Pump(400);
  ASSERT_TRUE(gtk_widget_get_mapped(toplevel));
  std::vector<GtkWidget*> widgets;
  CollectTextWidgets(toplevel, widgets);
  EXPECT_GE(widgets.size(), 15u) << "the walk misses the dialog's texts";
  EXPECT_EQ(ClippedTexts(toplevel), std::vector<std::string>{});
  DestroyWindow(dialog);
  Pump();
  // The record the dialog put into the slot is the host's to free.
  CoreFree(slot);
}

TEST(SettingsDialogWindow, MovingTheQualitySliderAndPressingOkSavesThroughTheToolkit) {
  ASSERT_TRUE(InitUserInterface()) << "no display; this test runs under xvfb-run";
  support::TempSettingsFolder folder;
  BuildSettingsPath();
  folder.writeCfg("[aotuvEncoder]\r\nBitrate=-1\r\nQuality=40\r\nLPF CutOff Freq=16000\r\n");

  VorbisEncParam* slot = nullptr;
  const HWND dialog = CreateDialogParamA(platform::ModuleHandleOf(&SettingsDialogTemplate),
                                         MAKEINTRESOURCEA(kSettingsDialogResource), nullptr,
                                         SettingsDialogProc, reinterpret_cast<LPARAM>(&slot));
  ASSERT_NE(dialog, nullptr);
  auto* toplevel = static_cast<GtkWidget*>(GetWindowWidget(dialog));
  ASSERT_NE(toplevel, nullptr);
  Pump(400);
  ASSERT_TRUE(gtk_widget_get_mapped(toplevel));
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(toplevel)),
               "Vorbis aoTuV Beta4.51 出力設定 [051119]");

  // The widgets show what initialisation put into the controls.
  GtkWidget* quality = WidgetOf(dialog, IDC_QUALITY);
  EXPECT_EQ(gtk_range_get_value(GTK_RANGE(quality)), 50);
  EXPECT_EQ(LabelText(dialog, IDC_QUALITY_TEXT), "0.40");
  EXPECT_EQ(LabelText(dialog, IDC_LOWPASS_TEXT), "16000 Hz");
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(WidgetOf(dialog, IDC_MODE))), 0);
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(WidgetOf(dialog, IDC_USE_LOWPASS))));
  EXPECT_FALSE(gtk_widget_get_sensitive(WidgetOf(dialog, IDC_MIN_BITRATE)));

  // A click in the slider's right part, then two steps with the arrow key.
  ClickAt(quality, 0.8, 0.5);
  const int clicked = static_cast<int>(SendDlgItemMessageA(dialog, IDC_QUALITY, TBM_GETPOS, 0, 0));
  EXPECT_GT(clicked, 70) << "the click moved the thumb to the right";
  PressKey(XK_Right);
  PressKey(XK_Right);
  const int position = static_cast<int>(SendDlgItemMessageA(dialog, IDC_QUALITY, TBM_GETPOS, 0, 0));
  EXPECT_EQ(position, std::min(clicked + 2, 110));
  EXPECT_EQ(gtk_range_get_value(GTK_RANGE(quality)), position);
  char readout[kReadoutSize];
  FormatQuality(readout, position - 10);
  EXPECT_EQ(LabelText(dialog, IDC_QUALITY_TEXT), readout);
  const int lowpass = EstimateDefaultLowpass(position - 10, -1);
  EXPECT_EQ(LabelText(dialog, IDC_LOWPASS_TEXT), std::to_string(lowpass) + " Hz");
  EXPECT_EQ(gtk_range_get_value(GTK_RANGE(WidgetOf(dialog, IDC_LOWPASS))), lowpass / 10);

  SaveScreenshot(toplevel);

  ClickAt(WidgetOf(dialog, IDOK), 0.5, 0.5);
  EXPECT_FALSE(IsWindow(dialog));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->Quality, position - 10);
  EXPECT_EQ(CfgKeys(folder.readCfg())["Quality"], std::to_string(position - 10));
  EXPECT_EQ(CfgKeys(folder.readCfg())["LPF CutOff Freq"], std::to_string(lowpass / 10 * 10));
  CoreFree(slot);
}

}  // namespace
