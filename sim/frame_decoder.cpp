/*
 * Runs the incoming bytes through a state machine that separates frames from ordinary data. Feed
 * looks for 1D 7E, gathers mode and length, then the payload, then one checksum byte; BeginPayload
 * closes the head and Finish hands the frame on. What is half-read stays in members, so a frame
 * may span several Feed calls. Both sinks are called from within Feed, in stream order.
 */
#include "sim/frame_decoder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "link/download_frame.h"

namespace sim {
namespace {

// A legal frame may announce 16 MiB; memory is committed only as its bytes really arrive.
constexpr size_t kInitialReserve = size_t{64} * 1024;

}  // namespace

FrameDecoder::FrameDecoder(FrameSink onFrame, ByteSink onOtherBytes)
    : onFrame_(std::move(onFrame)), onOtherBytes_(std::move(onOtherBytes)) {}

void FrameDecoder::Reset() {
  state_ = State::kText;
  headBytes_ = 0;
  sum_ = 0;
  frame_ = DecodedFrame{};
}

void FrameDecoder::Feed(const uint8_t* data, size_t size) {
  const uint8_t* const end = data + size;
  const uint8_t* p = data;
  while (p < end) {
    switch (state_) {
      case State::kText: {
        const auto* gs = static_cast<const uint8_t*>(
            std::memchr(p, frame::kHead0, static_cast<size_t>(end - p)));
        const uint8_t* runEnd = gs != nullptr ? gs : end;
        if (runEnd > p) onOtherBytes_(p, static_cast<size_t>(runEnd - p));
        p = runEnd;
        if (gs != nullptr) {
          state_ = State::kAfterGs;
          ++p;
        }
        break;
      }
      case State::kAfterGs:
        if (*p == frame::kHead1) {
          state_ = State::kHead;
          ++p;
        } else {
          // Not a frame after all: the held 1D is ordinary data, and this byte is looked at afresh.
          onOtherBytes_(&frame::kHead0, 1);
          // p does not move here: in 1D 1D 7E the second 1D is found again by kText and still
          // opens a frame.
          state_ = State::kText;
        }
        break;
      case State::kHead:
        if (headBytes_ == 0) {
          frame_.mode = *p;
        } else {
          // Shifts in from 0: bytes 01 02 03 give 0x010203, or 66,051.
          frame_.length = (frame_.length << 8) | *p;
        }
        ++p;
        if (++headBytes_ == frame::kHeadSize - 2) BeginPayload();
        break;
      case State::kPayload: {
        const size_t want = frame_.length - frame_.payload.size();
        const size_t take = std::min(want, static_cast<size_t>(end - p));
        // XOR lets the checksums of separate pieces be folded together wherever the payload was
        // split.
        sum_ = static_cast<uint8_t>(sum_ ^ frame::Checksum(p, take));
        frame_.payload.insert(frame_.payload.end(), p, p + take);
        p += take;
        if (frame_.payload.size() == frame_.length) state_ = State::kChecksum;
        break;
      }
      case State::kChecksum:
        Finish(*p);
        ++p;
        break;
    }
  }
}

void FrameDecoder::BeginPayload() {
  frame_.payload.reserve(std::min<size_t>(frame_.length, kInitialReserve));
  // With length 0, sum_ is still 0, so only a checksum byte of 0 passes.
  state_ = frame_.length == 0 ? State::kChecksum : State::kPayload;
}

void FrameDecoder::Finish(uint8_t checksum) {
  frame_.checksumOk = checksum == sum_;
  DecodedFrame done = std::move(frame_);
  // Comes before the sink call, so the decoder already stands between frames when onFrame_ runs.
  Reset();
  onFrame_(std::move(done));
}

}  // namespace sim
