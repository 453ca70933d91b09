// Builds a GTK window for each dialog of the model and keeps its widgets showing the model's
// state: positions come from the template through the dialog font, everything else from the
// windows as the dialog procedure leaves them.
#include "gtk/gtk_view.h"

#include <algorithm>
#include <cmath>

#include "combo_box_behaviour.h"
#include "gtk/dialog_metrics.h"
#include "gtk/gtk_view_state.h"

namespace vssuser {
namespace {

// A static with this style bit shows an '&' in its text as it stands; ApplyStatic tests it before
// turning '&' into a mnemonic.
constexpr DWORD kStaticNoPrefix = 0x80;
// The style rules are added for the whole screen, so each selector starts with this class to leave
// the host's other windows alone.
constexpr const char* kDialogStyleClass = "vssuser-dialog";

// Set once GTK has been initialised, and not before; until then WidgetOfWindow answers null
// without touching the view.
bool viewRunning = false;

// GTK wants valid UTF-8; the model holds whatever bytes the ANSI calls were given.
std::string ValidUtf8(const std::string& text) {
  // GLib returns a newly allocated copy with invalid bytes replaced, so it has to be freed once
  // the std::string has taken its contents.
  gchar* valid = g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()));
  std::string result = valid;
  g_free(valid);
  return result;
}

// Windows marks a mnemonic with '&' ("&&" for the sign itself), GTK with '_'.
std::string MnemonicLabel(const std::string& text) {
  std::string label;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The doubled sign has to be tested before the single one, or "&&" would give two mnemonics.
    // "A && B&x_1" becomes "A & B_x__1": the pair yields one '&', the lone '&' yields '_', and a
    // real underscore is doubled so GTK doesn't take it for a mnemonic. The scan can go byte by
    // byte because neither sign occurs inside a multibyte UTF-8 character.
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') {
      label += '&';
      ++i;
    } else if (text[i] == '&') {
      label += '_';
    } else if (text[i] == '_') {
      label += "__";
    } else {
      label += text[i];
    }
  }
  return ValidUtf8(label);
}

// The button types are numbers within the masked bits, not separate flags, so callers compare the
// result for equality rather than testing bits.
DWORD ButtonType(const Window& window) {
  return window.style & BS_TYPEMASK;
}

bool IsCheckBox(const Window& window) {
  const DWORD type = ButtonType(window);
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE ||
         type == BS_AUTO3STATE;
}

