// The printer exchanges: each opens the link, says its few commands, reads the
// printer's replies and closes again, leaving what the replies mean to the rules of model_rules.h.
// Each runs on the link it is given (link/port_link.h).
// A failure's code is the ExchangeFailure of the step that failed, and a failure always leaves the
// link closed. Each blocks for its reads: 3 s for a silent printer, twice where a read is repeated.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "link/port_link.h"
#include "printer/identify_result.h"
#include "printer/model_token.h"
#include "util/result.h"

// Open with one retry, identify command, first reply, model query with one repeated read, close:
// the model token. Fails with kPortNotOpened, kCommandNotWritten, kFirstReplyRefused or
// kNoModelReply.
Result<std::string, ExchangeFailure> QueryModelToken(PortLink& link, const PortConfig& config);

// The same exchange on a link the caller has opened, from the identify command on; closes the link.
// Fails as QueryModelToken does once the link is open.
Result<std::string, ExchangeFailure> ModelTokenOnOpenLink(PortLink& link);

// Why the exchange failed when the printer sent nothing at all after the identify command (the
// link opened), as against a reply of the wrong form: a scan words it its own way.
inline constexpr std::string_view kNoAnswerReason =
    "the printer took the connection but gave no answer within 3 s";
// ... and when it closed the connection instead, which ends the wait at once.
inline constexpr std::string_view kClosedWithoutAnswerReason =
    "the printer closed the connection without answering the identify command";
// The exchanges' other ways to fail, each in one place for the details that translate them.
inline constexpr std::string_view kIdentifyNotWrittenReason =
    "the identify command was not written";
inline constexpr std::string_view kFirstReplyNotReadyReason =
    "the printer's first reply is not one of the ready forms";
inline constexpr std::string_view kNoModelAnswerReason =
    "the printer did not answer the model query";
inline constexpr std::string_view kProbeNotWrittenReason = "the module probe was not written";
inline constexpr std::string_view kNoMarkerAnswerReason =
    "the printer did not answer the marker query";

// A wireless module probe: open with one retry, the probe, one read of up to replySize bytes,
// afterReply (if any) once the reply is in, close. A silent module is a reply of count 0. Fails
// with kPortNotOpened or kCommandNotWritten.
Result<ProbeReply, ExchangeFailure> QueryModule(PortLink& link, const PortConfig& config,
                                                std::span<const uint8_t> probe, int32_t replySize,
                                                std::span<const uint8_t> afterReply);

// The marker query of a marked image. When the reply carries kFileMarker, fileLength (the length
// of the file as it was read, whose bytes will follow) is announced, and on the answer that lets
// the image follow the start command goes.
enum class MarkedExchange {
  NoMarker,            // the port stays open
  NoLengthToAnnounce,  // the announcement cannot carry fileLength: nothing more was sent, closed
  LengthRefused,       // the port stays open
  Started,             // the port stays open for the image
};
struct MarkedReply {
  std::string token;
  MarkedExchange exchange = MarkedExchange::NoMarker;
};
// Fails with kPortNotOpened or kNoModelReply.
Result<MarkedReply, ExchangeFailure> QueryMarkedPrinter(PortLink& link, const PortConfig& config,
                                                        int64_t fileLength);

// The test pattern that shows a technician the cable and port work: open with one retry, the
// pattern, then the printer's self-test menu (selfMenu) or a cut, close. A short write does not
// stop the next: the paper shows whether it printed. Returns the bytes the printer took (the
// writes' sum, less what a TCP printer had not acknowledged when it hung up). Fails with
// kPortNotOpened.
Result<int32_t, ExchangeFailure> PrintTestPattern(PortLink& link, const PortConfig& config,
                                                  bool selfMenu);
