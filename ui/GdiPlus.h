#pragma once
// GDI+ as the toolkit includes it: its headers use the property types of
// objidl.h, which windows.h leaves out under WIN32_LEAN_AND_MEAN.
#include <windows.h>
#include <objidl.h>

#include <gdiplus.h>
