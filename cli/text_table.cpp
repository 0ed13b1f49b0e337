/*
 * Lays out rows in two passes, since no cell can be padded before its column's widest is known.
 */
#include "cli/text_table.h"

#include <algorithm>

#include "util/text.h"

std::string TextTable(const std::vector<std::vector<std::string>>& rows) {
  std::vector<size_t> widths;
  for (const auto& row : rows) {
    // Rows may differ in length: the list only grows, each new width starting at 0.
    widths.resize(std::max(widths.size(), row.size()));
    for (size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], row[i].size());
  }
  std::string text;
  for (const auto& row : rows) {
    std::string line;
    for (size_t i = 0; i < row.size(); ++i) {
      line += row[i];
      if (i + 1 < row.size()) line += std::string(widths[i] - row[i].size() + 2, ' ');
    }
    text += std::string(TrimEnd(line, " ")) + "\n";
  }
  return text;
}
