// What the GTK view keeps per shown window, shared by the code that builds and refreshes the
// widgets and the code that turns input into user actions.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "gtk/dialog_metrics.h"
#include "window_model.h"
#include "window_observer.h"

namespace vssuser {

struct ShownWindow {
  HWND handle = nullptr;
  HWND dialog = nullptr;  // itself for a dialog
  GtkWidget* widget = nullptr;
  std::vector<std::string> items;  // a list's items as the widget holds them
  int markedMinimum = 0, markedMaximum = -1, markedFrequency = 0;  // a slider's marks as drawn
  // A slider gesture in progress: its end notifications wait for the release.
  bool pointerGesture = false;
  bool keyGesture = false;
  bool thumbMoved = false;
  guint editIdle = 0;     // an edit waiting to reach the model
  DialogMetrics metrics;  // a dialog's units, as its controls are placed
  bool fitted = false;    // a dialog's units have been grown to its texts
};

class GtkView final : public WindowObserver {
 public:
  void DialogCreated(const Window& dialog) override;
  void WindowChanged(const Window& window) override;
  void FocusChanged(HWND focus) override;
  void WindowDestroyed(const Window& window) override;
  void MessagePosted() override;

  ShownWindow* Find(HWND handle);
  // The window a widget (or the nearest of its ancestors) shows.
  HWND HandleOf(GtkWidget* widget) const;
  // Makes the widgets show the model's state again, after input the model may have refused.
  void Refresh(HWND handle);
  // Model-to-widget updates run inside this guard, so the widgets' signals are not taken for
  // the user's input.
  bool Syncing() const { return syncing_ > 0; }

 private:
  void Apply(const Window& window, ShownWindow& shown);
  void PlaceControls(const Window& dialog, const ShownWindow& shownDialog);
  void FitTexts(const Window& dialog, ShownWindow& shownDialog);
  void Forget(HWND dialog);

  std::unordered_map<HWND, std::unique_ptr<ShownWindow>> shown_;
  std::unordered_map<GtkWidget*, HWND> byWidget_;
  int syncing_ = 0;
  guint postedIdle_ = 0;
};

GtkView& TheView();

// Input handlers, connected when the widgets are built.
void ConnectDialogInput(GtkWidget* window, HWND dialog);
void ConnectControlInput(const Window& control, GtkWidget* widget);

}  // namespace vssuser
