// The details beside the system's messages: the system's boxes name no device, file or count, and
// a technician at a printer that refused an image, or would not answer, needs them to act.
#include "engine/message_details.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <string>

#include "engine/file_refusal.h"
#include "engine/job_window.h"
#include "engine/model_tag_scan.h"
#include "fonts/scramble_key.h"
#include "link/peer_watch.h"
#include "link/port_link.h"
#include "printer/identify.h"
#include "printer/model_rules.h"
#include "util/printable_text.h"

namespace {

// The Korean sentences end with a full stop, so that one that follows another reads as Korean
// prose; the English ones are clauses a semicolon joins, as they always were.
constexpr std::array kDetailTexts{
    DetailTexts{DetailId::PortFailed, "{port}: {reason}", "{port}: {reason}"},
    DetailTexts{DetailId::PortDeviceFailed, "{port} is {device}: {reason}",
                "{port} 포트({device}): {reason}"},
    DetailTexts{DetailId::PortFailedHint, "{line} ({hint})", "{line} ({hint})"},
    DetailTexts{DetailId::FileNone, "(none)", "(없음)"},
    DetailTexts{DetailId::FileIsModule,
                "file {file} is {module} module firmware (model code {model})",
                "{file} 파일은 {module} 모듈 펌웨어입니다(모델 코드 {model})."},
    DetailTexts{DetailId::FileMarked,
                "file {file} carries the marker {marker} (model code {model})",
                "{file} 파일에는 마커 {marker}가 있습니다(모델 코드 {model})."},
    DetailTexts{DetailId::FileNoTag, "file {file} carries no model tag (model code {model})",
                "{file} 파일에는 모델 태그가 없습니다(모델 코드 {model})."},
    DetailTexts{DetailId::FileTag, "file {file} carries the model tag {tag} (model code {model})",
                "{file} 파일의 모델 태그는 {tag}입니다(모델 코드 {model})."},
    DetailTexts{DetailId::PrinterNotAsked, "the printer was not asked",
                "프린터에는 아직 확인하지 않았습니다."},
    DetailTexts{DetailId::PrinterToken, "the printer's model token is {token} (model code {model})",
                "프린터의 모델 토큰은 {token}입니다(모델 코드 {model})."},
    DetailTexts{DetailId::FileAndPrinter, "{file}; {printer}", "{file} {printer}"},
    DetailTexts{DetailId::WirelessNoModule,
                "file {file} is {module} module firmware; the printer (model token {token}) has no "
                "wireless module the tool can load (Bluetooth or WiFi)",
                "{file} 파일은 {module} 모듈 펌웨어입니다. 프린터(모델 토큰 {token})에는 이 도구로 "
                "펌웨어를 다운로드할 수 있는 무선 모듈(Bluetooth 또는 WiFi)이 없습니다."},
    DetailTexts{DetailId::WirelessOtherModule,
                "file {file} is {module} module firmware; the printer (model token {token}) has a "
                "{printerModule} module",
                "{file} 파일은 {module} 모듈 펌웨어이지만, 프린터(모델 토큰 {token})에는 "
                "{printerModule} 모듈이 있습니다."},
    DetailTexts{DetailId::WirelessNotChosenAsModule,
                "file {file} was chosen as printer firmware (model code {model}), not as Bluetooth "
                "or WiFi module firmware",
                "{file} 파일은 Bluetooth나 WiFi 모듈 펌웨어가 아니라 프린터 펌웨어(모델 코드 "
                "{model})로 선택되었습니다."},
    DetailTexts{DetailId::WirelessNameRefused,
                "the name {file} does not end in .bin, as a module's firmware file's must",
                "{file} 이름이 .bin으로 끝나지 않습니다. 모듈 펌웨어 파일의 이름은 .bin으로 "
                "끝나야 합니다."},
    DetailTexts{DetailId::FirmwareNameRefused,
                "the name {file} ends neither in .bin nor in .fmw after the head of a known model",
                "{file} 이름은 .bin으로 끝나지 않고, 알려진 모델의 이름으로 시작하는 .fmw 이름도 "
                "아닙니다."},
    DetailTexts{DetailId::FontNoFamily,
                "the printer's model token is {token} (model code {model}): no font family of the "
                "tool's is offered for it",
                "프린터의 모델 토큰은 {token}입니다(모델 코드 {model}). 이 프린터에 맞는 폰트는 "
                "이 도구에 없습니다."},
    DetailTexts{DetailId::WroteToLine, "wrote {taken} of {total} bytes to the line",
                "{total}바이트 중 {taken}바이트를 회선에 썼습니다."},
    DetailTexts{DetailId::PrinterTook, "the printer took {taken} of {total} bytes",
                "프린터가 {total}바이트 중 {taken}바이트를 받았습니다."},
    DetailTexts{DetailId::SentUncounted,
                "sent {taken} of {total} bytes (this system cannot tell how many the printer "
                "acknowledged)",
                "{total}바이트 중 {taken}바이트를 보냈습니다(이 시스템에서는 프린터가 수신을 "
                "확인한 양을 알 수 없습니다)."},
    DetailTexts{DetailId::PrinterAcknowledged, "the printer acknowledged {taken} of {total} bytes",
                "프린터가 {total}바이트 중 {taken}바이트의 수신을 확인했습니다."},
    // Who the clause after a count speaks of: a serial line's count names no printer for "it" to
    // refer to. Korean names the printer either way.
    DetailTexts{DetailId::SubjectPrinter, "the printer", "프린터"},
    DetailTexts{DetailId::SubjectIt, "it", "프린터"},
    DetailTexts{DetailId::HungUp, "{counts}; {printer} hung up",
                "{counts} 그 뒤 {printer}가 연결을 끊었습니다."},
    DetailTexts{DetailId::WriteTimedOut,
                "{counts}; {printer} took nothing within the write time-out",
                "{counts} 그 뒤 {printer}가 쓰기 제한 시간 안에 아무것도 받지 않았습니다."},
    DetailTexts{DetailId::StoppedAnswering,
                "{counts}; {printer} stopped answering (nothing acknowledged for {seconds} s: "
                "unplugged, switched off or out of reach)",
                "{counts} 그 뒤 {printer}의 응답이 끊겼습니다({seconds}초 동안 수신 확인 없음: "
                "케이블 분리, 전원 꺼짐 또는 연결 범위 밖)."},
    DetailTexts{DetailId::TookNothing,
                "{counts}; {printer} answered but took nothing for {seconds} s",
                "{counts} 그 뒤 {printer}가 응답은 했지만 {seconds}초 동안 아무것도 받지 "
                "않았습니다."},
    DetailTexts{DetailId::ResetUncounted,
                "the printer reset the connection before taking the whole image; {counts}",
                "프린터가 이미지를 모두 받기 전에 연결을 재설정했습니다. {counts}"},
    DetailTexts{DetailId::ResetAcknowledged,
                "the printer reset the connection before taking the whole image; it acknowledged "
                "{taken} of {total} bytes",
                "프린터가 이미지를 모두 받기 전에 연결을 재설정했습니다. {total}바이트 중 "
                "{taken}바이트의 수신을 확인했습니다."},
    DetailTexts{
        DetailId::NoEndSeen,
        "{counts}; the printer neither closed the connection nor reset it within {seconds} s "
        "after the last byte, so nothing shows that it read them all",
        "{counts} 마지막 바이트 뒤 {seconds}초 안에 프린터가 연결을 닫지도 재설정하지도 "
        "않아, 모두 읽었는지 알 수 없습니다."},
    DetailTexts{DetailId::FileUnreadable, "{path}: {why}", "{path}: {why}"},
    DetailTexts{DetailId::FileEmpty, "the file is empty", "파일이 비어 있습니다."},
    DetailTexts{DetailId::FileNotTaggedNorMarked,
                "it is {size} bytes, not the {tagged} of a tagged image, and carries no marker "
                "{marker}",
                "파일 크기가 {size}바이트로 모델 태그 이미지의 크기({tagged}바이트)가 아니며, 마커 "
                "{marker}도 없습니다."},
    DetailTexts{DetailId::FileNoKnownTag, "no known model tag", "알려진 모델 태그가 없습니다."},
    DetailTexts{DetailId::FileModelNotSent, "the firmware job sends nothing for model code {model}",
                "펌웨어 작업은 모델 코드 {model}의 파일을 보내지 않습니다."},
    DetailTexts{DetailId::ScrambleKeyNotFound,
                "no {setting} line in {files}, and {variable} is not set",
                "{files}에 {setting} 줄이 없고, {variable}도 설정되어 있지 않습니다."},
    DetailTexts{DetailId::FilesOr, "{files} or {file}", "{files} 또는 {file}"},
    DetailTexts{DetailId::ScrambleKeyUnknownLine, "{line}; {unknown}", "{line} {unknown}"},
    // Why an exchange with the printer failed, in the words the exchanges give it.
    DetailTexts{DetailId::IdentifyNotWritten, kIdentifyNotWrittenReason,
                "식별 명령을 프린터에 보내지 못했습니다."},
    DetailTexts{DetailId::NoAnswer, kNoAnswerReason,
                "프린터가 연결은 받았지만 3초 안에 응답하지 않았습니다."},
    DetailTexts{DetailId::ClosedWithoutAnswer, kClosedWithoutAnswerReason,
                "프린터가 식별 명령에 응답하지 않고 연결을 닫았습니다."},
    DetailTexts{DetailId::FirstReplyNotReady, kFirstReplyNotReadyReason,
                "프린터의 첫 응답이 준비 완료를 알리는 형식이 아닙니다."},
    DetailTexts{DetailId::NoModelAnswer, kNoModelAnswerReason,
                "프린터가 모델 조회에 응답하지 않았습니다."},
    DetailTexts{DetailId::ProbeNotWritten, kProbeNotWrittenReason,
                "무선 모듈 확인 명령을 프린터에 보내지 못했습니다."},
    DetailTexts{DetailId::NoMarkerAnswer, kNoMarkerAnswerReason,
                "프린터가 마커 조회에 응답하지 않았습니다."},
    // Why FILE OPEN took no file; the system's own reasons (a file that cannot be opened or read)
    // stay as it words them.
    DetailTexts{DetailId::FileIsFolder, "it is a folder", "폴더입니다."},
    DetailTexts{DetailId::FileNotRegular, "it is not a regular file", "일반 파일이 아닙니다."},
    DetailTexts{DetailId::FileTooLong, "it is longer than {limit} bytes",
                "파일이 {limit}바이트보다 깁니다."},
    DetailTexts{DetailId::FileChanged, "the file changed while it was read",
                "파일을 읽는 동안 파일이 바뀌었습니다."},
    // Why a port did not open and what fixes it, in the link's own words; the operating system's
    // reasons stay as it words them.
    DetailTexts{DetailId::HeldElsewhere, kHeldElsewhereReason, "다른 프로그램이 사용 중입니다."},
    DetailTexts{DetailId::HeldElsewhereFix, kHeldElsewhereHint,
                "포트를 사용 중인 프로그램을 닫으십시오."},
    DetailTexts{DetailId::NoSuchDevice, kNoSuchDeviceReason, "그런 장치가 없습니다."},
    DetailTexts{DetailId::NoSuchDeviceFix, kNoSuchDeviceHint,
                "케이블과 이 컴퓨터에 포트가 있는지 확인하십시오."},
    DetailTexts{DetailId::NotAPort, kNotAPortReason, "이 컴퓨터의 포트가 아닙니다."},
    DetailTexts{DetailId::NotAPortFix, kNotAPortHint,
                "COM1~COM256 또는 LPT1~LPT3 중에서 선택하십시오."},
    DetailTexts{DetailId::HeldByAnotherRunFix, kHeldByAnotherRunHint,
                "그 실행이 끝날 때까지 포트를 사용합니다."},
    DetailTexts{DetailId::PrinterUnreachedFix, kPrinterUnreachedHint,
                "프린터의 IP 주소, 전원이 켜져 있는지, 이 네트워크에 연결되어 있는지 "
                "확인하십시오."},
    DetailTexts{DetailId::RefusedPathFix, kRefusedPathHint,
                "root로 실행할 때는 /dev나 /dev/serial/by-id처럼 root만 바꿀 수 있는 폴더에 있는 "
                "root 소유의 장치를 지정하십시오."},
    DetailTexts{DetailId::RefusedVariableFix, kRefusedVariableHint,
                "root로 실행할 때는 /dev나 /dev/serial/by-id처럼 root만 바꿀 수 있는 폴더에 있는 "
                "root 소유의 장치를 지정하거나, 변수를 지우십시오."},
    DetailTexts{DetailId::SerialDeviceFix, kSerialDeviceHint,
                "/dev/ttyUSB0이나 그 /dev/serial/by-id/ 이름처럼 직렬 장치 자체를 지정하십시오."},
};

constexpr bool RowsFollowIds() {
  for (size_t i = 0; i < kDetailTexts.size(); ++i) {
    if (static_cast<size_t>(kDetailTexts[i].id) != i) return false;
  }
  return true;
}
static_assert(RowsFollowIds(), "rows must be in DetailId order");

// The printer's own bytes, which may hold anything: escaped, so that the line stays one line.
std::string Quoted(const std::string& text) {
  return "\"" + PrintableText(text) + "\"";
}

std::string Seconds(std::chrono::milliseconds time) {
  return std::to_string(time.count() / 1000);
}

// How far a transfer got, in what the port can tell: a connection's printer acknowledges what it
// took, a serial line only takes what is written to it, and a USB or parallel printer's driver
// takes what the printer does.
std::string TransferCounts(const TransferReport& transfer, bool korean) {
  const std::initializer_list<DetailValue> counts{{"taken", std::to_string(transfer.taken)},
                                                  {"total", std::to_string(transfer.total)}};
  if (transfer.port == PortKind::Serial) return DetailText(DetailId::WroteToLine, korean, counts);
  if (transfer.port != PortKind::Tcp) return DetailText(DetailId::PrinterTook, korean, counts);
  if (!transfer.takenCounted) return DetailText(DetailId::SentUncounted, korean, counts);
  return DetailText(DetailId::PrinterAcknowledged, korean, counts);
}

std::string TransferDetails(const TransferReport& transfer, bool korean) {
  const std::string counts = TransferCounts(transfer, korean);
  const std::string printer = DetailText(
      transfer.port == PortKind::Serial ? DetailId::SubjectPrinter : DetailId::SubjectIt, korean);
  const auto ending = [&](DetailId id, std::string seconds = {}) {
    return DetailText(id, korean,
                      {{"counts", counts}, {"printer", printer}, {"seconds", std::move(seconds)}});
  };
  switch (transfer.end) {
    case PortEnding::PeerHungUp:
      return ending(DetailId::HungUp);
    case PortEnding::WriteTimedOut:
      return ending(DetailId::WriteTimedOut);
    case PortEnding::PeerGone:
      return ending(DetailId::StoppedAnswering, Seconds(kPeerUnanswered));
    case PortEnding::PeerWedged:
      return ending(DetailId::TookNothing, Seconds(kPeerWedged));
    case PortEnding::PeerReset:
      if (!transfer.takenCounted) return ending(DetailId::ResetUncounted);
      return DetailText(
          DetailId::ResetAcknowledged, korean,
          {{"taken", std::to_string(transfer.taken)}, {"total", std::to_string(transfer.total)}});
    case PortEnding::NoEndSeen:
      return ending(DetailId::NoEndSeen, Seconds(kPeerWedged));
    case PortEnding::Closed:
    case PortEnding::PrinterClosed:
    case PortEnding::PrinterKeptOpen:
      break;
  }
  return counts;
}

// Words a lower layer gave in English, in the window's language when they are one of ids' texts;
// any other (the operating system's reason, a hint that names a group) stays as it is.
std::string WordsOf(const std::string& words, bool korean, std::initializer_list<DetailId> ids) {
  for (const DetailId id : ids) {
    if (kDetailTexts[static_cast<size_t>(id)].english == words) return DetailText(id, korean);
  }
  return words;
}

// The link's own words for a port that did not open, and their fixes.
std::string LinkWords(const std::string& words, bool korean) {
  return WordsOf(
      words, korean,
      {DetailId::HeldElsewhere, DetailId::HeldElsewhereFix, DetailId::NoSuchDevice,
       DetailId::NoSuchDeviceFix, DetailId::NotAPort, DetailId::NotAPortFix,
       DetailId::HeldByAnotherRunFix, DetailId::PrinterUnreachedFix, DetailId::RefusedPathFix,
       DetailId::RefusedVariableFix, DetailId::SerialDeviceFix});
}

std::string PortDetails(const MessageFacts& facts, bool korean) {
  const std::optional<PortOpenFailure>& failure = facts.openFailure;
  if (!failure) return {};
  // USB's failure names no device but the port itself: "USB is USB" says nothing.
  const bool device = !failure->device.empty() && failure->device != facts.portText;
  std::string line = DetailText(device ? DetailId::PortDeviceFailed : DetailId::PortFailed, korean,
                                {{"port", facts.portText},
                                 {"device", failure->device},
                                 {"reason", LinkWords(failure->reason, korean)}});
  if (failure->hint.empty()) return line;
  return DetailText(DetailId::PortFailedHint, korean,
                    {{"line", std::move(line)}, {"hint", LinkWords(failure->hint, korean)}});
}

std::string FileName(const MessageFacts& facts, bool korean) {
  if (facts.fileName.empty()) return DetailText(DetailId::FileNone, korean);
  return PrintableText(facts.fileName);
}

std::string ModuleWord(int model) {
  return std::string(ModuleName(model));
}

// The file's model beside the printer's, for a refusal by the model rules.
std::string ModelsDetails(const MessageFacts& facts, bool korean) {
  const std::string model = std::to_string(facts.fileModel);
  const std::string file = FileName(facts, korean);
  std::string fileLine;
  if (IsModuleModel(facts.fileModel)) {
    fileLine =
        DetailText(DetailId::FileIsModule, korean,
                   {{"file", file}, {"module", ModuleWord(facts.fileModel)}, {"model", model}});
  } else if (facts.fileKind == kMarkedFileKind) {
    fileLine = DetailText(DetailId::FileMarked, korean,
                          {{"file", file}, {"marker", std::string(kFileMarker)}, {"model", model}});
  } else if (facts.fileTag.empty()) {
    fileLine = DetailText(DetailId::FileNoTag, korean, {{"file", file}, {"model", model}});
  } else {
    fileLine = DetailText(DetailId::FileTag, korean,
                          {{"file", file}, {"tag", facts.fileTag}, {"model", model}});
  }
  const std::string printerLine = facts.printerToken.empty()
                                      ? DetailText(DetailId::PrinterNotAsked, korean)
                                      : DetailText(DetailId::PrinterToken, korean,
                                                   {{"token", Quoted(facts.printerToken)},
                                                    {"model", std::to_string(facts.printerModel)}});
  return DetailText(DetailId::FileAndPrinter, korean,
                    {{"file", fileLine}, {"printer", printerLine}});
}

// Why the last exchange failed: the exchange's own words, or their Korean form; a reason that
// carries the system's words (the port that did not open) stays as it is.
std::string ExchangeDetails(const std::string& reason, bool korean) {
  return WordsOf(reason, korean,
                 {DetailId::IdentifyNotWritten, DetailId::NoAnswer, DetailId::ClosedWithoutAnswer,
                  DetailId::FirstReplyNotReady, DetailId::NoModelAnswer, DetailId::ProbeNotWritten,
                  DetailId::NoMarkerAnswer});
}

// Where the font scramble key was looked for; the lines that name no setting are the settings
// reader's own.
std::string ScrambleKeyDetails(bool korean) {
  const ScrambleKeySearch search = FontScrambleKeySearch();
  std::string files;
  for (const std::string& file : search.files) {
    files = files.empty()
                ? file
                : DetailText(DetailId::FilesOr, korean, {{"files", files}, {"file", file}});
  }
  std::string line =
      DetailText(DetailId::ScrambleKeyNotFound, korean,
                 {{"setting", search.setting}, {"files", files}, {"variable", search.variable}});
  for (const std::string& unknown : search.unknownLines) {
    line = DetailText(DetailId::ScrambleKeyUnknownLine, korean,
                      {{"line", std::move(line)}, {"unknown", unknown}});
  }
  return line;
}

// Why a job found no file to send: FILE OPEN's reason for the file it rejected, or the job's own
// rule for the name of one it took (a job shows its no-file message with a name only for that).
std::string NoFileDetails(const MessageFacts& facts, bool korean, DetailId nameRule) {
  if (facts.fileRefusal) return FileRefusalText(*facts.fileRefusal, korean);
  if (facts.fileName.empty()) return {};
  return DetailText(nameRule, korean, {{"file", Quoted(facts.fileName)}});
}

}  // namespace

