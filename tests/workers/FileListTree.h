#pragma once
// The file list read as one parsed tree, as the reader did before it read
// the entries one at a time: the oracle the entry-by-entry reader must
// agree with in everything (the unit test and the fuzz target).
#include <json/value.h>

#include <string>
#include <vector>

#include "support/JsonText.h"
#include "workers/FileList.h"
#include "workers/JsonList.h"

inline FileListReading TreeReading(const std::string& text, std::vector<DownloadItem>& items) {
  items.clear();
  Json::Value root;
  if (!ParseJsonText(text, root)) return FileListReading::NotJson;
  std::vector<const Json::Value*> entries;
  if (!JsonListItems(root, entries)) return FileListReading::NotList;
  bool anyFile = false;
  for (const Json::Value* entry : entries) {
    items.push_back({JsonMemberTextOrEmpty(*entry, "file"), JsonMemberTextOrEmpty(*entry, "md5")});
    anyFile = anyFile || !items.back().file.empty();
  }
  if (!items.empty() && !anyFile) {
    items.clear();
    return FileListReading::NotList;
  }
  return FileListReading::Read;
}
