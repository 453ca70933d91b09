/*
 * Keeps two process-wide lists of dialog windows behind one mutex. The open list holds a window at
 * most once and shrinks when it is unregistered; the prepared list is only appended to. Readers
 * get copies, so they can walk a list without holding the lock.
 */
#include <algorithm>
#include <mutex>
#include <vector>

#include "framework/host_control.h"
#include "vss/core.h"
#include "vss/result_codes.h"

namespace {

struct DialogRegistry {
  std::mutex mutex;
  std::vector<VssWindow> open;
  std::vector<VssWindow> prepared;
};

DialogRegistry& Dialogs() {
  static DialogRegistry registry;
  return registry;
}

}  // namespace

extern "C" {

VssULong CoreRegisterDialog(VssWindow dialog) {
  if (dialog == nullptr)
    return VSS_ERR_BAD_PARAM;
  DialogRegistry& registry = Dialogs();
  std::lock_guard guard(registry.mutex);
  // A second registration succeeds without a second entry, so one unregistration is enough.
  if (std::find(registry.open.begin(), registry.open.end(), dialog) == registry.open.end()) {
    registry.open.push_back(dialog);
  }
  return VSS_OK;
}

VssULong CoreUnregisterDialog(VssWindow dialog) {
  DialogRegistry& registry = Dialogs();
  std::lock_guard guard(registry.mutex);
  // std::erase answers how many entries went; none means the window was not listed.
  return std::erase(registry.open, dialog) == 0 ? VSS_ERR_BAD_PARAM : VSS_OK;
}

VssULong CorePrepareDialog(VssWindow dialog) {
  if (dialog == nullptr)
    return VSS_ERR_BAD_PARAM;
  DialogRegistry& registry = Dialogs();
  std::lock_guard guard(registry.mutex);
  // Not checked for duplicates: a window prepared twice is listed twice.
  registry.prepared.push_back(dialog);
  return VSS_OK;
}

}  // extern "C"

std::vector<VssWindow> CoreListDialogs() {
  DialogRegistry& registry = Dialogs();
  std::lock_guard guard(registry.mutex);
  return registry.open;
}

std::vector<VssWindow> CoreListPreparedDialogs() {
  DialogRegistry& registry = Dialogs();
  std::lock_guard guard(registry.mutex);
  return registry.prepared;
}
