/*
 * Builds a control tree, along with the window's images, fonts, defaults and language texts, from
 * a skin XML document loaded from text, a file or a module resource. build and build_resource load
 * the XML, and build_loaded first registers the resource elements of the root, then turns the
 * other child elements into controls through build_children. Include elements start a nested
 * builder one level deeper. That builder loads from a resource when the outer document came from
 * one, and from text or a file otherwise. When no parent is given, only the first control made is
 * kept and returned.
 */
#include "ui/SkinBuilder.h"

#include <cwchar>

#include "ui/AttributeValues.h"
#include "ui/ContainerUI.h"
#include "ui/ControlFactory.h"
#include "ui/ControlUI.h"
#include "ui/MultiLanguage.h"
#include "ui/SkinResources.h"
#include "ui/WindowManagerUI.h"

namespace ui {
namespace {

// A skin that includes itself, directly or not, stops here instead of
// recursing until the stack runs out.
constexpr int kMaxIncludeDepth = 16;

// A null on either side counts as different, so a missing attribute never matches.
bool same_text(const wchar_t* a, const wchar_t* b) { return a && b && ::_wcsicmp(a, b) == 0; }

// Elements with these names are only registered as resources and are skipped when controls are
// built.
bool is_resource_element(const wchar_t* name) {
  return same_text(name, L"Image") || same_text(name, L"Font") || same_text(name, L"Default") ||
         same_text(name, L"MultiLanguage");
}

// The attributes of a resource element, looked up in any case.
class CResourceAttributes {
 public:
  explicit CResourceAttributes(const CSkinXmlNode& node) : node_(node) {}

  // Linear scan that ignores case; the first attribute with the name wins. The node must outlive
  // this object, since only a reference is held.
  const wchar_t* text(const wchar_t* name) const {
    for (int i = 0; i < node_.attribute_count(); ++i) {
      if (same_text(node_.attribute_name(i), name)) return node_.attribute_value(i);
    }
    return nullptr;
  }
  int number(const wchar_t* name, int fallback) const {
    const wchar_t* value = text(name);
    return value ? parse_int(value) : fallback;
  }
  // Only "true", in any case, is set; a missing value or any other text is false.
  bool flag(const wchar_t* name) const { return same_text(text(name), L"true"); }

