// What the download commands (firmware, wireless, font) note in the trace and report with --json:
// what went where, what the printer said it is, and how much of the payload it took.
#pragma once

#include <chrono>
#include <string>

#include "cli/commands.h"
#include "ui/file_select.h"

// The file at path as it is when the command starts, noted in the trace, when a trace or a report
// is asked for; nothing is read otherwise. The report then names the file that went to the
// printer even when it has been replaced since.
FirmwareFileRead NoteChosenFile(CommandContext& context, const std::string& path);

// Adds completed, port, the command's own fields (what it sent, in their order), printer, bytes
// and duration_ms to the --json report.
void ReportDownload(CommandContext& context, bool done, JsonValue::Object sent,
                    std::chrono::steady_clock::duration took);
// The same for a command that sends a chosen file: its own field is the file.
void ReportDownload(CommandContext& context, const std::string& path, const FirmwareFileRead& file,
                    bool done, std::chrono::steady_clock::duration took);