// Windows draws its controls in a compact way that GTK's default theme does not; these rules
// bring the widgets near the sizes the template was laid out for.
void InstallStyle(const DialogMetrics& metrics) {
  // The provider serves the whole screen, so one is enough for the process; adding it per dialog
  // would pile up identical rules.
  static bool installed = false;
  if (installed)
    return;
  installed = true;
  const std::string css =
      std::string(".") + kDialogStyleClass + ", ." + kDialogStyleClass + " * { font-family: \"" +
      metrics.fontFamily + "\"; font-size: " + std::to_string(metrics.pointSize) + "pt; }\n" + "." +
      kDialogStyleClass + " button { min-height: 0; min-width: 0; padding: 0 4px; }\n" + "." +
      kDialogStyleClass + " combobox button { padding: 0 2px; }\n" + "." + kDialogStyleClass +
      " entry { min-height: 0; padding: 0 3px; }\n" + "." + kDialogStyleClass +
      " checkbutton { padding: 0; }\n" + "." + kDialogStyleClass +
      " check { min-width: 12px; min-height: 12px; margin: 0 4px 0 0; }\n" + "." +
      kDialogStyleClass + " scale { padding: 0 6px; }\n" + "." + kDialogStyleClass +
      " scale slider { min-width: 10px; min-height: 14px; margin: -5px; }\n" + "." +
      kDialogStyleClass + " scale trough { min-height: 4px; }\n";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  // Application priority places these rules above the theme's, which they have to override, and
  // below the user's own style sheet. The screen takes its own reference, so the local one is
  // dropped right after.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

GtkWidget* MakeButtonWidget(const Window& control) {
  const std::string label = MnemonicLabel(control.text);
  // A group box becomes a frame, which is not a GtkButton. ConnectControlInput and ApplyButton
  // both have to allow for that before they treat a Button window's widget as a button.
  if (ButtonType(control) == BS_GROUPBOX)
    return gtk_frame_new(ValidUtf8(control.text).c_str());
  if (IsCheckBox(control))
    return gtk_check_button_new_with_mnemonic(label.c_str());
  GtkWidget* button = gtk_button_new_with_mnemonic(label.c_str());
  // GTK accepts a widget as a window's default only if it may be one, so this has to happen before
  // DialogCreated calls gtk_window_set_default.
  if (ButtonType(control) == BS_DEFPUSHBUTTON)
    gtk_widget_set_can_default(button, TRUE);
  return button;
}

GtkWidget* MakeStaticWidget(const Window& control) {
  // Created empty: DialogCreated runs Apply on each new control, and ApplyStatic then sets the
  // text, with or without a mnemonic.
  GtkWidget* label = gtk_label_new(nullptr);
  const DWORD alignment = control.style & 0x3;
  gtk_label_set_xalign(GTK_LABEL(label), alignment == SS_RIGHT    ? 1.0f
                                         : alignment == SS_CENTER ? 0.5f
                                                                  : 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  return label;
}

GtkWidget* MakeTrackbarWidget(const Window& control) {
  const TrackbarState& state = control.trackbar;
  // The last argument, the adjustment's page size, stays 0 because GTK limits the value to the
  // upper bound less that size; with any other number the thumb could not reach the maximum. The
  // model's page size is passed as the page increment instead.
  GtkAdjustment* adjustment = gtk_adjustment_new(state.position, state.minimum, state.maximum,
                                                 state.lineSize, state.pageSize, 0);
  GtkWidget* scale = gtk_scale_new(
      (control.style & TBS_VERT) != 0 ? GTK_ORIENTATION_VERTICAL : GTK_ORIENTATION_HORIZONTAL,
      adjustment);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  return scale;
}

GtkWidget* MakeWidget(const Window& control) {
  switch (control.kind) {
    case WindowKind::Button:
      return MakeButtonWidget(control);
    case WindowKind::Static:
      return MakeStaticWidget(control);
    case WindowKind::ComboBox:
      if (HasEditField(control)) {
        GtkWidget* comboBox = gtk_combo_box_text_new_with_entry();
        // Left at its default an entry asks for room for many characters; the template decides.
        gtk_entry_set_width_chars(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(comboBox))), 1);
        return comboBox;
      }
      return gtk_combo_box_text_new();
    case WindowKind::Trackbar:
      return MakeTrackbarWidget(control);
    // A dialog gets its window in DialogCreated; the null returned here makes the loop there skip
    // such a child.
    case WindowKind::Dialog:
      break;
  }
  return nullptr;
}

// The model counts the edit selection in bytes, GTK in characters; OnEditIdle converts the other
// way. In a text of one three-byte kana followed by "b", byte 3 gives character 1, and byte 9 is
// first cut to the length 4 and gives 2.
int ByteToCharOffset(const std::string& text, DWORD byte) {
  const std::size_t end = std::min<std::size_t>(byte, text.size());
  return static_cast<int>(g_utf8_strlen(text.c_str(), static_cast<gssize>(end)));
}

