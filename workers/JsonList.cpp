/*
 * Flattens a JSON list, sent as an array or as an object, into pointers to its entries so that
 * callers can walk both shapes alike.
 */
#include "workers/JsonList.h"

#include <algorithm>
#include <string>

bool JsonListItems(const Json::Value& root, std::vector<const Json::Value*>& items) {
  items.clear();
  if (root.isArray()) {
    items.reserve(root.size());
    for (const Json::Value& item : root) items.push_back(&item);
    return true;
  }
  if (!root.isObject()) return false;
  std::vector<std::string> names = root.getMemberNames();
  // Sorted so an object's entries come in a fixed order, for example "10" before "9".
  std::sort(names.begin(), names.end());
  items.reserve(names.size());
  for (const std::string& name : names) items.push_back(&root[name]);
  return true;
}
