// The progress window (dialog 132) and the About box (dialog 136), built from their tables.
#pragma once

#include "util/win32.h"

#include <string>

// Names of the resources the Windows programs carry beside the icon and the logo.
inline constexpr wchar_t kNoticeResource[] = L"NOTICE";

// The progress line's control; the template has the bar alone.
inline constexpr int kIdProgressText = 1021;

// Creates the progress window, not yet shown, with no parent, as a transfer wants it: its bar is
// control 1020; a line under the bar says how far the transfer has come.
HWND CreateProgressDialog(HINSTANCE instance);
void SetProgressText(HWND progress, const std::string& text);

// Runs the About box modally over owner: the application's name and version and the
// acknowledgements of NOTICE above the template's two buttons.
void RunAboutBox(HINSTANCE instance, HWND owner);

// The text of the NOTICE resource, with the line breaks an edit control shows.
std::wstring NoticeText(HINSTANCE instance);
