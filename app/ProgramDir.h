#pragma once
#include <string>

// The program's folder with a trailing backslash; set once at start.
extern std::wstring g_programDir;
