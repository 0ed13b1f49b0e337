// What a program's --version says, as GNU programs do and help2man reads it: its name and version
// on the first line, then the copyright and the licence, which the manual pages take for their
// COPYRIGHT section.
#pragma once

#include <string>
#include <string_view>

inline std::string VersionText(std::string_view program) {
  return std::string(program) + " " VANTORN_VERSION
                                "\n"
                                "Copyright (C) 2026 the Vantorn Program developers.\n"
                                "Licensed under the Apache License, Version 2.0 (LICENSE).\n";
}