void ApplyComboBox(const Window& window, ShownWindow& shown) {
  GtkComboBox* comboBox = GTK_COMBO_BOX(shown.widget);
  // Refilling drops the widget's active item, so it is done only when the list differs from the
  // copy kept in shown.items. The selection is compared afterwards and put back if it was lost.
  if (shown.items != window.combo.items) {
    gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(comboBox));
    for (const std::string& item : window.combo.items) {
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(comboBox), ValidUtf8(item).c_str());
    }
    shown.items = window.combo.items;
  }
  // The selection goes before the text, because activating an item makes GTK copy that item into
  // the entry. The model's own text, which may differ from the item, then has the last word.
  if (gtk_combo_box_get_active(comboBox) != window.combo.selection) {
    gtk_combo_box_set_active(comboBox, window.combo.selection);
  }
  if (!HasEditField(window))
    return;
  GtkEntry* entry = GTK_ENTRY(gtk_bin_get_child(GTK_BIN(comboBox)));
  const std::string text = ValidUtf8(window.text);
  // Setting the text moves the caret even if nothing changes, so an equal text is left alone.
  if (text != gtk_entry_get_text(entry))
    gtk_entry_set_text(entry, text.c_str());
  const int start = ByteToCharOffset(text, window.combo.editStart);
  const int end = ByteToCharOffset(text, window.combo.editEnd);
  int shownStart = 0, shownEnd = 0;
  gtk_editable_get_selection_bounds(GTK_EDITABLE(entry), &shownStart, &shownEnd);
  // GTK may report the bounds in reverse when the user selected backwards, so both ends are sorted
  // before comparing. Without that, a matching selection would be set again and its caret would
  // jump to the other end.
  if (std::min(shownStart, shownEnd) != start || std::max(shownStart, shownEnd) != end) {
    gtk_editable_select_region(GTK_EDITABLE(entry), start, end);
  }
}

// Marks cost GTK a style node each; a slider with thousands of ticks (a wide range before its
// frequency is set) would stall the window, so marks wait until the window shows and a density
// beyond what the pixels can show draws none.
constexpr long kMaxMarks = 256;

void ApplyMarks(const Window& window, ShownWindow& shown) {
  const TrackbarState& state = window.trackbar;
  // Returns before the marked values are recorded, so the marks still count as undrawn. Apply
  // refreshes the children once more after showing the dialog, and that pass draws them.
  if (!gtk_widget_get_visible(gtk_widget_get_toplevel(shown.widget)))
    return;
  if (shown.markedMinimum == state.minimum && shown.markedMaximum == state.maximum &&
      shown.markedFrequency == state.ticFrequency) {
    return;
  }
  // Recorded before the checks below, so a range that draws no marks isn't examined again until
  // one of its values changes.
  shown.markedMinimum = state.minimum;
  shown.markedMaximum = state.maximum;
  shown.markedFrequency = state.ticFrequency;
  GtkScale* scale = GTK_SCALE(shown.widget);
  gtk_scale_clear_marks(scale);
  // A frequency of zero or less has to be refused before the division, and it would also keep the
  // loop below from ending. For 0 to 1000, frequency 1 gives 1000, over the limit, and draws none;
  // frequency 10 gives 100 and draws 101 marks, both ends included.
  if ((window.style & TBS_AUTOTICKS) == 0 || (window.style & TBS_NOTICKS) != 0 ||
      state.ticFrequency <= 0 || state.maximum < state.minimum ||
      (static_cast<long>(state.maximum) - state.minimum) / state.ticFrequency > kMaxMarks) {
    return;
  }
  const bool both = (window.style & TBS_BOTH) != 0;
  // For a vertical slider GTK reads top as left and bottom as right, so the same two positions
  // serve both orientations.
  const GtkPositionType side = (window.style & TBS_TOP) != 0 ? GTK_POS_TOP : GTK_POS_BOTTOM;
  auto mark = [&](int value) {
    gtk_scale_add_mark(scale, value, side, nullptr);
    if (both) {
      gtk_scale_add_mark(scale, value, side == GTK_POS_TOP ? GTK_POS_BOTTOM : GTK_POS_TOP, nullptr);
    }
  };
  // The loop stops short of the maximum, which gets its own mark after it. That way the end is
  // marked exactly once whether or not the frequency divides the range: 0 to 10 by 4 gives 0, 4,
  // 8, 10, and by 5 gives 0, 5, 10.
  for (long value = state.minimum; value < state.maximum; value += state.ticFrequency) {
    mark(static_cast<int>(value));
  }
  mark(state.maximum);
}

