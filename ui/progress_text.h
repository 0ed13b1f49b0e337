// How far a transfer has come, in the words a face shows beside its progress: the share of the
// bytes sent and the time left at the rate so far.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// "42%  0:13 left". The time reads "-:--" until some bytes have gone out over a measurable time,
// since no rate can be told before; an empty total counts as all sent.
std::string ProgressPercentAndTimeLeft(int64_t sent, int64_t total,
                                       std::chrono::milliseconds elapsed);
