// The skin markup reader over the bytes of a skin file. The first byte
// chooses the encoding (UTF-8, UTF-16 with its byte order mark, the system
// code page); the rest is the file. Wide text: the markup becomes UTF-16
// code units in wchar_t, through the seam's conversion for UTF-8 and the
// code page (936 here) and through the reader's own byte pairing for UTF-16.
// Which characters count as letters of a name is the C runtime's iswalnum,
// glibc's C.UTF-8 table here, Windows' own there: they differ on some
// characters outside ASCII, which decides only whether such a name parses.
//
// Invariants: a refused file leaves no document and one of the reader's
// messages, cut to its length limits; a read one is a tree whose links agree
// (each child's parent is the node, siblings share it), with no more
// elements than "<" in the text, at most 64 attributes each, a lookup by an
// attribute's name giving the first value of that name, and a copy into a
// short buffer cut and terminated.
#include <locale.h>

#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "ui/SkinXml.h"

namespace {

using ui::CSkinXml;
using ui::CSkinXmlNode;

const std::set<std::wstring> kMessages = {
    L"Missing byte order mark",        L"Expected start tag",       L"Error parsing element name",
    L"Expected start-tag closing",     L"Expected end-tag start",   L"Unmatched closing tag",
    L"Error while parsing attributes", L"Expected attribute value", L"Error while parsing attribute string",
};

bool SameNode(const CSkinXmlNode& a, const CSkinXmlNode& b) { return a.exists() == b.exists() && a.name() == b.name(); }

void CheckAttributes(const CSkinXmlNode& node) {
  const int count = node.attribute_count();
  FUZZ_CHECK(count >= 0 && count <= CSkinXmlNode::kMaxAttributes, "attribute count out of range");
  FUZZ_CHECK(*node.attribute_name(count) == 0 && *node.attribute_value(-1) == 0, "an attribute out of range exists");
  for (int i = 0; i < count; ++i) {
    const wchar_t* name = node.attribute_name(i);
    int first = 0;
    while (std::wcscmp(node.attribute_name(first), name) != 0) ++first;
    FUZZ_CHECK(first <= i, "an attribute's name is not found among the attributes");
    const wchar_t* value = node.attribute_value(first);
    FUZZ_CHECK(node.attribute_value(name) == value, "a lookup by name is not the first value of that name");
    wchar_t buffer[4];
    FUZZ_CHECK(node.find_attribute(name, buffer, 4), "a present attribute was not copied");
    const size_t length = std::wcslen(value);
    FUZZ_CHECK(std::wcslen(buffer) == (length < 3 ? length : 3) && std::wcsncmp(buffer, value, 3) == 0,
               "a copy into a short buffer is not the value cut");
  }
}

void CheckTree(const CSkinXml& xml, size_t openings) {
  size_t elements = 0;
  std::vector<CSkinXmlNode> pending;
  for (CSkinXmlNode top = xml.root(); top.exists(); top = top.next_sibling()) {
    FUZZ_CHECK(!top.parent().exists(), "a top-level element has a parent");
    pending.push_back(top);
  }
  while (!pending.empty()) {
    const CSkinXmlNode node = pending.back();
    pending.pop_back();
    FUZZ_CHECK(++elements <= openings, "more elements than start tags");
    FUZZ_CHECK(node.name() != nullptr, "an element without a name");
    CheckAttributes(node);
    FUZZ_CHECK(node.has_child_elements() == node.first_child().exists(), "children and their mark disagree");
    for (CSkinXmlNode child = node.first_child(); child.exists(); child = child.next_sibling()) {
      FUZZ_CHECK(SameNode(child.parent(), node), "a child's parent is another element");
      pending.push_back(child);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setlocale(LC_ALL, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto encoding = static_cast<ui::SkinEncoding>(data[0] % 3);
  CSkinXml xml;
  const bool read = xml.load_bytes(data + 1, size - 1, encoding);
  const std::wstring message = xml.error_message();
  if (!read) {
    FUZZ_CHECK(!xml.root().exists(), "a refused file left a document");
    FUZZ_CHECK(kMessages.count(message) == 1, "a refusal without one of the reader's messages");
    FUZZ_CHECK(std::wcslen(xml.error_location()) <= 49, "the error location is longer than its limit");
    return 0;
  }
  FUZZ_CHECK(message.empty() && *xml.error_location() == 0, "a read file left an error");
  std::wstring text;
  ui::decode_skin_bytes(data + 1, size - 1, encoding, text);
  size_t openings = 0;
  for (wchar_t c : text) openings += c == L'<';
  CheckTree(xml, openings);
  // The same document loaded again from the decoded text reads as well:
  // each load releases what the one before left.
  FUZZ_CHECK(xml.load_text(text.c_str()), "the decoded text does not read as the bytes did");
  CheckTree(xml, openings);
  return 0;
}