void ApplyTrackbar(const Window& window, ShownWindow& shown) {
  const TrackbarState& state = window.trackbar;
  GtkAdjustment* adjustment = gtk_range_get_adjustment(GTK_RANGE(shown.widget));
  // The adjustment is configured in one call, and only on a difference, so no half-updated range
  // is seen between steps. The upper bound is kept from falling below the lower: minimum 5 with
  // maximum 3 gives 5 for both. GTK's value is a double and is rounded before it is compared with
  // the model's whole position.
  if (gtk_adjustment_get_lower(adjustment) != state.minimum ||
      gtk_adjustment_get_upper(adjustment) != std::max(state.minimum, state.maximum) ||
      gtk_adjustment_get_step_increment(adjustment) != state.lineSize ||
      gtk_adjustment_get_page_increment(adjustment) != state.pageSize ||
      std::lround(gtk_adjustment_get_value(adjustment)) != state.position) {
    gtk_adjustment_configure(adjustment, state.position, state.minimum,
                             std::max(state.minimum, state.maximum), state.lineSize, state.pageSize,
                             0);
  }
  // Called even when the adjustment already matched, since the tick frequency or the dialog's
  // visibility may have changed on its own.
  ApplyMarks(window, shown);
}

void ApplyButton(const Window& window, ShownWindow& shown) {
  // Has to return here, as the casts below expect a GtkButton and a group box is shown by a
  // GtkFrame.
  if (ButtonType(window) == BS_GROUPBOX) {
    gtk_frame_set_label(GTK_FRAME(shown.widget), ValidUtf8(window.text).c_str());
    return;
  }
  const std::string label = MnemonicLabel(window.text);
  // GTK hands back the label with its underscores, so the converted text is the right one to
  // compare with.
  if (label != gtk_button_get_label(GTK_BUTTON(shown.widget))) {
    gtk_button_set_label(GTK_BUTTON(shown.widget), label.c_str());
  }
  if (IsCheckBox(window)) {
    GtkToggleButton* toggle = GTK_TOGGLE_BUTTON(shown.widget);
    const bool active = window.check == BST_CHECKED;
    // Changing the active state makes GTK emit "clicked", as a user's click does. OnClicked
    // ignores it because Apply holds the syncing guard.
    if (gtk_toggle_button_get_active(toggle) != active) {
      gtk_toggle_button_set_active(toggle, active);
    }
    // The third state is purely a way of drawing in GTK: an indeterminate box is inactive and
    // marked inconsistent, and going back to checked or unchecked clears the mark.
    gtk_toggle_button_set_inconsistent(toggle, window.check == BST_INDETERMINATE);
  }
}

void ApplyStatic(const Window& window, ShownWindow& shown) {
  GtkLabel* label = GTK_LABEL(shown.widget);
  if ((window.style & kStaticNoPrefix) != 0) {
    gtk_label_set_text(label, ValidUtf8(window.text).c_str());
  } else {
    gtk_label_set_text_with_mnemonic(label, MnemonicLabel(window.text).c_str());
  }
}

// The id is cleared before dispatching, so a message posted by a handler during the dispatch finds
// 0 and schedules a new idle call. Clearing it afterwards would overwrite that new id.
gboolean DispatchPostedIdle(gpointer idle) {
  *static_cast<guint*>(idle) = 0;
  DispatchPostedMessages();
  return G_SOURCE_REMOVE;
}

}  // namespace

// Created on first use and not destroyed at exit, which keeps the address of postedIdle_ valid for
// an idle call that is still waiting.
GtkView& TheView() {
  static auto* view = new GtkView;
  return *view;
}

// The returned pointer stays good while the map grows, since each entry is held through a
// unique_ptr, but not past Forget or WindowDestroyed. Callers that run model code in between have
// to look it up again.
ShownWindow* GtkView::Find(HWND handle) {
  auto found = shown_.find(handle);
  return found != shown_.end() ? found->second.get() : nullptr;
}

HWND GtkView::HandleOf(GtkWidget* widget) const {
  // Focus can land on an inner widget that isn't registered, such as the entry inside a combo box,
  // so the search climbs until it meets a registered one.
  for (; widget != nullptr; widget = gtk_widget_get_parent(widget)) {
    auto found = byWidget_.find(widget);
    if (found != byWidget_.end())
      return found->second;
  }
  return nullptr;
}

