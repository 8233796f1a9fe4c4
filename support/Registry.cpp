/*
 * Reads, writes and deletes registry values. RegistryRead opens the key in the 32-bit view, falls
 * back to the 64-bit view, reads into a fixed zero-filled buffer and turns the bytes into text by
 * the type the caller expects. Writes go through one template, and overloads choose the wide or
 * narrow registry calls by the string's character type. Each key is held by a CScopedRegKey.
 */
#include "support/Registry.h"

#include <cwchar>
#include <vector>

#include "support/ScopedHandles.h"

namespace {

// A value larger than this makes RegQueryValueExW return ERROR_MORE_DATA, so RegistryRead returns
// false for it.
const DWORD kValueBufferBytes = 10240;

bool OpenForQuery(HKEY hive, const std::wstring& subKey, REGSAM view, CScopedRegKey& key) {
  return RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_QUERY_VALUE | view, key.Receive()) == ERROR_SUCCESS;
}

// The buffer has room for a terminator even when the value fills it.
LONG QueryValue(const CScopedRegKey& key, const std::wstring& valueName, std::vector<BYTE>& buffer) {
  buffer.assign(kValueBufferBytes + sizeof(wchar_t), 0);
  // Only kValueBufferBytes is offered, so the last wchar_t of zeros is never overwritten.
  DWORD size = kValueBufferBytes;
  return RegQueryValueExW(key.Get(), valueName.c_str(), nullptr, nullptr, buffer.data(), &size);
}

// The wide and the narrow registry calls by the names' character type. The
// narrow ones stay narrow: Windows turns a narrow text value into wide text
// in the system code page as it stores it.
LONG OpenKey(HKEY hive, const wchar_t* subKey, REGSAM access, HKEY* key) {
  return RegOpenKeyExW(hive, subKey, 0, access, key);
}
LONG OpenKey(HKEY hive, const char* subKey, REGSAM access, HKEY* key) {
  return RegOpenKeyExA(hive, subKey, 0, access, key);
}
LONG CreateKey(HKEY hive, const wchar_t* subKey, HKEY* key) {
  return RegCreateKeyExW(hive, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key, nullptr);
}
LONG CreateKey(HKEY hive, const char* subKey, HKEY* key) {
  return RegCreateKeyExA(hive, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, key, nullptr);
}
LONG SetValue(HKEY key, const wchar_t* valueName, DWORD type, const void* data, DWORD byteCount) {
  return RegSetValueExW(key, valueName, 0, type, static_cast<const BYTE*>(data), byteCount);
}
LONG SetValue(HKEY key, const char* valueName, DWORD type, const void* data, DWORD byteCount) {
  return RegSetValueExA(key, valueName, 0, type, static_cast<const BYTE*>(data), byteCount);
}

template <typename Char>
bool WriteValue(HKEY hive, const std::basic_string<Char>& subKey, const std::basic_string<Char>& valueName, DWORD type,
                const void* data, DWORD byteCount) {
  CScopedRegKey key;
  // The key is created only when opening it fails. Neither call names a view, so the build's
  // default view is written.
  if (OpenKey(hive, subKey.c_str(), KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY, key.Receive()) != ERROR_SUCCESS &&
      CreateKey(hive, subKey.c_str(), key.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  return SetValue(key.Get(), valueName.c_str(), type, data, byteCount) == ERROR_SUCCESS;
}

}  // namespace

bool RegistryRead(HKEY hive, const std::wstring& subKey, const std::wstring& valueName, DWORD type, std::wstring& out) {
  out.clear();
  CScopedRegKey key;
  // A key missing from the 32-bit view is looked up in the 64-bit view.
  if (!OpenForQuery(hive, subKey, KEY_WOW64_32KEY, key) && !OpenForQuery(hive, subKey, KEY_WOW64_64KEY, key)) {
    return false;
  }
  std::vector<BYTE> buffer;
  LONG status = QueryValue(key, valueName, buffer);
  // A value missing from the first key found is looked up again in the 64-bit view.
  if (status == ERROR_FILE_NOT_FOUND) {
    if (!OpenForQuery(hive, subKey, KEY_WOW64_64KEY, key)) return false;
    status = QueryValue(key, valueName, buffer);
  }
  if (status != ERROR_SUCCESS) return false;
  // Any other type still returns true, with out left empty.
  if (type == REG_SZ) {
    out = reinterpret_cast<const wchar_t*>(buffer.data());
  } else if (type == REG_DWORD || type == REG_BINARY) {
    // long is 32 bits on Windows. A shorter value reads zero-extended from the zeroed buffer. A
    // DWORD of 0xFFFFFFFF prints as "-1".
    long word = 0;
    memcpy(&word, buffer.data(), sizeof(word));
    wchar_t text[16] = {};
    swprintf(text, 16, L"%ld", word);
    out = text;
  }
  return true;
}

bool RegistryWrite(HKEY hive, const std::wstring& subKey, const std::wstring& valueName, DWORD type, const void* data,
                   DWORD byteCount) {
  return WriteValue(hive, subKey, valueName, type, data, byteCount);
}

bool RegistryWriteNarrow(HKEY hive, const std::string& subKey, const std::string& valueName, DWORD type,
                         const void* data, DWORD byteCount) {
  return WriteValue(hive, subKey, valueName, type, data, byteCount);
}

bool RegistryDelete(HKEY hive, const std::wstring& subKey, const std::wstring& valueName) {
  CScopedRegKey key;
  // No view flag is given here, so the value is deleted from the build's default view. A missing
  // key or value gives false.
  if (RegOpenKeyExW(hive, subKey.c_str(), 0, KEY_QUERY_VALUE | KEY_SET_VALUE, key.Receive()) != ERROR_SUCCESS) {
    return false;
  }
  return RegDeleteValueW(key.Get(), valueName.c_str()) == ERROR_SUCCESS;
}
