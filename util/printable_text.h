// Bytes from outside (a printer's reply) shown in a line of text for a person: a terminal, a log
// or a message box must show them as they are, not act on them or break the line.
#pragma once

#include <string>
#include <string_view>

// bytes with printable ASCII as itself, '\' and '"' after a backslash, and every other byte
// (control bytes, zero, 0x7F and up) as \xNN: one line, and the same bytes read back from it.
std::string PrintableText(std::string_view bytes);
