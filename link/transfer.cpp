#include "link/transfer.h"

#include <algorithm>
#include <chrono>

namespace {

// The most a connection's write carries at once: well within what the kernel may hold beyond the
// printer's window (tcp_posix.cpp), so that a write returns soon and the progress moves.
constexpr size_t kConnectionWrite = 64 * 1024;

// The link's notices go to the transfer's progress while it runs, and nowhere after: a busy
// printer's wait, and a slow line's piece taken in part. writeStart: where the write under way
// began in the bytes.
class NoticesToProgress {
 public:
  NoticesToProgress(PortLink& link, BlockProgress& progress, const int64_t& writeStart)
      : link_(link) {
    link_.SetBusyNotice([&progress](std::chrono::milliseconds idle) { progress.Busy(idle); });
    link_.SetWriteTick(
        [&progress, &writeStart](int64_t accepted) { progress.Taken(writeStart + accepted); });
  }
  ~NoticesToProgress() {
    link_.SetBusyNotice({});
    link_.SetWriteTick({});
  }
  NoticesToProgress(const NoticesToProgress&) = delete;
  NoticesToProgress& operator=(const NoticesToProgress&) = delete;

 private:
  PortLink& link_;
};

}  // namespace

BlocksSent SendInBlocks(PortLink& link, std::span<const uint8_t> bytes, size_t blockSize,
                        BlockProgress& progress) {
  int64_t writeStart = 0;
  const NoticesToProgress notices(link, progress, writeStart);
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
  // A connection is a byte stream that the kernel cuts into segments of its own: the printer
  // cannot tell one write of many blocks from many writes, and one costs a system call, not one a
  // block. Device links keep a write a block, which is what such a printer's driver sees.
  const size_t perWrite =
      link.IsConnection() ? std::max<size_t>(1, kConnectionWrite / blockSize) : 1;
  for (size_t first = 0; first < blocks && !sent.shortWrite; first += perWrite) {
    const size_t count = std::min(perWrite, blocks - first);
    const auto length = static_cast<int32_t>(count * blockSize);
    writeStart = static_cast<int64_t>(first * blockSize);
    const int32_t written = link.Write(bytes.data() + first * blockSize, length);
    const int64_t before = static_cast<int64_t>(first * blockSize);
    const int64_t taken = takenAfter(before + std::max(written, 0), written != length);
    if (written != length) {
      // A short write stops at the block it fell short in; the blocks before it count.
      const size_t whole = static_cast<size_t>(std::max(written, 0)) / blockSize;
      sent.total += static_cast<int32_t>(whole * blockSize);
      sent.taken = taken;
      reported = taken;
      progress.AfterBlock(first + whole, blocks, taken);
      sent.shortWrite = true;
      break;
    }
    sent.total += written;
    for (size_t i = first; i < first + count; ++i) {
      const int64_t upTo = std::min(taken, static_cast<int64_t>((i + 1) * blockSize));
      sent.taken = upTo;
      reported = upTo;
      progress.AfterBlock(i, blocks, upTo);
    }
  }
  if (!sent.shortWrite && remainder != 0) {
    writeStart = static_cast<int64_t>(blocks * blockSize);
    const int32_t written =
        link.Write(bytes.data() + blocks * blockSize, static_cast<int32_t>(remainder));
    sent.shortWrite = written != static_cast<int32_t>(remainder);
    if (!sent.shortWrite) report(takenAfter(size, true));
    sent.total += written;
  }
  sent.written = sent.total;
  // Every write returned, but a connection may still hold the tail: the image is only sent once
  // the printer has it, and it has it only when it ends the connection well.
  if (!sent.shortWrite && !link.FinishSending([&](int32_t waiting) { report(size - waiting); })) {
    sent.shortWrite = true;
  }
  sent.end = link.EndingSoFar();
  if (link.IsConnection()) {
    // Over TCP a write's count says only what the kernel took: what the printer acknowledged is
    // the count, and where the system cannot say, what was sent, marked as such.
    // A write that failed part way counts nothing, though the kernel took some of it, which the
    // printer may have read: the acknowledgement is counted against the frame, not the writes.
    const std::optional<int64_t> acknowledged = link.Acknowledged();
    sent.takenCounted = acknowledged.has_value();
    sent.taken = acknowledged ? std::min(*acknowledged, size) : sent.written;
    if (sent.shortWrite) {
      // A printer that reset the connection left at least one acknowledged byte unread.
      sent.total = static_cast<int32_t>(std::min<int64_t>(
          {static_cast<int64_t>(sent.total), sent.taken, std::max<int64_t>(0, size - 1)}));
    }
  } else if (sent.shortWrite) {
    sent.taken = std::min<int64_t>(sent.taken, sent.total);
  }
  if (!sent.shortWrite) report(size);
  return sent;
}
