// The user's input on the GTK widgets, turned into the model's user actions so the dialog
// procedure hears exactly what a Windows dialog would. After each action the widget is made to
// show the model again, which may have refused or changed what the user did.
#include <algorithm>
#include <cmath>
#include <string>

#include "gtk/gtk_view_state.h"

namespace vssuser {
namespace {

gpointer AsData(HWND handle) {
  return static_cast<gpointer>(handle);
}
HWND AsHandle(gpointer data) {
  return static_cast<HWND>(data);
}

void OnClicked(GtkButton*, gpointer data) {
  if (TheView().Syncing())
    return;
  const HWND handle = AsHandle(data);
  UserClick(handle);
  TheView().Refresh(handle);
}

// GTK announces an edit before it has moved the caret; the model hears of it once GTK is done.
gboolean OnEditIdle(gpointer data) {
  const HWND handle = AsHandle(data);
  ShownWindow* shown = TheView().Find(handle);
  if (shown == nullptr)
    return G_SOURCE_REMOVE;
  shown->editIdle = 0;
  GtkEditable* entry = GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(shown->widget)));
  const std::string text = gtk_entry_get_text(GTK_ENTRY(entry));
  int start = 0, end = 0;
  gtk_editable_get_selection_bounds(entry, &start, &end);
  auto toBytes = [&](int chars) {
    const char* at = g_utf8_offset_to_pointer(
        text.c_str(), std::clamp<glong>(chars, 0, g_utf8_strlen(text.c_str(), -1)));
    return static_cast<DWORD>(at - text.c_str());
  };
  UserEditText(handle, text.c_str(), toBytes(std::min(start, end)), toBytes(std::max(start, end)));
  TheView().Refresh(handle);
  return G_SOURCE_REMOVE;
}

// A list pick and typing in the field both arrive here: typing leaves no active item.
void OnComboChanged(GtkComboBox* comboBox, gpointer data) {
  if (TheView().Syncing())
    return;
  const HWND handle = AsHandle(data);
  const int active = gtk_combo_box_get_active(comboBox);
  if (active >= 0) {
    UserPickListItem(handle, active);
    TheView().Refresh(handle);
    return;
  }
  ShownWindow* shown = TheView().Find(handle);
  if (shown != nullptr && shown->editIdle == 0 && gtk_combo_box_get_has_entry(comboBox)) {
    shown->editIdle = g_idle_add(OnEditIdle, data);
  }
}

enum class Gesture { Pointer, Key, Other };

Gesture CurrentGesture() {
  GdkEvent* event = gtk_get_current_event();
  if (event == nullptr)
    return Gesture::Other;
  Gesture gesture = Gesture::Other;
  switch (gdk_event_get_event_type(event)) {
    case GDK_BUTTON_PRESS:
    case GDK_2BUTTON_PRESS:
    case GDK_3BUTTON_PRESS:
    case GDK_MOTION_NOTIFY:
      gesture = Gesture::Pointer;
      break;
    case GDK_KEY_PRESS:
      gesture = Gesture::Key;
      break;
    default:
      break;
  }
  gdk_event_free(event);
  return gesture;
}

bool ScrollCode(GtkScrollType scroll, WORD* code) {
  switch (scroll) {
    case GTK_SCROLL_STEP_BACKWARD:
    case GTK_SCROLL_STEP_LEFT:
    case GTK_SCROLL_STEP_UP:
      *code = TB_LINEUP;
      return true;
    case GTK_SCROLL_STEP_FORWARD:
    case GTK_SCROLL_STEP_RIGHT:
    case GTK_SCROLL_STEP_DOWN:
      *code = TB_LINEDOWN;
      return true;
    case GTK_SCROLL_PAGE_BACKWARD:
    case GTK_SCROLL_PAGE_LEFT:
    case GTK_SCROLL_PAGE_UP:
      *code = TB_PAGEUP;
      return true;
    case GTK_SCROLL_PAGE_FORWARD:
    case GTK_SCROLL_PAGE_RIGHT:
    case GTK_SCROLL_PAGE_DOWN:
      *code = TB_PAGEDOWN;
      return true;
    case GTK_SCROLL_START:
      *code = TB_TOP;
      return true;
    case GTK_SCROLL_END:
      *code = TB_BOTTOM;
      return true;
    case GTK_SCROLL_JUMP:
      *code = TB_THUMBTRACK;
      return true;
    default:
      return false;
  }
}

