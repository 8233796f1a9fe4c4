#pragma once
// Which file-list entries may be written under the game's client folder.
#include <string>

// The game's folder, below its root, that the listed files are fetched into
// and the game's launcher is told to run from.
constexpr wchar_t kClientFolder[] = L"client";

// True when relativePath ("\\" or "/" separators) names a file inside the
// client folder that Windows stores under exactly that name, so the file on
// disk is the one fetched from the server. Refused: an empty path or
// segment (so absolute paths and trailing separators), "." and "..", a
// segment ending in a dot or blank (Windows drops those, so "a. " would
// name "a" and "... " would climb), a character Windows does not allow in a
// name (":" would also name a drive or a stream), and a device name as the
// part of a segment before its first dot, blanks before that dot ignored,
// in any case: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-COM9 and
// LPT0-LPT9 (also with the digits ¹ ² ³), as "nul.txt" or "com1 .dat" are.
bool IsSafeClientPath(const std::wstring& relativePath);
// A listed name (UTF-8) as the path under the client folder: false when the
// path is not safe as above, or when the name holds a zero byte, where the
// conversion would cut it and store the file under a shorter name.
bool ClientRelativePath(const std::string& listedName, std::wstring& relative);
