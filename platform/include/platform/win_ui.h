// The Windows user-interface calls the settings dialog makes. On Windows they are the system's;
// elsewhere the vssuser library supplies them over a control model with Windows behaviour, shown
// as a GTK window when a display is there, and driven by messages in tests.
//
// On this side the ANSI code page of every text that passes through these calls is UTF-8.
#pragma once

#include "platform/dialog_template.h"
#include "platform/win_module.h"
#include "platform/win_types.h"

#if defined(_WIN32)
#include <commctrl.h>
#include <windows.h>

// Windows finds dialog templates among the module's resources; nothing needs registering.
class DialogTemplateRegistration {
 public:
  constexpr DialogTemplateRegistration(int, const DialogTemplate&) {}
};
#else

#if defined(VSSUSER_BUILDING)
#define VSSUSER_API __attribute__((visibility("default")))
#else
#define VSSUSER_API
#endif

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

using LONG_PTR = std::intptr_t;
using DWORD_PTR = std::uintptr_t;
using LPDWORD = DWORD*;
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<UINT_PTR>(static_cast<WORD>(i))))
#define IS_INTRESOURCE(r) ((reinterpret_cast<UINT_PTR>(r) >> 16) == 0)
#define LOWORD(l) (static_cast<WORD>(static_cast<DWORD_PTR>(l) & 0xffff))
#define HIWORD(l) (static_cast<WORD>((static_cast<DWORD_PTR>(l) >> 16) & 0xffff))
#define MAKELONG(a, b)                                          \
  (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(a)) | \
                     (static_cast<DWORD>(static_cast<WORD>(b)) << 16)))
#define MAKEWPARAM(l, h) (static_cast<WPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELPARAM(l, h) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(l, h))))
#define MAKELRESULT(l, h) (static_cast<LRESULT>(static_cast<DWORD>(MAKELONG(l, h))))

// Window messages.
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_SETFOCUS = 0x0007;
inline constexpr UINT WM_KILLFOCUS = 0x0008;
inline constexpr UINT WM_ENABLE = 0x000A;
inline constexpr UINT WM_SETTEXT = 0x000C;
inline constexpr UINT WM_GETTEXT = 0x000D;
inline constexpr UINT WM_GETTEXTLENGTH = 0x000E;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_SHOWWINDOW = 0x0018;
inline constexpr UINT WM_NCDESTROY = 0x0082;
inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_INITDIALOG = 0x0110;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_SYSCOMMAND = 0x0112;
inline constexpr UINT WM_HSCROLL = 0x0114;
inline constexpr UINT WM_VSCROLL = 0x0115;
inline constexpr UINT WM_USER = 0x0400;

inline constexpr WPARAM SC_CLOSE = 0xF060;

inline constexpr UINT DM_GETDEFID = WM_USER + 0;
inline constexpr UINT DM_SETDEFID = WM_USER + 1;
inline constexpr WORD DC_HASDEFID = 0x534B;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;

inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_ESCAPE = 0x1B;

// Window styles.
inline constexpr DWORD WS_POPUP = 0x80000000;
inline constexpr DWORD WS_CHILD = 0x40000000;
inline constexpr DWORD WS_VISIBLE = 0x10000000;
inline constexpr DWORD WS_DISABLED = 0x08000000;
inline constexpr DWORD WS_CAPTION = 0x00C00000;
inline constexpr DWORD WS_VSCROLL = 0x00200000;
inline constexpr DWORD WS_SYSMENU = 0x00080000;
inline constexpr DWORD WS_GROUP = 0x00020000;
inline constexpr DWORD WS_TABSTOP = 0x00010000;
inline constexpr DWORD WS_EX_TRANSPARENT = 0x00000020;
inline constexpr DWORD WS_EX_TOOLWINDOW = 0x00000080;

inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;

inline constexpr int SW_HIDE = 0;
inline constexpr int SW_SHOWNORMAL = 1;
inline constexpr int SW_SHOW = 5;

// Buttons.
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_3STATE = 0x5;
inline constexpr DWORD BS_AUTO3STATE = 0x6;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_TYPEMASK = 0xF;
inline constexpr DWORD BS_NOTIFY = 0x4000;

inline constexpr UINT BM_GETCHECK = 0x00F0;
inline constexpr UINT BM_SETCHECK = 0x00F1;
inline constexpr UINT BM_CLICK = 0x00F5;
inline constexpr WPARAM BST_UNCHECKED = 0;
inline constexpr WPARAM BST_CHECKED = 1;
inline constexpr WPARAM BST_INDETERMINATE = 2;
inline constexpr WORD BN_CLICKED = 0;
inline constexpr WORD BN_SETFOCUS = 6;
inline constexpr WORD BN_KILLFOCUS = 7;

