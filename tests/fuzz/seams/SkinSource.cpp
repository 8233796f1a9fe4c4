// The skin sources are Windows-only (the program's resources, the registered
// archive); the markup reader's native build has none, so reading a skin
// file by name fails as for a folder without the file.
#include "ui/SkinResources.h"

namespace ui {

bool read_skin_file(const std::wstring&, std::vector<unsigned char>& bytes, std::wstring& error) {
  bytes.clear();
  error = L"Error opening file";
  return false;
}

}  // namespace ui
