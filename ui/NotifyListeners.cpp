/*
 * Keeps one window's borrowed listener pointers in registration order; tell() walks a snapshot and
 * checks each entry against the live list, so a listener removed during delivery is skipped.
 */
#include "ui/NotifyListeners.h"

#include <algorithm>

namespace ui {

bool CNotifyListeners::has(const INotifyListener* listener) const {
  return std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end();
}

void CNotifyListeners::add(INotifyListener* listener) {
  if (listener && !has(listener)) listeners_.push_back(listener);
}

void CNotifyListeners::remove(INotifyListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

void CNotifyListeners::tell(TNotify& msg) const {
  // The copy keeps the loop valid when notify() adds or removes listeners; a listener added during
  // delivery is not told this message.
  const std::vector<INotifyListener*> listeners = listeners_;
  for (INotifyListener* listener : listeners) {
    if (has(listener)) listener->notify(msg);
  }
}

}  // namespace ui
