// SHA-256 of a whole buffer, so a technician can tell which firmware file went to a printer and
// compare it with the one their supplier published.
#pragma once

#include <cstdint>
#include <span>
#include <string>

// The digest as 64 lowercase hex digits.
std::string Sha256Hex(std::span<const uint8_t> data);
// The digest of parts one behind the other, as of one buffer, without joining them.
std::string Sha256Hex(std::span<const std::span<const uint8_t>> parts);
