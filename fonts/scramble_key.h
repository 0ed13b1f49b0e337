// Where the font scramble key comes from: a setting, never the code. The environment's
// VANTORN_FONT_SCRAMBLE_KEY wins, then `font_scramble_key = …` in the user's
// $XDG_CONFIG_HOME/vantorn/vantorn.conf (~/.config when unset), then /etc/vantorn/vantorn.conf
// (on Windows %APPDATA%\vantorn\vantorn.conf, then %PROGRAMDATA%\vantorn\vantorn.conf).
// The value is 14 hexadecimal digits, the key's 7 bytes in order.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "fonts/scramble.h"
#include "util/result.h"

struct ConfiguredScrambleKey {
  FontScrambleKey key{};
  // A line for the technician when the file that gave the key lets users read it who should not:
  // others, or its group when root does not own it (root's file readable by a group is the way to
  // give the key to that group's members). "" otherwise, and always on Windows, where a file's
  // readers are in its access list, not its mode.
  std::string warning;
};

// Why no key could be read where one may be set.
enum class ScrambleKeyError {
  kKeyUnreadable,  // a configuration file that may hold it cannot be read; the reason names it
  kKeyMalformed,   // the value is not 14 hexadecimal digits
};

// The configured key; nothing when no setting holds one. A malformed value fails with a reason
// that names the setting and where it was read.
Result<std::optional<ConfiguredScrambleKey>, ScrambleKeyError> ReadFontScrambleKey();

// Where the key was looked for, for a technician who set none or thinks they did: the files by
// full paths, the line name and the variable, with each line of those files that names no
// setting, since a misspelt name is the usual cause.
struct ScrambleKeySearch {
  std::vector<std::string> files;
  std::string setting;
  std::string variable;
  std::vector<std::string> unknownLines;
};
ScrambleKeySearch FontScrambleKeySearch();
