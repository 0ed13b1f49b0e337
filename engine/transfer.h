// The image transfer as the jobs run it: the bytes are built whole before the port opens, then go
// out in blocks while the progress window advances. What the transfer achieved goes into the
// window's facts (lastTransfer), for the details of a communication error.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/job_window.h"
#include "link/port_link.h"

// The payload as one download frame (mode byte from jobKind and modeBase) on the port config
// names; portName (the port list's entry) chooses the block size. The bytes written: a whole frame
// is the payload + 7; 0 when the port did not open or the frame cannot be built (longer than its
// length field holds), each after its message.
int32_t SendImage(PortLink& link, const PortConfig& config, const std::string& portName,
                  int32_t jobKind, int32_t modeBase, std::span<const uint8_t> payload,
                  JobWindow& window);
// The payload without a frame: the bytes written, a whole raw image its length; 0 when the port
// did not open or the payload is under 8 bytes, each after its message.
int32_t SendRawImage(PortLink& link, const PortConfig& config, const std::string& portName,
                     std::span<const uint8_t> payload, JobWindow& window);
