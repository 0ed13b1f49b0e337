// <windows.h> for our Windows files, always through here. Its A/W macros rename every identifier
// of the same name in each file that sees them, our own among them (the window host's MessageBox
// and RegisterDeviceNotification, the private files' ReplaceFile), which would then differ from
// one file to the next. They are taken back here; our Windows code calls the W functions by their
// full names.
#pragma once

#include <windows.h>

#undef MessageBox
#undef RegisterDeviceNotification
#undef ReplaceFile
