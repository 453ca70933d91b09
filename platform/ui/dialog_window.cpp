// Dialog windows: the templates behind resource names, CreateDialogParamA, and what DefDlgProc
// does with the messages the dialog procedure leaves to it.
#include <strings.h>

#include <map>
#include <utility>

#include "window_model.h"
#include "window_observer.h"

namespace vssuser {
namespace {

using TemplateKey = std::pair<HINSTANCE, UINT_PTR>;

// Created on first use and never destroyed, so registrations made or undone by static constructors
// and destructors elsewhere still find a live table.
std::map<TemplateKey, const DialogTemplate*>& Templates() {
  static auto* templates = new std::map<TemplateKey, const DialogTemplate*>;
  return *templates;
}

// Compares class names without regard to case; a null or unknown name returns false and leaves
// `kind` unset.
bool KindOfClass(const char* windowClass, WindowKind* kind) {
  static constexpr std::pair<const char*, WindowKind> kClasses[] = {
      {"BUTTON", WindowKind::Button},
      {"STATIC", WindowKind::Static},
      {"COMBOBOX", WindowKind::ComboBox},
      {TRACKBAR_CLASSA, WindowKind::Trackbar},
  };
  for (const auto& [name, value] : kClasses) {
    if (windowClass != nullptr && strcasecmp(windowClass, name) == 0) {
      *kind = value;
      return true;
    }
  }
  return false;
}

// The class is resolved before a window is made, so a refusal leaves nothing behind. Parent and
// child are linked both ways, and children keep the template's order, which DefPushButton's search
// follows.
bool AddControl(Window& dialog, const DialogItemTemplate& item) {
  WindowKind kind;
  if (!KindOfClass(item.windowClass, &kind))
    return false;
  WindowRef control = NewWindow(kind);
  control->style = item.style;
  control->exStyle = item.exStyle;
  control->id = item.id;
  control->parent = dialog.handle;
  control->x = item.x;
  control->y = item.y;
  control->cx = item.cx;
  control->cy = item.cy;
  if (item.text != nullptr)
    control->text = item.text;
  dialog.children.push_back(control->handle);
  return true;
}

HWND DefPushButton(const Window& dialog) {
  for (HWND child : dialog.children) {
    WindowRef control = LookUpWindow(child);
    if (control != nullptr && control->kind == WindowKind::Button &&
        (control->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      return child;
    }
  }
  return nullptr;
}

}  // namespace

// The dialog procedure sees each message first, and a nonzero answer ends the handling. The
// defaults below run only for what it declines.
LRESULT DialogProc(Window& dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  const INT_PTR handled = dialog.dialog.procedure != nullptr
                              ? dialog.dialog.procedure(dialog.handle, message, wParam, lParam)
                              : 0;
  // WM_INITDIALOG's answer is the procedure's own; for the rest a handled message answers the
  // dialog's message result, which nothing here ever sets.
  if (handled != 0)
    return message == WM_INITDIALOG ? handled : 0;
  // The procedure may have destroyed the dialog and still answered 0.
  if (dialog.destroyed)
    return 0;
  switch (message) {
    // Closing destroys nothing here: it becomes a posted IDCANCEL command, which the procedure
    // gets later. A disabled cancel button blocks it; a dialog without one still gets the command,
    // with a null control handle.
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(dialog.handle, IDCANCEL);
      if (cancel == nullptr || IsWindowEnabled(cancel)) {
        PostMessageA(dialog.handle, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(cancel));
      }
      return 0;
    }
    case DM_GETDEFID: {
      // An id set by DM_SETDEFID wins over the button styled BS_DEFPUSHBUTTON; setting 0 brings
      // the style search back. The id is in the low word and DC_HASDEFID in the high one, so 0
      // means no default.
      if (dialog.dialog.defaultId != 0)
        return MAKELRESULT(dialog.dialog.defaultId, DC_HASDEFID);
      HWND button = DefPushButton(dialog);
      return button != nullptr ? MAKELRESULT(GetDlgCtrlID(button), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID:
      dialog.dialog.defaultId = static_cast<int>(wParam);
      return TRUE;
    default:
      return DefaultWindowProc(dialog, message, wParam, lParam);
  }
}

}  // namespace vssuser

using namespace vssuser;

extern "C" {

BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name, const DialogTemplate* dialogTemplate) {
  // The table compares names by pointer value, which suits integer resource names only: equal
  // strings at two addresses would be different keys.
  if (!IS_INTRESOURCE(name) || dialogTemplate == nullptr)
    return FALSE;
  // Only the pointer is kept, and dialogs made from it keep it too, so the template must outlive
  // both. Registering a key again replaces its entry.
  Templates()[{instance, reinterpret_cast<UINT_PTR>(name)}] = dialogTemplate;
  return TRUE;
}

BOOL UnregisterDialogTemplate(HINSTANCE instance, LPCSTR name) {
  if (!IS_INTRESOURCE(name))
    return FALSE;
  return Templates().erase({instance, reinterpret_cast<UINT_PTR>(name)}) != 0 ? TRUE : FALSE;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent, DLGPROC dialogProc,
                        LPARAM initParam) {
  if (!IS_INTRESOURCE(templateName))
    return nullptr;
  auto found = Templates().find({instance, reinterpret_cast<UINT_PTR>(templateName)});
  if (found == Templates().end())
    return nullptr;
  if (parent != nullptr && !IsWindow(parent))
    return nullptr;
  const DialogTemplate& source = *found->second;

  WindowRef dialog = NewWindow(WindowKind::Dialog);
  // Held back until the end, so the dialog is not shown before WM_INITDIALOG has prepared it.
  dialog->style = source.style & ~WS_VISIBLE;
  dialog->exStyle = source.exStyle;
  // A child dialog lives inside `parent`; any other is a top-level window merely owned by it.
  if ((source.style & WS_CHILD) != 0) {
    dialog->parent = parent;
  } else {
    dialog->owner = parent;
  }
  dialog->x = source.x;
  dialog->y = source.y;
  dialog->cx = source.cx;
  dialog->cy = source.cy;
  if (source.caption != nullptr)
    dialog->text = source.caption;
  dialog->dialog.procedure = dialogProc;
  dialog->dialog.source = &source;
  for (const DialogItemTemplate& item : source.items) {
    // One unknown control class fails the whole dialog, before the observer or the procedure has
    // heard of it.
    if (!AddControl(*dialog, item)) {
      DestroyWindow(dialog->handle);
      return nullptr;
    }
  }
  if (WindowObserver* observer = CurrentObserver())
    observer->DialogCreated(*dialog);

  // Kept apart because the procedure may destroy the dialog during WM_INITDIALOG; the handle is
  // then tested with IsWindow.
  const HWND handle = dialog->handle;
  const LRESULT focusWanted = SendMessageA(
      handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(FirstTabStop(*dialog)), initParam);
  if (!IsWindow(handle))
    return nullptr;
  // A procedure that answers nonzero asks the dialog manager to choose the focus: the first tab
  // stop, whatever the procedure did with the focus meanwhile.
  if (focusWanted != 0) {
    if (HWND first = FirstTabStop(*dialog))
      SetFocus(first);
  }
  // Setting the focus and showing the window can run handlers as well, so the handle is tested
  // again before each further use.
  if ((source.style & WS_VISIBLE) != 0 && IsWindow(handle))
    ShowWindow(handle, SW_SHOWNORMAL);
  return IsWindow(handle) ? handle : nullptr;
}

}  // extern "C"
