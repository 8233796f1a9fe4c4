/*
 * Stacks the children that collect_flow gathers from top to bottom within the child area. set_pos
 * places the layout itself first. layout_vertical then computes one rectangle per gathered child
 * from the padding and alignment, sizing each through that child's estimate_size within the limits
 * it passes.
 */
#include "ui/VerticalLayoutUI.h"

namespace ui {

const wchar_t* CVerticalLayoutUI::class_name() const { return L"VerticalLayout"; }

void* CVerticalLayoutUI::interface_of(const std::wstring& name) {
  if (name == L"VerticalLayout") return this;
  return CContainerUI::interface_of(name);
}

void CVerticalLayoutUI::set_pos(RECT rect, bool invalidate) {
  CControlUI::set_pos(rect, invalidate);
  std::vector<CControlUI*> flow;
  std::vector<LayoutChild> constraints;
  collect_flow(flow, constraints);
  const auto rects = layout_vertical(child_area(), constraints, child_padding_, child_align_,
                                     [&](size_t index, SIZE limits) { return flow[index]->estimate_size(limits); });
  // rects is indexed like flow. Children are placed without their own invalidation.
  for (size_t i = 0; i < flow.size(); ++i) flow[i]->set_pos(rects[i], false);
}

}  // namespace ui
