/*
 * Defines the single shared program folder path the header declares.
 */
#include "app/ProgramDir.h"

std::wstring g_programDir;
