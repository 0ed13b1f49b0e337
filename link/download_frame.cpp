#include "link/download_frame.h"

#include <algorithm>

#include "link/port_names.h"

namespace frame {

std::vector<uint8_t> Build(uint8_t mode, std::span<const uint8_t> payload) {
  const size_t length = payload.size();
  std::vector<uint8_t> out;
  out.reserve(length + kOverhead);
  out.assign({kHead0, kHead1, mode, static_cast<uint8_t>(length >> 16),
              static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)});
  out.insert(out.end(), payload.begin(), payload.end());
  out.push_back(Checksum(payload.data(), length));
  return out;
}

std::vector<uint8_t> BuildRaw(std::span<const uint8_t> image) {
  if (image.size() < kRawMinimum) return {};
  std::vector<uint8_t> out(image.size());
  const auto tail = image.last(kRawMinimum);
  const auto afterHead = std::copy(image.begin() + kRawMinimum, image.end(), out.begin());
  std::copy(tail.begin(), tail.end(), afterHead);
  return out;
}

size_t BlockSize(std::string_view portName, bool raw) {
  // Unlike the port list's kind (PortKindOf), the transfer's block size compares the letters
  // exactly, as the system fixes it; the names it gets are list entries, an address or a serial
  // device's path, which is a serial port's block, so the two agree on every name a job passes.
  const std::string_view prefix = portName.substr(0, 3);
  if (prefix == "COM" || prefix == "LPT" || prefix == "USB" || IsDevicePath(portName)) {
    return raw ? 2048 : 1024;
  }
  return 512;
}

}  // namespace frame