// The model decides where the thumb goes; GTK's own move is always declined.
gboolean OnChangeValue(GtkRange*, GtkScrollType scroll, gdouble value, gpointer data) {
  if (TheView().Syncing())
    return TRUE;
  const HWND handle = AsHandle(data);
  ShownWindow* shown = TheView().Find(handle);
  WORD code = 0;
  if (shown == nullptr || !ScrollCode(scroll, &code))
    return TRUE;
  const int position = static_cast<int>(std::lround(value));
  const Gesture gesture = CurrentGesture();
  if (gesture == Gesture::Pointer) {
    shown->pointerGesture = true;
    shown->thumbMoved = shown->thumbMoved || code == TB_THUMBTRACK;
    UserScrollTrackbar(handle, code, position);
  } else if (gesture == Gesture::Key) {
    shown->keyGesture = true;
    UserScrollTrackbar(handle, code == TB_THUMBTRACK ? TB_THUMBPOSITION : code, position);
  } else {
    // The wheel and the like: a gesture of its own each time.
    UserScrollTrackbar(handle, code == TB_THUMBTRACK ? TB_THUMBPOSITION : code, position);
    UserScrollTrackbar(handle, TB_ENDTRACK, 0);
  }
  TheView().Refresh(handle);
  return TRUE;
}

// Runs after GTK has handled the event whatever its handlers answered, so a press or release
// that GTK's own gestures claim is still seen.
void OnTrackbarEventAfter(GtkWidget*, GdkEvent* event, gpointer data) {
  const HWND handle = AsHandle(data);
  ShownWindow* shown = TheView().Find(handle);
  if (shown == nullptr)
    return;
  const GdkEventType type = gdk_event_get_event_type(event);
  if (type == GDK_BUTTON_RELEASE && shown->pointerGesture) {
    const bool thumbMoved = shown->thumbMoved;
    shown->pointerGesture = shown->thumbMoved = false;
    if (thumbMoved) {
      const auto position = static_cast<int>(SendMessageA(handle, TBM_GETPOS, 0, 0));
      UserScrollTrackbar(handle, TB_THUMBPOSITION, position);
    }
    UserScrollTrackbar(handle, TB_ENDTRACK, 0);
  } else if (type == GDK_KEY_RELEASE && shown->keyGesture) {
    shown->keyGesture = false;
    UserScrollTrackbar(handle, TB_ENDTRACK, 0);
  } else {
    return;
  }
  TheView().Refresh(handle);
}

// The dialog manager's keys: Escape cancels, Enter presses the default button, wherever the
// focus is in the dialog.
gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  switch (event->keyval) {
    case GDK_KEY_Escape:
      UserPressKey(AsHandle(data), VK_ESCAPE);
      return TRUE;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter:
      UserPressKey(AsHandle(data), VK_RETURN);
      return TRUE;
    default:
      return FALSE;
  }
}

// The close box: the model decides, and destroys the window itself when it closes.
gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  UserCloseBox(AsHandle(data));
  return TRUE;
}

void OnSetFocus(GtkWindow*, GtkWidget* widget, gpointer) {
  if (TheView().Syncing() || widget == nullptr)
    return;
  const HWND handle = TheView().HandleOf(widget);
  if (handle != nullptr && GetFocus() != handle && GetParent(handle) != nullptr)
    SetFocus(handle);
}

}  // namespace

void ConnectDialogInput(GtkWidget* window, HWND dialog) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(OnKeyPress), AsData(dialog));
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), AsData(dialog));
  g_signal_connect(window, "set-focus", G_CALLBACK(OnSetFocus), AsData(dialog));
}

void ConnectControlInput(const Window& control, GtkWidget* widget) {
  const gpointer data = AsData(control.handle);
  switch (control.kind) {
    case WindowKind::Button:
      if (GTK_IS_BUTTON(widget))
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), data);
      break;
    case WindowKind::ComboBox:
      g_signal_connect(widget, "changed", G_CALLBACK(OnComboChanged), data);
      break;
    case WindowKind::Trackbar:
      g_signal_connect(widget, "change-value", G_CALLBACK(OnChangeValue), data);
      g_signal_connect(widget, "event-after", G_CALLBACK(OnTrackbarEventAfter), data);
      break;
    default:
      break;
  }
}

}  // namespace vssuser
