// Pictures of Win32 windows, for the screenshots and for tests that look at what a window shows.
#pragma once

#include <string>

#include "util/win32.h"

// Paints window now, its frame and children too, and writes what it shows, caption and frame
// included (its GetWindowRect), to path as an RGB PNG, replacing what had the name. False when
// the window cannot be read or the file cannot be written.
//
// The picture is read from the window's own device context, not from the screen: under Wine the
// screen lags behind the window's surface and holds what lies on top of it, and PrintWindow
// draws only the client area, without the children. The frame is in the picture when the system
// draws it into the window (under Wine on a display without a window manager, when the prefix
// says "Decorated"="N", as scripts/wine-prefix.sh does).
bool SaveWindowPng(HWND window, const std::string& path);
