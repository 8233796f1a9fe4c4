/*
 * Treats the container's children as pages, of which only the page at current_ is meant to be
 * visible, and keeps that index pointing at the same page as children are added, removed or
 * selected. add_at makes the first visible child that arrives while no page is current into the
 * current page, and hides every other child it adds. Removal either shifts the index or falls back
 * to the first remaining page. select_item hides all other pages, then shows and focuses the new
 * one and notifies the manager. set_pos lays out only the current page plus any visible floating
 * children.
 */
#include "ui/TabLayoutUI.h"

#include "ui/AttributeValues.h"
#include "ui/Notify.h"
#include "ui/WindowManagerUI.h"

namespace ui {

const wchar_t* CTabLayoutUI::class_name() const { return L"TabLayout"; }

void* CTabLayoutUI::interface_of(const std::wstring& name) {
  if (name == L"TabLayout") return this;
  return CContainerUI::interface_of(name);
}

bool CTabLayoutUI::add(CControlUI* control) { return add_at(control, count()); }

bool CTabLayoutUI::add_at(CControlUI* control, int index) {
  if (!CContainerUI::add_at(control, index)) return false;
  // The first visible child that arrives while no page is current becomes that page and keeps its
  // visibility. Every other child is hidden, including an invisible one added while no page is
  // current.
  if (current_ == -1 && control->is_visible()) {
    current_ = index;
    return true;
  }
  // With current 2, inserting at index 1 or 2 makes current 3.
  if (current_ != -1 && current_ >= index) ++current_;  // the current page moved back by one
  control->set_visible(false);
  return true;
}

bool CTabLayoutUI::remove(CControlUI* control, bool keep) { return remove_at(index_of(control), keep); }

bool CTabLayoutUI::remove_at(int index, bool keep) {
  if (!CContainerUI::remove_at(index, keep)) return false;
  // Removing the current page falls back to page 0 and shows it, or to -1 when nothing is left.
  // Removing an earlier page shifts the index down, so with current 3, removing index 1 makes it
  // 2.
  if (index == current_) {
    current_ = count() > 0 ? 0 : -1;
    if (current_ == 0) item_at(0)->set_visible(true);
    need_parent_update();
  } else if (index < current_) {
    --current_;
  }
  return true;
}

void CTabLayoutUI::remove_all() {
  current_ = -1;
  CContainerUI::remove_all();
  need_parent_update();
}

bool CTabLayoutUI::select_item(int index) {
  if (index < 0 || index >= count()) return false;
  if (index == current_) return true;
  const int previous = current_;
  current_ = index;
  // All other pages are hidden, not only the previous one, so a child made visible directly cannot
  // stay showing next to the new page.
  for (int i = 0; i < count(); ++i) {
    if (i != index) item_at(i)->set_visible(false);
  }
  item_at(index)->set_visible(true);
  item_at(index)->set_focus();
  need_parent_update();
  invalidate();
  // Without a manager the page still changes, but no notification is sent; previous is -1 when no
  // page was current.
  if (manager_) {
    manager_->set_next_tab_control(true);
    manager_->send_notification(this, kNotifyTabSelect, static_cast<WPARAM>(index), static_cast<LPARAM>(previous),
                                false);
  }
  return true;
}

void CTabLayoutUI::set_pos(RECT rect, bool invalidate) {
  CControlUI::set_pos(rect, invalidate);
  const RECT area = child_area();
  for (int i = 0; i < count(); ++i) {
    CControlUI* child = item_at(i);
    // Floating children are placed by set_float_pos whichever page is current. Of the docked
    // children, only the current page is laid out: it gets the child area less its own margins,
    // and is sized from its estimate through tab_page_rect.
    if (!child->is_visible()) continue;
    if (child->is_float()) {
      set_float_pos(child);
      continue;
    }
    if (i != current_) continue;
    const RECT m = child->margins();
    const RECT page_area{area.left + m.left, area.top + m.top, area.right - m.right, area.bottom - m.bottom};
    const SIZE measured =
        child->estimate_size(SIZE{page_area.right - page_area.left, page_area.bottom - page_area.top});
    child->set_pos(tab_page_rect(page_area, constraints_of(child), measured), false);
  }
}

// The parsed id goes through select_item, so an out-of-range id is ignored and a new valid one
// raises the select notification.
const AttributeSetter<CTabLayoutUI> CTabLayoutUI::kAttributes[] = {
    {L"selectedid", [](CTabLayoutUI& c, const std::wstring& v) { c.select_item(parse_int(v)); }},
};

void CTabLayoutUI::apply_attribute(const std::wstring& name, const std::wstring& value) {
  if (!apply_from_table(*this, kAttributes, name, value)) CContainerUI::apply_attribute(name, value);
}

}  // namespace ui
