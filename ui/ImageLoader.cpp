/*
 * Loads images into 32-bit premultiplied DIB sections. load_image turns a colour description into
 * a one-pixel image. Otherwise it reads bytes from the skin (when no type is given) or from a
 * module resource (when one is), and falls back to a file on disk. decode_image decodes those
 * bytes to RGBA with stb_image, and image_from_rgba converts them to premultiplied BGRA and
 * applies the mask colour.
 */
#include "ui/ImageLoader.h"

#include <cwchar>
#include <vector>

#include "ui/AttributeValues.h"
#include "ui/SkinResources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#include <stb_image.h>

namespace ui {
namespace {

// Frees the stb buffer on every return path of decode_image.
struct StbPixels {
  unsigned char* data = nullptr;
  ~StbPixels() {
    if (data) stbi_image_free(data);
  }
};

bool read_disk_file(const std::wstring& path, std::vector<unsigned char>& bytes) {
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  LARGE_INTEGER size{};
  // Only files from 1 byte up to just under 64 MiB (64<<20 bytes) are read; empty or larger files
  // fail.
  bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < (64 << 20);
  if (ok) {
    bytes.resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // A short read counts as a failure.
    ok = ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size();
  }
  ::CloseHandle(file);
  return ok;
}

bool read_module_resource(const std::wstring& name, const std::wstring& type, std::vector<unsigned char>& bytes) {
  HMODULE module = resource_instance();
  // A name made of digits is a resource id.
  LPCWSTR resource_name = name.c_str();
  wchar_t* end = nullptr;
  unsigned long id = std::wcstoul(name.c_str(), &end, 10);
  // "101" becomes the id 101, while "101a", "70000" and the empty string stay string names. The
  // empty check matters because wcstoul leaves end at the terminator of an empty string.
  if (!name.empty() && *end == L'\0' && id < 65536) resource_name = MAKEINTRESOURCEW(id);
  HRSRC resource = ::FindResourceW(module, resource_name, type.c_str());
  if (!resource) return false;
  HGLOBAL loaded = ::LoadResource(module, resource);
  DWORD size = ::SizeofResource(module, resource);
  const void* data = loaded ? ::LockResource(loaded) : nullptr;
  if (!data || size == 0) return false;
  const auto* first = static_cast<const unsigned char*>(data);
  // The bytes are copied so that the caller owns them apart from the module's resource data.
  bytes.assign(first, first + size);
  return true;
}

}  // namespace

std::unique_ptr<TImageInfo> image_from_rgba(const unsigned char* rgba, int width, int height, DWORD mask) {
  if (!rgba || width <= 0 || height <= 0) return nullptr;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  // A negative height makes rows top-down, so pixel i is in row i/width and column i%width, in the
  // same order as the RGBA input.
  info.bmiHeader.biHeight = -height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  CBitmapHandle bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap.Valid() || !bits) return nullptr;

  auto image = std::make_unique<TImageInfo>();
  auto* pixels = static_cast<DWORD*>(bits);
  // The count is computed in size_t so that width*height cannot overflow int.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  for (size_t i = 0; i < count; ++i) {
    const unsigned char* p = rgba + i * 4;
    DWORD r = p[0], g = p[1], b = p[2], a = p[3];
    // Colours are premultiplied by alpha. For example, r=200 with a=128 gives 25600/255 = 100.
    if (a < 255) {
      r = r * a / 255;
      g = g * a / 255;
      b = b * a / 255;
      image->alpha = true;
    }
    // In memory the DWORD is stored as B,G,R,A, the order a 32-bit BI_RGB section expects.
    DWORD value = (a << 24) | (r << 16) | (g << 8) | b;
    // The mask is compared with the premultiplied ARGB value; a matching pixel becomes fully
    // transparent zero, and a mask of 0 turns this off.
    if (mask != 0 && value == mask) {
      value = 0;
      image->alpha = true;
    }
    pixels[i] = value;
  }
  image->bitmap = std::move(bitmap);
  image->bits = pixels;
  image->width = width;
  image->height = height;
  image->mask = mask;
  return image;
}

std::unique_ptr<TImageInfo> decode_image(const unsigned char* bytes, size_t size, DWORD mask) {
  // stbi takes an int length, so larger buffers are refused.
  if (!bytes || size == 0 || size > 0x7FFFFFFF) return nullptr;
  int width = 0, height = 0, channels = 0;
  StbPixels pixels;
  // Asking for 4 channels yields RGBA whatever channels the file holds.
  pixels.data = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (!pixels.data) return nullptr;
  return image_from_rgba(pixels.data, width, height, mask);
}

std::unique_ptr<TImageInfo> load_image(const std::wstring& name, const std::wstring& type, DWORD mask) {
  if (name.empty()) return nullptr;
  std::unique_ptr<TImageInfo> image;
  if (type == kColorImageType) {
    const DWORD argb = parse_color(name);
    // The ARGB value is split into RGBA bytes: 0xFF336699 gives {0x33, 0x66, 0x99, 0xFF}.
    const unsigned char rgba[4] = {static_cast<unsigned char>(argb >> 16), static_cast<unsigned char>(argb >> 8),
                                   static_cast<unsigned char>(argb), static_cast<unsigned char>(argb >> 24)};
    image = image_from_rgba(rgba, 1, 1, mask);
  } else {
    std::vector<unsigned char> bytes;
    std::wstring error;
    bool found = type.empty() ? read_skin_file(name, bytes, error) : read_module_resource(name, type, bytes);
    // When the skin or resource lookup fails, the name is tried as a path on disk, even when a
    // type was given.
    if (!found) found = read_disk_file(name, bytes);
    if (found) image = decode_image(bytes.data(), bytes.size(), mask);
  }
  // The type is recorded so that the image keeps its source kind, for example the colour pseudo
  // type.
  if (image) image->res_type = type;
  return image;
}

}  // namespace ui
