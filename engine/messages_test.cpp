// The message table as a window shows it: the language, the caption and the kind of box.
#include "engine/messages.h"

#include <gtest/gtest.h>

#include "engine/job_window.h"
#include "testing/recording_host.h"

namespace {

// Each row is shown through ShowMessageOn on a host of its own, and the one box recorded there is
// compared with the row field by field.
TEST(Messages, ShowMessagePicksLanguageCaptionAndBox) {
  struct Case {
    // Any value but 0 asks for the Korean text.
    int16_t korean;
    MsgId id;
    RecordingHost::Message shown;
  };
  const MsgStyle error{MsgIcon::Stop, MsgButtons::Ok};
  // The last row differs from the others: FileOpenFailed comes up in the application's own box,
  // under the application's title and with the default style, not the Stop icon.
  const Case cases[] = {
      {0,
       MsgId::NoFirmwareFile,
       {false, "File Error", "There is no firmware file.", error, MsgAnswer::Ok, {}}},
      {1,
       MsgId::NoFirmwareFile,
       {false, "File Error", "펌웨어 파일 없음.", error, MsgAnswer::Ok, {}}},
      {0,
       MsgId::FirmwareTooLarge,
       {false,
        "Font Size error",
        "Firmware file is not correct.(MAX 512KBYTE)",
        error,
        MsgAnswer::Ok,
        {}}},
      {1,
       MsgId::FirmwareTooLarge,
       {false, "Font Size error", "펌웨어 파일 크기 에러.", error, MsgAnswer::Ok, {}}},
      {1,
       MsgId::FileOpenFailed,
       {true, kApplicationTitle, "File Open Failed.", MsgStyle{}, MsgAnswer::Ok, {}}},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    EXPECT_EQ(ShowMessageOn(host, c.korean != 0, c.id, {}, {}), MsgAnswer::Ok);
    // Stops the test before messages[0] is read from an empty list.
    ASSERT_EQ(host.messages.size(), 1u);
    const RecordingHost::Message& shown = host.messages[0];
    EXPECT_EQ(shown.application, c.shown.application);
    EXPECT_EQ(shown.caption, c.shown.caption);
    EXPECT_EQ(shown.text, c.shown.text);
    EXPECT_EQ(shown.style, c.shown.style);
  }
}

}  // namespace