std::span<const DetailTexts> AllDetailTexts() {
  return kDetailTexts;
}

std::string DetailText(DetailId id, bool korean, std::initializer_list<DetailValue> values) {
  const DetailTexts& row = kDetailTexts[static_cast<size_t>(id)];
  const std::string_view form = korean ? row.korean : row.english;
  std::string text;
  size_t at = 0;
  while (at < form.size()) {
    const size_t open = form.find('{', at);
    const size_t close = open == std::string_view::npos ? open : form.find('}', open);
    if (close == std::string_view::npos) break;
    text += form.substr(at, open - at);
    const std::string_view name = form.substr(open + 1, close - open - 1);
    const auto* value = std::find_if(values.begin(), values.end(),
                                     [name](const DetailValue& v) { return v.name == name; });
    text += value != values.end() ? std::string_view(value->value)
                                  : form.substr(open, close - open + 1);
    at = close + 1;
  }
  if (at < form.size()) text += form.substr(at);
  return text;
}

std::string GroupedNumber(uint64_t number) {
  std::string digits = std::to_string(number);
  for (size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, ",");
  return digits;
}

std::string MessageDetailsFor(MsgId id, const MessageFacts& facts, bool korean) {
  switch (id) {
    case MsgId::PortUnableToConnect:
    case MsgId::ProbePortUnableToConnect:
    case MsgId::TransferPortUnableToConnect:
    case MsgId::PatternPortUnableToConnect:
      return PortDetails(facts, korean);
    case MsgId::NoFirmwareFile:
      return NoFileDetails(facts, korean, DetailId::FirmwareNameRefused);
    case MsgId::WirelessNoFile:
      return NoFileDetails(facts, korean, DetailId::WirelessNameRefused);
    case MsgId::WirelessNotModuleFile:
      return DetailText(
          DetailId::WirelessNotChosenAsModule, korean,
          {{"file", FileName(facts, korean)}, {"model", std::to_string(facts.fileModel)}});
    // A technician knows modules by name; their codes are the tool's own.
    // The job takes module files only, and the mismatch is shown once the module is found.
    case MsgId::WirelessPrinterUnsupported:
      return DetailText(DetailId::WirelessNoModule, korean,
                        {{"file", PrintableText(facts.fileName)},
                         {"module", ModuleWord(facts.fileModel)},
                         {"token", Quoted(facts.printerToken)}});
    case MsgId::WirelessModuleMismatch:
      return DetailText(DetailId::WirelessOtherModule, korean,
                        {{"file", PrintableText(facts.fileName)},
                         {"module", ModuleWord(facts.fileModel)},
                         {"token", Quoted(facts.printerToken)},
                         {"printerModule", ModuleWord(facts.printerModel)}});
    case MsgId::FirmwareModelMismatch:
    case MsgId::FirmwareNotSupported:
    case MsgId::FontPrinterUnsupported:
      return ModelsDetails(facts, korean);
    case MsgId::FontScrambleKeyMissing:
      return ScrambleKeyDetails(korean);
    // The system's numbered communication error tells the step, not what the printer did.
    case MsgId::IdentifyNotWritten:
    case MsgId::FirstReplyRefused:
    case MsgId::NoModelReply:
      return ExchangeDetails(facts.exchangeFailure, korean);
    case MsgId::FontNotSupported:
      if (facts.printerToken.empty()) return {};
      return DetailText(
          DetailId::FontNoFamily, korean,
          {{"token", Quoted(facts.printerToken)}, {"model", std::to_string(facts.printerModel)}});
    case MsgId::TransferWriteFailed:
    case MsgId::FirmwareNotDownloaded:
    case MsgId::WirelessNotDownloaded:
    case MsgId::FontNotDownloaded:
      return TransferDetails(facts.lastTransfer, korean);
    case MsgId::FileOpenFailed:
      return facts.filePath;
    default:
      return {};
  }
}

MsgAnswer ShowMessageOn(WindowHost& host, bool korean, MsgId id, std::string_view systemText,
                        const std::string& details) {
  const MessagePair& message = Message(id);
  std::string text(korean ? message.korean : message.english);
  text += systemText;
  if (message.caption.empty()) return host.AppMessageBox(text, message.style, details);
  return host.MessageBox(text, std::string(message.caption), message.style, details);
}
