#pragma once
// The entries of a long JSON list, found without parsing the whole text into
// one tree: a list of 200,000 entries parsed whole costs some 100 MiB of
// nodes, where its entries read one at a time cost one entry's.
#include <cstddef>
#include <string>
#include <vector>

// Where one value lies in its text: text.substr(begin, end - begin).
struct JsonSpan {
  size_t begin = 0;
  size_t end = 0;
};

enum class JsonRootReading {
  List,     // the root is an array or an object
  NotJson,  // ParseJsonText refuses the text for its syntax or limits,
            // or the root object names a member twice (or there is no
            // memory to walk it, as when the parser runs out)
  NotList,  // any other root
};

// The spans of the root's entries: the elements of an array in order, or
// the member values of an object in the byte order of their names (decoded,
// as JsonListItems orders them). entries is empty unless the result is
// List. Duplicate names inside an entry are for the entry's own parse to
// refuse. Never throws, and does not recurse.
JsonRootReading JsonRootEntries(const std::string& text, std::vector<JsonSpan>& entries) noexcept;
