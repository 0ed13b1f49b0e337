// vantorn-make-image TAG OUT: writes a 524,288-byte firmware image of our own making that carries
// the model tag TAG, so that demos and manual tests never need a real firmware file.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
  if (argc != 3 || std::strlen(argv[1]) == 0 || std::strlen(argv[1]) > 32) {
    (void)std::fprintf(stderr,
                       "usage: vantorn-make-image TAG OUT  (TAG: 1 to 32 bytes, e.g. _W66J)\n");
    return 2;
  }
  constexpr size_t kImageSize = 524'288;
  constexpr size_t kTagOffset = 1000;
  // Consecutive bytes step by 7, which no tag does, so the only tag in the image is TAG.
  std::vector<char> image(kImageSize);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<char>(i * 7 + i / 251);
  const std::string tag = argv[1];
  tag.copy(image.data() + kTagOffset, tag.size());
  std::ofstream out(argv[2], std::ios::binary);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    (void)std::fprintf(stderr, "vantorn-make-image: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
