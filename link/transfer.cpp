#include "link/transfer.h"

#include <algorithm>
#include <chrono>

namespace {

// The busy notice goes to the transfer's progress while it runs, and nowhere after.
class BusyToProgress {
 public:
  BusyToProgress(PortLink& link, BlockProgress& progress) : link_(link) {
    link_.SetBusyNotice([&progress](std::chrono::milliseconds idle) { progress.Busy(idle); });
  }
  ~BusyToProgress() { link_.SetBusyNotice({}); }
  BusyToProgress(const BusyToProgress&) = delete;
  BusyToProgress& operator=(const BusyToProgress&) = delete;

 private:
  PortLink& link_;
};

}  // namespace

BlocksSent SendInBlocks(std::span<const uint8_t> bytes, size_t blockSize, BlockProgress& progress) {
  return SendInBlocks(DefaultPortLink(), bytes, blockSize, progress);
}

BlocksSent SendInBlocks(PortLink& link, std::span<const uint8_t> bytes, size_t blockSize,
                        BlockProgress& progress) {
  const BusyToProgress busy(link, progress);
  BlocksSent sent;
  const auto size = static_cast<int64_t>(bytes.size());
  // What the printer has taken: a connection's writes return once the kernel holds the bytes. The
  // kernel is asked at most every kProgressLook between blocks: a progress line needs no more,
  // and a large font goes out in thousands of blocks.
  constexpr std::chrono::milliseconds kProgressLook{10};
  auto looked = std::chrono::steady_clock::now() - kProgressLook;
  int32_t unacknowledged = 0;
  const auto takenAfter = [&](int64_t written, bool fresh) {
    const auto now = std::chrono::steady_clock::now();
    if (fresh || now - looked >= kProgressLook) {
      unacknowledged = link.Unacknowledged();
      looked = now;
    }
    return std::max<int64_t>(0, written - unacknowledged);
  };
  int64_t reported = -1;
  const auto report = [&](int64_t taken) {
    sent.taken = taken;
    if (taken != reported) progress.Taken(taken);
    reported = taken;
  };
  const size_t blocks = bytes.size() / blockSize;
  const size_t remainder = bytes.size() % blockSize;
  const auto block = static_cast<int32_t>(blockSize);
  for (size_t i = 0; i < blocks && !sent.shortWrite; ++i) {
    const int32_t written = link.Write(bytes.data() + i * blockSize, block);
    sent.taken =
        takenAfter(static_cast<int64_t>(i * blockSize) + std::max(written, 0), written != block);
    reported = sent.taken;
    progress.AfterBlock(i, blocks, sent.taken);
    if (written != block) {
      sent.shortWrite = true;
    } else {
      sent.total += written;
    }
  }
  if (!sent.shortWrite && remainder != 0) {
    const int32_t written =
        link.Write(bytes.data() + blocks * blockSize, static_cast<int32_t>(remainder));
    sent.shortWrite = written != static_cast<int32_t>(remainder);
    if (!sent.shortWrite) report(takenAfter(size, true));
    sent.total += written;
  }
  sent.written = sent.total;
  // Every write returned, but a connection may still hold the tail: the image is only sent once
  // the printer has it. The wait lasts as long as the printer keeps taking bytes.
  if (!sent.shortWrite) {
    const int32_t notTaken = link.Drain([&](int32_t waiting) { report(size - waiting); });
    if (notTaken > 0) {
      sent.shortWrite = true;
      sent.total -= std::min(notTaken, sent.total);
    }
  }
  sent.end = link.EndingSoFar();
  // The wait may find the tail taken before its first look, with nothing more to tell.
  if (sent.shortWrite) {
    sent.taken = std::min<int64_t>(sent.taken, sent.total);
  } else {
    report(size);
  }
  return sent;
}