// Statics.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;

// Combo boxes.
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100;
inline constexpr DWORD CBS_HASSTRINGS = 0x200;
inline constexpr DWORD CBS_NOINTEGRALHEIGHT = 0x400;

inline constexpr UINT CB_GETEDITSEL = 0x0140;
inline constexpr UINT CB_SETEDITSEL = 0x0142;
inline constexpr UINT CB_ADDSTRING = 0x0143;
inline constexpr UINT CB_DELETESTRING = 0x0144;
inline constexpr UINT CB_GETCOUNT = 0x0146;
inline constexpr UINT CB_GETCURSEL = 0x0147;
inline constexpr UINT CB_GETLBTEXT = 0x0148;
inline constexpr UINT CB_GETLBTEXTLEN = 0x0149;
inline constexpr UINT CB_INSERTSTRING = 0x014A;
inline constexpr UINT CB_RESETCONTENT = 0x014B;
inline constexpr UINT CB_SETCURSEL = 0x014E;
inline constexpr LRESULT CB_OKAY = 0;
inline constexpr LRESULT CB_ERR = -1;

inline constexpr WORD CBN_SELCHANGE = 1;
inline constexpr WORD CBN_DBLCLK = 2;
inline constexpr WORD CBN_SETFOCUS = 3;
inline constexpr WORD CBN_KILLFOCUS = 4;
inline constexpr WORD CBN_EDITCHANGE = 5;
inline constexpr WORD CBN_EDITUPDATE = 6;
inline constexpr WORD CBN_DROPDOWN = 7;
inline constexpr WORD CBN_CLOSEUP = 8;
inline constexpr WORD CBN_SELENDOK = 9;
inline constexpr WORD CBN_SELENDCANCEL = 10;

// Trackbars.
#define TRACKBAR_CLASSA "msctls_trackbar32"
inline constexpr DWORD TBS_AUTOTICKS = 0x0001;
inline constexpr DWORD TBS_VERT = 0x0002;
inline constexpr DWORD TBS_TOP = 0x0004;
inline constexpr DWORD TBS_BOTH = 0x0008;
inline constexpr DWORD TBS_NOTICKS = 0x0010;

inline constexpr UINT TBM_GETPOS = WM_USER;
inline constexpr UINT TBM_GETRANGEMIN = WM_USER + 1;
inline constexpr UINT TBM_GETRANGEMAX = WM_USER + 2;
inline constexpr UINT TBM_SETPOS = WM_USER + 5;
inline constexpr UINT TBM_SETRANGE = WM_USER + 6;
inline constexpr UINT TBM_SETTICFREQ = WM_USER + 20;
inline constexpr UINT TBM_SETPAGESIZE = WM_USER + 21;
inline constexpr UINT TBM_GETPAGESIZE = WM_USER + 22;
inline constexpr UINT TBM_SETLINESIZE = WM_USER + 23;
inline constexpr UINT TBM_GETLINESIZE = WM_USER + 24;

inline constexpr WORD TB_LINEUP = 0;
inline constexpr WORD TB_LINEDOWN = 1;
inline constexpr WORD TB_PAGEUP = 2;
inline constexpr WORD TB_PAGEDOWN = 3;
inline constexpr WORD TB_THUMBPOSITION = 4;
inline constexpr WORD TB_THUMBTRACK = 5;
inline constexpr WORD TB_TOP = 6;
inline constexpr WORD TB_BOTTOM = 7;
inline constexpr WORD TB_ENDTRACK = 8;

extern "C" {

VSSUSER_API HWND CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND parent,
                                    DLGPROC dialogProc, LPARAM initParam);
VSSUSER_API BOOL DestroyWindow(HWND window);
VSSUSER_API BOOL IsWindow(HWND window);

VSSUSER_API LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
VSSUSER_API LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam,
                                        LPARAM lParam);
// Queued for the message loop (RunMessageLoopUntilDestroyed, DispatchPostedMessages).
VSSUSER_API BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Property names compare as atoms do: ignoring case.
VSSUSER_API BOOL SetPropA(HWND window, LPCSTR name, HANDLE data);
VSSUSER_API HANDLE GetPropA(HWND window, LPCSTR name);
VSSUSER_API HANDLE RemovePropA(HWND window, LPCSTR name);

VSSUSER_API HWND GetDlgItem(HWND dialog, int id);
VSSUSER_API int GetDlgCtrlID(HWND control);
VSSUSER_API HWND GetParent(HWND window);

// Answers whether the window was disabled before.
VSSUSER_API BOOL EnableWindow(HWND window, BOOL enable);
VSSUSER_API BOOL IsWindowEnabled(HWND window);
// Answers whether the window was visible before.
VSSUSER_API BOOL ShowWindow(HWND window, int command);
// Visible only when the window and every parent above it are.
VSSUSER_API BOOL IsWindowVisible(HWND window);

