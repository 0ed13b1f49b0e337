/*
 * Fills the trace and the --json report of the download commands from what the job left in the
 * CommandContext. The report reads context.job, so a command must have stored the port, file,
 * printer and transfer there before it calls ReportDownload. The overload for a chosen file packs
 * that file into one field and hands on to the general one, which appends the fields in a fixed
 * order.
 */
#include "cli/download_report.h"

#include <algorithm>
#include <optional>
#include <string>

#include "cli/json.h"
#include "link/port_config.h"
#include "printer/model_rules.h"
#include "printer/model_token.h"
#include "util/sha256.h"
#include "util/text.h"

namespace {

JsonValue OrNull(const std::string& text) {
  return text.empty() ? JsonValue() : JsonValue(text);
}

// A module file's module as `--module` names it ("wifi"), so that no reader needs the codes; null
// for printer firmware.
JsonValue ModuleWord(int fileModel) {
  if (!IsModuleModel(fileModel)) return {};
  std::string word(ModuleName(fileModel));
  std::ranges::transform(word, word.begin(), AsciiLower);
  return word;
}

}  // namespace

void NoteChosenFile(CommandContext& context, const std::string& path, bool read,
                    std::span<const uint8_t> bytes) {
  // Leaves before the hash is computed, so a run without a trace does not pay for a SHA-256 of the
  // whole image.
  if (!context.trace.IsOpen()) return;
  context.trace.Note("file", path);
  // A file that could not be read leaves its path alone in the trace, not the hash of zero bytes,
  // which would pass for a real one.
  if (read) context.trace.Note("sha256", Sha256Hex(bytes));
}

void ReportDownload(CommandContext& context, bool done, JsonValue::Object sent,
                    std::chrono::steady_clock::duration took) {
  const JobSummary& job = context.job;
  JsonValue::Object port{{"name", job.port.port}};
  // Other port kinds get no address key at all, not a null one.
  if (PortKindOf(job.port.port) == PortKind::Tcp) {
    port.emplace_back("address", FormatIpAddress(job.port.address));
  }
  // Kept optional so that a token without a version number reports null, distinct from version 0.
  const std::optional<int> version = VersionNumber(job.printer.token);
  context.report.emplace_back("completed", done);
  context.report.emplace_back("port", std::move(port));
  for (auto& field : sent) context.report.push_back(std::move(field));
  context.report.emplace_back(
      "printer", JsonValue::Object{{"token", OrNull(job.printer.token)},
                                   {"model_code", job.printer.model},
                                   {"version", version ? JsonValue(*version) : JsonValue()}});
  // Never an acknowledgement the system could not count: null then, and "sent" says what went.
  const JsonValue acknowledged =
      job.transfer.takenCounted ? JsonValue(job.transfer.taken) : JsonValue();
  context.report.emplace_back("bytes", JsonValue::Object{{"total", job.transfer.total},
                                                         {"sent", job.transfer.written},
                                                         {"acknowledged", acknowledged}});
  // The cast drops the fraction: 1999.9 ms is reported as 1999.
  context.report.emplace_back(
      "duration_ms",
      static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()));
}

void ReportDownload(CommandContext& context, const std::string& path, bool read, bool done,
                    std::chrono::steady_clock::duration took) {
  const ChosenFile& file = context.job.file;
  const std::span<const uint8_t> bytes = file.bytes;
  // An unread file reports size 0 with a null hash; an empty file that was read also has size 0,
  // but carries a hash.
  JsonValue::Object fields{
      {"file", JsonValue::Object{{"path", path},
                                 {"size", read ? static_cast<int64_t>(bytes.size()) : 0},
                                 {"sha256", read ? JsonValue(Sha256Hex(bytes)) : JsonValue()},
                                 {"model_tag", OrNull(file.tag)},
                                 {"model_code", file.model},
                                 {"module", ModuleWord(file.model)}}}};
  ReportDownload(context, done, std::move(fields), took);
}
