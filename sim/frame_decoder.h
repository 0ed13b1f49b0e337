// Splits the byte stream a printer receives into download frames and the bytes between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "sim/printer_sim.h"

namespace sim {

class FrameDecoder {
 public:
  using FrameSink = std::function<void(DecodedFrame frame)>;
  using ByteSink = std::function<void(const uint8_t* data, size_t size)>;

  // onFrame gets each complete frame; onOtherBytes every byte outside frames, in order.
  FrameDecoder(FrameSink onFrame, ByteSink onOtherBytes);

  // Chunks may split a frame anywhere. A lone 1D is held back until the next byte shows whether
  // it opens a frame, just as a printer's parser waits for the byte after GS.
  void Feed(const uint8_t* data, size_t size);

  // Forgets a partial frame and a held 1D, e.g. when a new connection begins.
  void Reset();

 private:
  enum class State { kText, kAfterGs, kHead, kPayload, kChecksum };

  void BeginPayload();
  void Finish(uint8_t checksum);

  FrameSink onFrame_;
  ByteSink onOtherBytes_;
  State state_ = State::kText;
  size_t headBytes_ = 0;  // mode and length bytes taken so far
  uint8_t sum_ = 0;
  DecodedFrame frame_;
};

}  // namespace sim
