// `vantorn inspect FILE`: what FILE OPEN makes of a file and what the firmware job would send of
// it, without a printer, so a technician can check a file before going to the printer.
#include <optional>
#include <string>
#include <string_view>

#include "cli/commands.h"
#include "engine/file_refusal.h"
#include "engine/firmware_file.h"
#include "engine/model_tag_scan.h"
#include "printer/model_rules.h"

namespace {

// What the rm52 flag does, for a reader who has not seen the rules.
constexpr std::string_view kRm52Meaning =
    "the digits 52 before the follow-up of _BX770RM, which let the firmware job send the file to "
    "a printer of model code 10 too";

}  // namespace

ExitStatus RunInspect(CommandContext& context) {
  if (context.options.arguments.size() != 1) {
    context.usageError = "inspect takes one FILE";
    return ExitStatus::Usage;
  }
  const std::string& path = context.options.arguments[0];
  const FirmwareFileRead file = ReadFirmwareFile(path);
  if (!file.error.empty()) {
    ShowFileOpenFailed(context.host, context.korean, path, file);
    return ExitStatus::Failed;
  }
  const FileScan scan = ScanFirmwareFile(file.bytes);
  // A marked file's code comes from its name in the firmware job; either code sends it whole.
  std::optional<ImagePart> part;
  if (scan.kind == FileKind::Marked) {
    part = ImagePart{0, file.bytes.size()};
  } else if (scan.kind == FileKind::Tagged) {
    part = FirmwareImagePart(scan.model, file.bytes.size());
  }
  // The mode base a printer of the file's own code is given, 0 for none; a marked file goes
  // without a frame.
  const int32_t modeBase =
      scan.kind == FileKind::Tagged ? FirmwareModeBase(scan.model).value_or(0) : 0;
  // The report is the tool's own, in English whatever the language of the messages.
  const std::optional<FileRefusal> refusal = FirmwareFileRefusal(scan, file.bytes.size());
  const std::string reason = refusal ? FileRefusalText(*refusal, false) : std::string();

  if (context.options.json) {
    JsonValue::Array tags;
    for (std::string_view tag : scan.tags) tags.emplace_back(tag);
    context.report.emplace_back("size", static_cast<int64_t>(file.bytes.size()));
    context.report.emplace_back("kind", FileKindName(scan.kind));
    context.report.emplace_back("model", scan.model);
    context.report.emplace_back("tags", std::move(tags));
    context.report.emplace_back("rm52", scan.rm52);
    const JsonValue null;
    context.report.emplace_back("image_offset",
                                part ? JsonValue(static_cast<int64_t>(part->offset)) : null);
    context.report.emplace_back("image_size",
                                part ? JsonValue(static_cast<int64_t>(part->size)) : null);
    context.report.emplace_back("mode_base", modeBase != 0 ? JsonValue(modeBase) : null);
    context.report.emplace_back("reason", reason.empty() ? null : JsonValue(reason));
  } else {
    std::string tags;
    for (std::string_view tag : scan.tags) tags += (tags.empty() ? "" : " ") + std::string(tag);
    context.out << "size        " << file.bytes.size() << "\n"
                << "kind        " << FileKindName(scan.kind) << "\n";
    if (scan.kind == FileKind::Marked) {
      context.out << "model       from the file's name, as the firmware job reads it\n";
    } else if (scan.kind == FileKind::Tagged) {
      // Only an image of the tagged size is scanned for tags.
      if (scan.model == 0) {
        context.out << "model       no known model tag\n";
      } else {
        context.out << "model       " << scan.model << "\n"
                    << "tags        " << tags << "\n";
      }
    }
    context.out << "rm52        " << (scan.rm52 ? "yes" : "no") << " (" << kRm52Meaning << ")\n";
    if (part) {
      context.out << "image       " << part->size << " bytes from offset " << part->offset << "\n";
    } else {
      context.out << "image       none: the firmware job refuses this file: " << reason << "\n";
    }
    context.out << "mode base   "
                << (modeBase != 0                   ? std::to_string(modeBase)
                    : scan.kind == FileKind::Marked ? "none: sent without a frame"
                                                    : "none")
                << "\n";
  }
  // A script checks a file before going to the printer with the exit status alone.
  return part ? ExitStatus::Success : ExitStatus::Failed;
}