void GtkView::DialogCreated(const Window& dialog) {
  // A dialog without a template gets no widgets and no entry in shown_. Later notifications about
  // it find nothing and do nothing.
  if (dialog.dialog.source == nullptr)
    return;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  const DialogMetrics metrics =
      MeasureDialogFont(*dialog.dialog.source, gtk_widget_get_pango_context(window));
  InstallStyle(metrics);
  gtk_style_context_add_class(gtk_widget_get_style_context(window), kDialogStyleClass);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), (dialog.style & WS_SYSMENU) != 0);
  gtk_window_set_decorated(GTK_WINDOW(window), (dialog.style & WS_CAPTION) != 0);
  gtk_window_set_type_hint(GTK_WINDOW(window), (dialog.exStyle & WS_EX_TOOLWINDOW) != 0
                                                   ? GDK_WINDOW_TYPE_HINT_UTILITY
                                                   : GDK_WINDOW_TYPE_HINT_DIALOG);
  // An owner the view doesn't show leaves the window without a transient parent.
  if (ShownWindow* owner = Find(dialog.owner)) {
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner->widget));
  }
  gtk_window_move(GTK_WINDOW(window), metrics.ToPixelsX(dialog.x), metrics.ToPixelsY(dialog.y));

  GtkWidget* fixed = gtk_fixed_new();
  gtk_container_add(GTK_CONTAINER(window), fixed);
  gtk_widget_show(fixed);

  // This reference is used again after the loop below has added more entries. That holds because
  // an unordered_map doesn't move its elements when it rehashes; a container that does would leave
  // it dangling.
  auto& shownDialog = shown_[dialog.handle];
  shownDialog = std::make_unique<ShownWindow>();
  shownDialog->handle = shownDialog->dialog = dialog.handle;
  shownDialog->widget = window;
  shownDialog->metrics = metrics;
  byWidget_[window] = dialog.handle;

  // Earlier controls lie above later ones, as in Windows' z-order; the focus chain keeps the
  // template order, which is the tab order.
  GList* focusChain = nullptr;
  // GtkFixed draws later children on top, so the last control is put in first. Prepending each one
  // restores the order: for A, B, C the widgets go in as C, B, A, and the chain reads A, B, C.
  for (auto child = dialog.children.rbegin(); child != dialog.children.rend(); ++child) {
    WindowRef control = LookUpWindow(*child);
    GtkWidget* widget = control != nullptr ? MakeWidget(*control) : nullptr;
    if (widget == nullptr)
      continue;
    // The position is provisional; PlaceControls moves every control once all of them exist.
    gtk_fixed_put(GTK_FIXED(fixed), widget, 0, 0);
    auto& shown = shown_[control->handle];
    shown = std::make_unique<ShownWindow>();
    shown->handle = control->handle;
    shown->dialog = dialog.handle;
    shown->widget = widget;
    byWidget_[widget] = control->handle;
    if (control->kind == WindowKind::Button && ButtonType(*control) == BS_DEFPUSHBUTTON) {
      gtk_window_set_default(GTK_WINDOW(window), widget);
    }
    // Connected before the first Apply, whose changes raise signals too; the syncing guard there
    // keeps them from reaching the model as input.
    ConnectControlInput(*control, widget);
    Apply(*control, *shown);
    focusChain = g_list_prepend(focusChain, widget);
  }
  // The focus chain calls are marked deprecated in GTK 3, hence the silenced warnings. GTK copies
  // the list, so freeing it afterwards releases just the links, not the widgets.
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_container_set_focus_chain(GTK_CONTAINER(fixed), focusChain);
  G_GNUC_END_IGNORE_DEPRECATIONS
  g_list_free(focusChain);
  PlaceControls(dialog, *shownDialog);
  ConnectDialogInput(window, dialog.handle);
  // Comes last because it shows the window if the model already has it visible, and by then the
  // controls need to be placed and the handlers connected.
  Apply(dialog, *shownDialog);
}