VSSUSER_API HWND SetFocus(HWND window);
VSSUSER_API HWND GetFocus(void);

VSSUSER_API BOOL SetWindowTextA(HWND window, LPCSTR text);
VSSUSER_API int GetWindowTextA(HWND window, LPSTR buffer, int size);
VSSUSER_API int GetWindowTextLengthA(HWND window);
VSSUSER_API BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text);
VSSUSER_API UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size);
// The leading number of the control's text (blanks first skipped, a sign allowed when
// `isSigned`); 0 with *translated FALSE when there is none or it leaves the 32-bit range.
VSSUSER_API UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);

// Windows' formatter: flags - 0 #, width, precision, h and l, types c d i u x X s and ls (UTF-16);
// the output stops at 1023 characters plus the NUL, as the system's does.
VSSUSER_API int wsprintfA(LPSTR buffer, LPCSTR format, ...);

// Platform extras: no Windows counterpart.

// Makes `dialogTemplate` the dialog resource `name` (MAKEINTRESOURCEA) of `instance`; it must
// outlive the registration.
VSSUSER_API BOOL RegisterDialogTemplate(HINSTANCE instance, LPCSTR name,
                                        const DialogTemplate* dialogTemplate);
VSSUSER_API BOOL UnregisterDialogTemplate(HINSTANCE instance, LPCSTR name);

// Opens the GTK view (a library beside this one) and the display; FALSE without either. Windows
// created afterwards show as real windows; before it, or without a display, they exist only in the
// model.
VSSUSER_API BOOL InitUserInterface(void);
// Runs the message loop until `window` is destroyed; FALSE at once when no view is running (no
// user could ever close the window).
VSSUSER_API BOOL RunMessageLoopUntilDestroyed(HWND window);
// Delivers the messages posted so far (and those they post); answers how many.
VSSUSER_API int DispatchPostedMessages(void);

// What a user does, turned into exactly what a Windows dialog would receive: the GTK view calls
// these for the real clicks, keys and drags it sees, and tests call them to act as the user.
// Each answers FALSE, doing nothing, when the control cannot be reached: it or an ancestor is
// hidden or disabled.
//
// A click: BS_AUTOCHECKBOX toggles, then BN_CLICKED.
VSSUSER_API BOOL UserClick(HWND control);
// A click on an item of the dropped list: CBN_DROPDOWN, then CBN_SELENDOK, CBN_CLOSEUP and
// CBN_SELCHANGE, the edit field taking the item's text after the last.
VSSUSER_API BOOL UserPickListItem(HWND comboBox, int index);
// An edit of a CBS_DROPDOWN field that leaves `text` with the selection at start..end:
// CBN_EDITUPDATE, then CBN_EDITCHANGE.
VSSUSER_API BOOL UserEditText(HWND comboBox, LPCSTR text, DWORD selStart, DWORD selEnd);
// Types the characters one by one at the caret, each replacing the selection (one edit each).
VSSUSER_API BOOL UserType(HWND comboBox, LPCSTR characters);
// One scroll code: TB_LINEUP..TB_BOTTOM move the thumb as the keys and the channel do (`position`
// is used by TB_THUMBTRACK and TB_THUMBPOSITION only), TB_ENDTRACK ends the gesture.
VSSUSER_API BOOL UserScrollTrackbar(HWND trackbar, WORD code, int position);
// VK_ESCAPE and VK_RETURN as the dialog manager handles them.
VSSUSER_API BOOL UserPressKey(HWND dialog, UINT virtualKey);
// The caption's close box.
VSSUSER_API BOOL UserCloseBox(HWND dialog);

// The GTK widget that shows a window (the toplevel GtkWindow for a dialog); null without a view.
VSSUSER_API void* GetWindowWidget(HWND window);

}  // extern "C"

// Registers a template of the image that holds it for as long as that image is loaded, as a
// resource lives in its module; the template is then found through that image's instance handle.
class DialogTemplateRegistration {
 public:
  DialogTemplateRegistration(int id, const DialogTemplate& dialogTemplate)
      : instance_(platform::ModuleHandleOf(&dialogTemplate)), id_(id) {
    RegisterDialogTemplate(instance_, MAKEINTRESOURCEA(id_), &dialogTemplate);
  }
  ~DialogTemplateRegistration() { UnregisterDialogTemplate(instance_, MAKEINTRESOURCEA(id_)); }
  DialogTemplateRegistration(const DialogTemplateRegistration&) = delete;
  DialogTemplateRegistration& operator=(const DialogTemplateRegistration&) = delete;

 private:
  HINSTANCE instance_;
  int id_;
};

#endif
