// The parts of a download command's --json report that every download shares: where it went, what
// the printer said it is, how many bytes went out and were acknowledged, and how long it took.
#pragma once

#include <chrono>
#include <string>

#include "cli/commands.h"

// The text, or null when it is empty.
JsonValue OrNull(const std::string& text);

// Adds "completed", "port", then beside (the command's own fields, in order) "printer", "bytes"
// and "duration_ms".
void ReportDownload(CommandContext& context, bool completed, JsonValue::Object beside,
                    std::chrono::steady_clock::duration took);