// Works every pixel value out afresh from the template units and the current metrics, so it can
// run again after FitTexts has changed the growth without adding up rounding errors.
void GtkView::PlaceControls(const Window& dialog, const ShownWindow& shownDialog) {
  const DialogMetrics& metrics = shownDialog.metrics;
  GtkWidget* fixed = gtk_bin_get_child(GTK_BIN(shownDialog.widget));
  gtk_widget_set_size_request(fixed, metrics.ToPixelsX(dialog.cx), metrics.ToPixelsY(dialog.cy));
  for (HWND child : dialog.children) {
    WindowRef control = LookUpWindow(child);
    ShownWindow* shown = Find(child);
    if (control == nullptr || shown == nullptr)
      continue;
    // A list's height in the template includes its drop-down part; GTK draws that apart.
    const bool isComboBox = control->kind == WindowKind::ComboBox;
    // The -1 leaves a combo box at the height GTK wants for its closed field.
    gtk_widget_set_size_request(shown->widget, metrics.ToPixelsX(control->cx),
                                isComboBox ? -1 : metrics.ToPixelsY(control->cy));
    gtk_fixed_move(GTK_FIXED(fixed), shown->widget, metrics.ToPixelsX(control->x),
                   metrics.ToPixelsY(control->y));
  }
}

// The template was laid out for the face it names; the stand-in used here may set the same texts
// wider (its kana are full width). Rather than cut them, the dialog grows through its units,
// both ways alike so every proportion of the template stays, until the widest text fits.
void GtkView::FitTexts(const Window& dialog, ShownWindow& shownDialog) {
  shownDialog.fitted = true;
  DialogMetrics& metrics = shownDialog.metrics;
  // The starting growth sets the limit below: from 64, the units can grow to 192 at most. Growth
  // carries over from control to control and doesn't shrink, so it ends at what the most demanding
  // text needs.
  const int measured = metrics.growth;
  for (HWND child : dialog.children) {
    WindowRef control = LookUpWindow(child);
    ShownWindow* shown = Find(child);
    // A control without width would stay at zero pixels whatever the growth, and would drive the
    // loop to its limit for nothing.
    if (control == nullptr || shown == nullptr || control->cx <= 0)
      continue;
    int width = 0, height = 0;
    gtk_widget_get_size_request(shown->widget, &width, &height);
    // A size request counts as a minimum in GTK's measurement, so the width is lifted while
    // measuring; otherwise the answer could not fall below the width already set. The request is
    // put back right after.
    gtk_widget_set_size_request(shown->widget, -1, height);
    int needed = 0;
    gtk_widget_get_preferred_width(shown->widget, &needed, nullptr);
    gtk_widget_set_size_request(shown->widget, width, height);
    // Bounded, so a text no size could hold leaves the dialog at a size a screen still shows.
    while (metrics.ToPixelsX(control->cx) < needed && metrics.growth < 3 * measured)
      ++metrics.growth;
  }
  // The controls still have their old sizes at this point; only the units have changed.
  if (metrics.growth != measured)
    PlaceControls(dialog, shownDialog);
}

void GtkView::Apply(const Window& window, ShownWindow& shown) {
  // A counter rather than a flag, because Apply nests: showing a dialog refreshes its children
  // from inside it, and the guard has to last until the outermost call is done.
  ++syncing_;
  gtk_widget_set_sensitive(shown.widget, window.enabled());
  switch (window.kind) {
    case WindowKind::Dialog: {
      const std::string title = ValidUtf8(window.text);
      gtk_window_set_title(GTK_WINDOW(shown.widget), title.c_str());
      break;
    }
    case WindowKind::Button:
      ApplyButton(window, shown);
      break;
    case WindowKind::Static:
      ApplyStatic(window, shown);
      break;
    case WindowKind::ComboBox:
      ApplyComboBox(window, shown);
      break;
    case WindowKind::Trackbar:
      ApplyTrackbar(window, shown);
      break;
  }
  // Has to be read before the visibility is set below, since both dialog steps depend on the
  // change from hidden to shown.
  const bool appearing = window.visibleBit() && !gtk_widget_get_visible(shown.widget);
  // Measured once, with the texts the dialog procedure set up, before the first frame is drawn.
  if (appearing && window.kind == WindowKind::Dialog && !shown.fitted) {
    // Brings each child's text up to date first, as FitTexts measures what the widgets hold and
    // runs once per dialog.
    for (HWND child : window.children)
      Refresh(child);
    FitTexts(window, shown);
  }
  gtk_widget_set_visible(shown.widget, window.visibleBit());
  --syncing_;
  // Now that the window counts as visible, this second pass lets ApplyMarks draw the slider marks
  // it had put off.
  if (appearing && window.kind == WindowKind::Dialog) {
    for (HWND child : window.children)
      Refresh(child);
  }
}

