// The plain reports' tables: columns padded to their widest cell.
#pragma once

#include <string>
#include <vector>

// rows as lines, each cell followed by two spaces and padding up to its column's widest cell; no
// line ends in spaces. Widths count bytes: the cells are ASCII.
std::string TextTable(const std::vector<std::vector<std::string>>& rows);
