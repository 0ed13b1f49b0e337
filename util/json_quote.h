// JSON text for the reports the programs write (the command's --json, the simulator's events).
#pragma once

#include <string>
#include <string_view>

// text as a JSON string literal, quotes included. Well-formed UTF-8 passes through unchanged; any
// other byte of 0x80 and above is written as \u00XX, the code point of its value.
std::string JsonQuote(std::string_view text);
