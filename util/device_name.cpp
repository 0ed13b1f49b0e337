#include "util/device_name.h"

#include <array>

#include "util/text.h"

namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsReservedName(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kFixed = {"CON", "PRN",    "AUX",
                                                             "NUL", "CONIN$", "CONOUT$"};
  for (const std::string_view fixed : kFixed) {
    if (EqualsIgnoringCase(name, fixed)) return true;
  }
  if (name.size() < 4) return false;
  const std::string_view kind = name.substr(0, 3);
  if (!EqualsIgnoringCase(kind, "COM") && !EqualsIgnoringCase(kind, "LPT")) return false;
  const std::string_view number = name.substr(3);
  return (number.size() == 1 && number[0] >= '0' && number[0] <= '9') || number == "\u00b9" ||
         number == "\u00b2" || number == "\u00b3";
}

// "\\.\C:\fw.bin" and "\\?\UNC\server\share\fw.bin" are files; anything else there is an object
// of the system's (a port, a pipe, a disk, a volume).
bool NamesObjectOfTheSystem(std::string_view path) {
  if (path.size() < 4 || !IsSeparator(path[0]) || !IsSeparator(path[1]) ||
      (path[2] != '.' && path[2] != '?') || !IsSeparator(path[3]))
    return false;
  const std::string_view rest = path.substr(4);
  const bool drive =
      rest.size() >= 3 && IsLetter(rest[0]) && rest[1] == ':' && IsSeparator(rest[2]);
  const bool share =
      rest.size() >= 4 && EqualsIgnoringCase(rest.substr(0, 3), "UNC") && IsSeparator(rest[3]);
  return !drive && !share;
}

}  // namespace

bool NamesWindowsDevice(std::string_view path) {
  if (NamesObjectOfTheSystem(path)) return true;
  const size_t separator = path.find_last_of("\\/");
  std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  // "C:NUL" is NUL in the drive's current folder.
  if (separator == std::string_view::npos && name.size() >= 2 && IsLetter(name[0]) &&
      name[1] == ':')
    name.remove_prefix(2);
  // Windows reads the name up to its extension or stream, without the spaces before them.
  name = TrimEnd(name.substr(0, name.find_first_of(".:")), " ");
  return IsReservedName(name);
}
