#include "sim/recording.h"

#include <filesystem>
#include <system_error>

#include "sim/endpoints.h"
#include "sim/printer_sim.h"

namespace sim {

bool Recording::Open(const Options& options, std::string* error) {
  if (!events_.Open(options.eventsPath)) {
    *error = SystemError("open " + options.eventsPath);
    return false;
  }
  if (!options.recordPath.empty()) {
    record_ = std::fopen(options.recordPath.c_str(), "we");
    if (record_ == nullptr) {
      *error = SystemError("open " + options.recordPath);
      return false;
    }
  }
  payloadDir_ = options.payloadDir;
  if (!payloadDir_.empty()) {
    std::error_code failed;
    std::filesystem::create_directories(payloadDir_, failed);
    if (failed) {
      *error = payloadDir_ + ": " + failed.message();
      return false;
    }
  }
  return true;
}

void Recording::Close() {
  if (record_ != nullptr) (void)std::fclose(record_);
  record_ = nullptr;
  events_.Close();
}

void Recording::Received(const uint8_t* data, size_t size) {
  if (record_ != nullptr) {
    (void)std::fwrite(data, 1, size, record_);
    (void)std::fflush(record_);
  }
  events_.Write(Event(events_.Now(), "bytes").Number("count", size));
}

void Recording::SavePayload(const std::vector<uint8_t>& payload, Event& event) {
  if (payloadDir_.empty()) return;
  const std::string path =
      (std::filesystem::path(payloadDir_) / ("frame-" + std::to_string(++savedFrames_) + ".bin"))
          .string();
  std::FILE* file = std::fopen(path.c_str(), "we");
  const bool saved =
      file != nullptr && std::fwrite(payload.data(), 1, payload.size(), file) == payload.size();
  if (file != nullptr && std::fclose(file) == 0 && saved) {
    event.Text("saved", path);
  } else {
    event.Text("save_error", SystemError(path));
  }
}

}  // namespace sim