 private:
  const CSkinXmlNode& node_;
};

void add_image(const CResourceAttributes& a, CWindowManagerUI* manager) {
  const wchar_t* name = a.text(L"name");
  if (!name) return;
  const wchar_t* type = a.text(L"restype");
  const wchar_t* mask = a.text(L"mask");
  // An image without a name is skipped; a missing type becomes empty and a missing mask becomes 0.
  manager->add_skin_image(name, type ? type : L"", mask ? parse_color(mask) : 0, false, a.flag(L"shared"));
}

void add_font(const CResourceAttributes& a, CWindowManagerUI* manager) {
  const int id = a.number(L"id", -1);
  const wchar_t* face = a.text(L"name");
  // A font needs both a non-negative id and a face name; the size defaults to 12.
  if (id < 0 || !face) return;
  const int size = a.number(L"size", 12);
  const bool bold = a.flag(L"bold"), underline = a.flag(L"underline"), italic = a.flag(L"italic"),
             strikeout = a.flag(L"strikeout"), shared = a.flag(L"shared");
  manager->add_skin_font(id, face, size, bold, underline, italic, strikeout, shared);
  // A font marked default is also made the manager's default font.
  if (a.flag(L"default")) manager->set_default_skin_font(face, size, bold, underline, italic, strikeout, shared);
}

void add_defaults(const CResourceAttributes& a, CWindowManagerUI* manager) {
  const wchar_t* name = a.text(L"name");
  const wchar_t* value = a.text(L"value");
  if (name) manager->add_element_defaults(name, value ? value : L"", a.flag(L"shared"));
}

void add_language_text(const CResourceAttributes& a) {
  const int id = a.number(L"id", -1);
  const wchar_t* value = a.text(L"value");
  if (id >= 0 && value) add_multi_language_text(id, value);
}

}  // namespace

CControlUI* CSkinBuilder::build(const std::wstring& source, ISkinBuilderCallback* callback, CWindowManagerUI* manager,
                                CControlUI* parent) {
  resource_type_.clear();
  // Text starting with '<' is parsed as XML; anything else is treated as a skin file name.
  // resource_type_ was cleared, so includes inside are loaded the same way.
  const bool loaded =
      (!source.empty() && source[0] == L'<') ? xml_.load_text(source.c_str()) : xml_.load_skin_file(source.c_str());
  if (!loaded) return nullptr;
  return build_loaded(callback, manager, parent);
}

CControlUI* CSkinBuilder::build_resource(UINT resource_id, const wchar_t* resource_type, ISkinBuilderCallback* callback,
                                         CWindowManagerUI* manager, CControlUI* parent) {
  if (!load_resource(resource_id, resource_type)) return nullptr;
  return build_loaded(callback, manager, parent);
}

bool CSkinBuilder::load_resource(UINT resource_id, const wchar_t* resource_type) {
  // Storing the type makes nested includes read their source as a resource id of this same type.
  resource_type_ = resource_type ? resource_type : L"";
  xml_.release();
  HMODULE module = resource_instance();
  HRSRC resource = ::FindResourceW(module, MAKEINTRESOURCEW(resource_id), resource_type);
  if (!resource) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
  const DWORD size = ::SizeofResource(module, resource);
  // The resource bytes are read as UTF-8, and an empty or unlockable resource fails.
  return bytes && size > 0 && xml_.load_bytes(bytes, size, SkinEncoding::Utf8);
}

CControlUI* CSkinBuilder::build_loaded(ISkinBuilderCallback* callback, CWindowManagerUI* manager, CControlUI* parent) {
  callback_ = callback;
  const CSkinXmlNode root = xml_.root();
  if (!root.exists()) return nullptr;
  // Resources are registered before any control is built, so attributes can refer to them; window
  // attributes apply only when the root is a Window and the manager has a window.
  if (manager) {
    apply_resources(root, manager);
    if (same_text(root.name(), L"Window") && manager->hwnd()) {
      for (int i = 0; i < root.attribute_count(); ++i) {
        manager->apply_window_attribute(root.attribute_name(i), root.attribute_value(i));
      }
    }
  }
  CControlUI* first = nullptr;
  if (!build_children(root.first_child(), parent, manager, first)) {
    // Without a parent the controls made so far belong to nobody.
    if (first && !parent) first->delete_self();
    return nullptr;
  }
  return first;
}

void CSkinBuilder::apply_resources(const CSkinXmlNode& root, CWindowManagerUI* manager) {
  // Only direct children of the root count as resources.
  for (CSkinXmlNode node = root.first_child(); node.exists(); node = node.next_sibling()) {
    const CResourceAttributes attributes(node);
    if (same_text(node.name(), L"Image")) {
      add_image(attributes, manager);
    } else if (same_text(node.name(), L"Font")) {
      add_font(attributes, manager);
    } else if (same_text(node.name(), L"Default")) {
      add_defaults(attributes, manager);
    } else if (same_text(node.name(), L"MultiLanguage")) {
      add_language_text(attributes);
    }
  }
}

CControlUI* CSkinBuilder::make_control(const std::wstring& element_name) {
  // Built-in control types come first; the callback is asked only for names they don't know.
  if (CControlUI* control = create_control(element_name)) return control;
  return callback_ ? callback_->make_custom_control(element_name) : nullptr;
}

bool CSkinBuilder::build_children(const CSkinXmlNode& first, CControlUI* parent, CWindowManagerUI* manager,
                                  CControlUI*& first_made) {
  for (CSkinXmlNode node = first; node.exists(); node = node.next_sibling()) {
    const wchar_t* name = node.name();
    if (is_resource_element(name)) continue;
    if (same_text(name, L"Include")) {
      if (!build_include(node, parent, manager, first_made)) return false;
      continue;
    }
    // Without a parent only the first control has an owner (the caller).
    if (!parent && first_made) continue;
    CControlUI* control = make_control(name);
    // An element no one can make is skipped together with its subtree.
    if (!control) continue;
    if (node.has_child_elements()) {
      CControlUI* first_child = nullptr;
      // Children are attached before the control itself is placed, and a failure anywhere frees
      // this subtree and stops the whole build.
      if (!build_children(node.first_child(), control, manager, first_child)) {
        control->delete_self();
        return false;
      }
    }
    if (parent) {
      const wchar_t* cover = node.attribute_value(L"cover");
      // Unlike resource flags, this comparison is case-sensitive.
      if (cover && std::wcscmp(cover, L"true") == 0) {
        parent->set_cover(control);
      } else {
        auto* container = static_cast<IContainerUI*>(parent->interface_of(L"IContainer"));
        // A parent that is not a container fails the whole build, while a refused add drops only
        // this control.
        if (!container) {
          control->delete_self();
          return false;
        }
        if (!container->add(control)) {
          control->delete_self();
          continue;
        }
      }
    }
    if (manager) {
      // The manager is attached only while attributes are applied, so fonts, images and defaults
      // can be resolved, and it is detached again afterwards.
      control->set_manager(manager, control->parent(), false);
      // Element defaults run first so the node's own attributes override them.
      if (const std::wstring* defaults = manager->find_element_defaults(name)) {
        control->apply_attribute_text(*defaults);
      }
    }
    for (int i = 0; i < node.attribute_count(); ++i) {
      control->apply_attribute(node.attribute_name(i), node.attribute_value(i));
    }
    if (manager) control->set_manager(nullptr, control->parent(), false);
    if (!first_made) first_made = control;
  }
  return true;
}

bool CSkinBuilder::build_include(const CSkinXmlNode& node, CControlUI* parent, CWindowManagerUI* manager,
                                 CControlUI*& first_made) {
  const wchar_t* source = node.attribute_value(L"source");
  // A missing source or too deep a nesting skips the include without failing the build.
  if (!source || depth_ >= kMaxIncludeDepth) return true;
  const wchar_t* count_text = node.attribute_value(L"count");
  // Without a count there is one copy; zero or a negative count gives none.
  const int count = count_text ? parse_int(count_text) : 1;
  CSkinBuilder included;
  included.depth_ = depth_ + 1;
  for (int i = 0; i < count; ++i) {
    CControlUI* made = nullptr;
    if (i > 0) {
      // Later copies reuse the document already loaded by the first. Example: count 3 loads once
      // and builds three times.
      made = included.build_loaded(callback_, manager, parent);
    } else if (!resource_type_.empty()) {
      made = included.build_resource(static_cast<UINT>(parse_int(source)), resource_type_.c_str(), callback_, manager,
                                     parent);
    } else {
      made = included.build(source, callback_, manager, parent);
    }
    // A copy that fails to build is skipped and does not fail the outer build.
    if (!made) continue;
    if (!first_made) {
      first_made = made;
    } else if (!parent) {
      // Without a parent only the first copy is kept, so the extra ones are freed.
      made->delete_self();
    }
  }
  return true;
}

}  // namespace ui
