// The COMBOBOX class: a list, and for CBS_DROPDOWN and CBS_SIMPLE an edit field whose text is the
// window text. Programmatic changes notify nobody; only the user's actions do.
#include <strings.h>
#include <algorithm>

#include "combo_box_behaviour.h"
#include "window_model.h"
#include "window_observer.h"

namespace vssuser {
namespace {

int ItemCount(const Window& comboBox) {
  return static_cast<int>(comboBox.combo.items.size());
}

// The index arrives unsigned. Read as signed, a -1 passed in WPARAM is negative and fails the
// first test instead of becoming a huge position.
bool IsItem(const Window& comboBox, WPARAM index) {
  return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < ItemCount(comboBox);
}

void SelectAllEdit(Window& comboBox) {
  comboBox.combo.editStart = 0;
  comboBox.combo.editEnd = static_cast<DWORD>(comboBox.text.size());
}

// EM_SETSEL's rules: -1 as the start drops the selection at its end, -1 as the end reaches the
// end of the text, both are cut to the text, and the pair is kept in order.
void SetEditSelection(Window& comboBox, int start, int end) {
  const int length = static_cast<int>(comboBox.text.size());
  // The start is tested first because its -1 overrides whatever end was given. With the text
  // "hello" and the old selection ending at 3, (-1, 5) gives 3..3, (0, -1) gives 0..5 and (4, 1)
  // gives 1..4.
  if (start == -1) {
    start = static_cast<int>(comboBox.combo.editEnd);
    end = start;
  }
  if (end == -1)
    end = length;
  start = std::clamp(start, 0, length);
  end = std::clamp(end, 0, length);
  comboBox.combo.editStart = static_cast<DWORD>(std::min(start, end));
  comboBox.combo.editEnd = static_cast<DWORD>(std::max(start, end));
}

// The edit field follows the list's selection; the text is all selected when the box has the
// focus, and the caret stands at the start otherwise (the field's own WM_SETTEXT rule).
void ShowSelectionInEdit(Window& comboBox) {
  if (!HasEditField(comboBox))
    return;
  const int selection = comboBox.combo.selection;
  comboBox.text = selection >= 0 ? comboBox.combo.items[static_cast<std::size_t>(selection)] : "";
  if (GetFocus() == comboBox.handle) {
    SelectAllEdit(comboBox);
  } else {
    comboBox.combo.editStart = comboBox.combo.editEnd = 0;
  }
}

// An index outside the list, -1 included, clears the selection and the edit field. It answers
// CB_ERR even when clearing was the caller's intent.
LRESULT SetSelection(Window& comboBox, WPARAM index) {
  const bool valid = IsItem(comboBox, index);
  comboBox.combo.selection = valid ? static_cast<int>(index) : -1;
  ShowSelectionInEdit(comboBox);
  NotifyChanged(comboBox);
  return valid ? static_cast<LRESULT>(index) : CB_ERR;
}

LRESULT InsertItem(Window& comboBox, INT_PTR index, std::string text) {
  auto& items = comboBox.combo.items;
  if ((comboBox.style & CBS_SORT) != 0) {
    // The search relies on the items already being in this case-blind order. Equal texts go after
    // those present: "ann" added to "Ann", "Bob" lands at 1.
    index = std::upper_bound(items.begin(), items.end(), text,
                             [](const std::string& a, const std::string& b) {
                               return strcasecmp(a.c_str(), b.c_str()) < 0;
                             }) -
            items.begin();
  } else if (index == -1) {
    index = ItemCount(comboBox);
  } else if (index < 0 || index > ItemCount(comboBox)) {
    return CB_ERR;
  }
  items.insert(items.begin() + index, std::move(text));
  // Keeps the same item selected when a new one goes in at or before it: selection 2 becomes 3
  // after an insert at 2, but stays after an insert at 3. No selection, -1, is below any valid
  // index and stays -1.
  if (comboBox.combo.selection >= index)
    ++comboBox.combo.selection;
  NotifyChanged(comboBox);
  return index;
}

LRESULT DeleteItem(Window& comboBox, WPARAM index) {
  if (!IsItem(comboBox, index))
    return CB_ERR;
  const int position = static_cast<int>(index);
  comboBox.combo.items.erase(comboBox.combo.items.begin() + position);
  // The selection is a position, so it has to follow the shift: with 3 selected, deleting 1 leaves
  // 2 selected, while deleting 3 leaves none. The edit field's text is not touched.
  if (comboBox.combo.selection == position) {
    comboBox.combo.selection = -1;
  } else if (comboBox.combo.selection > position) {
    --comboBox.combo.selection;
  }
  NotifyChanged(comboBox);
  return ItemCount(comboBox);
}

// Either pointer may be null. The packed answer has 16 bits for each end, so positions above 65535
// come back whole only through the pointers.
LRESULT GetEditSelection(const Window& comboBox, WPARAM startOut, LPARAM endOut) {
  if (!HasEditField(comboBox))
    return CB_ERR;
  if (auto* start = reinterpret_cast<DWORD*>(startOut))
    *start = comboBox.combo.editStart;
  if (auto* end = reinterpret_cast<DWORD*>(endOut))
    *end = comboBox.combo.editEnd;
  return MAKELRESULT(comboBox.combo.editStart, comboBox.combo.editEnd);
}

// Without an edit field the shown text is the selected item, not the window text. WM_GETTEXT and
// WM_GETTEXTLENGTH both ask here, so they describe the same string.
std::string DisplayedText(const Window& comboBox) {
  if (HasEditField(comboBox))
    return comboBox.text;
  const int selection = comboBox.combo.selection;
  return selection >= 0 ? comboBox.combo.items[static_cast<std::size_t>(selection)] : "";
}

LRESULT SetText(Window& comboBox, LPARAM text) {
  if (!HasEditField(comboBox))
    return CB_ERR;
  comboBox.text = TextArgument(text);
  comboBox.combo.editStart = comboBox.combo.editEnd = 0;
  // The list no longer shows a selection once the field's text has changed under it.
  comboBox.combo.selection = -1;
  NotifyChanged(comboBox);
  return TRUE;
}

}  // namespace

bool HasEditField(const Window& comboBox) {
  // The low two bits hold a number, not separate flags: CBS_DROPDOWNLIST is 3, so testing single
  // bits would wrongly give it an edit field.
  const DWORD type = comboBox.style & 0x3;
  return type == CBS_DROPDOWN || type == CBS_SIMPLE;
}

// Each notification may run a handler that destroys the box, hence the test of `destroyed` after
// each one; the caller must keep the Window object itself alive throughout. The index is not
// checked here and must name an existing item.
void PickItem(Window& comboBox, int index) {
  NotifyParent(comboBox, CBN_DROPDOWN);
  if (comboBox.destroyed)
    return;
  // Stored before CBN_SELENDOK, so handlers already read the new index with CB_GETCURSEL, while an
  // edit field keeps its old text until CBN_SELCHANGE has returned.
  comboBox.combo.selection = index;
  NotifyChanged(comboBox);
  NotifyParent(comboBox, CBN_SELENDOK);
  if (comboBox.destroyed)
    return;
  NotifyParent(comboBox, CBN_CLOSEUP);
  if (comboBox.destroyed)
    return;
  NotifyParent(comboBox, CBN_SELCHANGE);
  if (comboBox.destroyed || !HasEditField(comboBox))
    return;
  // The field shows the selection as it stands after the handlers ran, all of it selected.
  ShowSelectionInEdit(comboBox);
  // Needed because ShowSelectionInEdit selects the text only when the box has the focus.
  SelectAllEdit(comboBox);
  NotifyChanged(comboBox);
}

void ChangeEditField(Window& comboBox, std::string text, DWORD selStart, DWORD selEnd) {
  // The text goes in before the selection, which is clamped to its new length: "abc" with 5..5
  // ends as 3..3. Both are in place before the parent hears anything.
  comboBox.text = std::move(text);
  comboBox.combo.selection = -1;
  SetEditSelection(comboBox, static_cast<int>(selStart), static_cast<int>(selEnd));
  NotifyChanged(comboBox);
  NotifyParent(comboBox, CBN_EDITUPDATE);
  if (comboBox.destroyed)
    return;
  NotifyParent(comboBox, CBN_EDITCHANGE);
}

LRESULT ComboBoxProc(Window& comboBox, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case CB_ADDSTRING:
      return InsertItem(comboBox, -1, TextArgument(lParam));
    case CB_INSERTSTRING:
      return InsertItem(comboBox, static_cast<INT_PTR>(wParam), TextArgument(lParam));
    case CB_DELETESTRING:
      return DeleteItem(comboBox, wParam);
    case CB_RESETCONTENT:
      comboBox.combo.items.clear();
      // Must precede ShowSelectionInEdit, which would otherwise use the old index on an empty
      // list. With -1 it empties the edit field.
      comboBox.combo.selection = -1;
      ShowSelectionInEdit(comboBox);
      NotifyChanged(comboBox);
      return CB_OKAY;
    case CB_GETCOUNT:
      return ItemCount(comboBox);
    case CB_GETCURSEL:
      // No selection is stored as -1, the value of CB_ERR, so it needs no case of its own.
      return comboBox.combo.selection;
    case CB_SETCURSEL:
      return SetSelection(comboBox, wParam);
    case CB_GETLBTEXT:
      if (!IsItem(comboBox, wParam))
        return CB_ERR;
      // The message carries no buffer size, so the limit is the largest int. The sender has to
      // provide room for CB_GETLBTEXTLEN's count plus the terminator.
      return CopyText(comboBox.combo.items[wParam], reinterpret_cast<LPSTR>(lParam), 0x7FFFFFFF);
    case CB_GETLBTEXTLEN:
      if (!IsItem(comboBox, wParam))
        return CB_ERR;
      return static_cast<LRESULT>(comboBox.combo.items[wParam].size());
    case CB_GETEDITSEL:
      return GetEditSelection(comboBox, wParam, lParam);
    case CB_SETEDITSEL:
      if (!HasEditField(comboBox))
        return CB_ERR;
      // The casts to short turn 0xFFFF back into -1, which SetEditSelection treats specially;
      // unsigned, it would be 65535 and clamp to the end of the text.
      SetEditSelection(comboBox, static_cast<short>(LOWORD(lParam)),
                       static_cast<short>(HIWORD(lParam)));
      NotifyChanged(comboBox);
      return TRUE;
    case WM_SETTEXT:
      return SetText(comboBox, lParam);
    case WM_GETTEXT:
      return CopyText(DisplayedText(comboBox), reinterpret_cast<LPSTR>(lParam),
                      static_cast<int>(wParam));
    case WM_GETTEXTLENGTH:
      return static_cast<LRESULT>(DisplayedText(comboBox).size());
    case WM_SETFOCUS:
      if (HasEditField(comboBox)) {
        SelectAllEdit(comboBox);
        NotifyChanged(comboBox);
      }
      NotifyParent(comboBox, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      NotifyParent(comboBox, CBN_KILLFOCUS);
      return 0;
    default:
      return DefaultWindowProc(comboBox, message, wParam, lParam);
  }
}

}  // namespace vssuser
