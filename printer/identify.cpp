// Each exchange reads like the printer's side of the conversation.
#include "printer/identify.h"

#include <algorithm>
#include <array>
#include <optional>

#include "printer/identify_result.h"
#include "printer/printer_commands.h"

namespace {

using Buffer = std::array<uint8_t, printer_wire::kReplyBufferSize>;

template <size_t N>
int32_t Write(const std::array<uint8_t, N>& command) {
  return PortWrite(command.data(), static_cast<int32_t>(N));
}

// Only silence (0) is asked again; a failed read counts as a reply.
int32_t ReadOnceMore(Buffer& buffer, int32_t capacity) {
  const int32_t count = PortRead(buffer.data(), capacity);
  return count != 0 ? count : PortRead(buffer.data(), capacity);
}

Failure<> NotOpened() {
  std::string reason = "the port did not open";
  if (const PortOpenFailure* failure = PortLastOpenFailure(); failure != nullptr) {
    if (!failure->device.empty()) reason += ": " + failure->device;
    reason += ": " + failure->reason;
  }
  return {kPortNotOpened, reason};
}

}  // namespace

Result<std::string> QueryModelToken(const PortConfig& config) {
  if (!PortOpenWithOneRetry(config)) return NotOpened();
  return ModelTokenOnOpenLink();
}

Result<std::string> ModelTokenOnOpenLink() {
  if (Write(printer_wire::kIdentify) <= 0) {
    PortClose();
    return Failure<>{kCommandNotWritten, "the identify command was not written"};
  }
  Buffer buffer{};
  const int32_t first = PortRead(buffer.data(), printer_wire::kFirstReplySize);
  FirstReply verdict = ClassifyFirstReply(first, std::span<const uint8_t, 4>(buffer.data(), 4));
  if (verdict == FirstReply::AcceptedUnlessExtraReadFails) {
    verdict = PortRead(buffer.data(), 1) < 0 ? FirstReply::Refused : FirstReply::Accepted;
  }
  if (verdict != FirstReply::Accepted) {
    PortClose();
    if (first <= 0) return Failure<>{kFirstReplyRefused, std::string(kNoAnswerReason)};
    return Failure<>{kFirstReplyRefused, "the printer's first reply is not one of the ready forms"};
  }
  (void)Write(printer_wire::kModelQuery);
  const int32_t count = ReadOnceMore(buffer, printer_wire::kModelReplySize);
  PortClose();
  if (count == 0) return Failure<>{kNoModelReply, "the printer did not answer the model query"};
  // Only what this reply delivered: the first reply's bytes must not pass for a model.
  return ModelToken(ReceivedBytes(buffer, count));
}

Result<ProbeReply> QueryModule(const PortConfig& config, std::span<const uint8_t> probe,
                               int32_t replySize, std::span<const uint8_t> afterReply) {
  if (!PortOpenWithOneRetry(config)) return NotOpened();
  if (PortWrite(probe.data(), static_cast<int32_t>(probe.size())) <= 0) {
    PortClose();
    return Failure<>{kCommandNotWritten, "the module probe was not written"};
  }
  Buffer buffer{};
  ProbeReply reply;
  reply.count = PortRead(buffer.data(), replySize);
  if (!afterReply.empty()) {
    (void)PortWrite(afterReply.data(), static_cast<int32_t>(afterReply.size()));
  }
  PortClose();
  const std::span<const uint8_t> received = ReceivedBytes(buffer, reply.count);
  reply.bytes.assign(received.begin(), received.end());
  return reply;
}

Result<MarkedReply> QueryMarkedPrinter(const PortConfig& config, int64_t fileLength) {
  if (!PortOpenWithOneRetry(config)) return NotOpened();
  (void)Write(printer_wire::kMarkerQuery);
  Buffer buffer{};
  const int32_t count = ReadOnceMore(buffer, printer_wire::kModelReplySize);
  if (count == 0) {
    PortClose();
    return Failure<>{kNoModelReply, "the printer did not answer the marker query"};
  }
  MarkedReply reply;
  reply.token = ModelToken(ReceivedBytes(buffer, count));
  if (reply.token.find(kFileMarker) == std::string::npos) return reply;
  // A length the announcement cannot carry would announce a wrong image size, and no image can
  // follow.
  const auto announcement = LengthAnnouncement(fileLength);
  if (!announcement) {
    PortClose();
    reply.exchange = MarkedExchange::NoLengthToAnnounce;
    return reply;
  }
  (void)PortWrite(announcement->data(), static_cast<int32_t>(announcement->size()));
  if (PortRead(buffer.data(), printer_wire::kModelReplySize) != printer_wire::kLengthAnswerSize) {
    reply.exchange = MarkedExchange::LengthRefused;
    return reply;
  }
  (void)Write(printer_wire::kMarkerStart);
  reply.exchange = MarkedExchange::Started;
  return reply;
}

Result<int32_t> PrintTestPattern(const PortConfig& config, bool selfMenu) {
  if (!PortOpenWithOneRetry(config)) return NotOpened();
  int32_t written = std::max(0, Write(printer_wire::kPattern));
  written += std::max(
      0, selfMenu ? Write(printer_wire::kPatternSelfMenu) : Write(printer_wire::kPatternCut));
  // A network printer that hung up still let the first write into its kernel's hands; only
  // what it acknowledged reached it.
  const int32_t taken = written - PortDrain();
  PortClose();
  return std::max(0, taken);
}
