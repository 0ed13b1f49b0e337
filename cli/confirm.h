// --confirm: after a download the printer restarts to take what it was sent; the command waits for
// it to come back, identifies it again and says what it was before and what it is now.
#pragma once

#include <chrono>

#include "cli/commands.h"

// How long --confirm waits when --confirm-timeout does not say: a printer restarts within two
// minutes; the WiFi module's firmware takes about a minute and a half by its own message, on top of
// the printer's restart.
inline constexpr std::chrono::seconds kConfirmTimeout{120};
inline constexpr std::chrono::seconds kWifiConfirmTimeout{180};

// With --confirm, after a download that completed (done; not a dry run): waits for the printer on
// the dialog's port to go away and answer the identification again, at most the time-out
// (--confirm-timeout, else defaultTimeout). Adds a line, or "confirm" to the --json report.
// Failed when the printer did not come back in time, did not restart at all, came back in recovery
// mode or the wait was interrupted; else status as it was.
ExitStatus ConfirmAfterDownload(CommandContext& context, ExitStatus status,
                                std::chrono::seconds defaultTimeout = kConfirmTimeout);
