#pragma once

#include <string>
#include <unordered_map>

namespace ui {

class CControlUI;

// The name map of one window's tree: how find_control finds a control by
// its skin name. Where names repeat, the control entered last wins.
class CControlNames {
 public:
  CControlUI* find(const std::wstring& name) const;
  // The subtree's named controls, children before their container.
  void enter_tree(CControlUI* top);
  // A control renamed in the tree of root (a control still being built
  // is not in it yet and is entered with its tree later).
  void rename(CControlUI* control, const std::wstring& previous_name, const CControlUI* root);
  // Drops the control's entry, when the entry is still that control.
  void forget(CControlUI* control);
  void clear() { names_.clear(); }

 private:
  void erase_if_same(const std::wstring& name, const CControlUI* control);

  std::unordered_map<std::wstring, CControlUI*> names_;
};

}  // namespace ui
