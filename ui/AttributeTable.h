#pragma once
// One row per skin attribute a control kind reads: its name and the setter
// that parses the value into the control. A kind's table is read in one
// place; names it does not list go on to the table of the kind it derives
// from.
#include <cwchar>

#include <cstddef>
#include <string>

namespace ui {

template <class Target>
struct AttributeSetter {
  const wchar_t* name;
  void (*apply)(Target& target, const std::wstring& value);
};

// Control attributes are named exactly; most "Window" ones in any case.
enum class NameCase { kExact, kAny };

// Runs the setter of the row of that name; false when there is none.
template <class Target, std::size_t N>
bool apply_from_table(Target& target, const AttributeSetter<Target> (&table)[N], const std::wstring& name,
                      const std::wstring& value, NameCase names = NameCase::kExact) {
  for (const AttributeSetter<Target>& row : table) {
    const bool same = names == NameCase::kExact ? name == row.name : ::_wcsicmp(name.c_str(), row.name) == 0;
    if (!same) continue;
    row.apply(target, value);
    return true;
  }
  return false;
}

}  // namespace ui
