// The GTK view of the model: started once a display is open, it then shows every dialog created
// afterwards and turns the user's input into the user actions of the model.
#pragma once

#include <gtk/gtk.h>

#include "platform/win_ui.h"

namespace vssuser {

// Opens the display (gtk_init_check) and starts observing the model; false without a display.
bool StartGtkView();
bool GtkViewRunning();
GtkWidget* WidgetOfWindow(HWND handle);

}  // namespace vssuser
