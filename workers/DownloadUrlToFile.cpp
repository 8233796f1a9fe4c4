#include "workers/DownloadUrlToFile.h"

#include <windows.h>

#include "support/FileSystem.h"
#include "support/HttpClient.h"
#include "support/LogFile.h"
#include "support/Text.h"

namespace {

const long kTotalSeconds = 3600;
const long kConnectSeconds = 300;

bool IsFile(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool DownloadUrlToFile(const std::string& url, const std::wstring& path, bool replace, long stallSeconds,
                       size_t maxBytes) {
  if (url.empty()) return false;
  if (!replace && IsFile(path)) return true;
  // The body takes the file's place only when whole.
  const std::wstring part = PartPathOf(path);
  int status = 0;
  bool complete = false;
  bool tooLarge = false;
  std::string transportError;
  {
    CHttpClient client;
    if (client.InitLibCurl() && client.SetTimeouts(kTotalSeconds, kConnectSeconds, stallSeconds) &&
        client.SetBodyLimit(maxBytes)) {
      status = client.Request(url, HttpMethod::Get, transportError, nullptr, part);
      // With the body going to the file, the text is only ever an error: a
      // transfer cut short must not pass for the whole file.
      complete = transportError.empty();
      tooLarge = client.LastResult().code == kTransferTooLarge;
    }
  }
  if (complete && status >= 200 && status <= 300 && IsFile(part) && MoveIntoPlace(part, path)) return true;
  DeleteFileW(part.c_str());
  DeleteFileW(path.c_str());
  LOG_LINE(L"%s下载失败%s,%ld", AnsiToWide(url).c_str(), path.c_str(), static_cast<long>(status));
  // The library's text names the limit the file broke.
  if (tooLarge) LOG_TEXT(AnsiToWide(transportError));
  return false;
}
