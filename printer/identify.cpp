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
int32_t Write(PortLink& link, const std::array<uint8_t, N>& command) {
  // N comes from the array's type, so the count sent cannot differ from the command's length.
  return link.Write(command.data(), static_cast<int32_t>(N));
}

// Only silence (0) is asked again; a failed read counts as a reply.
int32_t ReadOnceMore(PortLink& link, Buffer& buffer, int32_t capacity) {
  const int32_t count = link.Read(buffer.data(), capacity);
  // The second result is returned as it is, so a 0 from here means two silent reads.
  return count != 0 ? count : link.Read(buffer.data(), capacity);
}

// Builds the reason from what the link recorded, as "the port did not open: device: reason". An
// empty device is left out, and with no recorded failure the bare sentence stands.
Failure<ExchangeFailure> NotOpened(const PortLink& link) {
  std::string reason = "the port did not open";
  if (const PortOpenFailure* failure = link.LastOpenFailure(); failure != nullptr) {
    if (!failure->device.empty()) reason += ": " + failure->device;
    reason += ": " + failure->reason;
  }
  return {ExchangeFailure::kPortNotOpened, reason};
}

}  // namespace

Result<std::string, ExchangeFailure> QueryModelToken(PortLink& link, const PortConfig& config) {
  if (!link.OpenWithOneRetry(config)) return NotOpened(link);
  return ModelTokenOnOpenLink(link);
}

Result<std::string, ExchangeFailure> ModelTokenOnOpenLink(PortLink& link) {
  // A write of 0 bytes fails like a negative one, since no answer could follow; a short write goes
  // on to the read.
  if (Write(link, printer_wire::kIdentify) <= 0) {
    link.Close();
    return Failure<ExchangeFailure>{ExchangeFailure::kCommandNotWritten,
                                    std::string(kIdentifyNotWrittenReason)};
  }
  // Zero-filled, so the four bytes handed to ClassifyFirstReply are defined even when fewer
  // arrived; first tells how many are real.
  Buffer buffer{};
  const int32_t first = link.Read(buffer.data(), printer_wire::kFirstReplySize);
  FirstReply verdict = ClassifyFirstReply(first, std::span<const uint8_t, 4>(buffer.data(), 4));
  if (verdict == FirstReply::AcceptedUnlessExtraReadFails) {
    // Only a negative result refuses. Silence (0) or one more byte both accept, and the byte
    // itself is not looked at.
    verdict = link.Read(buffer.data(), 1) < 0 ? FirstReply::Refused : FirstReply::Accepted;
  }
  if (verdict != FirstReply::Accepted) {
    // A connection the printer closed ends the read as soon as it comes: no answer is then
    // waited for, and saying it gave none within the read window would send the technician the
    // wrong way.
    const bool closed = link.EndingSoFar() == PortEnding::PeerHungUp;
    link.Close();
    // The three refusals share one code and differ in their reason: closed without a byte, silent,
    // or bytes that were not accepted. A printer that answered and then closed falls under the
    // last, because first is above 0.
    if (first <= 0 && closed) {
      return Failure<ExchangeFailure>{ExchangeFailure::kFirstReplyRefused,
                                      std::string(kClosedWithoutAnswerReason)};
    }
    if (first <= 0)
      return Failure<ExchangeFailure>{ExchangeFailure::kFirstReplyRefused,
                                      std::string(kNoAnswerReason)};
    return Failure<ExchangeFailure>{ExchangeFailure::kFirstReplyRefused,
                                    std::string(kFirstReplyNotReadyReason)};
  }
  (void)Write(link, printer_wire::kModelQuery);
  // The query's write result is dropped because a query that did not get out shows up here as
  // silence.
  const int32_t count = ReadOnceMore(link, buffer, printer_wire::kModelReplySize);
  link.Close();
  // Only 0 fails. A negative count goes on to ReceivedBytes, in line with ReadOnceMore taking a
  // failed read for a reply.
  if (count == 0)
    return Failure<ExchangeFailure>{ExchangeFailure::kNoModelReply,
                                    std::string(kNoModelAnswerReason)};
  // Only what this reply delivered: the first reply's bytes must not pass for a model.
  return ModelToken(ReceivedBytes(buffer, count));
}

