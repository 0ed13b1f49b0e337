#include "fonts/scramble.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <numeric>

#include "fonts/catalogue.h"
#include "fonts/scramble_key.h"
#include "testing/scoped_env.h"
#include "testing/temp_dir.h"
#include "util/private_files.h"

namespace {

using testing_support::ScopedEnv;

constexpr FontScrambleKey kKey{0x5A, 0x00, 0xFF, 0x13, 0x80, 0x01, 0xC3};

// The steps as written: byte i meets key byte i mod 7, a zero stays zero.
std::vector<uint8_t> ByteByByte(std::span<const uint8_t> image, const FontScrambleKey& key) {
  std::vector<uint8_t> out(image.size(), 0);
  size_t k = 0;
  for (size_t i = 0; i < image.size(); ++i) {
    if (image[i] != 0) out[i] = static_cast<uint8_t>(image[i] ^ key[k]);
    k = k == 6 ? 0 : k + 1;
  }
  return out;
}

// Patterns that a word-at-a-time pass gets wrong first: every length around a block and a word,
// bytes equal to their key byte, 0x80 and 0x7F (the carry between bytes), and lone nonzero bytes
// far apart.
TEST(ScrambleFontImage, MatchesTheByteByByteSteps) {
  std::vector<std::vector<uint8_t>> images;
  for (size_t size = 0; size <= 130; ++size) {
    std::vector<uint8_t> image(size);
    std::iota(image.begin(), image.end(), static_cast<uint8_t>(size));
    images.push_back(image);
  }
  std::vector<uint8_t> keyEqual(700);
  for (size_t i = 0; i < keyEqual.size(); ++i) keyEqual[i] = kKey[i % 7];
  images.push_back(keyEqual);
  images.push_back(std::vector<uint8_t>(301, 0x80));
  images.push_back(std::vector<uint8_t>(301, 0x7F));
  std::vector<uint8_t> sparse(4099, 0);
  for (size_t i = 0; i < sparse.size(); i += 997) sparse[i] = 0x01;
  images.push_back(sparse);
  for (const auto& image : images) {
    EXPECT_EQ(ScrambleFontImage(image, kKey), ByteByByte(image, kKey)) << image.size();
  }
  EXPECT_EQ(ScrambleFontImage(keyEqual, kKey), std::vector<uint8_t>(700, 0));
}

// The images the printers take scrambled, as the catalogue carries them.
TEST(ScrambleFontImage, MatchesTheByteByByteStepsOnTheRealImages) {
  for (FontImageId id : {FontImageId::Gb2312, FontImageId::Kanji, FontImageId::Korean2}) {
    const std::span<const uint8_t> image = FontImageOf(id).bytes;
    EXPECT_EQ(ScrambleFontImage(image, kKey), ByteByByte(image, kKey)) << FontImageOf(id).name;
  }
}

TEST(FontScrambleKey, ReadFromTheSetting) {
  testing_support::TempDir home;
  ScopedEnv config{"XDG_CONFIG_HOME", home.path().c_str()};
  {
    ScopedEnv key{"VANTORN_FONT_SCRAMBLE_KEY", "5a00ff138001C3"};
    auto read = ReadFontScrambleKey();
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.value()->key, kKey);
  }
  for (const char* bad : {"5a00ff138001", "5a00ff138001c3ff", "5a00ff13800xc3"}) {
    ScopedEnv key{"VANTORN_FONT_SCRAMBLE_KEY", bad};
    auto read = ReadFontScrambleKey();
    ASSERT_FALSE(read.ok()) << bad;
    EXPECT_NE(read.failure().reason.find("VANTORN_FONT_SCRAMBLE_KEY"), std::string::npos);
    EXPECT_EQ(read.failure().reason.find(bad), std::string::npos) << "the value is not shown";
  }
}

// The key is a secret: a file that lets users read it who should not is named with its mode, and
// the key is still used. Root's file shared with its group is the documented way to give the key
// to that group's users, and the environment is the user's own.
TEST(FontScrambleKey, WarnsOfAFileOthersMayRead) {
  if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user takes root";
  testing_support::TempDir home;
  ScopedEnv config{"XDG_CONFIG_HOME", home.path().c_str()};
  ScopedEnv unset{"VANTORN_FONT_SCRAMBLE_KEY", nullptr};
  // Root reads only its own settings: a file of user 1 is read by user 1, who may reach it.
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  ASSERT_EQ(mkdir((home / "vantorn").c_str(), 0755), 0);
  const std::string file = home / "vantorn/vantorn.conf";
  std::ofstream(file) << "font_scramble_key = 5a00ff138001c3\n";
  const struct {
    mode_t mode;
    uid_t owner;
    std::string readers;  // "" when there is no warning
  } cases[] = {
      {0600, 0, ""},           {0640, 0, ""},          {0644, 0, "every user"},
      {0604, 1, "every user"}, {0640, 1, "its group"}, {0600, 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.owner));
    ASSERT_EQ(chmod(file.c_str(), c.mode), 0);
    ASSERT_EQ(chown(file.c_str(), c.owner, 0), 0);
    ASSERT_EQ(seteuid(c.owner), 0);
    const auto read = ReadFontScrambleKey();
    ASSERT_EQ(seteuid(0), 0);
    ASSERT_TRUE(read.ok() && read.value()) << (read.ok() ? "" : read.failure().reason);
    EXPECT_EQ(read.value()->key, kKey);
    if (c.readers.empty()) {
      EXPECT_EQ(read.value()->warning, "");
    } else {
      EXPECT_EQ(read.value()->warning.substr(0, read.value()->warning.find(':')),
                "the font scramble key is read from " + file + ", which " + c.readers +
                    " may read (mode " + ModeText(c.mode) + ")");
    }
  }
  ScopedEnv key{"VANTORN_FONT_SCRAMBLE_KEY", "5a00ff138001c3"};
  EXPECT_EQ(ReadFontScrambleKey().value()->warning, "");
}

}  // namespace
