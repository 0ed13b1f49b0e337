// vantorn-make-image TAG OUT: writes a 524,288-byte firmware image of our own making that carries
// the model tag TAG, so that demos and manual tests never need a real firmware file.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/firmware_image.h"
#include "util/private_files.h"
#include "util/run_main.h"

namespace {

constexpr const char* kUsage =
    "usage: vantorn-make-image TAG OUT  (TAG: 1 to 32 bytes, e.g. _W66J)\n";

int MakeImage(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    (void)std::printf(
        "%s\n"
        "Writes to OUT a 524,288-byte firmware image of our own making that carries the model\n"
        "tag TAG, for demos and tests: vantorn inspect, vantorn firmware and the simulated\n"
        "printer take it as they would a real firmware file of that tag. OUT is written beside\n"
        "its name and renamed over it, so a link of that name is replaced, never written\n"
        "through.\n"
        "\n"
        "  --help    show this text\n",
        kUsage);
    return 0;
  }
  if (argc != 3 || std::strlen(argv[1]) == 0 || std::strlen(argv[1]) > 32) {
    (void)std::fputs(kUsage, stderr);
    return 2;
  }
  constexpr size_t kImageSize = 524'288;
  const std::vector<uint8_t> image = sim::ImageBytes(kImageSize, argv[1]);
  // Written beside OUT and renamed over it: a link left under the name is replaced, never written
  // through.
  if (const Result<void, FileError> written = ReplaceFile(argv[2], image.data(), image.size());
      !written) {
    (void)std::fprintf(stderr, "vantorn-make-image: %s\n", written.failure().reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain("vantorn-make-image", [&] { return MakeImage(argc, argv); });
}
