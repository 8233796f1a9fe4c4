/*
 * Filters addresses before they reach the browser. open_in_browser accepts only an http or https
 * address with no blank, control character or double quote, logs anything else, and hands the rest
 * to g_urlOpener, which set_url_opener can swap. open_configured_page first looks the name up in
 * the configuration text and then takes the same path.
 */
#include "app/ShellOpen.h"

#include <windows.h>
#include <shellapi.h>

#include <json/value.h>

#include <algorithm>
#include <cwchar>
#include <string>

#include "support/JsonText.h"
#include "support/LogFile.h"
#include "support/Text.h"
#include "workers/StartupWorkers.h"

namespace {

const wchar_t* const kWebSchemes[] = {L"http://", L"https://"};

void open_with_shell(const std::wstring& url) {
  ::ShellExecuteW(nullptr, L"open", url.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

// Starts as the shell opener, so open_in_browser works with no call to set_url_opener.
UrlOpener g_urlOpener = &open_with_shell;

bool starts_with_ignoring_case(const std::wstring& text, const wchar_t* prefix) {
  const size_t length = std::wcslen(prefix);
  return text.size() >= length && _wcsnicmp(text.c_str(), prefix, length) == 0;
}

// A web address holds none of these as they are (they are percent-encoded
// in one); a quote could also end the browser's quoted argument early.
bool is_stray_character(wchar_t c) { return c <= L' ' || c == 0x7F || c == L'"'; }

bool is_web_address(const std::wstring& url) {
  const bool web = std::any_of(std::begin(kWebSchemes), std::end(kWebSchemes),
                               [&](const wchar_t* scheme) { return starts_with_ignoring_case(url, scheme); });
  return web && std::none_of(url.begin(), url.end(), is_stray_character);
}

}  // namespace

void open_in_browser(const std::wstring& url) {
  if (url.empty()) return;
  if (!is_web_address(url)) {
    LOG_LINE(L"不是网页地址，未打开：%s", url.c_str());
    return;
  }
  g_urlOpener(url);
}

void open_configured_page(const char* name) {
  Json::Value config;
  std::string url;
  if (!ParseJsonText(ConfigText(), config) || !JsonMemberText(config, name, url)) return;
  open_in_browser(Utf8ToWide(url));
}

void set_url_opener(UrlOpener opener) { g_urlOpener = opener ? opener : &open_with_shell; }
