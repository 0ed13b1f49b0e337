// Sending bytes that are built whole over the open link, in blocks, as the image transfer does.
// The printer's answer is never read; the caller judges the transfer by what it returns.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>

#include "link/port_link.h"

// Told of the transfer's progress, so that a window can move its bar and repaint.
class BlockProgress {
 public:
  virtual ~BlockProgress() = default;
  // After the write of full block `index` of `blocks`, whatever its result; taken: the bytes the
  // printer has taken so far.
  virtual void AfterBlock(size_t index, size_t blocks, int64_t taken) = 0;
  // The bytes taken so far, each time more were taken outside a block: after the remainder, while
  // the transfer waits for a connection's tail, and once all are taken; and at each of the link's
  // write ticks while a slow line holds a piece (the same count again when it took nothing), so
  // that the time shown keeps moving.
  virtual void Taken(int64_t taken) = 0;
  // A TCP printer has taken nothing for `idle` but is still there, so the transfer waits for it.
  virtual void Busy(std::chrono::milliseconds idle) = 0;
};

struct BlocksSent {
  // The sum of the counted write results: every full block up to the first short one, then the
  // remainder's result as it came (possibly 0 or -1), less what a connection never delivered. A
  // transfer whose connection failed at its end counts less than the frame, since at least one
  // byte the printer acknowledged was never read.
  int32_t total = 0;
  int64_t written = 0;  // what the writes sent
  // What the printer took: over TCP what it acknowledged when the transfer ended (or failed); on
  // a device link what the writes counted.
  int64_t taken = 0;
  // False over TCP where the system cannot count acknowledgements: taken is then what was sent.
  bool takenCounted = true;
  bool shortWrite = false;  // a block, the remainder or the tail did not all reach the printer
  PortEnding end = PortEnding::Closed;
};

// Writes bytes over the open link in blocks of blockSize, then the remainder; a short block stops
// the rest. Over TCP, a byte stream whose segments the kernel cuts, several blocks go in one write;
// the progress still comes per block. A connection's tail is waited for as long as the printer
// keeps taking bytes, then its end (PortLink::FinishSending). Leaves the link open.
BlocksSent SendInBlocks(PortLink& link, std::span<const uint8_t> bytes, size_t blockSize,
                        BlockProgress& progress);
