#pragma once

#include <vector>

#include "ui/Notify.h"

namespace ui {

// The listeners of one window's notifications, told in the order they
// registered. A listener may remove itself or others while being told: a
// removed one is not told again.
class CNotifyListeners {
 public:
  // A listener already registered is not added twice.
  void add(INotifyListener* listener);
  void remove(INotifyListener* listener);
  void tell(TNotify& msg) const;

 private:
  bool has(const INotifyListener* listener) const;

  std::vector<INotifyListener*> listeners_;  // borrowed
};

}  // namespace ui
