// The printer identification as the jobs run it: each asks printer/ with explicit inputs, shows
// its outcome's message on the job's window and keeps what it learnt (the token, the model, why an
// exchange failed) in the window's facts, which the job hands back in its outcome.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "engine/job_window.h"
#include "engine/messages.h"
#include "link/port_config.h"
#include "link/port_link.h"
#include "printer/identify_result.h"
#include "printer/model_rules.h"

// The message of each refusal of the rules.
MsgId RefusalMessage(Refusal refusal);

// What the identification asks the printer about: the file's codes and kind, and for the marked
// query the length of the file whose bytes will follow.
struct IdentifyRequest {
  PortConfig config;
  int32_t jobKind = 0;  // 4 firmware, 5 font, 13 wireless module
  int fileModel = 0;
  int fmwModel = 0;
  bool rm52 = false;
  int64_t fileLength = 0;
};

struct IdentifyOutcome {
  Identification answer;
  // 1 for a printer in recovery mode; nullopt when the link failed before the printer said.
  std::optional<int32_t> bootFlag;
  // The font query's family code (0 to 9), when its rules chose one.
  std::optional<int32_t> fontFamily;
};

// The identification exchange the queries share: open with one retry, identify command, first
// reply, model query with one repeated read, close. The model token, or the link failure after
// its message.
std::variant<std::string, identification::LinkFailed> ExchangeModelToken(PortLink& link,
                                                                         const PortConfig& config,
                                                                         JobWindow& window);

// Asks the printer who it is and decides whether the job (4 firmware, 13 wireless module) may go
// to it, probing the wireless module where the rules ask. Shows its own messages.
IdentifyOutcome IdentifyPrinter(PortLink& link, const IdentifyRequest& request, JobWindow& window);
// The short query for a marked image: MarkedAccepted when the printer takes the marked file's
// model. On MarkedAccepted and Refused the port stays open for the image.
IdentifyOutcome IdentifyMarkedPrinter(PortLink& link, const IdentifyRequest& request,
                                      JobWindow& window);
// The font job's query: the font mode base, a refusal or the link failure. Fonts always go
// without flow control, whatever request.config says.
IdentifyOutcome QueryFontCapability(PortLink& link, const IdentifyRequest& request,
                                    JobWindow& window);
