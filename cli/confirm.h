// --confirm: after a download the printer restarts to take what it was sent; the command waits for
// it to come back, identifies it again and says what it was before and what it is now.
#pragma once

#include <chrono>
#include <string>

#include "cli/commands.h"

// How long --confirm waits when --confirm-timeout does not say: a printer restarts within two
// minutes; the WiFi module's firmware takes about a minute and a half by its own message, on top of
// the printer's restart.
inline constexpr std::chrono::seconds kConfirmTimeout{120};
inline constexpr std::chrono::seconds kWifiConfirmTimeout{180};

// With --confirm, after a download that completed (done; not a dry run): waits for the printer on
// the dialog's port to go away and answer the identification again, at most the time-out
// (--confirm-timeout, else defaultTimeout), saying on the error output that it waits. Adds a line,
// or "confirm" to the --json report (with "problem" when it did not come back as it should).
// Failed when the printer did not come back in time, did not restart at all, came back in recovery
// mode or the wait was interrupted; else status as it was.
// "model token BEFORE → AFTER (back after 12.3 s)": what a printer that came back is, its bytes
// escaped; a run of several printers says it in its summary too.
std::string ConfirmedLine(const std::string& before, const std::string& after,
                          std::chrono::milliseconds waited);

ExitStatus ConfirmAfterDownload(CommandContext& context, ExitStatus status,
                                std::chrono::seconds defaultTimeout = kConfirmTimeout);
