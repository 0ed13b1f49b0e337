#include <iconv.h>

#include <array>
#include <bit>
#include <span>

#include "fonts/text_encoding.h"

// UTF-32LE is char32_t in this machine's own order on the little-endian machines we build for.
static_assert(std::endian::native == std::endian::little);

namespace {

// One conversion descriptor, closed on every way out.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~Converter() {
    if (ok()) iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // iconv_open's failure is the descriptor -1.
  // NOLINTNEXTLINE(performance-no-int-to-ptr)
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

  // in converted whole into out; the bytes written, or nothing when any of in has no exact
  // counterpart (a count of irreversible conversions above 0 means an approximation).
  std::optional<size_t> Convert(std::span<const char> in, std::span<char> out) {
    if (!ok()) return std::nullopt;
    char* inPointer = const_cast<char*>(in.data());
    size_t inLeft = in.size();
    char* outPointer = out.data();
    size_t outLeft = out.size();
    if (iconv(cd_, &inPointer, &inLeft, &outPointer, &outLeft) != 0 || inLeft != 0) {
      return std::nullopt;
    }
    return out.size() - outLeft;
  }

 private:
  iconv_t cd_;
};

// The glibc encoding whose double-byte codes are charset's: the EUC forms for the 94-cell sets.
const char* EncodingOf(Charset charset) {
  switch (charset) {
    case Charset::KsX1001:
      return "EUC-KR";
    case Charset::Gb2312:
      return "GB2312";
    case Charset::JisX0208:
      return "EUC-JP";
    case Charset::Big5:
      return "BIG5";
    case Charset::Unicode:
      break;
  }
  return nullptr;
}

}  // namespace

std::optional<std::string> EncodedInCharset(Charset charset, char32_t c) {
  const char* encoding = EncodingOf(charset);
  if (encoding == nullptr) return std::nullopt;
  const std::array<char, 4> in{static_cast<char>(c & 0xFF), static_cast<char>((c >> 8) & 0xFF),
                               static_cast<char>((c >> 16) & 0xFF),
                               static_cast<char>((c >> 24) & 0xFF)};
  std::array<char, 8> out{};
  Converter converter(encoding, "UTF-32LE");
  const std::optional<size_t> size = converter.Convert(in, out);
  if (!size) return std::nullopt;
  return std::string(out.data(), *size);
}

std::optional<std::u32string> DecodedUtf8(std::string_view text) {
  std::u32string characters(text.size(), U'\0');  // never more characters than bytes
  Converter converter("UTF-32LE", "UTF-8");
  const std::optional<size_t> size = converter.Convert(
      text, std::span(reinterpret_cast<char*>(characters.data()), characters.size() * 4));
  if (!size) return std::nullopt;
  characters.resize(*size / 4);
  return characters;
}
