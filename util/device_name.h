// Windows opens a device, not a file, under names it reserves in every folder: a device opened by
// mistake can already act (a serial line raises its control lines), so whatever reads or writes
// a file by a name the operator gave asks here first. A plain function of the text, so that every
// Windows version is judged alike (newer ones reserve fewer names than older ones did).
#pragma once

#include <string_view>

// Whether Windows would take path for a device: its last part is CON, PRN, AUX, NUL, CONIN$,
// CONOUT$, COM0-9 or LPT0-9 (also with a superscript 1, 2 or 3), in any case, with or without an
// extension, a stream (":") or spaces after it; or the path is in the device namespace ("\\.\",
// "\\?\") without naming a drive's folder or a network share there ("\\.\COM10", "\\.\pipe\x").
bool NamesWindowsDevice(std::string_view path);
