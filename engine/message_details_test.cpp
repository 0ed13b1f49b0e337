// The details beside the system's messages: the table of our texts in both languages, the
// formatter that fills them, and the lines the details are built of.
#include "engine/message_details.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>

#include "engine/file_refusal.h"
#include "engine/job_window.h"
#include "printer/identify.h"

namespace {

// The "{name}"s of a template, and what is left of it without them.
struct Parts {
  std::set<std::string> placeholders;
  std::string rest;
};

Parts PartsOf(std::string_view form) {
  Parts parts;
  size_t at = 0;
  while (at < form.size()) {
    const size_t open = form.find('{', at);
    const size_t close = open == std::string_view::npos ? open : form.find('}', open);
    if (close == std::string_view::npos) break;
    parts.rest += form.substr(at, open - at);
    parts.placeholders.emplace(form.substr(open + 1, close - open - 1));
    at = close + 1;
  }
  if (at < form.size()) parts.rest += form.substr(at);
  return parts;
}

bool HasHangul(const std::string& text) {
  // Hangul syllables, U+AC00 to U+D7A3, are three bytes in UTF-8 led by 0xEA to 0xED.
  for (size_t i = 0; i + 2 < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const auto next = static_cast<unsigned char>(text[i + 1]);
    const unsigned code = (lead & 0x0Fu) << 12 | (next & 0x3Fu) << 6 |
                          (static_cast<unsigned char>(text[i + 2]) & 0x3Fu);
    if ((lead & 0xF0u) == 0xE0u && code >= 0xAC00 && code <= 0xD7A3) return true;
  }
  return false;
}

bool HasWords(const std::string& text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
}

// Every id has a row, each row both forms with the same placeholders, and a Korean form that is
// Korean wherever the English one has words to translate.
TEST(DetailTexts, EveryIdHasBothLanguagesWithTheSamePlaceholders) {
  const auto rows = AllDetailTexts();
  ASSERT_EQ(rows.size(), static_cast<size_t>(DetailId::SerialDeviceFix) + 1);
  for (size_t i = 0; i < rows.size(); ++i) {
    const DetailTexts& row = rows[i];
    SCOPED_TRACE(row.english);
    EXPECT_EQ(static_cast<size_t>(row.id), i);
    EXPECT_FALSE(row.english.empty());
    EXPECT_FALSE(row.korean.empty());
    const Parts english = PartsOf(row.english);
    const Parts korean = PartsOf(row.korean);
    EXPECT_EQ(english.placeholders, korean.placeholders) << row.korean;
    if (HasWords(english.rest)) {
      EXPECT_TRUE(HasHangul(korean.rest)) << row.korean;
    }
  }
}

TEST(DetailText, FillsEachPlaceholderWithItsValueAsItIs) {
  EXPECT_EQ(DetailText(DetailId::PrinterToken, false, {{"token", "\"_W66J\""}, {"model", "7"}}),
            "the printer's model token is \"_W66J\" (model code 7)");
  EXPECT_EQ(DetailText(DetailId::PrinterToken, true, {{"model", "7"}, {"token", "\"_W66J\""}}),
            "프린터의 모델 토큰은 \"_W66J\"입니다(모델 코드 7).");
  // A value is not read for placeholders: a printer's token may hold anything.
  EXPECT_EQ(DetailText(DetailId::FileAndPrinter, false, {{"file", "{printer}"}, {"printer", "p"}}),
            "{printer}; p");
  // A placeholder without a value stays as it is.
  EXPECT_EQ(DetailText(DetailId::PortFailedHint, false, {{"line", "COM3: busy"}}),
            "COM3: busy ({hint})");
  EXPECT_EQ(DetailText(DetailId::FileEmpty, true), "파일이 비어 있습니다.");
}

TEST(GroupedNumber, PutsACommaBetweenEachThreeDigits) {
  const struct {
    uint64_t number;
    std::string text;
  } cases[] = {{0, "0"},        {999, "999"},         {1000, "1,000"},
               {1264, "1,264"}, {524'288, "524,288"}, {16'777'215, "16,777,215"}};
  for (const auto& c : cases) EXPECT_EQ(GroupedNumber(c.number), c.text);
}

// The lines the details are built of read as one sentence in English and as whole sentences in
// Korean, with the numbers, names and the printer's bytes the same in both.
TEST(MessageDetailsFor, BuildsEachLineInTheWindowsLanguage) {
  MessageFacts serialCut;
  serialCut.lastTransfer = {327'687, 100'000, 100'000, PortEnding::PeerHungUp, PortKind::Serial};
  MessageFacts tcpReset;
  tcpReset.lastTransfer = {327'687, 327'687, 2048, PortEnding::PeerReset, PortKind::Tcp, false};
  MessageFacts deviceBusy;
  deviceBusy.portText = "COM3";
  deviceBusy.openFailure = PortOpenFailure{"/dev/ttyS2", "Device or resource busy", "close it"};
  MessageFacts heldElsewhere;
  heldElsewhere.portText = "COM3";
  heldElsewhere.openFailure = PortOpenFailure{"COM3", kHeldElsewhereReason, kHeldElsewhereHint};
  MessageFacts tagged;
  tagged.fileName = "image.bin";
  tagged.fileModel = 12;
  tagged.fileTag = "_BX770";
  tagged.printerToken = "_W66J";
  tagged.printerModel = 7;
  MessageFacts refused;
  refused.fileRefusal = FileRefusal{FileRefusal::Why::NotTaggedNorMarked, 1264, 0};
  MessageFacts badName;
  badName.fileName = "image.hex";
  const MessageFacts none;
  MessageFacts silent;
  silent.exchangeFailure = std::string(kNoAnswerReason);
  const struct {
    MsgId id;
    const MessageFacts& facts;
    std::string english;
    std::string korean;
  } cases[] = {
      {MsgId::FirmwareNotDownloaded, serialCut,
       "wrote 100000 of 327687 bytes to the line; the printer hung up",
       "327687바이트 중 100000바이트를 회선에 썼습니다. 그 뒤 프린터가 연결을 끊었습니다."},
      {MsgId::TransferWriteFailed, tcpReset,
       "the printer reset the connection before taking the whole image; sent 2048 of 327687 "
       "bytes (this system cannot tell how many the printer acknowledged)",
       "프린터가 이미지를 모두 받기 전에 연결을 재설정했습니다. 327687바이트 중 2048바이트를 "
       "보냈습니다(이 시스템에서는 프린터가 수신을 확인한 양을 알 수 없습니다)."},
      {MsgId::PortUnableToConnect, deviceBusy,
       "COM3 is /dev/ttyS2: Device or resource busy (close it)",
       "COM3 포트(/dev/ttyS2): Device or resource busy (close it)"},
      // The link's own words have their Korean form; the system's stay as it gave them.
      {MsgId::PortUnableToConnect, heldElsewhere,
       "COM3: in use by another program (close the program that holds the port)",
       "COM3: 다른 프로그램이 사용 중입니다. (포트를 사용 중인 프로그램을 닫으십시오.)"},
      {MsgId::FirmwareModelMismatch, tagged,
       "file image.bin carries the model tag _BX770 (model code 12); the printer's model token "
       "is \"_W66J\" (model code 7)",
       "image.bin 파일의 모델 태그는 _BX770입니다(모델 코드 12). 프린터의 모델 토큰은 "
       "\"_W66J\"입니다(모델 코드 7)."},
      {MsgId::NoFirmwareFile, refused,
       "it is 1,264 bytes, not the 524,288 of a tagged image, and carries no marker \"Qox\"",
       "파일 크기가 1,264바이트로 모델 태그 이미지의 크기(524,288바이트)가 아니며, 마커 \"Qox\"도 "
       "없습니다."},
      {MsgId::NoFirmwareFile, badName,
       "the name \"image.hex\" ends neither in .bin nor in .fmw after the head of a known model",
       "\"image.hex\" 이름은 .bin으로 끝나지 않고, 알려진 모델의 이름으로 시작하는 .fmw 이름도 "
       "아닙니다."},
      {MsgId::WirelessNoFile, badName,
       "the name \"image.hex\" does not end in .bin, as a module's firmware file's must",
       "\"image.hex\" 이름이 .bin으로 끝나지 않습니다. 모듈 펌웨어 파일의 이름은 .bin으로 "
       "끝나야 합니다."},
      {MsgId::FirstReplyRefused, silent, std::string(kNoAnswerReason),
       "프린터가 연결은 받았지만 3초 안에 응답하지 않았습니다."},
      // No file chosen at all: nothing to add to the system's message.
      {MsgId::NoFirmwareFile, none, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Message(c.id).key);
    EXPECT_EQ(MessageDetailsFor(c.id, c.facts, false), c.english);
    EXPECT_EQ(MessageDetailsFor(c.id, c.facts, true), c.korean);
  }
}

}  // namespace
