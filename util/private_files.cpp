/*
 * Renders mode bits as octal text and puts a stdio stream over CreateNewFile's descriptor.
 */
#include "util/private_files.h"

#include <unistd.h>

#include <cstdio>

std::string ModeText(mode_t mode) {
  char text[8];
  // The mask drops the file type: 0100640 gives "0640".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

Result<std::FILE*, FileError> CreateNewStream(const std::string& path) {
  const Result<int, FileError> fd = CreateNewFile(path);
  if (!fd) return fd.failure();
  std::FILE* file = fdopen(fd.value(), "w");
  if (file == nullptr) {
    // A failed fdopen leaves the descriptor open.
    close(fd.value());
    return Failure{FileError::kFileRefused, "cannot write " + path};
  }
  return file;
}
