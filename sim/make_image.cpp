// vantorn-make-image TAG OUT: writes a 524,288-byte firmware image of our own making that carries
// the model tag TAG, so that demos and manual tests never need a real firmware file.
#include <cstdio>
#include <cstring>
#include <vector>

#include "sim/firmware_image.h"
#include "util/private_files.h"
#include "util/run_main.h"

namespace {

int MakeImage(int argc, char** argv) {
  if (argc != 3 || std::strlen(argv[1]) == 0 || std::strlen(argv[1]) > 32) {
    (void)std::fprintf(stderr,
                       "usage: vantorn-make-image TAG OUT  (TAG: 1 to 32 bytes, e.g. _W66J)\n");
    return 2;
  }
  constexpr size_t kImageSize = 524'288;
  const std::vector<uint8_t> image = sim::ImageBytes(kImageSize, argv[1]);
  // Written beside OUT and renamed over it: a link left under the name is replaced, never written
  // through.
  if (const Status written = ReplaceFile(argv[2], image.data(), image.size()); !written) {
    (void)std::fprintf(stderr, "vantorn-make-image: %s\n", written.failure().reason.c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return RunMain("vantorn-make-image", [&] { return MakeImage(argc, argv); });
}
