#pragma once
// Web pages the program shows in the user's browser: article links and the
// pages the service's configuration names.
#include <string>

// Opens url with the shell's "open" verb when it is a web address: http://
// or https:// in any letter case, with no blank, control character or
// double quote anywhere (blanks around it are refused, not trimmed).
// Anything else, which the shell would run or open as a file, is logged and
// ignored; an empty url is ignored.
void open_in_browser(const std::wstring& url);

// Opens the configuration's text value of that name ("home", "qq", "help");
// nothing when the configuration is not JSON or the value is missing or
// empty.
void open_configured_page(const char* name);

// What open_in_browser hands an accepted address to: the shell in the
// program; a test puts in a recorder (null puts the shell back).
typedef void (*UrlOpener)(const std::wstring& url);
void set_url_opener(UrlOpener opener);