void GtkView::WindowChanged(const Window& window) {
  if (ShownWindow* shown = Find(window.handle))
    Apply(window, *shown);
}

// The input handlers call this after a user action, which may have closed the dialog; both lookups
// are checked so that a window gone by then is passed over.
void GtkView::Refresh(HWND handle) {
  WindowRef window = LookUpWindow(handle);
  ShownWindow* shown = Find(handle);
  if (window != nullptr && shown != nullptr)
    Apply(*window, *shown);
}

void GtkView::FocusChanged(HWND focus) {
  ShownWindow* shown = Find(focus);
  // Focus on the dialog itself has no control to go to, so GTK's focus stays where it is.
  if (shown == nullptr || shown->dialog == shown->handle)
    return;
  // Grabbing the focus raises "set-focus"; under the guard OnSetFocus doesn't send the change back
  // to the model.
  ++syncing_;
  gtk_widget_grab_focus(shown->widget);
  --syncing_;
}

void GtkView::Forget(HWND dialog) {
  for (auto it = shown_.begin(); it != shown_.end();) {
    if (it->second->dialog == dialog) {
      // A waiting edit is cancelled along with its entry, so OnEditIdle isn't run for a window
      // that is gone.
      if (it->second->editIdle != 0)
        g_source_remove(it->second->editIdle);
      byWidget_.erase(it->second->widget);
      it = shown_.erase(it);
    } else {
      ++it;
    }
  }
}

void GtkView::WindowDestroyed(const Window& window) {
  ShownWindow* shown = Find(window.handle);
  if (shown == nullptr)
    return;
  // Copied out first, because erasing the entry below frees the ShownWindow that holds it.
  GtkWidget* widget = shown->widget;
  const bool isDialog = shown->dialog == shown->handle;
  if (isDialog) {
    Forget(window.handle);
  } else {
    if (shown->editIdle != 0)
      g_source_remove(shown->editIdle);
    byWidget_.erase(widget);
    shown_.erase(window.handle);
  }
  // The records are already gone when the widget is destroyed, and the guard covers signals raised
  // on the way, such as a focus change. Destroying a dialog's window takes its controls' widgets
  // with it.
  ++syncing_;
  gtk_widget_destroy(widget);
  --syncing_;
}

void GtkView::MessagePosted() {
  // One idle call serves any number of messages posted before it runs; a nonzero id means one is
  // already waiting.
  if (postedIdle_ == 0)
    postedIdle_ = g_idle_add(DispatchPostedIdle, &postedIdle_);
}

bool StartGtkView() {
  if (viewRunning)
    return true;
  // The host's locale is the host's business; GTK works in UTF-8 whatever it is.
  gtk_disable_setlocale();
  // Unlike gtk_init, this reports a missing display instead of ending the process. The flag stays
  // false then, so a later call tries again.
  if (!gtk_init_check(nullptr, nullptr))
    return false;
  viewRunning = true;
  // Registered after GTK is ready, since a notification such as DialogCreated builds widgets
  // straight away.
  SetWindowObserver(&TheView());
  return true;
}

bool GtkViewRunning() {
  return viewRunning;
}

// Gives null if the view isn't running or doesn't show the window; otherwise the widget still
// belongs to the view, which destroys it with the window.
GtkWidget* WidgetOfWindow(HWND handle) {
  ShownWindow* shown = viewRunning ? TheView().Find(handle) : nullptr;
  return shown != nullptr ? shown->widget : nullptr;
}

}  // namespace vssuser