Result<ProbeReply, ExchangeFailure> QueryModule(PortLink& link, const PortConfig& config,
                                                std::span<const uint8_t> probe, int32_t replySize,
                                                std::span<const uint8_t> afterReply) {
  if (!link.OpenWithOneRetry(config)) return NotOpened(link);
  if (link.Write(probe.data(), static_cast<int32_t>(probe.size())) <= 0) {
    link.Close();
    return Failure<ExchangeFailure>{ExchangeFailure::kCommandNotWritten,
                                    std::string(kProbeNotWrittenReason)};
  }
  Buffer buffer{};
  ProbeReply reply;
  // replySize must be at most kReplyBufferSize, the size of the buffer. The count is kept as read,
  // so the caller can tell a silent module (0) from a failed read (negative).
  reply.count = link.Read(buffer.data(), replySize);
  // Sent whatever the read returned, silence included. Its own result is dropped, as the reply is
  // already in hand.
  if (!afterReply.empty()) {
    (void)link.Write(afterReply.data(), static_cast<int32_t>(afterReply.size()));
  }
  link.Close();
  const std::span<const uint8_t> received = ReceivedBytes(buffer, reply.count);
  reply.bytes.assign(received.begin(), received.end());
  return reply;
}

Result<MarkedReply, ExchangeFailure> QueryMarkedPrinter(PortLink& link, const PortConfig& config,
                                                        int64_t fileLength) {
  if (!link.OpenWithOneRetry(config)) return NotOpened(link);
  (void)Write(link, printer_wire::kMarkerQuery);
  Buffer buffer{};
  const int32_t count = ReadOnceMore(link, buffer, printer_wire::kModelReplySize);
  if (count == 0) {
    link.Close();
    return Failure<ExchangeFailure>{ExchangeFailure::kNoModelReply,
                                    std::string(kNoMarkerAnswerReason)};
  }
  MarkedReply reply;
  reply.token = ModelToken(ReceivedBytes(buffer, count));
  // Returns with exchange at its default, NoMarker, and the link still open, so closing it falls
  // to the caller.
  if (reply.token.find(kFileMarker) == std::string::npos) return reply;
  // A length the announcement cannot carry would announce a wrong image size, and no image can
  // follow.
  const auto announcement = LengthAnnouncement(fileLength);
  // Tested before anything is written, so the printer is not left waiting for an image.
  if (!announcement) {
    link.Close();
    reply.exchange = MarkedExchange::NoLengthToAnnounce;
    return reply;
  }
  (void)link.Write(announcement->data(), static_cast<int32_t>(announcement->size()));
  // The number of bytes decides, not their content. Silence, a failed read and an answer of
  // another length all count as LengthRefused, and this read is not repeated.
  if (link.Read(buffer.data(), printer_wire::kModelReplySize) != printer_wire::kLengthAnswerSize) {
    reply.exchange = MarkedExchange::LengthRefused;
    return reply;
  }
  (void)Write(link, printer_wire::kMarkerStart);
  reply.exchange = MarkedExchange::Started;
  return reply;
}

Result<int32_t, ExchangeFailure> PrintTestPattern(PortLink& link, const PortConfig& config,
                                                  bool selfMenu) {
  if (!link.OpenWithOneRetry(config)) return NotOpened(link);
  // A failed write counts as 0, so that it does not lower the sum: -1 followed by 5 gives 5, not
  // 4.
  int32_t written = std::max(0, Write(link, printer_wire::kPattern));
  written += std::max(0, selfMenu ? Write(link, printer_wire::kPatternSelfMenu)
                                  : Write(link, printer_wire::kPatternCut));
  // A network printer that hung up still let the first write into its kernel's hands; only
  // what it acknowledged reached it.
  const int32_t taken = written - link.Drain();
  // Drain has to come before this, while the connection is still there to be asked. With 25 bytes
  // written and 10 unacknowledged, 15 are reported.
  link.Close();
  return std::max(0, taken);
}

// Turns the failed step into a negative number, -1 to -4 in the order of the exchange.
// kNoModelReply leaves the switch for the final return, which also covers a value outside the
// enum.
int32_t ExchangeFailureNumber(ExchangeFailure failure) {
  switch (failure) {
    case ExchangeFailure::kPortNotOpened:
      return -1;
    case ExchangeFailure::kCommandNotWritten:
      return -2;
    case ExchangeFailure::kFirstReplyRefused:
      return -3;
    case ExchangeFailure::kNoModelReply:
      break;
  }
  return -4;
}
