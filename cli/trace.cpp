/*
 * Turns a link's traffic into text lines and writes them to a file as they happen. Open makes the
 * file and starts the clock; Attach then hands the link two callbacks, one for chunks of bytes and
 * one for endings, both timed from that start. Note writes untimed header lines to the same
 * stream. Attach and Note do nothing before a successful Open, so a caller that wants no trace can
 * call them all the same.
 */
#include "cli/trace.h"

#include <algorithm>

#include "util/private_files.h"
#include "util/text.h"

namespace {

// A trace is read after something went wrong, possibly a crash: each line goes to disk at once.
void WriteNow(std::FILE* file, const std::string& text) {
  (void)std::fputs(text.c_str(), file);
  (void)std::fflush(file);
}

std::string Milliseconds(std::chrono::nanoseconds sinceStart) {
  char text[32];
  // Whole microseconds split into milliseconds and a three-digit rest: 1234567 gives "1234.567",
  // 999 gives "0.999".
  const long long micros =
      std::chrono::duration_cast<std::chrono::microseconds>(sinceStart).count();
  (void)std::snprintf(text, sizeof text, "%lld.%03lld", micros / 1000, micros % 1000);
  return text;
}

}  // namespace

std::string FormatTraceLines(std::chrono::nanoseconds sinceStart, PortDirection direction,
                             const uint8_t* data, size_t length) {
  const std::string head =
      Milliseconds(sinceStart) + (direction == PortDirection::Sent ? " >" : " <");
  // Tested before the loop, which would read through the null pointer; length still holds the
  // withheld count.
  if (data == nullptr) return head + " (" + std::to_string(length) + " bytes not traced)\n";
  std::string lines;
  // 36 bytes make a line of 32 and one of 4; a length of 0 with data present makes no line.
  for (size_t offset = 0; offset < length; offset += kTraceLineBytes) {
    const size_t n = std::min(kTraceLineBytes, length - offset);
    std::string hex;
    std::string text;
    for (size_t i = offset; i < offset + n; ++i) {
      hex += ' ';
      AppendHexByte(hex, data[i], HexCase::Upper);
      text += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
    }
    // Each byte took three characters, so a full line has 96; 5 bytes fill 15 and get 81 blanks.
    hex.resize(3 * kTraceLineBytes, ' ');  // so that the text columns line up
    lines += head + hex + "  " + text + "\n";
  }
  return lines;
}

std::string_view PortEndingText(PortEnding ending) {
  switch (ending) {
    case PortEnding::PeerHungUp:
      return "the printer hung up, closed";
    case PortEnding::WriteTimedOut:
      return "a write timed out, closed";
    case PortEnding::PeerGone:
      return "the printer stopped answering, closed";
    case PortEnding::PeerWedged:
      return "the printer answered but took nothing, closed";
    case PortEnding::PrinterClosed:
      return "our end sent, the printer closed the connection, closed";
    case PortEnding::PrinterKeptOpen:
      return "our end sent, the printer kept the connection open, closed";
    case PortEnding::PeerReset:
      return "the printer reset the connection, closed";
    case PortEnding::NoEndSeen:
      return "our end sent, the printer neither closed nor reset the connection, closed";
    // Leaves the switch for the plain "closed" below, which also answers a value outside the
    // enumerators.
    case PortEnding::Closed:
      break;
  }
  return "closed";
}

PortTraceFile::~PortTraceFile() {
  if (file_ == nullptr) return;
  // The callbacks hold the stream's pointer, so they are taken off the link before fclose;
  // otherwise its next byte or close would write to a closed stream.
  if (link_ != nullptr) {
    link_->SetTrace({});
    link_->SetCloseTrace({});
  }
  (void)std::fclose(file_);
}

Result<void, FileError> PortTraceFile::Open(const std::string& path) {
  // A trace is made new: a root run must not write through another user's link or over a file
  // that was there (the firmware image itself, named by mistake).
  const Result<std::FILE*, FileError> file = CreateNewStream(path);
  // A failure returns before file_ and start_ are touched.
  if (!file) return file.failure();
  file_ = file.value();
  start_ = std::chrono::steady_clock::now();
  return {};
}

void PortTraceFile::Attach(PortLink& link) {
  if (file_ == nullptr) return;
  link_ = &link;
  // The callbacks copy file_ and start_ instead of reading them through this object, so Open has
  // to come before Attach.
  link.SetTrace([file = file_, start = start_](PortDirection direction, const uint8_t* data,
                                               size_t length) {
    WriteNow(file,
             FormatTraceLines(std::chrono::steady_clock::now() - start, direction, data, length));
  });
  link.SetCloseTrace([file = file_, start = start_](PortEnding ending) {
    WriteNow(file, Milliseconds(std::chrono::steady_clock::now() - start) + " # " +
                       std::string(PortEndingText(ending)) + "\n");
  });
}

void PortTraceFile::Note(std::string_view name, std::string_view value) {
  if (file_ == nullptr) return;
  WriteNow(file_, "# " + std::string(name) + ": " + std::string(value) + "\n");
}
