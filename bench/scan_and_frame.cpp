// The two pure pieces of a firmware download that touch every byte of a file:
//
//  scan:  the file-side model tag scan of a 524,288-byte image, over glibc memmem() searching the
//         same 24 tags over the same buffer. Goal: at most 1.5.
//  frame: building the download frame around a 1,449,984-byte payload. Goal: at least 1 GB/s.
//  scramble: the scrambled working copy of the 606,208-byte FONT_KOREAN2 image, beside the
//         byte-by-byte reference of the same steps. Goal: at least 1 GB/s.
#include <string.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string_view>
#include <vector>

#include "engine/model_tag_scan.h"
#include "fonts/catalogue.h"
#include "fonts/scramble.h"
#include "link/download_frame.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::array<std::string_view, 24> kTags{
    "_W66J",      "_NA19",       "_M31", "_M31QZ",  "_NA72",    "_GXZH",    "_P508",  "_P317",
    "_D44JKLWV5", "_D44JKLW2V5", "_NAQ", "_BX770",  "_BX770JD", "_BX770RM", "_W66Y",  "_BY615",
    "_ZUL",       "_YIC",        "_QEW", "_HJN382", "_XAR",     "_UPO",     "_CEW58", "_LIM9"};

template <typename F>
double MedianSeconds(int rounds, F&& run) {
  std::vector<double> times;
  for (int i = 0; i < rounds; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 101;

  // Code-like bytes with an underscore now and then, and the tags a model-12 image carries.
  std::vector<uint8_t> image(kTaggedImageSize);
  std::mt19937 random(12345);
  for (uint8_t& byte : image) byte = static_cast<uint8_t>(random());
  for (size_t i = 0; i < image.size(); i += 997) image[i] = '_';
  const std::string_view tags = "_BX77052xRM";
  std::copy(tags.begin(), tags.end(), image.end() - 4096);

  volatile int sink = 0;
  const double scan = MedianSeconds(rounds, [&] { sink = sink + ScanFirmwareFile(image).model; });
  const double baseline = MedianSeconds(rounds, [&] {
    for (std::string_view tag : kTags) {
      sink = sink + (memmem(image.data(), image.size(), tag.data(), tag.size()) != nullptr);
    }
  });

  constexpr size_t kPayload = 1'449'984;
  std::vector<uint8_t> payload(kPayload);
  for (uint8_t& byte : payload) byte = static_cast<uint8_t>(random());
  const double build =
      MedianSeconds(rounds, [&] { sink = sink + frame::Build(0x74, payload).back(); });

  constexpr FontScrambleKey kKey{0x5A, 0x00, 0xFF, 0x13, 0x80, 0x01, 0xC3};
  const std::span<const uint8_t> font = FontImageOf(FontImageId::Korean2).bytes;
  const double scramble =
      MedianSeconds(rounds, [&] { sink = sink + ScrambleFontImage(font, kKey)[4096]; });
  const double byByte = MedianSeconds(rounds, [&] {
    std::vector<uint8_t> out(font.size(), 0);
    size_t k = 0;
    for (size_t i = 0; i < font.size(); ++i) {
      if (font[i] != 0) out[i] = static_cast<uint8_t>(font[i] ^ kKey[k]);
      k = k == 6 ? 0 : k + 1;
    }
    sink = sink + out[4096];
  });

  std::printf("scan   %.1f us, memmem of the 24 tags %.1f us, ratio %.2f (goal <= 1.5)\n",
              scan * 1e6, baseline * 1e6, scan / baseline);
  std::printf("frame  %.1f us for %zu bytes, %.2f GB/s (goal >= 1)\n", build * 1e6, kPayload,
              static_cast<double>(kPayload) / build / 1e9);
  std::printf(
      "scramble %.1f us for %zu bytes, %.2f GB/s (goal >= 1); byte by byte %.1f us, "
      "%.2f GB/s\n",
      scramble * 1e6, font.size(), static_cast<double>(font.size()) / scramble / 1e9, byByte * 1e6,
      static_cast<double>(font.size()) / byByte / 1e9);
  return 0;
}
