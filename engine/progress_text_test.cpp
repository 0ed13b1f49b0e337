#include "engine/progress_text.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// Over a serial line (960 bytes a second at 9600 baud) the time left is the line's from the first
// byte: a device's buffer takes the first kilobytes at once, and writes that run ahead of the line,
// or a line held up by the printer's flow control, do not shorten it.
TEST(ProgressPercentAndTimeLeft, RoundsTheTimeAndWaitsForARate) {
  using std::chrono::milliseconds;
  const struct {
    int64_t sent;
    int64_t total;
    milliseconds elapsed;
    std::string text;
    std::optional<double> line = std::nullopt;
  } cases[] = {
      {0, 524'288, milliseconds(40), "0%  -:-- left"},    // nothing sent yet
      {1024, 524'288, milliseconds(0), "0%  -:-- left"},  // no time to measure a rate by
      {1024, 2048, milliseconds(1000), "50%  0:01 left"},
      {2047, 2048, milliseconds(1000), "99%  0:00 left"},       // the percentage does not round up
      {1024, 1'024'000, milliseconds(1000), "0%  16:39 left"},  // 999.0 s
      {1000, 3000, milliseconds(750), "33%  0:02 left"},        // 1.5 s rounds up
      {524'288, 524'288, milliseconds(2000), "100%  0:00 left"},
      {0, 0, milliseconds(5), "100%  -:-- left"},
      {0, 312'000, milliseconds(0), "0%  5:25 left", 960},
      {65'536, 312'000, milliseconds(10'000), "21%  5:15 left", 960},  // the buffer ran ahead
      {20'000, 312'000, milliseconds(30'000), "6%  5:04 left", 960},   // the line was held up
      {312'000, 312'000, milliseconds(330'000), "100%  0:00 left", 960},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(
        ProgressPercentAndTimeLeft(c.sent, c.total, PaceOf(c.sent, c.total, c.elapsed, c.line)),
        c.text)
        << c.sent << "/" << c.total << " in " << c.elapsed.count() << " ms";
  }
}

// Every text of ours has both of the window's languages, and names the port in each.
TEST(StatusText, EachTextHasBothLanguagesAndTheirPort) {
  for (const StatusTexts& texts : AllStatusTexts()) {
    SCOPED_TRACE(texts.english);
    for (bool korean : {false, true}) {
      const std::string text = StatusText(texts.id, korean, "COM3");
      EXPECT_NE(text.find("COM3"), std::string::npos) << text;
      EXPECT_EQ(text.find('{'), std::string::npos) << text;
    }
    EXPECT_NE(texts.english, texts.korean);
  }
  EXPECT_EQ(StatusText(StatusId::AskingPrinter, false, "127.0.0.5"),
            "asking the printer on 127.0.0.5…");
  EXPECT_EQ(StatusText(StatusId::AskingPrinter, true, "USB"), "USB 프린터에 확인하는 중…");
}

}  // namespace
