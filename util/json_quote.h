// JSON text for the reports the programs write (the command's --json, the simulator's events).
#pragma once

#include <string>
#include <string_view>

// text as a JSON string literal, quotes included. UTF-8 passes through unchanged.
std::string JsonQuote(std::string_view text);
