/*
 * Keeps a simulator run on disk: the event stream and, where the options give a path, the raw
 * received bytes and a file for each payload. Open settles which outputs exist; Received and
 * SavePayload test that state on each call and skip an output that is off.
 */
#include "sim/recording.h"

#include <filesystem>

#include "sim/printer_sim.h"
#include "util/private_files.h"

namespace sim {

bool Recording::Open(const Options& options, std::string* error) {
  // The same rule as the command's files: a peer on the network chooses these bytes, so they go
  // only into files made new, or replaced, never through another user's link.
  if (const Result<void, FileError> opened = events_.Open(options.eventsPath); !opened) {
    *error = opened.failure().reason;
    return false;
  }
  if (!options.recordPath.empty()) {
    const Result<std::FILE*, FileError> record = CreateNewStream(options.recordPath);
    if (!record) {
      *error = record.failure().reason;
      return false;
    }
    record_ = record.value();
  }
  payloadDir_ = options.payloadDir;
  if (!payloadDir_.empty()) {
    if (const Result<void, FileError> made = MakeFolders(payloadDir_); !made) {
      *error = made.failure().reason;
      return false;
    }
  }
  return true;
}

void Recording::Close() {
  if (record_ != nullptr) (void)std::fclose(record_);
  // Nulled so that the destructor's Close, coming after an explicit one, does not close the stream
  // twice.
  record_ = nullptr;
  events_.Close();
}

void Recording::Received(const uint8_t* data, size_t size) {
  // Flushed on each call, so the bytes have left the stdio buffer before their event is written.
  if (record_ != nullptr) {
    (void)std::fwrite(data, 1, size, record_);
    (void)std::fflush(record_);
  }
  events_.Write(Event(events_.Now(), "bytes").Number("count", size));
}

void Recording::SavePayload(const std::vector<uint8_t>& payload, Event& event) {
  if (payloadDir_.empty()) return;
  // The counter rises before the name is built: the first file is frame-1.bin, and a failed save
  // still uses up its number.
  const std::string path =
      (std::filesystem::path(payloadDir_) / ("frame-" + std::to_string(++savedFrames_) + ".bin"))
          .string();
  const Result<void, FileError> saved = ReplaceFile(path, payload.data(), payload.size());
  if (saved) {
    event.Text("saved", path);
  } else {
    event.Text("save_error", saved.failure().reason);
  }
}

}  // namespace sim
