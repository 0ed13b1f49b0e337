// The "Ext' Font" job: the printer is asked which font family its firmware takes before the
// operator is asked, since the question names that family; the image goes out as one download
// frame. Every way out gives moved print queues back and ends the wait cursor.
#include "jobs/font_job.h"

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "engine/printer_queries.h"
#include "engine/stop_request.h"
#include "engine/transfer.h"
#include "engine/wait_cursor.h"
#include "fonts/catalogue.h"
#include "fonts/font_payload.h"
#include "fonts/scramble_key.h"
#include "link/download_frame.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "printer/identify_result.h"
#include "util/settings.h"
#include "util/sha256.h"

namespace {

// The question of each font family code 1 to 9; codes 3 and 6 ask the same, for different images.
constexpr std::array<MsgId, 9> kQuestions{
    MsgId::ConfirmBig5Font,        MsgId::ConfirmGb2312Font,   MsgId::ConfirmKoreanFont,
    MsgId::ConfirmKanjiFont,       MsgId::ConfirmKoreanUFont,  MsgId::ConfirmKoreanFont,
    MsgId::ConfirmKorean24ColFont, MsgId::ConfirmGbKoreanFont, MsgId::ConfirmKorean3Font,
};

// "FONT_GB2312 + FONT_KOREAN (1171456 bytes)": what a technician reads in a log.
std::string PayloadText(const FontFamilyEntry& entry, bool scrambled) {
  std::string text(FontImageOf(entry.image).name);
  if (entry.secondImage) text += " + " + std::string(FontImageOf(*entry.secondImage).name);
  text += " (" + std::to_string(entry.payloadSize) + " bytes";
  return text + (scrambled ? ", scrambled)" : ")");
}

// The key for a payload that goes scrambled, or nullopt after the refusal's message: without the
// right key the printer would store garbage, so nothing is sent.
std::optional<FontScrambleKey> ScrambleKey(JobWindow& window) {
  const auto key = ReadFontScrambleKey();
  if (!key) {
    window.Show(MsgId::FontScrambleKeyUnusable, key.failure().reason);
    return std::nullopt;
  }
  if (!key.value()) {
    window.Show(MsgId::FontScrambleKeyMissing);
    return std::nullopt;
  }
  if (!key.value()->warning.empty()) window.host().Diagnostic(key.value()->warning);
  // Without a key the message's details carry these; with one they are still worth a word.
  for (const std::string& line : UnknownSettingLines(SettingFiles())) {
    window.host().Diagnostic(line);
  }
  return key.value()->key;
}

// From the query to the transfer, with the port chosen and the queues moved: the transfer's
// result, or nullopt when nothing was sent. portName: the port list's entry, or the printer's
// address on TCP/IP.
std::optional<int32_t> QueryAskSend(const FontRequest& request, const std::string& portName,
                                    PortLink& link, JobWindow& window, FontDownloadReport& report) {
  const PortChoice& port = request.port;
  const PortConfig config = port.Config(port.Baud(), 0);
  const IdentifyOutcome queried =
      QueryFontCapability(link, {config, kFontJob, request.fileModel, 0, false, 0}, window);
  const std::optional<int32_t> modeBase = ModeBaseOf(queried.answer);
  if (!modeBase) return std::nullopt;
  const int32_t result = *modeBase;
  const int32_t family = queried.fontFamily.value_or(0);
  report.family = family;
  const FontFamilyEntry* entry = FontFamilyEntryOf(family);
  if (entry == nullptr) {
    window.Show(MsgId::FontNotSupported);
    return std::nullopt;
  }
  report.scrambled = FontPayloadScrambled(*entry, window.facts().printerModel);
  // The key is read only for a payload that needs it, and before the question, so that an
  // operator is not asked for a download that cannot go out.
  std::optional<FontScrambleKey> key;
  if (report.scrambled && !(key = ScrambleKey(window))) return std::nullopt;
  window.host().Diagnostic("about to download " + PayloadText(*entry, report.scrambled) + " to " +
                           port.port + (portName != port.port ? " " + portName : "") +
                           " with mode base " + std::to_string(result));
  if (window.Show(kQuestions.at(static_cast<size_t>(family - 1))) != MsgAnswer::Yes) {
    return std::nullopt;
  }
  if (StoppedBeforeSending(link, window.host())) return std::nullopt;
  // The working copy, if any, is released as soon as the transfer is done.
  const FontPayload payload =
      key ? FontPayload::Scrambled(*entry, *key) : FontPayload::Stored(*entry);
  const std::span<const uint8_t> bytes = payload.bytes();
  // With the plain image public, the scrambled bytes in a trace would give the key away.
  std::optional<TraceWithheld> withheld;
  if (key) {
    withheld.emplace(link);
    report.scrambledSha256 = Sha256Hex(bytes);
  }
  // Only the query goes without flow control; the image goes with the flow list's choice.
  return SendImage(link, port.Config(port.Baud(), port.flowControl), portName, kFontJob, result,
                   bytes, window);
}

FontOutcome Finished(FontOutcome outcome, const JobWindow& window) {
  const MessageFacts& facts = window.facts();
  outcome.printer = {facts.printerToken, facts.printerModel, facts.exchangeFailure};
  outcome.transfer = facts.lastTransfer;
  return outcome;
}

}  // namespace

FontOutcome RunFontJob(const FontRequest& request, PortLink& link, JobWindow& window,
                       const QueueMoves& queues) {
  FontOutcome outcome;
  FontDownloadReport& report = outcome.report;
  // The queues are back and the cursor ended before the outcome is shown.
  const std::optional<int32_t> written = [&]() -> std::optional<int32_t> {
    const WaitCursor cursor(window.host());
    const PortChoice& port = request.port;
    // A network printer is reached by its address.
    const std::string portName =
        PortKindOf(port.port) == PortKind::Tcp ? FormatIpAddress(port.address) : port.port;
    const std::optional<ScopedQueueMove> held = queues.Hold(port.port);
    return QueryAskSend(request, portName, link, window, report);
  }();
  if (!written) return Finished(outcome, window);
  const FontFamilyEntry& entry = *FontFamilyEntryOf(report.family);
  report.completed = *written == static_cast<int32_t>(entry.payloadSize + frame::kOverhead);
  window.Show(report.completed ? MsgId::FontCompleted : MsgId::FontNotDownloaded);
  return Finished(outcome, window);
}
