// What the download commands (firmware, wireless, font) note in the trace and report with --json:
// what went where, what the printer said it is, and how much of the payload it took.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "cli/commands.h"

// The file FILE OPEN was asked to choose at path, noted in the trace: its SHA-256 is that of the
// bytes the dialog read (read: FILE OPEN could read it), the very bytes the job judges and sends.
void NoteChosenFile(CommandContext& context, const std::string& path, bool read,
                    std::span<const uint8_t> bytes);

// Adds completed, port, the command's own fields (what it sent, in their order), printer, bytes
// and duration_ms to the --json report.
void ReportDownload(CommandContext& context, bool done, JsonValue::Object sent,
                    std::chrono::steady_clock::duration took);
// The same for a command that sends a chosen file: its own field is the file, as the job judged it
// (read: as NoteChosenFile).
void ReportDownload(CommandContext& context, const std::string& path, bool read, bool done,
                    std::chrono::steady_clock::duration took);
