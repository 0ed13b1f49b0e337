/*
 * Decides from a file's scan and size whether it may go out as firmware, and words the reason when
 * it may not. The refusal carries the size and model its text needs, so the wording can be made
 * later without the scan.
 */
#include "engine/file_refusal.h"

#include "engine/message_details.h"
#include "printer/model_rules.h"

std::optional<FileRefusal> FirmwareFileRefusal(const FileScan& scan, size_t size) {
  // Tested before the kind, so an empty file gets this reason whatever the scan found.
  if (size == 0) return FileRefusal{FileRefusal::Why::Empty, size, 0};
  switch (scan.kind) {
    case FileKind::Rejected:
      return FileRefusal{FileRefusal::Why::NotTaggedNorMarked, size, 0};
    case FileKind::Tagged:
      if (scan.model == 0) return FileRefusal{FileRefusal::Why::NoKnownTag, size, 0};
      // A known model is not enough: the model and size together must yield an image part.
      if (FirmwareImagePart(scan.model, size)) return std::nullopt;
      return FileRefusal{FileRefusal::Why::ModelNotSent, size, scan.model};
    case FileKind::Marked:
      break;
  }
  // Marked files are accepted at any size but zero. A new kind without a case would also end here,
  // accepted.
  return std::nullopt;
}

std::string FileRefusalText(const FileRefusal& refusal, bool korean) {
  switch (refusal.why) {
    case FileRefusal::Why::Empty:
      return DetailText(DetailId::FileEmpty, korean);
    case FileRefusal::Why::NotTaggedNorMarked:
      return DetailText(DetailId::FileNotTaggedNorMarked, korean,
                        {{"size", GroupedNumber(refusal.size)},
                         {"tagged", GroupedNumber(kTaggedImageSize)},
                         {"marker", "\"" + std::string(kFileMarker) + "\""}});
    case FileRefusal::Why::NoKnownTag:
      return DetailText(DetailId::FileNoKnownTag, korean);
    case FileRefusal::Why::ModelNotSent:
      break;
  }
  return DetailText(DetailId::FileModelNotSent, korean, {{"model", std::to_string(refusal.model)}});
}
