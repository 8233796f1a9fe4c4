/*
 * Keeps one window's name-to-control map in step with its tree. enter_tree walks a subtree with
 * find_control and enters every control that has a name. rename and forget remove an entry only
 * while it still points at the given control, so a control that has since taken over the name
 * keeps its entry.
 */
#include "ui/ControlNames.h"

#include "ui/ControlUI.h"

namespace ui {
namespace {

// Returns nullptr so that find_control never stops early and reaches every control.
// insert_or_assign lets the last control visited with a given name replace an earlier one.
CControlUI* enter_name(CControlUI* control, void* data) {
  if (!control->name().empty()) {
    static_cast<std::unordered_map<std::wstring, CControlUI*>*>(data)->insert_or_assign(control->name(), control);
  }
  return nullptr;
}

}  // namespace

CControlUI* CControlNames::find(const std::wstring& name) const {
  auto found = names_.find(name);
  return found == names_.end() ? nullptr : found->second;
}

void CControlNames::enter_tree(CControlUI* top) { top->find_control(enter_name, &names_, kFindAll); }

// The old name is erased first. The control is entered under its new name only when its topmost
// ancestor is root, which means it is attached to the window's tree. An empty name is not entered.
void CControlNames::rename(CControlUI* control, const std::wstring& previous_name, const CControlUI* root) {
  erase_if_same(previous_name, control);
  const CControlUI* top = control;
  while (top->parent()) top = top->parent();
  if (top == root && root && !control->name().empty()) names_[control->name()] = control;
}

void CControlNames::forget(CControlUI* control) { erase_if_same(control->name(), control); }

// Comparing the stored pointer keeps the entry of a different control that now holds the same
// name.
void CControlNames::erase_if_same(const std::wstring& name, const CControlUI* control) {
  auto found = names_.find(name);
  if (found != names_.end() && found->second == control) names_.erase(found);
}

}  // namespace ui
