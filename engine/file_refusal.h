// Why the firmware job sends nothing of a file FILE OPEN read: one judgement for the job's details
// and for `vantorn inspect`, in either language of the window.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/model_tag_scan.h"

struct FileRefusal {
  enum class Why {
    Empty,               // the file holds no byte
    NotTaggedNorMarked,  // not a tagged image's size, and no marker
    NoKnownTag,          // a tagged image's size without a known model tag
    ModelNotSent,        // a model code for which the job has no stretch of the file
  };
  Why why = Why::Empty;
  size_t size = 0;  // the file's bytes
  int model = 0;    // ModelCode, for ModelNotSent
  bool operator==(const FileRefusal&) const = default;
};

// Why the firmware job would refuse a file of size bytes that the tag scan read as scan; nullopt
// when it sends some of it (a marked file, or a tagged image of a model it has a stretch for).
std::optional<FileRefusal> FirmwareFileRefusal(const FileScan& scan, size_t size);

// "it is 1,264 bytes, not the 524,288 of a tagged image, and carries no marker "Qox"", in Korean
// when korean is set.
std::string FileRefusalText(const FileRefusal& refusal, bool korean);
